#include "WidgetTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/LabelFit.h"

#include <cmath>

namespace
{
float boldWidth (const juce::String& text, float size)
{
    return std::ceil (makeFont (size, true).getStringWidthFloat (text));
}
} // namespace

TEST (LabelFit, SplitsCaptionsByCodePoints)
{
    struct Case
    {
        const char* text;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        { "REGULATE", "REGU", "LATE" },
        { "FILTER ENABLE", "FILTER", "ENABLE" },
        { "FILTER ENABLE EXTRA", "FILTER", "ENABLE" },
        { "REGULIERUNG", "REGULIERU", "NG" },
        { "\xd0\xa0\xd0\x95\xd0\x93\xd0\xa3\xd0\x9b\xd0\x98\xd0\xa0\xd0\x9e\xd0\x92\xd0\x9a\xd0\x90", // РЕГУЛИРОВКА
          "\xd0\xa0\xd0\x95\xd0\x93\xd0\xa3\xd0\x9b\xd0\x98\xd0\xa0\xd0\x9e\xd0\x92", "\xd0\x9a\xd0\x90" },
        { "\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xab\xe3\x82\xbf\xe6\x9c\x89\xe5\x8a\xb9", // フィルタ有効
          "\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xab", "\xe3\x82\xbf\xe6\x9c\x89\xe5\x8a\xb9" },
        { "AB", "A", "B" },
    };
    for (const auto& c : cases)
    {
        juce::String first, second;
        splitCaptionLines (juce::String::fromUTF8 (c.text), first, second);
        EXPECT_EQ (first, juce::String::fromUTF8 (c.first)) << c.text;
        EXPECT_EQ (second, juce::String::fromUTF8 (c.second)) << c.text;
    }
}

TEST (LabelFit, ShrinksThenBreaksIntoTwoLines)
{
    ScopedInterfaceFonts fonts;
    struct Case
    {
        juce::String text;
        float maxWidth;
        float wantSize;
        bool twoLines;
        juce::String first, second;
    };
    const Case cases[] = {
        // Fits at the start size.
        { "REGULATE", boldWidth ("REGULATE", 16.0f), 16.0f, false, "REGULATE", {} },
        // One pixel short of 16 but wide enough at 15.
        { "REGULATE", boldWidth ("REGULATE", 15.0f), 15.0f, false, "REGULATE", {} },
        // Too narrow for 12 on one line: two lines at 12.
        { "REGULATE", boldWidth ("REGULATE", 12.0f) - 1.0f, 12.0f, true, "REGU", "LATE" },
        { "FILTER ENABLE", boldWidth ("FILTER ENABLE", 12.0f) - 1.0f, 12.0f, true, "FILTER", "ENABLE" },
        { "FILTER ENABLE NOW", boldWidth ("FILTER ENABLE NOW", 12.0f) - 1.0f, 12.0f, true, "FILTER", "ENABLE" },
        { "REGULIERUNG", boldWidth ("REGULIERUNG", 12.0f) - 1.0f, 12.0f, true, "REGULIERU", "NG" },
        // Nothing fits: the two-line floor.
        { "FILTER ENABLE", 5.0f, 6.0f, true, "FILTER", "ENABLE" },
    };
    for (const auto& c : cases)
    {
        const auto fit = computeLabelFit (c.text, c.maxWidth, 100.0f, toggleLabelFitParameters, 1.0f);
        EXPECT_FLOAT_EQ (fit.fontSize, c.wantSize) << c.text << " in " << c.maxWidth;
        EXPECT_EQ (fit.twoLines, c.twoLines) << c.text;
        EXPECT_EQ (fit.firstLine, c.first) << c.text;
        EXPECT_EQ (fit.secondLine, c.second) << c.text;
    }

    // The height limits too: 16 and 15 fit 15.5 px only as one line of 15.
    const auto fit = computeLabelFit ("REGULATE", 1000.0f, 15.5f, toggleLabelFitParameters, 1.0f);
    EXPECT_FLOAT_EQ (fit.fontSize, 15.0f);

    // The knob steps by halves on one line.
    const auto knob = computeLabelFit ("REGULATE", boldWidth ("REGULATE", 12.5f), 100.0f, knobLabelFitParameters, 1.0f);
    EXPECT_FLOAT_EQ (knob.fontSize, 12.5f);
    EXPECT_FALSE (knob.twoLines);
}
