#include "EditorTestSupport.h"
#include "ScreenshotSupport.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/views/MeterRowWithSliders.h"

// The meter strip (input, output and gain-reduction sections) on a dark and on a light theme.

namespace meterstriptheme
{
/** The dark picture background the strip usually sits on. */
const juce::Colour backdrop { 0xff101018 };

/** The first meter row below the component. */
MeterRowWithSliders* findMeterRow (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* row = dynamic_cast<MeterRowWithSliders*> (child))
            return row;
        if (auto* row = findMeterRow (*child))
            return row;
    }
    return nullptr;
}

std::array<MeterRowSectionWithSlider*, 3> sectionsOf (MeterRowWithSliders& row)
{
    return { row.inputSection.get(), row.outputSection.get(), row.reductionSection.get() };
}

/** The middle of a section's bottom band: inside its card, clear of the bars, the texts and the slider. */
juce::Point<int> surfacePoint (const MeterSectionBase& section)
{
    return { section.getWidth() / 2, section.getHeight() - 5 };
}

/** The largest brightness difference between the section's title pixels and its surface. */
float titleContrast (const juce::Image& image, juce::Component& root, MeterSectionBase& section)
{
    const auto at = root.getLocalPoint (&section, surfacePoint (section));
    const auto surface = image.getPixelAt (at.x, at.y);
    // The label's top rows lie under the card's outline: only the text's rows.
    const auto area = root.getLocalArea (&section, section.titleLabel.getBounds().withTrimmedTop (3));
    auto best = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, std::abs (image.getPixelAt (x, y).getBrightness() - surface.getBrightness()));
    return best;
}

/** Each section's surface is a light card on a light theme and clear over the backdrop on a dark one;
    its title reads against it in both. */
void expectStripFollows (const juce::Image& image, juce::Component& root, MeterRowWithSliders& row, bool light,
                         bool backdropKnown)
{
    for (auto* section : sectionsOf (row))
    {
        const auto p = root.getLocalPoint (section, surfacePoint (*section));
        const auto pixel = image.getPixelAt (p.x, p.y);
        if (light)
            EXPECT_GT (pixel.getBrightness(), 0.75f) << section->title << ": " << themetest::hex (pixel);
        else if (backdropKnown)
            EXPECT_EQ (themetest::hex (pixel), themetest::hex (backdrop)) << section->title;
        else
            EXPECT_LT (pixel.getBrightness(), 0.3f) << section->title << ": " << themetest::hex (pixel);
        EXPECT_GT (titleContrast (image, root, *section), 0.4f) << section->title;
    }
}
} // namespace meterstriptheme

TEST (MeterStripTheme, TheRowsSectionsFollowTheTheme)
{
    struct Case
    {
        const char* name;
        bool light, builtBeforeTheSwitch;
    };
    const Case cases[] = { { "dark", false, false }, { "light", true, false }, { "dark-then-light", true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        themetest::DefaultThemeAfterTest restore;
        themetest::setDarkOrLightTheme (c.light && ! c.builtBeforeTheSwitch);
        auto processor = testsupport::makeProcessor();
        MeterRowWithSliders row ({}, *processor, processor->getMainParameters(), nullptr,
                                 MeterRowWithSliders::Source::main);
        row.setSize (766, 80);
        row.setRowDismissCallback ([] {});
        if (c.builtBeforeTheSwitch)
        {
            themetest::setDarkOrLightTheme (true);
            testsupport::pumpMessages (20);
        }
        // Input -12 dB peak / -18 dB RMS, output -6 / -9, 3 dB of gain reduction; the bars settle over the paints.
        row.meterValues = { -12, -12, -18, -18, -18, -18, -6, -6, -9, -9, -9, -9, 3, 3, 3, 3, 3, 3 };
        juce::Image image;
        for (int i = 0; i < 60; ++i)
            image = widgettest::paintOver (row, meterstriptheme::backdrop);
        testsupport::saveScreenshot (image, "finish", juce::String ("meter-row-") + c.name);
        meterstriptheme::expectStripFollows (image, row, row, c.light, true);
    }
}

TEST (MeterStripTheme, TheEditorsMeterStripInBothThemes)
{
    themetest::DefaultThemeAfterTest restore;
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        auto processor = editortest::makeProcessorWith();
        MasterEditor editor (*processor);
        testsupport::pumpMessages (20);
        auto* row = meterstriptheme::findMeterRow (editor);
        ASSERT_NE (row, nullptr);
        ASSERT_TRUE (row->isVisible());

        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        testsupport::saveScreenshot (image, "finish",
                                     juce::String ("editor-meter-strip-") + (light ? "light" : "dark"));
        meterstriptheme::expectStripFollows (image, editor, *row, light, false);
    }
}
