/*
 * Paints scroll bars, sliders and toggles by calling the look-and-feel's draw methods directly on
 * small black images, then judges the result from pixel values. For linear sliders a scene object
 * nests the slider in two named parents, because those names decide between the thick and the thin
 * track. The helpers turn anti-aliased pixels into sizes by adding up coverage, and they rely on
 * the scene's fixed geometry and its default thumb position of 125. The saved screenshots take no
 * part in the checks.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/AppDesLookAndFeel.h"

using namespace widgettest;

namespace
{
/** Blue channel of a column, row by row. */
std::vector<float> blueColumn (const juce::Image& image, int x, int fromRow, int toRow)
{
    // The end row is left out: 0 to 16 yields 16 values, and with a start of 0 the index equals
    // the row.
    std::vector<float> values;
    for (int y = fromRow; y < toRow; ++y)
        values.push_back ((float) image.getPixelAt (x, y).getBlue());
    return values;
}

/** A horizontal slider 200 x 20 at (0, 0), drawn into a 200 x 40 image (the thumb hangs below). */
struct SliderScene
{
    explicit SliderScene (const juce::String& parentName, const juce::String& grandParentName = {})
    {
        grandParent.setName (grandParentName);
        parent.setName (parentName);
        grandParent.addAndMakeVisible (parent);
        parent.addAndMakeVisible (slider);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setBounds (0, 0, 200, 20);
    }

    ~SliderScene()
    {
        parent.removeChildComponent (&slider);
        grandParent.removeChildComponent (&parent);
    }

    // The value track runs from 0 to sliderPos within 0 to 200. At the default 125, column 25 lies
    // on the value and column 175 beyond it, and the measuring helpers depend on both.
    juce::Image draw (float sliderPos = 125.0f)
    {
        auto image = backdropImage (200, 40);
        juce::Graphics g (image);
        lookAndFeel.drawLinearSlider (g, 0, 0, 200, 20, sliderPos, 0.0f, 200.0f, juce::Slider::LinearHorizontal,
                                      slider);
        return image;
    }

    AppDesLookAndFeel lookAndFeel;
    juce::Component grandParent, parent;
    juce::Slider slider;
};

/** Thickness of the background track: column 175 lies beyond the value. Full cover composites
    0x66666666 over black, whose blue is 0x66 * 0x66 / 255. */
float backgroundTrackThickness (const juce::Image& image)
{
    // This is 40.8, so a fully covered row counts as 1 and a half-covered one, at about 20.4, as
    // 0.5.
    const auto full = (float) 0x66 * (float) 0x66 / 255.0f;
    float sum = 0.0f;
    // Rows 0 to 15 hold even the 8 px track (rows 6 to 13) and stop above the ticks, which start
    // at y = 18.
    for (auto blue : blueColumn (image, 175, 0, 16))
        sum += blue / full;
    return sum;
}

/** Thickness of the value track at column 25, measured against the background column 175 row by row. */
float valueTrackThickness (const juce::Image& image)
{
    const auto accentBlue = (float) ThemeColours::accentPrimaryV11.getBlue();
    const auto plain = blueColumn (image, 175, 0, 16);
    const auto value = blueColumn (image, 25, 0, 16);
    float sum = 0.0f;
    // A row's coverage is how far its blue has moved from the background towards the accent. A 3.2
    // px track centred on y = 10 covers rows 9 and 10 fully and rows 8 and 11 to 0.6, which sums
    // to 3.2.
    for (size_t row = 0; row < plain.size(); ++row)
        sum += juce::jmax (0.0f, value[row] - plain[row]) / (accentBlue - plain[row]);
    return sum;
}

/** Width of the thumb along its centre row (y = 20): pixels that are not black. */
int thumbWidth (const juce::Image& image)
{
    int count = 0;
    // Columns 110 to 139 surround a thumb at 125 and leave out the ticks at 100 and 150. The low
    // threshold also counts partly covered edge pixels, so the result can exceed the nominal
    // width.
    for (int x = 110; x < 140; ++x)
        if (image.getPixelAt (x, 20).getBrightness() > 0.03f)
            ++count;
    return count;
}
} // namespace

