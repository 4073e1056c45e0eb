/*
 * Checks which XML texts, binary XML chunks and value-tree streams the StateChunk functions take
 * and which they refuse. Small helpers build the inputs: some come from the framework's own
 * writers, others are put together byte by byte to claim sizes or depths that the writers would
 * not produce. Limits are tested on both sides, at the last accepted value and one past it.
 * Accepted data is also compared with its source, so a reader that takes the data but loses part
 * of it fails too.
 */
#include "core/StateChunkReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <initializer_list>

// The defensive readers behind setStateInformation: they must accept everything the product and the
// framework write, and refuse what would make the framework's own readers allocate without bound or
// recurse off the end of the stack.

namespace
{
// The depth counts the root, so depth 3 gives <root><a><a></a></a></root>, with two inner levels.
juce::String nested (const juce::String& open, const juce::String& close, int depth)
{
    return "<root>" + open.repeatedString (open, depth - 1) + close.repeatedString (close, depth - 1) + "</root>";
}

juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// Copies one byte of each int, which on a little-endian machine is the low one: 0xff becomes the
// single byte ff.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1);
    return block;
}

juce::MemoryBlock concat (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    auto result = a;
    result.append (b.getData(), b.getSize());
    return result;
}

/** A tree holding every value type the framework writes, with children and an array. */
juce::ValueTree everyValueType()
{
    juce::ValueTree tree ("Parameters");
    tree.setProperty ("int", 42, nullptr);
    tree.setProperty ("negative", -7, nullptr);
    // The cast comes before the shift, so the shift is done in 64 bits. The result does not fit an
    // int and needs the wider value type.
    tree.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("yes", true, nullptr);
    tree.setProperty ("no", false, nullptr);
    tree.setProperty ("double", 0.1234567890123, nullptr);
    // The literal is split because a hex escape takes in all hex digits that follow: \x9f followed
    // directly by an e would be read as one longer escape.
    tree.setProperty ("text",
                      juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                            "e & <tags>")),
                      nullptr);
    tree.setProperty ("empty", juce::String(), nullptr);
    // The zero and the 0xff show that binary data is carried by its size and not as terminated
    // text.
    const char raw[] = { 0, 1, 2, (char) 0xff };
    tree.setProperty ("binary", juce::MemoryBlock (raw, sizeof (raw)), nullptr);
    tree.setProperty ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);

    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", "p" + juce::String (i), nullptr);
        param.setProperty ("value", i * 0.5, nullptr);
        param.appendChild (juce::ValueTree ("Inner"), nullptr);
        tree.appendChild (param, nullptr);
    }
    return tree;
}

// Reads the whole block. The root type is a parameter so that a test can ask for a type the data
// does not have.
juce::ValueTree read (const juce::MemoryBlock& block, const char* rootType = "Parameters")
{
    return StateChunk::readValueTreeStream (block.getData(), (int) block.getSize(), rootType);
}
} // namespace

