/*
 * Checks that graph layouts survive as text, from writing and lenient reading up to storage in the
 * plug-in state, the settings file and presets. Most tests compare against one pair,
 * fiveLineExample and fiveLineLayout, which must describe the same layout; small helpers wrap
 * fragments in a root element and hand back the layout read from them. Tables of cases then fix
 * how odd values are dropped, defaulted or clamped. Random round trips and mutated texts test the
 * same rules more widely and pass the results on to the solver. The storage tests share a fixture
 * that clears the stored keys around each test, since settings outlive a single processor.
 */
#include "ui/graphs/GraphLayoutTestSupport.h"

#include "core/GraphLayoutSettings.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/graphs/GraphLayoutSolver.h"
#include "ui/graphs/GraphLayoutText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <random>

using namespace graphlayouttest;

namespace
{
using Kind = GraphKind;
using Mode = GraphLayout::PanelMode;

// The exact text the writer must produce for fiveLineLayout(), including indentation, attribute
// order and the final newline. The waveform element is one output line split over two literals.
// Change this and fiveLineLayout() together.
const char* const fiveLineExample =
    "<GraphLayout version=\"1\" mode=\"full\" pinned=\"0\" macro=\"hero-column-bands\">\n"
    "  <Graph kind=\"spectrogram\" region=\"hero\" userPlaced=\"0\" locked=\"0\" weight=\"1\"/>\n"
    "  <Graph kind=\"waveform\" region=\"column\" userPlaced=\"1\" locked=\"1\" lockedPx=\"240\" "
    "weight=\"0.75\"/>\n"
    "  <Divider macro=\"hero-column-bands\" id=\"columnWidth\" px=\"420\"/>\n"
    "</GraphLayout>\n";

// Builds the model side of fiveLineExample. The spectrogram entry sets only its kind, so the test
// also relies on the defaults that the text spells out: region hero, not placed, not locked,
// weight 1.
GraphLayout fiveLineLayout()
{
    GraphLayout layout;
    GraphLayout::GraphEntry spectrogram;
    spectrogram.kind = Kind::spectrogram;
    GraphLayout::GraphEntry waveform;
    waveform.kind = Kind::waveform;
    waveform.region = GraphRegion::column;
    waveform.userPlaced = true;
    waveform.locked = true;
    waveform.lockedPx = 240;
    waveform.weight = 0.75f;
    layout.graphs = { spectrogram, waveform };
    // The first 0 stands for the hero-column-bands arrangement and the second for columnWidth, as
    // the Divider line of the example shows.
    layout.setDividerPx (0, 0, 420);
    return layout;
}

GraphLayout parsed (const std::string& text)
{
    GraphLayout layout;
    layout.pinned = true; // differs from every layout read, so a failed read shows
    // EXPECT rather than ASSERT, because the fatal form returns without a value and so cannot be
    // used in a function that returns a layout.
    EXPECT_TRUE (parseGraphLayoutXml (std::string_view (text), layout)) << text;
    return layout;
}

/** The one graph of a root holding a single Graph element with the given attributes. */
GraphLayout::GraphEntry graphWith (const std::string& attributes)
{
    const auto layout = parsed ("<GraphLayout version=\"1\" mode=\"full\">\n  <Graph kind=\"spectrum\" " + attributes +
                                "/>\n</GraphLayout>\n");
    // A failed EXPECT does not stop the function, so the next line still has to guard against
    // calling front() on an empty vector.
    EXPECT_EQ (layout.graphs.size(), 1u) << attributes;
    return layout.graphs.empty() ? GraphLayout::GraphEntry {} : layout.graphs.front();
}

// Puts Divider elements into a root without a macro attribute, so the entries read depend on the
// macro named in the Divider itself.
GraphLayout withDividers (const std::string& dividerElements)
{
    return parsed ("<GraphLayout mode=\"full\">" + dividerElements + "</GraphLayout>");
}

// Writes a layout with a single graph for each weight and cuts out what stands between the quotes.
// The 8 is the length of weight=" including the quote, so 0.5 adds "0.5;" to the result.
std::string weightTexts (const std::vector<float>& weights)
{
    GraphLayout layout;
    std::string texts;
    for (auto w : weights)
    {
        layout.graphs.clear();
        GraphLayout::GraphEntry e;
        e.weight = w;
        layout.graphs.push_back (e);
        const auto text = graphLayoutToXml (layout).toStdString();
        const auto start = text.find ("weight=\"") + 8;
        texts += text.substr (start, text.find ('"', start) - start) + ";";
    }
    return texts;
}
} // namespace

// --- Writer ---------------------------------------------------------------------------------------

TEST (GraphLayoutText, WritesTheFiveLineExampleByteForByte)
{
    EXPECT_EQ (graphLayoutToXml (fiveLineLayout()).toStdString(), fiveLineExample);
}

