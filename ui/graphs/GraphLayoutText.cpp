/*
 * Turns a graph layout into a small XML text and back, and stores that text in the plugin state or
 * the settings file, one entry per panel mode. Writing builds the text by hand; reading goes
 * through a scanner that cuts out one tag at a time, a tag parser that splits it into views, and
 * readers that fill a fresh layout. The reader tolerates unknown tags, missing attributes and bad
 * numbers by skipping them or using defaults, and the caller's layout is replaced only once a root
 * tag was found. Loading asks the state first and the settings second.
 */
#include "ui/graphs/GraphLayoutText.h"

#include "core/CheckedFile.h"
#include "core/GraphLayoutSettings.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace
{
bool isWhiteSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Writes the value without escaping, so it must hold no double quote, ampersand or angle bracket.
// The scanner ends a tag at the first ">" even inside quotes.
void appendAttribute (std::string& out, const char* name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

std::string integerText (int32_t value)
{
    // The longest value, -2147483648, takes 11 characters. to_chars adds no terminating zero, so
    // the end pointer sets the length.
    char buffer[16];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return { buffer, result.ptr };
}

/** "%.4g" in the C locale, whatever the process locale. */
std::string weightText (float weight)
{
    // Four significant digits survive a round trip: 1.23456 is written as "1.235" and 999999 as
    // "1e+06".
    char buffer[32];
    const auto result =
        std::to_chars (buffer, buffer + sizeof (buffer), (double) weight, std::chars_format::general, 4);
    return { buffer, result.ptr };
}

/** Optional white space and sign, then the longest digit run; saturates; 0 without digits. */
int64_t readInteger (std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isWhiteSpace (text[i]))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // Stopping at 2^32 keeps value * 10 + 9 far inside 64 bits however many digits follow, yet
    // stays above the int32_t range, so callers can still see that a number was too large and
    // clamp it.
    constexpr int64_t limit = int64_t { 1 } << 32;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min (value * 10 + (text[i] - '0'), limit);

    return negative ? -value : value;
}

/** The longest leading decimal number (sign, digits, fraction, exponent, or the words for infinity
    and not-a-number); no white space skipped. Nothing when there is none or it is out of range. */
std::optional<double> readNumber (std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // from_chars accepts a leading minus but no plus, hence the sign is taken by hand above. A
    // second sign is refused here, or "+-5" would pass as -5.
    if (i >= text.size() || text[i] == '+' || text[i] == '-')
        return std::nullopt;

    double value = 0.0;
    const auto result = std::from_chars (text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc())
        return std::nullopt;

    return negative ? -value : value;
}

// Missing, unreadable or out-of-range text gives the neutral weight 1. Trailing characters are
// ignored, so "2.5x" counts as 2.5.
float readWeight (std::optional<std::string_view> text)
{
    if (! text || text->empty())
        return 1.0f;

    // The range is checked as a double, before narrowing, so a value too large for a float never
    // reaches the cast.
    const auto number = readNumber (*text);
    if (! number || ! std::isfinite (*number) || *number <= 0.0 || *number > (double) maxGraphLayoutWeight)
        return 1.0f;

    return getUsableGraphWeight ((float) *number);
}

bool isTrue (std::optional<std::string_view> text) { return text && (*text == "1" || *text == "true"); }

// Tries the enum values 0 to count - 1 and compares names exactly, including case. The enum must
// therefore be numbered without gaps from 0, and nameOf must return a non-null string for each of
// them.
template <typename Enum>
std::optional<Enum> findByName (std::optional<std::string_view> text, int count, const char* (*nameOf) (Enum))
{
    if (text)
        for (int value = 0; value < count; ++value)
            if (*text == nameOf ((Enum) value))
                return (Enum) value;
    return std::nullopt;
}

// These two adapt name functions that take an int to the enum signature findByName expects.
const char* arrangementName (GraphArrangement arrangement) { return getGraphArrangementName ((int) arrangement); }
const char* dividerIdName (GraphDividerId id) { return getGraphDividerIdName ((int) id); }

// Adds one graph to the layout, or nothing when its kind is unknown or is mobile, which the writer
// leaves out too.
void readGraph (const GraphLayoutXmlTag& tag, GraphLayout& layout)
{
    const auto kindText = tag.find ("kind");
    const auto kind = kindText ? findGraphKindByName (*kindText) : std::nullopt;
    if (! kind || *kind == GraphKind::mobile)
        return;

    // A kind appears at most once; the first tag wins and later duplicates are dropped.
    for (const auto& existing : layout.graphs)
        if (existing.kind == *kind)
            return;

    GraphLayout::GraphEntry entry;
    entry.kind = *kind;
    entry.region = findByName (tag.find ("region"), numGraphRegions, getGraphRegionName).value_or (GraphRegion::hero);
    entry.userPlaced = isTrue (tag.find ("userPlaced"));
    entry.locked = isTrue (tag.find ("locked"));

    // Relies on entry.locked being set just above: a height on an unlocked graph is ignored. Zero,
    // negative or non-numeric text gives 0.
    if (const auto px = tag.find ("lockedPx"); entry.locked && px && ! px->empty())
    {
        const auto value = readInteger (*px);
        entry.lockedPx = value < 1 ? 0 : (int32_t) std::min<int64_t> (value, maxGraphLayoutPx);
    }

    entry.weight = readWeight (tag.find ("weight"));
    layout.graphs.push_back (entry);
}

// Needs a known arrangement, a known id and a non-empty px; otherwise the divider is dropped.
// Negative sizes are dropped as well, not raised to 0.
void readDivider (const GraphLayoutXmlTag& tag, GraphLayout& layout)
{
    const auto arrangement = findByName (tag.find ("macro"), numGraphArrangements, arrangementName);
    const auto id = findByName (tag.find ("id"), numGraphDividerIds, dividerIdName);
    const auto pxText = tag.find ("px");
    if (! arrangement || ! id || ! pxText || pxText->empty())
        return;

    const auto px = readInteger (*pxText);
    if (px < 0)
        return;

    // Clamping happens in 64 bits before the cast. "99999999999" arrives here as 4294967296, which
    // would become 0 if it were narrowed first.
    layout.setDividerPx ((int) *arrangement, (int) *id, (int) std::min<int64_t> (px, maxGraphLayoutPx));
}

// The view points into the string's own storage, so the string must stay alive and unchanged while
// the view is used.
std::string_view viewOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }
} // namespace