//==============================================================================
TEST (StateChunkXmlScan, AcceptsWhatTheFrameworkWrites)
{
    auto tree = everyValueType();
    // These characters have to be escaped in an attribute, so the scan meets the entities and
    // character references that the writer produces.
    tree.setProperty ("control", juce::String ("line\nbreak\ttab\"quote'apos"), nullptr);
    const auto text = tree.createXml()->toString();
    EXPECT_TRUE (StateChunk::isXmlTextSafeToParse (text)) << text;

    juce::XmlElement root ("NEVOLimiterState");
    // The root takes ownership of the element, hence the release.
    root.addChildElement (tree.createXml().release());
    root.createNewChildElement ("CrossfeedState")->addTextElement ("text & more");
    EXPECT_TRUE (StateChunk::isXmlTextSafeToParse (root.toString()));

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (root, chunk);
    const auto parsed = StateChunk::readXml (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (parsed, nullptr);
    // With false, the order of the attributes has to match as well.
    EXPECT_TRUE (parsed->isEquivalentTo (&root, false));
}

TEST (StateChunkXmlScan, BoundsTheNestingTheParserWouldFollow)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool safe;
    };

    const auto deep = [] (int depth) { return nested ("<a>", "</a>", depth); };
    // The depth cases count open elements: 5000 siblings stay one level below the root, while 10
    // 000 unclosed tags each add a level. Quoted values need care, since the /> inside x="/>" must
    // not close its element. In x="&q" the semicolon comes only after the closing quote, so a
    // search for the end of the entity would leave the value.
    const Case cases[] {
        { "at the limit", deep (StateChunk::maxXmlDepth), true },
        { "one past the limit", deep (StateChunk::maxXmlDepth + 1), false },
        { "10 000 levels", deep (10000), false },
        { "10 000 unclosed levels", "<root>" + juce::String ("<a>").repeatedString ("<a>", 10000), false },
        { "siblings are not nesting", "<root>" + juce::String ("<a/>").repeatedString ("<a/>", 5000) + "</root>",
          true },
        { "attributes between levels", deep (StateChunk::maxXmlDepth + 1).replace ("<a>", "<a x=\"1\" y='2'>"), false },
        { "an end tag inside a value does not close",
          "<root>" + juce::String ("<a x=\"/>\">").repeatedString ("<a x=\"/>\">", 100), false },
        { "nesting hidden inside a value",
          "<root><a x=\"" + juce::String ("<b>").repeatedString ("<b>", 100) + "\"/></root>", false },
        { "an entity reaching past its value",
          "<root><a x=\"&q\"></a>;\">" + juce::String ("<b>").repeatedString ("<b>", 100), false },
        { "comments, processing instructions and character data",
          "<?xml version=\"1.0\"?><!-- <a><a> --><?pi <a>?><root><![CDATA[<a><a><a>]]><!-- <a> --></root>", true },
        // The parser stops moving at text after a processing instruction inside an element.
        { "a processing instruction inside an element", "<root><?x?>b</root>", false },
        { "document type", "<!DOCTYPE r [<!ENTITY a \"&a;&a;\">]><r>&a;</r>", false },
        { "unknown entity", "<root>&nope;</root>", false },
        { "character references", "<root x=\"&#10;&#x41;&amp;&lt;&gt;&quot;&apos;\">&#65;</root>", true },
        { "markup after the root is not read", "<root/>" + juce::String ("<a>").repeatedString ("<a>", 1000), true },
        { "whitespace before the tag name", "<root>< a></a></root>", false },
    };

    // The name labels a failure, because some of the texts run to tens of thousands of characters.
    for (const auto& c : cases)
        EXPECT_EQ (StateChunk::isXmlTextSafeToParse (c.text), c.safe) << c.name;
}

TEST (StateChunkXmlScan, BoundsTheCopiesOfAValuesEntities)
{
    // The parser copies an attribute value once per entity in it: entities times bytes stay within 16 MB.
    struct Case
    {
        const char* name;
        int entities;
        int otherBytes;
        bool safe;
    };
    // An entity is the four bytes of "&lt;". 2048 of them make 8192 bytes, and 2048 * 8192 is
    // exactly 16 MB; 2049 * 8196 is above it. The megabyte cases subtract the entities' own bytes,
    // so the value is 1 << 20 bytes long: 16 times that is the limit and 17 times is past it. The
    // last case gives 250000 * 1000000, which no longer fits 32 bits.
    const Case cases[] {
        { "2048 entities alone (8 KB)", 2048, 0, true },
        { "2049 entities alone", 2049, 0, false },
        { "16 entities in a megabyte", 16, (1 << 20) - 16 * 4, true },
        { "17 entities in a megabyte", 17, (1 << 20) - 17 * 4, false },
        { "a quarter of a million entities", 250000, 0, false },
    };

    for (const auto& c : cases)
    {
        const auto value =
            juce::String::repeatedString ("x", c.otherBytes) + juce::String::repeatedString ("&lt;", c.entities);
        EXPECT_EQ (StateChunk::isXmlTextSafeToParse ("<root a=\"" + value + "\"/>"), c.safe) << c.name;
    }

    // What the product stores: a graph layout's text as the value of a state property.
    juce::String layout ("<GraphLayout version=\"1\" mode=\"full\">");
    // Each graph has two angle brackets and six quotes to escape. That makes 320 entities for the
    // 40 graphs and 8 for the outer tags, in a text of a few kilobytes, far below the limit.
    for (int i = 0; i < 40; ++i)
        layout << "<Graph kind=\"spectrum\" region=\"hero\" weight=\"1.5\"/>";
    layout << "</GraphLayout>";
    juce::ValueTree tree ("Parameters");
    tree.setProperty ("graph_layout_full", layout, nullptr);
    EXPECT_TRUE (StateChunk::isXmlTextSafeToParse (tree.createXml()->toString()));
}