// A layout without entries is still written with a separate closing tag, never as a self-closing
// root.
TEST (GraphLayoutText, EmptyLayoutIsTwoLines)
{
    GraphLayout layout;
    EXPECT_EQ (graphLayoutToXml (layout).toStdString(),
               "<GraphLayout version=\"1\" mode=\"full\" pinned=\"0\" macro=\"hero-column-bands\">\n</GraphLayout>\n");

    layout.mode = Mode::split;
    layout.pinned = true;
    layout.arrangement = GraphArrangement::stack;
    EXPECT_EQ (graphLayoutToXml (layout).toStdString(),
               "<GraphLayout version=\"1\" mode=\"split\" pinned=\"1\" macro=\"stack\">\n</GraphLayout>\n");
}

// The writer does not validate: enum values outside the known range become empty strings and a
// negative px is written as it stands. It is the reader that rejects such elements. Of four graphs
// only three appear, because the mobile one is skipped.
TEST (GraphLayoutText, WriterLeavesOutMobileAndUnusedLockedSizesAndBlanksUnknownValues)
{
    GraphLayout layout;
    layout.graphs.resize (4);
    layout.graphs[0].kind = Kind::mobile;
    layout.graphs[1].kind = Kind::metering;
    layout.graphs[1].locked = true; // lockedPx 0: no attribute
    layout.graphs[2].kind = Kind::loudness;
    layout.graphs[2].lockedPx = 300; // not locked: no attribute
    layout.graphs[3].kind = (Kind) 12;
    layout.graphs[3].region = (GraphRegion) 9;
    layout.dividers.push_back ({ 7, GraphDividerId::bandHeight, -20 });

    EXPECT_EQ (graphLayoutToXml (layout).toStdString(),
               "<GraphLayout version=\"1\" mode=\"full\" pinned=\"0\" macro=\"hero-column-bands\">\n"
               "  <Graph kind=\"metering\" region=\"hero\" userPlaced=\"0\" locked=\"1\" weight=\"1\"/>\n"
               "  <Graph kind=\"loudness\" region=\"hero\" userPlaced=\"0\" locked=\"0\" weight=\"1\"/>\n"
               "  <Graph kind=\"\" region=\"\" userPlaced=\"0\" locked=\"0\" weight=\"1\"/>\n"
               "  <Divider macro=\"\" id=\"bandHeight\" px=\"-20\"/>\n"
               "</GraphLayout>\n");
}

// Digits are counted over the whole number, not after the point: 1.23456 becomes 1.235. An
// exponent appears once the number needs more than four digits before the point (12345 gives
// 1.234e+04) or falls below 0.0001, while 1000 and 0.0001 stay plain.
TEST (GraphLayoutText, WeightsHaveFourSignificantDigits)
{
    EXPECT_EQ (weightTexts ({ 1.0f, 0.5f, 1.23456f, 12345.0f, 0.0001f, 0.00001f, 1000.0f, 0.01f }),
               "1;0.5;1.235;1.234e+04;0.0001;1e-05;1000;0.01;");
}

// A German locale uses a comma as decimal separator, which changes the C library's number
// formatting and parsing. Layout text has to stay the same on every machine, so neither direction
// may depend on the locale.
TEST (GraphLayoutText, WriterAndReaderIgnoreAGermanNumericLocale)
{
    ScopedGermanLocale german;
    // Without an active German locale the test fails instead of passing without having checked
    // anything.
    ASSERT_TRUE (german.isActive()) << german.failure();

    char decimal[16];
    std::snprintf (decimal, sizeof (decimal), "%.1f", 0.5);
    ASSERT_STREQ (decimal, "0,5") << "the German locale must be in effect for this test to mean anything";

    EXPECT_EQ (weightTexts ({ 1.0f, 0.5f, 1.23456f, 12345.0f }), "1;0.5;1.235;1.234e+04;");
    EXPECT_EQ (graphLayoutToXml (fiveLineLayout()).toStdString(), fiveLineExample);

    EXPECT_EQ (graphWith ("weight=\"2.5\"").weight, 2.5f);
    // Parsing that followed the locale would give 2.5 here. The reader stops at the comma and
    // keeps the 2.
    EXPECT_EQ (graphWith ("weight=\"2,5\"").weight, 2.0f) << "a comma ends the number";
    EXPECT_EQ (parsed (fiveLineExample), fiveLineLayout());
}

// --- Reader ---------------------------------------------------------------------------------------

TEST (GraphLayoutText, ReadsTheFiveLineExample) { EXPECT_EQ (parsed (fiveLineExample), fiveLineLayout()); }