TEST (AppDesLookAndFeel, ScrollBarThumbLongerThan150IsInvisible)
{
    AppDesLookAndFeel lookAndFeel;
    juce::ScrollBar bar (true);
    // 150 is the longest thumb still drawn and 151 the first one left out.
    for (const auto& [size, visible] : { std::pair { 150, true }, std::pair { 151, false }, std::pair { 20, true } })
    {
        auto image = backdropImage (10, 300);
        {
            juce::Graphics g (image);
            lookAndFeel.drawScrollbar (g, bar, 0, 0, 10, 300, true, 40, size, true, true);
        }
        widgettest::saveScreenshot (image, "scrollbar_thumb_" + juce::String (size));
        const auto expected = visible ? ThemeColours::accentPrimaryV11 : black;
        // The thumb starts at 40, so a size of 150 is sampled at y = 115, its middle. At y = 20,
        // above the thumb, a track would show.
        EXPECT_TRUE (near (image.getPixelAt (5, 40 + size / 2), expected)) << size;
        EXPECT_TRUE (near (image.getPixelAt (5, 20), black)) << size; // no track
    }

    // Horizontal: the thumb spans the bar's height, corners rounded by half of it.
    auto image = backdropImage (300, 12);
    {
        juce::Graphics g (image);
        lookAndFeel.drawScrollbar (g, bar, 0, 0, 300, 12, false, 30, 100, false, false);
    }
    // The thumb covers x = 30 to 130: 80 is its middle, (30, 0) the corner cut away by the
    // rounding, and 20 lies before its start.
    EXPECT_TRUE (near (image.getPixelAt (80, 6), ThemeColours::accentPrimaryV11));
    EXPECT_TRUE (near (image.getPixelAt (30, 0), black));
    EXPECT_TRUE (near (image.getPixelAt (20, 6), black));
}

TEST (AppDesLookAndFeel, ColourIdsComeFromTheThemeWhenCreated)
{
    AppDesLookAndFeel lookAndFeel;
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId)),
               hex (ThemeColours::bg000000V2.withAlpha ((juce::uint8) 0x4c)));
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId)), "0xffa6dbff");
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::ScrollBar::trackColourId)), "0x00000000");
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::TooltipWindow::backgroundColourId)),
               hex (ThemeColours::bg000000V2.withAlpha ((juce::uint8) 0xcf)));
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::ComboBox::outlineColourId)), hex (ThemeColours::greyMid));

    ScopedInterfaceFonts fonts;
    juce::TextButton button ("x");
    // Both heights must give 18, so the font neither shrinks for a low button nor grows for a tall
    // one.
    for (int height : { 10, 40 })
        EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, height).getHeight(), 18.0f);
}

TEST (AppDesLookAndFeel, ControlAncestorsChooseTheThickTrackAndThumb)
{
    struct Row
    {
        const char* parent;
        const char* grandParent;
        bool control;
    };
    const Row rows[] {
        { "CrossfeedControlPanel", "", true },
        { "Plain", "", false },
        { "ControlPass", "", false },           // both words: skipped, nothing above qualifies
        { "ControlPass", "ToneControl", true }, // skipped, the grandparent qualifies
        { "control", "", false },               // case-sensitive
    };
    for (const auto& row : rows)
    {
        SliderScene scene (row.parent, row.grandParent);
        EXPECT_EQ (AppDesLookAndFeel::isInControlMode (scene.slider), row.control)
            << row.parent << "/" << row.grandParent;
        const auto image = scene.draw();
        // Mode and grandparent are part of the name so that the two ControlPass rows do not
        // overwrite each other's screenshot.
        const auto name = juce::String ("slider_") + (row.control ? "control_" : "normal_") + row.parent +
                          (juce::String (row.grandParent).isEmpty() ? "" : "_" + juce::String (row.grandParent));
        widgettest::saveScreenshot (enlarged (image, 4), name);

        // At a height of 20 the caps decide: 0.6 * 20 = 12 is cut to 8, and 0.3 * 20 = 6 to 4. The
        // value track is then 6.4 or 3.2 thick.
        const float track = row.control ? juce::jmin (0.6f * 20.0f, 8.0f) : juce::jmin (0.3f * 20.0f, 4.0f);
        EXPECT_NEAR (backgroundTrackThickness (image), track, 0.2f) << row.parent;
        EXPECT_NEAR (valueTrackThickness (image), 0.8f * track, 0.2f) << row.parent;
        const int thumb = row.control ? 12 : 8;
        EXPECT_GE (thumbWidth (image), thumb) << row.parent;
        EXPECT_LE (thumbWidth (image), thumb + 3) << row.parent;
    }
}

TEST (AppDesLookAndFeel, NormalSlider200By20HasA4PixelTrackAnd3Point2PixelValue)
{
    SliderScene scene ("Panel");
    const auto image = scene.draw();
    EXPECT_NEAR (backgroundTrackThickness (image), 4.0f, 0.15f);
    EXPECT_NEAR (valueTrackThickness (image), 3.2f, 0.15f);
    // The track is centred on y = 10: rows 8 to 11.
    EXPECT_TRUE (near (image.getPixelAt (175, 9), over (black, juce::Colour (0x66666666u))));
    // Row 6 tells the two modes apart: the 8 px track would cover it.
    EXPECT_TRUE (near (image.getPixelAt (175, 6), black));
    EXPECT_TRUE (near (image.getPixelAt (25, 9), ThemeColours::accentPrimaryV11));
    // Thumb centre 10 px below the track at the value (a pixel corner): the accent dot (green 0x15) outweighs
    // the light face (green 0xf5) there, and the face lies around it.
    EXPECT_LT (image.getPixelAt (125, 20).getGreen(), 0x80);
    EXPECT_TRUE (near (image.getPixelAt (122, 20), juce::Colour (0xfff5f5f5u), 40));
}