juce::String graphLayoutToXml (const GraphLayout& layout)
{
    std::string out;
    // Only an estimate to avoid repeated growth; a longer text still fits.
    out.reserve (128 + 112 * layout.graphs.size() + 80 * layout.dividers.size());

    out += "<GraphLayout";
    // The reader below does not look at the version, so raising it alone does not change how a
    // text is read.
    appendAttribute (out, "version", "1");
    appendAttribute (out, "mode", getPanelModeName (layout.mode));
    appendAttribute (out, "pinned", layout.pinned ? "1" : "0");
    appendAttribute (out, "macro", getGraphArrangementName ((int) layout.arrangement));
    out += ">\n";

    for (const auto& graph : layout.graphs)
    {
        if (graph.kind == GraphKind::mobile)
            continue;

        out += "  <Graph";
        appendAttribute (out, "kind", getGraphKindName (graph.kind));
        appendAttribute (out, "region", getGraphRegionName (graph.region));
        appendAttribute (out, "userPlaced", graph.userPlaced ? "1" : "0");
        appendAttribute (out, "locked", graph.locked ? "1" : "0");
        // A locked graph without a height gets no lockedPx attribute, and the reader then keeps
        // the entry's default.
        if (graph.locked && graph.lockedPx > 0)
            appendAttribute (out, "lockedPx", integerText (graph.lockedPx));
        appendAttribute (out, "weight", weightText (graph.weight));
        out += "/>\n";
    }

    for (const auto& divider : layout.dividers)
    {
        out += "  <Divider";
        appendAttribute (out, "macro", getGraphArrangementName (divider.arrangement));
        appendAttribute (out, "id", getGraphDividerIdName ((int) divider.dividerId));
        appendAttribute (out, "px", integerText (divider.px));
        out += "/>\n";
    }

    out += "</GraphLayout>\n";
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

std::optional<std::string_view> GraphLayoutXmlTag::find (std::string_view attributeName) const
{
    for (const auto& [attributeNameRead, value] : attributes)
        if (attributeNameRead == attributeName)
            return value;
    return std::nullopt;
}

// Views are cut straight from the input, so entities such as "&amp;" stay undecoded. Malformed
// attributes are skipped rather than failing the tag.
bool parseGraphLayoutXmlTag (std::string_view inner, GraphLayoutXmlTag& tag)
{
    // Callers reuse one tag object, so leftovers of the previous tag must be cleared first.
    tag.name = {};
    tag.attributes.clear();
    tag.selfClosing = tag.closing = false;
    const auto size = inner.size();
    size_t i = 0;

    const auto skipWhiteSpace = [&]
    {
        while (i < size && isWhiteSpace (inner[i]))
            ++i;
    };

    if (size > 0 && inner[0] == '/')
    {
        tag.closing = true;
        i = 1;
    }

    skipWhiteSpace();
    const auto nameStart = i;
    // Stopping at a slash lets "Graph/" yield the name "Graph", with the slash left for the loop
    // below to mark the tag as self-closing.
    while (i < size && ! isWhiteSpace (inner[i]) && inner[i] != '/')
        ++i;
    if (i == nameStart)
        return false;
    tag.name = inner.substr (nameStart, i - nameStart);

    // Each pass moves at least one character on, through a slash, a name character or an equals
    // sign, so odd input cannot stall the loop.
    while (i < size)
    {
        skipWhiteSpace();
        if (i >= size)
            break;

        if (inner[i] == '/')
        {
            tag.selfClosing = true;
            ++i;
            continue;
        }

        const auto attributeStart = i;
        while (i < size && inner[i] != '=' && ! isWhiteSpace (inner[i]))
            ++i;
        const auto attributeName = inner.substr (attributeStart, i - attributeStart);

        // An attribute without "=" is dropped, and so is an unquoted value: in a=b c="d", the b is
        // then taken for a valueless attribute and skipped, while c is still read.
        skipWhiteSpace();
        if (i >= size || inner[i] != '=')
            continue;

        ++i;
        skipWhiteSpace();
        if (i >= size || (inner[i] != '"' && inner[i] != '\''))
            continue;

        const auto quote = inner[i++];
        const auto valueStart = i;
        // Without a closing quote the value runs to the end of the tag, and the check below keeps
        // the index from passing the end.
        while (i < size && inner[i] != quote)
            ++i;
        tag.attributes.emplace_back (attributeName, inner.substr (valueStart, i - valueStart));
        if (i < size)
            ++i;
    }

    return true;
}

bool GraphLayoutXmlScanner::nextTag (GraphLayoutXmlTag& tag)
{
    while (position < text.size())
    {
        const auto open = text.find ('<', position);
        if (open == std::string_view::npos)
            break;

        const auto close = text.find ('>', open + 1);
        if (close == std::string_view::npos)
            break;

        const auto inner = text.substr (open + 1, close - open - 1);
        // Moves on before the tag is judged, so a skipped or nameless tag is not found again.
        position = close + 1;

        if (inner.empty() || inner[0] == '?' || inner[0] == '!')
            continue;

        if (parseGraphLayoutXmlTag (inner, tag))
            return true;
    }

    // Reached also when a "<" has no matching ">"; the unfinished tail is given up and later calls
    // return false at once.
    position = text.size();
    return false;
}

bool parseGraphLayoutXml (std::string_view text, GraphLayout& layout)
{
    GraphLayoutXmlScanner scanner (text);
    GraphLayoutXmlTag tag;

    bool foundRoot = false;
    while (scanner.nextTag (tag))
    {
        if (! tag.closing && tag.name == "GraphLayout")
        {
            foundRoot = true;
            break;
        }
    }

    if (! foundRoot)
        return false;

    // Filled separately and moved into the caller's layout at the end. The root's attributes must
    // be read before the next nextTag call, which overwrites the tag.
    GraphLayout read;
    const auto mode = tag.find ("mode");
    read.mode = mode && *mode == "split" ? GraphLayout::PanelMode::split : GraphLayout::PanelMode::full;
    read.pinned = isTrue (tag.find ("pinned"));
    read.arrangement = findByName (tag.find ("macro"), numGraphArrangements, arrangementName)
                           .value_or (GraphArrangement::heroColumnBands);

    if (! tag.selfClosing)
    {
        // Nesting is not tracked: Graph and Divider tags count at any depth until the root's
        // closing tag. If that tag is missing, what was read up to the end of the text is kept.
        while (scanner.nextTag (tag))
        {
            if (tag.closing)
            {
                if (tag.name == "GraphLayout")
                    break;
                continue;
            }

            if (tag.name == "Graph")
                readGraph (tag, read);
            else if (tag.name == "Divider")
                readDivider (tag, read);
        }
    }

    layout = std::move (read);
    return true;
}

bool parseGraphLayoutXml (const juce::String& text, GraphLayout& layout)
{
    return parseGraphLayoutXml (viewOf (text), layout);
}

// Takes literals directly, since they would otherwise convert equally well to several of the other
// overloads. Null is read as empty text and gives false.
bool parseGraphLayoutXml (const char* text, GraphLayout& layout)
{
    return parseGraphLayoutXml (std::string_view (text != nullptr ? text : ""), layout);
}

bool parseGraphLayoutXml (const std::string& text, GraphLayout& layout)
{
    return parseGraphLayoutXml (std::string_view (text), layout);
}

void saveGraphLayoutToState (juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode,
                             const juce::String& text)
{
    // An invalid tree cannot hold properties, so nothing is stored then. The null undo manager
    // keeps layout changes out of the undo history.
    if (state.state.isValid())
        state.state.setProperty (getGraphLayoutKey (mode), text, nullptr);
}

juce::String readGraphLayoutTextFromState (juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode)
{
    // A property that was never set reads as an empty string, which callers treat as no layout.
    return state.state.getProperty (getGraphLayoutKey (mode)).toString();
}

void saveGraphLayoutToSettings (GraphLayout::PanelMode mode, const juce::String& text)
{
    GraphLayoutSettings::setValue (getGraphLayoutKey (mode), text);
}

bool isNewInstanceLayoutEmpty()
{
    return GraphLayoutSettings::getValue (GraphLayoutSettings::newInstanceLayoutKey).toString().getIntValue() == 1;
}

bool loadGraphLayoutForMode (juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode,
                             GraphLayout& layout)
{
    const auto tryText = [&] (const juce::String& text)
    {
        GraphLayout read;
        if (text.isEmpty() || ! parseGraphLayoutXml (text, read))
            return false;

        // The requested mode overrides the one in the text, so a layout stored under the wrong
        // mode is still usable.
        read.mode = mode;
        layout = std::move (read);
        return true;
    };

    // A root tag without graphs also counts as a layout, so an intentionally empty state does not
    // fall through to the settings.
    if (tryText (readGraphLayoutTextFromState (state, mode)))
        return true;

    // The settings file is consulted only when the state has no usable layout.
    if (isNewInstanceLayoutEmpty())
        return false;

    return tryText (GraphLayoutSettings::getValue (getGraphLayoutKey (mode)).toString());
}

// Returns the stored element with its own mode attribute, unlike loadGraphLayoutForMode, which
// overrides it. The caller owns the element.
std::unique_ptr<juce::XmlElement> createGraphLayoutPresetXml (juce::AudioProcessorValueTreeState& state,
                                                              GraphLayout::PanelMode mode)
{
    GraphLayout empty;
    empty.mode = mode;
    const auto emptyText = graphLayoutToXml (empty);

    auto text = readGraphLayoutTextFromState (state, mode);
    if (text.isEmpty())
        text = emptyText;

    auto element = CheckedFile::parseXml (text);
    // Covers stored text that fails to parse or has another root; the text written above for an
    // empty layout takes its place.
    if (element == nullptr || element->getTagName() != "GraphLayout")
        element = juce::parseXML (emptyText);

    return element;
}