// Only the exact values 1 and true switch the flag on; there is no trimming and no case folding.
// As parsed() starts with pinned set, the false cases also prove that the reader resets the flag
// when the attribute is missing or unknown.
TEST (GraphLayoutText, PinnedValues)
{
    const std::pair<const char*, bool> cases[] = {
        { "pinned=\"TRUE\"", false },
        { "pinned=\"yes\"", false },
        { "pinned=\" 1\"", false },
        { "pinned=\"0\"", false },
        { "", false },
        { "pinned='1'", true },
        { "pinned=\"1\"", true },
        { "pinned=\"true\"", true },
    };
    for (const auto& [attribute, expected] : cases)
        EXPECT_EQ (parsed (std::string ("<GraphLayout ") + attribute + "/>").pinned, expected) << attribute;
}

TEST (GraphLayoutText, RootAttributes)
{
    const auto split = parsed ("<GraphLayout mode=\"split\" macro=\"hero-over-bands-full-column\"/>");
    EXPECT_EQ (split.mode, Mode::split);
    EXPECT_EQ (split.arrangement, GraphArrangement::heroOverBandsFullColumn);

    // Names are matched with their case. An unknown mode falls back to full and an unknown macro
    // to hero-column-bands, and the read still succeeds.
    const auto odd = parsed ("<GraphLayout mode=\"Split\" macro=\"Stack\"/>");
    EXPECT_EQ (odd.mode, Mode::full);
    EXPECT_EQ (odd.arrangement, GraphArrangement::heroColumnBands);

    EXPECT_EQ (parsed ("<GraphLayout macro=\"stack\" macro=\"hero-over-bands-full-column\"/>").arrangement,
               GraphArrangement::stack)
        << "the first of duplicate attributes counts";
}

// An unusable weight becomes the default 1 rather than being clamped: zero, negative and
// non-finite numbers, anything above 1e6, and 1e-50, which is too small for a float. Leading
// blanks and a doubled sign are refused, but a single plus is fine. Text after a valid number is
// ignored, so 2.5x gives 2.5 and 7e gives 7. Hexadecimal is not understood: 0x1p3 does not become
// 8.
TEST (GraphLayoutText, WeightValues)
{
    const std::pair<const char*, float> cases[] = {
        { "weight=\"0\"", 1.0f },
        { "weight=\"abc\"", 1.0f },
        { "weight=\"-2\"", 1.0f },
        { "weight=\"\"", 1.0f },
        { "weight=\"inf\"", 1.0f },
        { "weight=\"-inf\"", 1.0f },
        { "weight=\"1e39\"", 1.0f },
        { "weight=\"1e999\"", 1.0f },
        { "weight=\"nan\"", 1.0f },
        { "weight=\" 2.5\"", 1.0f },
        { "weight=\"-0\"", 1.0f },
        { "weight=\"1e-50\"", 1.0f },
        { "weight=\"1000001\"", 1.0f },
        { "weight=\"--2\"", 1.0f },
        { "weight=\"+-2\"", 1.0f },
        { "weight=\"0x1p3\"", 1.0f },
        { "", 1.0f },
        { "weight=\"2.5x\"", 2.5f },
        { "weight=\"+2.5\"", 2.5f },
        { "weight=\"2.5\"", 2.5f },
        { "weight=\"2.5e0\"", 2.5f },
        { "weight=\".25\"", 0.25f },
        { "weight=\"1e6\"", 1.0e6f },
        { "weight=\"0.01\"", 0.01f },
        { "weight='3'", 3.0f },
        { "weight=\"7e\"", 7.0f },
    };
    for (const auto& [attribute, expected] : cases)
        EXPECT_EQ (graphWith (attribute).weight, expected) << attribute;
}

// Sizes are clamped to 0..100000, unlike weights, which fall back to a default. Leading blanks are
// accepted here, fractions are cut off (12.9 gives 12), and digit strings too long for any integer
// type saturate instead of wrapping. The size is kept only when locked itself reads as true, so
// locked="0" with 120 gives 0.
TEST (GraphLayoutText, LockedSizeValues)
{
    const std::pair<const char*, int> cases[] = {
        { "locked=\"1\" lockedPx=\"-5\"", 0 },
        { "locked=\"1\" lockedPx=\"12.9\"", 12 },
        { "locked=\"1\"", 0 },
        { "locked=\"1\" lockedPx=\"\"", 0 },
        { "locked=\"1\" lockedPx=\"0\"", 0 },
        { "locked=\"1\" lockedPx=\" +7\"", 7 },
        { "locked=\"true\" lockedPx=\"240\"", 240 },
        { "locked=\"1\" lockedPx=\"100000\"", 100000 },
        { "locked=\"1\" lockedPx=\"100001\"", 100000 },
        { "locked=\"1\" lockedPx=\"2147483647\"", 100000 },
        { "locked=\"1\" lockedPx=\"99999999999\"", 100000 },
        { "locked=\"1\" lockedPx=\"99999999999999999999999999999999\"", 100000 },
        { "locked=\"1\" lockedPx=\"-99999999999999999999999999999999\"", 0 },
        { "locked=\"0\" lockedPx=\"120\"", 0 },
        { "locked=\"yes\" lockedPx=\"120\"", 0 },
    };
    for (const auto& [attributes, expected] : cases)
        EXPECT_EQ (graphWith (attributes).lockedPx, expected) << attributes;

    EXPECT_TRUE (graphWith ("locked=\"true\"").locked);
    // The trailing blank makes the value differ from 1, so the flag stays off.
    EXPECT_FALSE (graphWith ("locked=\"1 \"").locked);
}

