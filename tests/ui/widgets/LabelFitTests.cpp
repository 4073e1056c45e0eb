/*
 * Checks how a caption is broken into lines and shrunk to fit a box, and how the result is drawn.
 * The first test covers wrapTextLines together with breaksOnlyAtAllowedPlaces, and the second
 * reuses that checker on what fitText returns. The last one hands a fitted result to a label and
 * to a Graphics and looks at the outcome. Box widths are measured from the interface's own bold
 * font instead of being written as pixels, so each case sits right at the edge of a size step
 * whatever the font's metrics are.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/LabelFit.h"

namespace labelfittest
{
// Measures with the same bold font that fitAsToggle passes on, so a case can place its box exactly
// at, or one pixel below, the width a text needs at a given size.
float boldWidth (const juce::String& text, float size) { return makeFont (size, true).getStringWidthFloat (text); }

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// The bars between the lines show in a failure message where the cuts fell, for example [FILTER |
// ENABLE].
juce::String describe (const juce::StringArray& lines) { return "[" + lines.joinIntoString (" | ") + "]"; }

/** The toggle's sizes: 16 down to 8 by 2, wrapping from 12. */
TextFit fitAsToggle (const juce::String& text, float width, float height = 100.0f)
{
    // 8 is the smallest size and 16 the largest; the braces hold the step of 2, the wrapping size
    // of 12 and the line limit. A limit of 0 sets no limit, as the two-line results below show.
    return fitText (text, makeFont (16.0f, true), { width, height }, 8.0f, 16.0f, { 2.0f, 12.0f, 0 });
}
} // namespace labelfittest

using namespace labelfittest;

TEST (LabelFit, CutsOnlyAtSpacesHyphensAndBetweenJapaneseCharacters)
{
    ScopedInterfaceFonts fonts;
    struct Case
    {
        const char* text;
        std::vector<const char*> lines;
    };
    // One pixel wide: every piece between two allowed breaks gets its own line.
    const Case cases[] = {
        { "REGULATE", { "REGULATE" } },
        { "FILTER ENABLE", { "FILTER", "ENABLE" } },
        { "FILTER ENABLE EXTRA", { "FILTER", "ENABLE", "EXTRA" } },
        { "REGULIERUNG", { "REGULIERUNG" } },
        { "\xd0\xa0\xd0\x95\xd0\x93\xd0\xa3\xd0\x9b\xd0\x98\xd0\xa0\xd0\x9e\xd0\x92\xd0\x9a\xd0\x90", // РЕГУЛИРОВКА
          { "\xd0\xa0\xd0\x95\xd0\x93\xd0\xa3\xd0\x9b\xd0\x98\xd0\xa0\xd0\x9e\xd0\x92\xd0\x9a\xd0\x90" } },
        // フィルタ有効: the small ィ stays with the フ before it.
        { "\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xab\xe3\x82\xbf\xe6\x9c\x89\xe5\x8a\xb9",
          { "\xe3\x83\x95\xe3\x82\xa3", "\xe3\x83\xab", "\xe3\x82\xbf", "\xe6\x9c\x89", "\xe5\x8a\xb9" } },
        // スムーザー: the long vowel mark never starts a line.
        { "\xe3\x82\xb9\xe3\x83\xa0\xe3\x83\xbc\xe3\x82\xb6\xe3\x83\xbc",
          { "\xe3\x82\xb9", "\xe3\x83\xa0\xe3\x83\xbc", "\xe3\x82\xb6\xe3\x83\xbc" } },
        // RMS スムーザー: Latin letters stay together, the space is a break.
        { "RMS \xe3\x82\xb9\xe3\x83\xa0", { "RMS", "\xe3\x82\xb9", "\xe3\x83\xa0" } },
        { "RMS-GL\xc3\x84TTUNG", { "RMS-", "GL\xc3\x84TTUNG" } },
        { "Eingangs-, Ausgangs- und Pegel", { "Eingangs-,", "Ausgangs-", "und", "Pegel" } },
        { "WET/DRY", { "WET/DRY" } },
        { "  AB  ", { "AB" } },
    };
    // The size hardly matters here: with a width of one pixel no piece fits, so the allowed breaks
    // alone decide the lines.
    const auto font = makeFont (12.0f, true);
    for (const auto& c : cases)
    {
        const auto text = utf8 (c.text);
        juce::StringArray expected;
        for (const auto* line : c.lines)
            expected.add (utf8 (line));
        const auto lines = wrapTextLines (text, font, 1.0f);
        // The comparison covers order and count as well as text, so a lost, doubled or empty line
        // fails too. The caption with outer spaces has to come back as the single line AB.
        EXPECT_EQ (lines, expected) << c.text << " -> " << describe (lines);
        // The checker must accept everything the wrapper produces. The refused table below is its
        // counterpart: without it, a checker that accepted any input would pass.
        EXPECT_TRUE (breaksOnlyAtAllowedPlaces (text, lines)) << c.text;
    }

    // Lines that cut a word, drop one or cut between a kana and its small kana are refused.
    struct Refused
    {
        const char* text;
        std::vector<const char*> lines;
    };
    // HIGH-SHELF is cut before its hyphen and is refused, while the table above cuts RMS- after
    // it. The second entry breaks at a proper space but loses EXTRA, so the checker has to compare
    // the whole text and not just the cuts.
    const Refused refused[] = {
        { "REGULATE", { "REGU", "LATE" } },
        { "FILTER ENABLE EXTRA", { "FILTER", "ENABLE" } },
        { "REGULIERUNG", { "REGULIERU", "NG" } },
        { "HIGH-SHELF", { "HIGH", "-SHELF" } },
        { "\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xab", { "\xe3\x83\x95", "\xe3\x82\xa3\xe3\x83\xab" } },
    };
    for (const auto& r : refused)
    {
        juce::StringArray lines;
        for (const auto* line : r.lines)
            lines.add (utf8 (line));
        EXPECT_FALSE (breaksOnlyAtAllowedPlaces (utf8 (r.text), lines)) << r.text << " " << describe (lines);
    }
}