TEST (StateChunkXmlScan, BoundsTheAttributesOfAnElement)
{
    // Readers reach attributes by index through a list: an element holds at most 4096 of them.
    const auto element = [] (int count)
    {
        // Numbered names keep the attributes distinct, so the count alone decides the result.
        juce::String text ("<root");
        for (int i = 0; i < count; ++i)
            text << " a" << i << "=\"1\"";
        return text + "/>";
    };

    EXPECT_TRUE (StateChunk::isXmlTextSafeToParse (element (4096)));
    EXPECT_FALSE (StateChunk::isXmlTextSafeToParse (element (4097)));
    // 100 elements with 100 attributes make 10 000 in the document, which passes because the limit
    // holds for a single element.
    EXPECT_TRUE (
        StateChunk::isXmlTextSafeToParse ("<root>" + juce::String::repeatedString (element (100), 100) + "</root>"));
}

TEST (StateChunkXmlScan, ReadXmlRefusesWhatIsNoBinaryXml)
{
    juce::XmlElement root ("Root");
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (root, chunk);

    // Overwrites bytes 4 to 7, the length field after the four magic bytes, in a copy. The
    // original chunk stays intact for the next call.
    auto withLength = [&] (juce::uint32 length)
    {
        auto copy = chunk;
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        copy.copyFrom (&le, 4, 4);
        return copy;
    };

    EXPECT_EQ (StateChunk::readXml (nullptr, 0), nullptr);
    // Eight bytes are the header alone, with no text behind it.
    EXPECT_EQ (StateChunk::readXml (chunk.getData(), 8), nullptr);
    EXPECT_EQ (StateChunk::readXml (withLength (0).getData(), (int) chunk.getSize()), nullptr);
    // As a signed 32-bit number this length is negative. The temporary block lives until the whole
    // call is done, so its data pointer may be passed on.
    EXPECT_EQ (StateChunk::readXml (withLength (0x80000000u).getData(), (int) chunk.getSize()), nullptr);

    // A length beyond the data reads what is there, as the framework does.
    const auto huge = withLength (0x7fffffffu);
    const auto parsed = StateChunk::readXml (huge.getData(), (int) huge.getSize());
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->hasTagName ("Root"));
}

//==============================================================================
TEST (StateChunkStream, ReadsEveryValueTypeAsTheFrameworkDoes)
{
    const auto tree = everyValueType();
    const auto stream = streamOf (tree);

    const auto ours = read (stream);
    ASSERT_TRUE (ours.isValid());
    EXPECT_TRUE (ours.isEquivalentTo (tree));

    // The second argument makes the stream refer to the block instead of copying it. The framework
    // reads the same bytes, so our result is checked against its reader as well as against the
    // source tree.
    juce::MemoryInputStream in (stream, false);
    EXPECT_TRUE (ours.isEquivalentTo (juce::ValueTree::readFromStream (in)));

    // Trailing bytes are ignored, as the framework does.
    EXPECT_TRUE (read (concat (stream, bytes ({ 1, 2, 3 }))).isEquivalentTo (tree));
}

TEST (StateChunkStream, RefusesEveryTruncationAndOtherRoots)
{
    const auto stream = streamOf (everyValueType());
    // Tries each length from nothing to one byte short, so the cut falls once at every position,
    // including inside names, sizes and counts.
    for (size_t size = 0; size < stream.getSize(); ++size)
        EXPECT_FALSE (StateChunk::readValueTreeStream (stream.getData(), (int) size, "Parameters").isValid())
            << size << " bytes";

    // First a good stream with another type requested, then a stream whose own root has another
    // type.
    EXPECT_FALSE (read (stream, "Other").isValid());
    EXPECT_FALSE (read (streamOf (juce::ValueTree ("Other"))).isValid());
}