TEST (GraphLayoutText, GraphElements)
{
    // Three of these elements count. Mobile, the wrongly cased Spectrum and the Graph without a
    // kind are dropped, as is the second waveform. An unknown region only falls back to hero, so
    // metering stays. The stray closing Graph tag and the Other element have no effect, and the
    // last Graph comes after the closing root tag, where reading has ended.
    const auto layout = parsed ("<GraphLayout>"
                                "<Graph kind=\"waveform\" region=\"bands\" userPlaced=\"true\" weight=\"2\"/>"
                                "<Graph kind=\"mobile\"/>"
                                "<Graph kind=\"Spectrum\"/>"
                                "<Graph region=\"bands\"/>"
                                "<Graph kind=\"metering\" region=\"middle\" userPlaced=\"1 \"/>"
                                "<Graph kind=\"waveform\" region=\"column\" weight=\"5\"/>"
                                "</Graph>"
                                "<Other kind=\"spectrum\"/>"
                                "<Group><Graph kind=\"loudness\"/></Group>"
                                "</GraphLayout>"
                                "<Graph kind=\"spectrum\"/>");

    ASSERT_EQ (layout.graphs.size(), 3u);
    EXPECT_EQ (layout.graphs[0].kind, Kind::waveform);
    EXPECT_EQ (layout.graphs[0].region, GraphRegion::bands);
    EXPECT_TRUE (layout.graphs[0].userPlaced);
    EXPECT_EQ (layout.graphs[0].weight, 2.0f) << "the first of two elements of a kind is kept";
    EXPECT_EQ (layout.graphs[1].kind, Kind::metering);
    EXPECT_EQ (layout.graphs[1].region, GraphRegion::hero);
    EXPECT_FALSE (layout.graphs[1].userPlaced);
    EXPECT_EQ (layout.graphs[2].kind, Kind::loudness) << "nesting is not tracked";
}

// A divider needs a known macro, a known id and a px that starts with a number of zero or more;
// otherwise the whole element is dropped, not defaulted. Large values are clamped to 100000, and "
// 12.7px" reads as 12. The numbers 2 and 0 in the expected entries are the arrangements stack and
// hero-column-bands.
TEST (GraphLayoutText, DividerElements)
{
    struct Case
    {
        const char* elements;
        std::vector<GraphLayout::DividerEntry> expected;
    };
    const Case cases[] = {
        { "<Divider macro=\"stack\" id=\"bandHeight\" px=\"-1\"/>", {} },
        { "<Divider macro=\"stack\" id=\"width\" px=\"10\"/>", {} },
        { "<Divider macro=\"stacked\" id=\"bandHeight\" px=\"10\"/>", {} },
        { "<Divider id=\"bandHeight\" px=\"10\"/>", {} },
        { "<Divider macro=\"stack\" id=\"bandHeight\"/>", {} },
        { "<Divider macro=\"stack\" id=\"bandHeight\" px=\"\"/>", {} },
        { "<Divider macro=\"stack\" id=\"bandHeight\" px=\"99999999999\"/>",
          { { 2, GraphDividerId::bandHeight, 100000 } } },
        { "<Divider macro=\"stack\" id=\"bandHeight\" px=\" 12.7px\"/>", { { 2, GraphDividerId::bandHeight, 12 } } },
        { "<Divider macro=\"stack\" id=\"bandHeight\" px=\"0\"/>", { { 2, GraphDividerId::bandHeight, 0 } } },
        { "<Divider macro=\"hero-column-bands\" id=\"columnWidth\" px=\"300\"/>"
          "<Divider macro=\"hero-column-bands\" id=\"bandHeight\" px=\"200\"/>"
          "<Divider macro=\"hero-column-bands\" id=\"columnWidth\" px=\"310\"/>",
          { { 0, GraphDividerId::columnWidth, 310 }, { 0, GraphDividerId::bandHeight, 200 } } },
    };
    // The last case shows that a repeated divider overwrites the earlier value in place: 310
    // replaces 300 but stays in front of bandHeight. For graphs it is the other way round, the
    // first element of a kind wins.
    for (const auto& c : cases)
        EXPECT_EQ (withDividers (c.elements).dividers, c.expected) << c.elements;
}