TEST (LabelFit, ShrinksFirstThenWrapsAndNeverSplitsAWord)
{
    ScopedInterfaceFonts fonts;
    const auto filterJp = utf8 ("\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xab\xe3\x82\xbf\xe3\x83\xbc");   // フィルター
    const auto enableJp = utf8 ("\xe6\x9c\x89\xe5\x8a\xb9");                                       // 有効
    const auto smootherJp = utf8 ("\xe3\x82\xb9\xe3\x83\xa0\xe3\x83\xbc\xe3\x82\xb6\xe3\x83\xbc"); // スムーザー
    const auto peakJp = utf8 ("\xe3\x83\x94\xe3\x83\xbc\xe3\x82\xaf");                             // ピーク
    // One long word without a space or hyphen, so shrinking is the one way to make it fit.
    const auto smoother = utf8 ("SPITZENGL\xc3\x84TTUNG");
    struct Case
    {
        const char* what;
        juce::String text;
        float width, height;
        float size;
        std::vector<juce::String> lines;
        bool fits;
    };
    // The sizes tried are 16, 14, 12, 10 and 8. A box as wide as REGULATE at 15 is too narrow for
    // 16, and as there is no step at 15 the result is 14. FILTER ENABLE in a box 20 high may wrap
    // from 12, but two lines of 12 need 24, so it goes on to 10 and fits there on one line. In the
    // last case two lines of 8 need 16 and the box has 10, so the fit fails at the smallest size.
    const Case cases[] = {
        { "fits at the largest size", "REGULATE", boldWidth ("REGULATE", 16.0f), 100.0f, 16.0f, { "REGULATE" }, true },
        { "shrinks by a step", "REGULATE", boldWidth ("REGULATE", 15.0f), 100.0f, 14.0f, { "REGULATE" }, true },
        { "the height limits too", "REGULATE", 1000.0f, 15.5f, 14.0f, { "REGULATE" }, true },
        { "a single word shrinks below the wrapping size instead of splitting",
          "REGULATE",
          boldWidth ("REGULATE", 12.0f) - 1.0f,
          100.0f,
          10.0f,
          { "REGULATE" },
          true },
        { "wraps at a space",
          "FILTER ENABLE",
          boldWidth ("FILTER ENABLE", 12.0f) - 1.0f,
          100.0f,
          12.0f,
          { "FILTER", "ENABLE" },
          true },
        { "keeps every word",
          "FILTER ENABLE NOW",
          boldWidth ("FILTER ENABLE NOW", 12.0f) - 1.0f,
          100.0f,
          12.0f,
          { "FILTER ENABLE", "NOW" },
          true },
        { "wraps after a hyphen",
          utf8 ("H\xc3\x96HEN-SHELF"),
          boldWidth (utf8 ("H\xc3\x96HEN-SHELF"), 12.0f) - 1.0f,
          100.0f,
          12.0f,
          { utf8 ("H\xc3\x96HEN-"), "SHELF" },
          true },
        { "Japanese wraps between characters, preferring a change of script",
          filterJp + enableJp,
          boldWidth (filterJp + enableJp.substring (0, 1), 12.0f) + 0.5f,
          100.0f,
          12.0f,
          { filterJp, enableJp },
          true },
        { "Japanese prefers a space",
          peakJp + " " + smootherJp,
          boldWidth (peakJp + " " + smootherJp.substring (0, 3), 12.0f) + 0.5f,
          100.0f,
          12.0f,
          { peakJp, smootherJp },
          true },
        { "the long vowel mark stays on its line",
          smootherJp,
          boldWidth (utf8 ("\xe3\x82\xb9\xe3\x83\xa0\xe3\x83\xbc\xe3\x82\xb6"), 12.0f) + 0.5f,
          100.0f,
          12.0f,
          { utf8 ("\xe3\x82\xb9\xe3\x83\xa0\xe3\x83\xbc"), utf8 ("\xe3\x82\xb6\xe3\x83\xbc") },
          true },
        { "too low for two lines at 12: one smaller line",
          "FILTER ENABLE",
          boldWidth ("FILTER ENABLE", 10.0f),
          20.0f,
          10.0f,
          { "FILTER ENABLE" },
          true },
        { "a long word at the smallest size", smoother, boldWidth (smoother, 8.0f), 100.0f, 8.0f, { smoother }, true },
        { "a word too wide even at the smallest size does not fit",
          smoother,
          boldWidth (smoother, 8.0f) - 1.0f,
          100.0f,
          8.0f,
          { smoother },
          false },
        { "lines too many for the height do not fit",
          "FILTER ENABLE",
          boldWidth ("ENABLE", 8.0f) + 1.0f,
          10.0f,
          8.0f,
          { "FILTER", "ENABLE" },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fit = fitAsToggle (c.text, c.width, c.height);
        juce::StringArray expected;
        for (const auto& line : c.lines)
            expected.add (line);
        // Size and lines are checked for the failing cases too: a text that does not fit still
        // comes back at 8 with its lines, so there is something to draw.
        EXPECT_FLOAT_EQ (fit.fontHeight, c.size);
        EXPECT_EQ (fit.lines, expected) << describe (fit.lines);
        EXPECT_EQ (fit.fits, c.fits);
        EXPECT_TRUE (breaksOnlyAtAllowedPlaces (c.text, fit.lines));
        // The width bound holds for successful fits alone, since an overlong word is returned
        // whole and sticks out of its box. The 0.01 absorbs float rounding where the box is
        // exactly as wide as the text.
        if (fit.fits)
            for (const auto& line : fit.lines)
                EXPECT_LE (boldWidth (line, fit.fontHeight), c.width + 0.01f) << line;
    }

    // Without a wrapping size, lines wrap only at the smallest; a line limit refuses more lines.
    const auto atSmallest = fitText ("FILTER ENABLE", makeFont (16.0f, true),
                                     { boldWidth ("FILTER ENABLE", 8.0f) - 1.0f, 100.0f }, 8.0f, 16.0f, { 2.0f });
    // The box is one pixel too narrow for a single line even at 8. All larger sizes fail without
    // trying a second line, and the wrap happens at the last size.
    EXPECT_FLOAT_EQ (atSmallest.fontHeight, 8.0f);
    EXPECT_EQ (atSmallest.lines.size(), 2);
    EXPECT_TRUE (atSmallest.fits);
    // The same box with wrapping from 12 but a limit of one line: the two lines that would fit are
    // not allowed, and one line is too wide.
    const auto oneLine =
        fitText ("FILTER ENABLE", makeFont (16.0f, true), { boldWidth ("FILTER ENABLE", 8.0f) - 1.0f, 100.0f }, 8.0f,
                 16.0f, { 2.0f, 12.0f, 1 });
    EXPECT_FALSE (oneLine.fits);
}

TEST (LabelFit, DrawsTheLinesItFitted)
{
    ScopedInterfaceFonts fonts;
    // One pixel less than the caption needs at 12 rules out a single line there and at 14 and 16,
    // which gives two lines at 12.
    const auto fit = fitAsToggle ("FILTER ENABLE", boldWidth ("FILTER ENABLE", 12.0f) - 1.0f);
    ASSERT_EQ (fit.lines.size(), 2);

    juce::Label label;
    applyTextFit (label, fit, makeFont (16.0f, true));
    EXPECT_EQ (label.getText(), "FILTER\nENABLE");
    // The font handed over is 16 high, yet the label ends up at 12: the height comes from the fit,
    // and the bold style from the font.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_TRUE (label.getFont().isBold());

    // Drawn in a box: the ink of both lines lies inside it, one line above the other.
    juce::Image image (juce::Image::ARGB, 120, 60, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so that all drawing has
        // reached the image.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        drawTextFit (g, fit, makeFont (16.0f, true), { 10.0f, 10.0f, 100.0f, 40.0f }, juce::Justification::centred);
    }
    // The limits start inverted so that the first inked pixel sets all four. If nothing were
    // drawn, the four box checks would still pass, and the last check would fail with -1 - 60 =
    // -61.
    int top = 60, bottom = -1, left = 120, right = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
    EXPECT_GE (top, 10);
    EXPECT_LE (bottom, 50);
    EXPECT_GE (left, 10);
    EXPECT_LE (right, 110);
    // A single line of 12 cannot spread its ink over more than 16 rows, so this proves that the
    // lines stand one below the other.
    EXPECT_GT (bottom - top, 16) << "two lines of 12";
}