TEST (StateChunkStream, RefusesCountsAndSizesTheDataCannotHold)
{
    // "Parameters\0", then what follows it.
    const auto header = []
    {
        // The size 11 takes in the terminating zero that ends the type name in a stream.
        juce::MemoryBlock b ("Parameters", 11);
        return b;
    }();
    const auto withBody = [&] (std::initializer_list<int> body) { return concat (header, bytes (body)); };

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };

    // A count starts with a byte giving how many bytes follow, low byte first, and its top bit is
    // the sign: 4, ff, ff, ff, 7f is 0x7FFFFFFF and 0x81, 1 is -1. After the root type come the
    // property count, the properties and the child count. A property is a terminated name, a size,
    // a type byte and the data. In 0x84, 0, 0, 0, 0x80 the magnitude is 2147483648, one more than
    // the largest int.
    const Case cases[] {
        { "0x7FFFFFFF children", withBody ({ 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "0x7FFFFFFF properties", withBody ({ 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "negative property count", withBody ({ 0x81, 1 }) },
        { "the most negative count", withBody ({ 0x84, 0, 0, 0, 0x80 }) },
        { "a count wider than four bytes", withBody ({ 5, 1, 0, 0, 0, 0, 0 }) },
        { "a count above INT_MAX", withBody ({ 4, 0xff, 0xff, 0xff, 0xff }) },
        { "a huge binary value", withBody ({ 1, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0, 0 }) },
        { "a huge string value", withBody ({ 1, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 5, 'x', 0 }) },
        { "a huge array", withBody ({ 1, 1, 'v', 0, 1, 2, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0 }) },
        { "an empty property name", withBody ({ 1, 1, 0, 0, 0 }) },
        { "an unterminated type", bytes ({ 'P', 'a', 'r' }) },
        { "an empty child type", withBody ({ 0, 1, 1, 0, 0, 0 }) },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (read (c.data).isValid()) << c.name;

    // The same shapes with sizes that fit are read.
    EXPECT_TRUE (read (withBody ({ 1, 1, 'v', 0, 1, 3, 8, 0xab, 0xcd, 0 })).getProperty ("v").isBinaryData());
    EXPECT_EQ (read (withBody ({ 1, 1, 'v', 0, 1, 2, 5, 'x', 0 })).getProperty ("v").toString(), "x");
    // Type 7 is an array, here with one element of size zero.
    EXPECT_EQ (read (withBody ({ 1, 1, 'v', 0, 1, 2, 7, 1, 1, 0, 0 })).getProperty ("v").size(), 1);
}

TEST (StateChunkStream, BoundsTheNestingOfTreesAndArrays)
{
    // The depth counts the levels below the root, unlike in the XML helper, where the root is
    // included.
    const auto deepTree = [] (int depth)
    {
        juce::ValueTree root ("Parameters");
        auto node = root;
        for (int i = 0; i < depth; ++i)
        {
            juce::ValueTree child ("C");
            node.appendChild (child, nullptr);
            // A ValueTree is a handle to shared data, so moving node down one level still builds
            // the tree that root refers to.
            node = child;
        }
        return root;
    };

    EXPECT_TRUE (read (streamOf (deepTree (StateChunk::maxStreamDepth))).isValid());
    EXPECT_FALSE (read (streamOf (deepTree (StateChunk::maxStreamDepth + 1))).isValid());
    EXPECT_FALSE (read (streamOf (deepTree (1000))).isValid());

    juce::var deepArray = 1;
    // Each pass wraps the previous value in another array. The tree itself stays flat, so the
    // refusal comes from the arrays' nesting.
    for (int i = 0; i < 200; ++i)
        deepArray = juce::Array<juce::var> { deepArray };
    juce::ValueTree withArray ("Parameters");
    withArray.setProperty ("deep", deepArray, nullptr);
    EXPECT_FALSE (read (streamOf (withArray)).isValid());
}

TEST (StateChunkStream, FindsNonFiniteParameterValues)
{
    const auto withValue = [] (const juce::var& value)
    {
        juce::ValueTree tree ("Parameters");
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", "p", nullptr);
        param.setProperty ("value", value, nullptr);
        tree.appendChild (param, nullptr);
        return tree;
    };

    EXPECT_TRUE (StateChunk::hasFiniteParameterValues (withValue (0.5)));
    // Properties read back from XML are texts, so a number held as text has to be judged by its
    // value.
    EXPECT_TRUE (StateChunk::hasFiniteParameterValues (withValue ("0.25")));
    EXPECT_TRUE (StateChunk::hasFiniteParameterValues (juce::ValueTree ("Parameters")));
    EXPECT_FALSE (StateChunk::hasFiniteParameterValues (withValue (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE (StateChunk::hasFiniteParameterValues (withValue (-std::numeric_limits<double>::infinity())));
    // This text is a well-formed number, but it is beyond the range of a double and becomes
    // infinity.
    EXPECT_FALSE (StateChunk::hasFiniteParameterValues (withValue ("1e999")));
    EXPECT_FALSE (StateChunk::hasFiniteParameterValues (withValue ("nan")));
    EXPECT_FALSE (StateChunk::hasFiniteParameterValues (withValue ("1e9999999999")))
        << "without overflowing while it looks";

    // The value-tree state binds any child with a matching id, whatever its type.
    juce::ValueTree otherType ("Parameters");
    otherType.appendChild (juce::ValueTree ("X").setProperty ("id", "p", nullptr).setProperty ("value", "nan", nullptr),
                           nullptr);
    EXPECT_FALSE (StateChunk::hasFiniteParameterValues (otherType));
}

TEST (StateChunkText, RefusesMalformedUtf8)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        bool valid;
    };
    // The data carries no terminator of its own, so the check has to stop at the given size: a
    // lead byte f0 as the last byte needs three more that are not there. A zero byte ends the text
    // early, which is why the ff after it does not count.
    const Case cases[] {
        { "ASCII", { 'a', 'b' }, true },
        { "two, three and four bytes", { 0xc3, 0xa9, 0xe2, 0x82, 0xac, 0xf0, 0x9f, 0x8e, 0xa7 }, true },
        { "stops at a zero byte", { 'a', 0, 0xff }, true },
        { "four-byte lead cut by the end", { '<', 'a', '>', 0xf0 }, false },
        { "lead followed by the terminator", { 0xe2, 0x82, 0 }, false },
        { "lone continuation byte", { 0x80 }, false },
        { "continuation missing", { 0xc3, 'a' }, false },
        { "five-byte lead", { 0xf8, 0x80, 0x80, 0x80, 0x80 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateChunk::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.name;
}

TEST (StateChunkText, FindsNumberTextsTheFrameworkCannotConvert)
{
    struct Case
    {
        const char* text;
        bool safe;
    };
    // Limits come from conversions to int and from exponents gathered in an int. 2147483647 passes
    // with either sign, but the magnitude 2147483648 has no positive int. 6442450944 is
    // 0x180000000, whose low 32 bits are 0x80000000, whereas 4294967296 leaves zero there.
    // "e9999999999" passes because no digits come before the exponent.
    const Case cases[] {
        { "0.5", true },
        { "-12", true },
        { "1e308", true },
        { "2.5E-300", true },
        { "abc", true },
        { "e9999999999", true },
        { "2147483647", true },
        { "-2147483647", true },
        { "4294967296", true },
        { "1734400000000", true },
        { "Take 1e99999999999", true }, // conversions read only a leading number
        { "1e9999999999", false },
        { "  -.5e+00000000000012345678901", false },
        { "1.E-99999999999", false },
        { "-2147483648", false },
        { " -2147483648.0", false },
        { "-9223372036854775808", false },
        { "-6442450944", false }, // the low 32 bits are the most negative int
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateChunk::isNumberTextSafe (c.text), c.safe) << c.text;
}

TEST (StateChunkText, AUsableTreeHoldsSafeTextEverywhere)
{
    EXPECT_TRUE (StateChunk::isUsableStateTree (everyValueType()));
    EXPECT_FALSE (StateChunk::isUsableStateTree (juce::ValueTree()));

    auto nestedText = everyValueType();
    // Reaches the Inner child of the second PARAM. The handles share their data with nestedText,
    // so the change lands in the tree under test, two levels down and in a property that is not a
    // parameter value.
    nestedText.getChild (1).getChild (0).setProperty ("width", "-2147483648", nullptr);
    EXPECT_FALSE (StateChunk::isUsableStateTree (nestedText));

    // A fresh tree is needed for each case, as copying a ValueTree would share the changed data.
    auto inArray = everyValueType();
    // The bad text sits in an array inside an array, so the check has to follow nested arrays.
    inArray.setProperty ("list", juce::Array<juce::var> { 1, juce::Array<juce::var> { "1e9999999999" } }, nullptr);
    EXPECT_FALSE (StateChunk::isUsableStateTree (inArray));
}