TEST (GraphLayoutText, DeclarationsAndCommentsBeforeTheRootAreSkipped)
{
    // The comment contains a complete root tag with mode split. Had the reader looked inside
    // comments, the mode below would be split and the graph lost. The empty tag <> is passed over
    // as well.
    const auto layout = parsed ("<?xml version=\"1.0\"?>\n<!DOCTYPE x>\n<!-- <GraphLayout mode=\"split\"> -->\n<>"
                                "<GraphLayout mode=\"full\" pinned=\"1\"><Graph kind=\"spectrum\"/></GraphLayout>");
    EXPECT_EQ (layout.mode, Mode::full);
    EXPECT_TRUE (layout.pinned);
    ASSERT_EQ (layout.graphs.size(), 1u);
    EXPECT_EQ (layout.graphs[0].kind, Kind::spectrum);
}

// A self-closing root ends the reading at once, so the Graph behind it must not turn up in the
// result.
TEST (GraphLayoutText, SelfClosingRootIsAnEmptyLayout)
{
    GraphLayout expected;
    expected.mode = Mode::split;
    EXPECT_EQ (parsed ("<GraphLayout mode=\"split\"/><Graph kind=\"spectrum\"/>"), expected);
}

// When no root is found, the caller's layout must keep its old value, not be reset. A root counts
// only as a complete opening tag whose whole name matches with its case, so the cut-off
// <GraphLayout, the closing tag and GraphLayouts all fail.
TEST (GraphLayoutText, NoRootLeavesTheLayoutUntouched)
{
    const auto original = fiveLineLayout();
    for (const char* text : { "", "GraphLayout", "<Graph kind=\"spectrum\"/>", "</GraphLayout>", "<GraphLayout",
                              "<!-- <GraphLayout> -->", "<graphlayout/>", "<GraphLayouts/>" })
    {
        auto layout = original;
        EXPECT_FALSE (parseGraphLayoutXml (std::string_view (text), layout)) << text;
        EXPECT_EQ (layout, original) << text;
    }
}

TEST (GraphLayoutText, TextCutAfterTheRootGivesWhatWasRead)
{
    const std::string text = fiveLineExample;
    // Twenty characters end inside the kind value, after "wavefor", so the waveform tag never
    // closes. It is dropped as a whole, while the root and the spectrogram before it are kept and
    // the read still reports success.
    const auto cut = text.substr (0, text.find ("<Graph kind=\"waveform\"") + 20);
    const auto layout = parsed (cut);
    ASSERT_EQ (layout.graphs.size(), 1u);
    EXPECT_EQ (layout.graphs[0].kind, Kind::spectrogram);
    EXPECT_TRUE (layout.dividers.empty());
}

// A value without its closing quote ends with its tag, and the tag is still read. Everything up to
// that end belongs to the value, including a final slash.
TEST (GraphLayoutText, UnterminatedQuoteRunsToTheTagEnd)
{
    EXPECT_EQ (parsed ("<GraphLayout mode=\"split>").mode, Mode::split);
    EXPECT_TRUE (parsed ("<GraphLayout><Graph kind=\"spectrum/></GraphLayout>").graphs.empty())
        << "the kind reads as 'spectrum/'";
}

TEST (GraphLayoutText, UnquotedValuesAreDroppedAndDoNotCloseTheTag)
{
    GraphLayoutXmlTag tag;
    // The slash directly follows the unquoted value and is swallowed with it, so it neither yields
    // an attribute nor marks the tag as self-closing.
    ASSERT_TRUE (parseGraphLayoutXmlTag ("Graph kind=x/", tag));
    EXPECT_EQ (tag.name, "Graph");
    EXPECT_TRUE (tag.attributes.empty());
    EXPECT_FALSE (tag.selfClosing);

    // Same effect at the root: mode keeps its default, the root stays open and the following Graph
    // is still read as its child.
    const auto layout = parsed ("<GraphLayout mode=split/><Graph kind=\"spectrum\"/>");
    EXPECT_EQ (layout.mode, Mode::full);
    EXPECT_EQ (layout.graphs.size(), 1u) << "the root is not self-closing";
}