TEST (AppDesLookAndFeel, DisabledSliderShowsTrackTicksAndThumbButNoValue)
{
    SliderScene scene ("Panel");
    scene.slider.setEnabled (false);
    const auto image = scene.draw();
    widgettest::saveScreenshot (enlarged (image, 4), "slider_disabled");

    EXPECT_NEAR (backgroundTrackThickness (image), 4.0f, 0.15f);
    EXPECT_NEAR (valueTrackThickness (image), 0.0f, 0.05f);
    // The thickness helper clamps negative differences to 0, so only this exact comparison would
    // catch a value track darker than the background.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ (image.getPixelAt (25, y), image.getPixelAt (175, y)) << y;

    // Ticks: 1.2 wide from x = 0, 50, ... 200 (the last one is outside the image), top at y = 18.
    const auto tick = over (black, ThemeColours::greyMid.withAlpha ((juce::uint8) 0x99));
    // A tick 1.2 wide covers its first pixel column fully, so the plain composite is expected
    // there without any edge blending.
    for (int x : { 0, 50, 100, 150 })
        EXPECT_TRUE (near (image.getPixelAt (x, 22), tick)) << x;
    EXPECT_TRUE (near (image.getPixelAt (75, 22), black));
    EXPECT_GE (thumbWidth (image), 8);
}

TEST (AppDesLookAndFeel, TenPixelToggleDrawsA7Point5PixelBox)
{
    ScopedInterfaceFonts fonts;
    AppDesLookAndFeel lookAndFeel;
    juce::ToggleButton button;
    button.setSize (40, 10);
    auto image = backdropImage (40, 10);
    {
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, button, false, false);
    }
    widgettest::saveScreenshot (enlarged (image, 8), "toggle_10px_off");

    // Centroids of the left and right box sides along the middle row: x = 4 and x = 11.5.
    const auto centroid = [&] (int from, int to)
    {
        // Weighting pixel centres by brightness locates a line to a fraction of a pixel: a 1 px
        // line centred on x = 4 lights pixels 3 and 4 equally, and (3.5 + 4.5) / 2 = 4. If nothing
        // is drawn the result is -1, which fails the checks.
        float weighted = 0.0f, total = 0.0f;
        for (int x = from; x < to; ++x)
        {
            const auto c = (float) image.getPixelAt (x, 5).getRed();
            weighted += c * ((float) x + 0.5f);
            total += c;
        }
        return total > 0.0f ? weighted / total : -1.0f;
    };
    // The split at 8 falls near the middle of the box, so each range holds one side. The sides lie
    // 11.5 - 4 = 7.5 px apart.
    EXPECT_NEAR (centroid (0, 8), 4.0f, 0.2f);
    EXPECT_NEAR (centroid (8, 16), 11.5f, 0.2f);
    EXPECT_NEAR (image.getPixelAt (11, 5).getRed(), 0x66, 3); // 0xff666666 at full cover

    // Ticked: accent outline and tick.
    button.setToggleState (true, juce::dontSendNotification);
    auto ticked = backdropImage (40, 10);
    {
        juce::Graphics g (ticked);
        lookAndFeel.drawToggleButton (g, button, false, false);
    }
    widgettest::saveScreenshot (enlarged (ticked, 8), "toggle_10px_on");
    // The same pixel on the right side had a grey of 0x66 while off, so a blue above 0xc0 means
    // the outline changed colour.
    EXPECT_GT (ticked.getPixelAt (11, 5).getBlue(), 0xc0);
}

TEST (AppDesLookAndFeel, RotarySliderDrawsTheValueDotAndDisabledShowsOnlyTheBackground)
{
    AppDesLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // The range is symmetric about 2 pi: a proportion of 0.5 gives 1.25 pi + 0.75 pi = 2 pi, which
    // points straight up.
    const auto start = juce::MathConstants<float>::pi * 1.25f, end = juce::MathConstants<float>::pi * 2.75f;

    auto image = backdropImage (100, 100);
    {
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, start, end, slider);
    }
    widgettest::saveScreenshot (image, "rotary_enabled");
    // radius (80 / 2.6) at twelve o'clock (the value at 0.5 of a symmetric range): the dot.
    const auto radius = 80.0f / 2.6f;
    // 50 - 30.77 rounds to row 19.
    EXPECT_TRUE (near (image.getPixelAt (50, juce::roundToInt (50.0f - radius)), ThemeColours::bg060010V5, 12));
    EXPECT_TRUE (near (image.getPixelAt (50, 50), black));

    slider.setEnabled (false);
    auto disabled = backdropImage (100, 100);
    {
        juce::Graphics g (disabled);
        lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, start, end, slider);
    }
    widgettest::saveScreenshot (disabled, "rotary_disabled");
    // Where the dot was, a disabled slider must show the translucent background arc alone.
    EXPECT_TRUE (near (disabled.getPixelAt (50, juce::roundToInt (50.0f - radius)),
                       over (black, ThemeColours::greyMid.withAlpha ((juce::uint8) 0x4c))));
}