TEST (GraphLayoutText, TagScanner)
{
    struct Case
    {
        // The text between the angle brackets, without the brackets themselves.
        const char* inner;
        bool parses;
        const char* name;
        bool closing, selfClosing;
        std::vector<std::pair<std::string_view, std::string_view>> attributes;
    };
    // Blanks are allowed around the equals sign and between the slash and the name. Attributes
    // without a value or quotes are skipped without disturbing their neighbours, so the fifth case
    // keeps a, b and f but loses c and d. Either quote character may appear inside the other. An
    // attribute with no name is kept under an empty name, and a tag with no name does not parse at
    // all.
    const Case cases[] = {
        { "GraphLayout", true, "GraphLayout", false, false, {} },
        { "/GraphLayout", true, "GraphLayout", true, false, {} },
        { "/ \tGraphLayout ", true, "GraphLayout", true, false, {} },
        { "\nGraph/", true, "Graph", false, true, {} },
        { "Graph a='1' b = \"2\" c d=e f=\"3\"/",
          true,
          "Graph",
          false,
          true,
          { { "a", "1" }, { "b", "2" }, { "f", "3" } } },
        { "Graph a=\"x'y\" b='x\"y'", true, "Graph", false, false, { { "a", "x'y" }, { "b", "x\"y" } } },
        { "Graph =\"v\"", true, "Graph", false, false, { { "", "v" } } },
        { "Graph a=", true, "Graph", false, false, {} },
        { "Graph a=\"", true, "Graph", false, false, { { "a", "" } } },
        { "Graph/ a=\"1\"", true, "Graph", false, true, { { "a", "1" } } },
        { "", false, "", false, false, {} },
        { "/", false, "", true, false, {} },
        { "  ", false, "", false, false, {} },
        { "/ /x", false, "", true, false, {} },
    };
    for (const auto& c : cases)
    {
        GraphLayoutXmlTag tag;
        EXPECT_EQ (parseGraphLayoutXmlTag (c.inner, tag), c.parses) << c.inner;
        // For a tag that does not parse only the return value is checked; the other fields of
        // those cases are not compared.
        if (! c.parses)
            continue;
        EXPECT_EQ (tag.name, c.name) << c.inner;
        EXPECT_EQ (tag.closing, c.closing) << c.inner;
        EXPECT_EQ (tag.selfClosing, c.selfClosing) << c.inner;
        EXPECT_EQ (tag.attributes, c.attributes) << c.inner;
    }

    // nextTag must skip the declaration, the nameless closing tag and the comment. The comment
    // contains a > of its own, so it has to end at --> and not at the first bracket. The
    // unfinished <c at the end is not a tag, and the scanner then rests at the end of the text.
    GraphLayoutXmlScanner scanner ("text <?decl?> <a x='1'> </ > <!-- c > d --> <b/> tail <c");
    GraphLayoutXmlTag tag;
    ASSERT_TRUE (scanner.nextTag (tag));
    EXPECT_EQ (tag.name, "a");
    ASSERT_TRUE (scanner.nextTag (tag));
    EXPECT_EQ (tag.name, "b");
    EXPECT_TRUE (tag.selfClosing);
    EXPECT_FALSE (scanner.nextTag (tag));
    EXPECT_EQ (scanner.position, scanner.text.size());
}

// --- Round trip and hostile text ------------------------------------------------------------------

TEST (GraphLayoutText, RandomLayoutsSurviveARoundTrip)
{
    // The fixed seed gives the same number sequence on each run, so a failure can be repeated.
    std::mt19937 random (28);
    for (int i = 0; i < 2000; ++i)
    {
        const auto layout = makeRandomLayout (random);
        const auto text = graphLayoutToXml (layout);

        GraphLayout read;
        ASSERT_TRUE (parseGraphLayoutXml (text, read)) << text;
        // The comparison is with an adjusted layout, not the original, because writing loses
        // information: mobile graphs are left out and weights are rounded to four digits.
        EXPECT_EQ (read, expectedAfterRoundTrip (layout)) << text;
        // Writing what was read has to reproduce the text exactly, so repeated saving cannot make
        // a layout drift.
        EXPECT_EQ (graphLayoutToXml (read), text);
    }
}

// Takes a seed text, damages it and reads it. A refused text must leave the layout at its
// defaults; an accepted one must keep the model rules, reach a stable text and be solvable.
TEST (GraphLayoutText, SeededMutationsNeverBreakTheReader)
{
    std::mt19937 random (0x6c617974);
    std::vector<std::string> seeds { fiveLineExample, "<GraphLayout mode=\"split\"/>",
                                     "<!-- x --><GraphLayout><Divider macro=\"stack\" id=\"bandHeight\" px=\"5\"/>" };
    for (int i = 0; i < 8; ++i)
        seeds.push_back (graphLayoutToXml (makeRandomLayout (random)).toStdString());

    // Both time and iteration count are limited, so how many texts are tried depends on the speed
    // of the machine. The lower limits at the end catch a run that did too little.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
    int iterations = 0, readable = 0;

    while (std::chrono::steady_clock::now() < deadline && iterations < 200000)
    {
        auto text = seeds[random() % seeds.size()];
        mutate (text, random);
        ++iterations;

        GraphLayout layout;
        if (! parseGraphLayoutXml (std::string_view (text), layout))
        {
            ASSERT_EQ (layout, GraphLayout {});
            continue;
        }
        ++readable;

        ASSERT_TRUE (keepsTheModelRules (layout)) << text;
        const auto written = graphLayoutToXml (layout);
        GraphLayout again;
        ASSERT_TRUE (parseGraphLayoutXml (written, again));
        // Texts are compared rather than layouts, because the first write may round a weight:
        // 1.23456 comes back as 1.235, but from then on the text must not change.
        ASSERT_EQ (graphLayoutToXml (again), written) << text;

        // What hostile text can put into a layout must not upset the solver either.
        const juce::Rectangle<int> bounds (0, 0, (int) (random() % 2400), (int) (random() % 1600));
        // The bounds can have zero width or height, so the solver is also tried with no room at
        // all.
        const auto solved = solveGraphLayout (layout, bounds, {});
        for (const auto& tile : solved.tiles)
            ASSERT_TRUE (tile.bounds.getWidth() >= 0 && tile.bounds.getHeight() >= 0) << text;
        for (const auto& divider : solved.dividers)
            ASSERT_TRUE (divider.minPx <= divider.currentPx && divider.currentPx <= divider.maxPx) << text;

        // Only readable texts get this far, as refused ones continue earlier. Adding some of them
        // to the seeds lets mutations build on one another.
        if (iterations % 64 == 0)
            seeds.push_back (text);
    }

    RecordProperty ("iterations", iterations);
    EXPECT_GT (iterations, 100);
    // Guards against mutations so destructive that almost nothing parses, which would leave the
    // checks inside the loop unused.
    EXPECT_GT (readable, 10);
}

// --- Storage --------------------------------------------------------------------------------------

namespace
{
// Gives each test its own processor and removes the layout keys from the settings before and after
// it. The settings are shared between tests, so a leftover value would change what the next one
// loads.
class GraphLayoutStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.reset (new NEVOLimiterAudioProcessor());
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // processor without checking it.
        ASSERT_NE (processor, nullptr);
        for (const auto* key : { GraphLayoutSettings::fullLayoutKey, GraphLayoutSettings::splitLayoutKey,
                                 GraphLayoutSettings::newInstanceLayoutKey })
        {
            GraphLayoutSettings::removeValue (key);
            processor->getMainParameters().state.removeProperty (key, nullptr);
        }
    }

    // Only the settings need cleaning here; the state goes away with the processor.
    void TearDown() override
    {
        for (const auto* key : { GraphLayoutSettings::fullLayoutKey, GraphLayoutSettings::splitLayoutKey,
                                 GraphLayoutSettings::newInstanceLayoutKey })
            GraphLayoutSettings::removeValue (key);
    }

    juce::AudioProcessorValueTreeState& tree() { return processor->getMainParameters(); }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
};

// Counts change messages for the full-mode key alone; saves under the split key pass unnoticed.
struct PropertyChangeCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        if (property.toString() == "graph_layout_full")
            ++count;
    }
    int count = 0;
};

// Layouts from this helper differ only in the graph kind, which lets a test tell from the result
// which store it was loaded from.
GraphLayout splitLayoutWithOneGraph (Kind kind)
{
    GraphLayout layout;
    layout.mode = Mode::split;
    layout.arrangement = GraphArrangement::stack;
    layout.graphs.resize (1);
    layout.graphs[0].kind = kind;
    layout.graphs[0].region = GraphRegion::stack;
    return layout;
}
} // namespace

TEST_F (GraphLayoutStorageTest, StateTextPerMode)
{
    EXPECT_EQ (readGraphLayoutTextFromState (tree(), Mode::full), "");

    PropertyChangeCounter counter;
    tree().state.addListener (&counter);
    saveGraphLayoutToState (tree(), Mode::full, "full text");
    saveGraphLayoutToState (tree(), Mode::full, "full text");
    saveGraphLayoutToState (tree(), Mode::split, "split text");
    // A mode outside the enum is stored under the full key. It is the second change counted: the
    // first "full text" is one, its repeat changes nothing and the split save belongs to another
    // key.
    saveGraphLayoutToState (tree(), (Mode) 4, "other mode text");
    // The counter is a local that dies before the processor and its tree, so it has to be
    // unregistered here.
    tree().state.removeListener (&counter);

    EXPECT_EQ (counter.count, 2) << "listeners hear only real changes";
    EXPECT_EQ (tree().state.getProperty ("graph_layout_full").toString(), "other mode text");
    EXPECT_EQ (tree().state.getProperty ("graph_layout_split").toString(), "split text");
    EXPECT_EQ (readGraphLayoutTextFromState (tree(), Mode::split), "split text");
    EXPECT_EQ (readGraphLayoutTextFromState (tree(), Mode::full), "other mode text");
}

TEST_F (GraphLayoutStorageTest, SettingsTextPerModeAndNewInstanceChoice)
{
    saveGraphLayoutToSettings (Mode::split, "split text");
    saveGraphLayoutToSettings (Mode::full, "full text");

    // Opens the settings file afresh, which shows that the saves reached the disk and not just an
    // object in memory.
    juce::PropertiesFile file (getGraphLayoutSettingsFile(), getGraphLayoutSettingsOptions());
    EXPECT_EQ (file.getValue ("graph_layout_split"), "split text");
    EXPECT_EQ (file.getValue ("graph_layout_full"), "full text");

    // SetUp removed the key, so this is the answer for a missing value. Only 1 means empty; 0, 2
    // and no value do not.
    EXPECT_FALSE (isNewInstanceLayoutEmpty());
    GraphLayoutSettings::setValue (GraphLayoutSettings::newInstanceLayoutKey, 1);
    EXPECT_TRUE (isNewInstanceLayoutEmpty());
    GraphLayoutSettings::setValue (GraphLayoutSettings::newInstanceLayoutKey, 2);
    EXPECT_FALSE (isNewInstanceLayoutEmpty());
    GraphLayoutSettings::setValue (GraphLayoutSettings::newInstanceLayoutKey, 0);
    EXPECT_FALSE (isNewInstanceLayoutEmpty());
}

TEST_F (GraphLayoutStorageTest, StateTextWinsOverTheSettings)
{
    saveGraphLayoutToState (tree(), Mode::split, graphLayoutToXml (splitLayoutWithOneGraph (Kind::waveform)));
    saveGraphLayoutToSettings (Mode::split, graphLayoutToXml (splitLayoutWithOneGraph (Kind::spectrum)));

    GraphLayout layout;
    ASSERT_TRUE (loadGraphLayoutForMode (tree(), Mode::split, layout));
    EXPECT_EQ (layout, splitLayoutWithOneGraph (Kind::waveform));
}

TEST_F (GraphLayoutStorageTest, UnparsableStateTextFallsBackToTheSettingsInTheRequestedMode)
{
    // The text does hold a Graph element but no root, so it cannot be parsed and the settings are
    // tried next.
    saveGraphLayoutToState (tree(), Mode::full, "garbage <Graph kind=\"spectrum\"/>");
    saveGraphLayoutToSettings (Mode::full, graphLayoutToXml (splitLayoutWithOneGraph (Kind::loudness)));

    GraphLayout layout;
    ASSERT_TRUE (loadGraphLayoutForMode (tree(), Mode::full, layout));
    auto expected = splitLayoutWithOneGraph (Kind::loudness);
    // The stored text says split although it lies under the full key. The requested mode wins over
    // the one in the text.
    expected.mode = Mode::full;
    EXPECT_EQ (layout, expected);

    // With the choice for new instances set to empty, the settings are no longer a fallback, even
    // though they still hold a readable layout. The load fails and leaves the caller's layout
    // alone.
    GraphLayoutSettings::setValue (GraphLayoutSettings::newInstanceLayoutKey, 1);
    const auto before = fiveLineLayout();
    layout = before;
    EXPECT_FALSE (loadGraphLayoutForMode (tree(), Mode::full, layout));
    EXPECT_EQ (layout, before);
}

TEST_F (GraphLayoutStorageTest, NothingStoredLoadsNothing)
{
    const auto before = fiveLineLayout();
    auto layout = before;
    EXPECT_FALSE (loadGraphLayoutForMode (tree(), Mode::split, layout));
    EXPECT_EQ (layout, before);

    // Unreadable settings text behaves like none at all: the load reports false and the layout
    // keeps its value.
    saveGraphLayoutToSettings (Mode::split, "no layout here");
    EXPECT_FALSE (loadGraphLayoutForMode (tree(), Mode::split, layout));
    EXPECT_EQ (layout, before);
}

// A preset always gets an element. Without usable state text it describes an empty default layout
// in the requested mode.
TEST_F (GraphLayoutStorageTest, PresetElement)
{
    const auto emptySplit = createGraphLayoutPresetXml (tree(), Mode::split);
    ASSERT_NE (emptySplit, nullptr);
    // One line without a header keeps the comparison independent of formatting. JUCE writes a
    // childless element as self-closing, unlike graphLayoutToXml.
    EXPECT_EQ (emptySplit->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<GraphLayout version=\"1\" mode=\"split\" pinned=\"0\" macro=\"hero-column-bands\"/>");

    // <Other/> and <graphlayout/> are well-formed XML with the wrong root name; they must be
    // replaced by the default element, not passed into the preset.
    for (const char* garbage : { "garbage", "<GraphLayout mode=\"full\">", "<Other/>", "<graphlayout/>" })
    {
        saveGraphLayoutToState (tree(), Mode::full, garbage);
        const auto element = createGraphLayoutPresetXml (tree(), Mode::full);
        ASSERT_NE (element, nullptr) << garbage;
        EXPECT_EQ (element->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
                   "<GraphLayout version=\"1\" mode=\"full\" pinned=\"0\" macro=\"hero-column-bands\"/>")
            << garbage;
    }

    saveGraphLayoutToState (tree(), Mode::full, fiveLineExample);
    const auto element = createGraphLayoutPresetXml (tree(), Mode::full);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getNumChildElements(), 3);
    // Child indices start at 0, so this is the waveform, after the spectrogram and before the
    // divider.
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("lockedPx"), "240");
    GraphLayout read;
    // toString() without a format puts an XML declaration in front, which the reader has to skip
    // to find the root.
    ASSERT_TRUE (parseGraphLayoutXml (element->toString(), read));
    EXPECT_EQ (read, fiveLineLayout());
}
