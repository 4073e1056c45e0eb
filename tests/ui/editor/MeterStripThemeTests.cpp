#include "EditorTestSupport.h"
#include "ScreenshotSupport.h"
#include "TextContrastSupport.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/panels/HelpPanel.h"
#include "ui/views/MeterRowWithSliders.h"

// The editor's strips on a dark and on a light theme: the meter strip (input, output and gain-reduction sections),
// and the texts over the strips that fill nothing (the top bar's logo and title, the help strip, the bottom bar's
// status), which read over the picture under them whether the light theme was stored before the editor opened or
// chosen while it is open, in English and German. Pictures of the crossfeed page and its help strip under
// build/screenshots/strips/.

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

namespace striptextcontrast
{
struct ThemeCase
{
    const char* name;
    ThemeSeeds seeds;
};

std::vector<ThemeCase> themes()
{
    ThemeSeeds lightDefault;
    lightDefault.backgroundBase = juce::Colour (0xfff3f4f6);
    return { { "dark", ThemeSeeds() },
             { "theme-8", Theme::getBuiltInThemeSeeds (7) },
             { "theme-10", Theme::getBuiltInThemeSeeds (9) },
             { "light-background", lightDefault } };
}

/** The theme as a fresh settings folder holds it: the file's current entry, read by the first editor. */
void storeAsCurrentTheme (const ThemeSeeds& seeds)
{
    ASSERT_TRUE (Theme::updateColorThemeJson ([&] (juce::var& root) { Theme::setCurrentSeeds (root, seeds); }));
    Theme::ThemeManager::getInstance().forgetSettingsSyncForTesting();
}

struct Probe
{
    const char* name;
    std::vector<juce::Component*> hidden;
    juce::Rectangle<int> area;
};

/** The texts the strips show, each with what to hide to see what lies under it, in the editor's coordinates. */
std::vector<Probe> probesOf (MasterEditor& editor)
{
    auto& main = *editor.getMainView();
    auto& top = *main.getTopBar();
    auto& help = *main.getHelpPanel();
    auto& bottom = *main.getBottomBar();
    const auto inEditor = [&] (juce::Component& c, juce::Rectangle<int> r) { return editor.getLocalArea (&c, r); };
    // The caption column without the strip's outline at its edges.
    const auto caption = juce::Rectangle<int> (0, 0, 80, help.getHeight()).reduced (6);
    return {
        { "logo", { &top.getLogo() }, inEditor (top, top.getLogoArea()) },
        { "title", { &top.getTitleLabel() }, inEditor (top, top.getTitleLabel().getBounds()) },
        { "help caption", { &help }, inEditor (help, caption) },
        { "help text", { &help.getTextArea() }, inEditor (help, help.getTextArea().getBounds()) },
        { "processing status",
          { &bottom.getProcessingStatusLabel() },
          inEditor (bottom, bottom.getProcessingStatusLabel().getBounds()) },
    };
}

void expectEveryTextReads (MasterEditor& editor, const juce::String& label)
{
    // Listed anew for each: hiding the help strip drops its text area, which is made again when it shows.
    for (size_t i = 0; i < probesOf (editor).size(); ++i)
    {
        const auto probe = probesOf (editor)[i];
        ASSERT_FALSE (probe.area.isEmpty()) << label << ", " << probe.name;
        EXPECT_GE (textcontrast::contrastOf (editor, probe.hidden, probe.area), textcontrast::readable)
            << label << ", " << probe.name;
        testsupport::pumpMessages (5);
    }
}

/** An editor on the crossfeed page with the help strip and the bottom bar's status shown. */
struct StripsFixture
{
    StripsFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        processor = editortest::makeProcessorWith();
        testsupport::prepare (*processor, 48000.0, 512);
        editor = std::make_unique<MasterEditor> (*processor);
        auto& main = *editor->getMainView();
        main.setHelpPanelVisible (true);
        processor->requestLimiterSettling();
        main.getBottomBar()->timerCallback();
        settle();
    }

    ~StripsFixture()
    {
        setCurrentLanguageIndex (processor->getMainParameters(), 0);
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        editor.reset();
        processor.reset();
        testsupport::pumpMessages (10);
    }

    /** The theme's change message, the background's recolouring and the posted refreshes arrive. */
    void settle() { testsupport::pumpMessages (60); }

    void setLanguage (int index, const char* code)
    {
        setCurrentLanguageIndex (processor->getMainParameters(), index);
        LocaleManager::getInstance().loadEmbeddedLanguage (code);
        settle();
    }

    /** The whole page, and its help strip twice as large. */
    void savePictures (const juce::String& name)
    {
        const auto whole = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        testsupport::saveScreenshot (whole, "strips", "crossfeed-page-" + name);
        auto& help = *editor->getMainView()->getHelpPanel();
        const auto strip = editor->getLocalArea (&help, help.getLocalBounds()).expanded (4);
        testsupport::saveScreenshot (widgettest::enlarged (whole.getClippedImage (strip), 2), "strips",
                                     "help-strip-" + name);
    }

    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<MasterEditor> editor;
};
} // namespace striptextcontrast

TEST (StripTextContrast, TheTextsReadInEveryThemeStoredBeforeOrChosenLive)
{
    using namespace striptextcontrast;
    themetest::DefaultThemeAfterTest restoreTheme;
    for (const auto& theme : themes())
    {
        for (const auto live : { false, true })
        {
            const auto label = juce::String (theme.name) + (live ? ", chosen live" : ", stored");
            SCOPED_TRACE (label.toStdString());
            Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
            if (! live)
                storeAsCurrentTheme (theme.seeds);
            StripsFixture f;
            if (live)
            {
                Theme::ThemeManager::getInstance().applySeedsLive (f.processor->getMainParameters().state, theme.seeds);
                f.settle();
            }
            ASSERT_TRUE (Theme::ThemeManager::getInstance().getSeeds() == theme.seeds);
            ASSERT_TRUE (f.editor->getMainView()->getBottomBar()->isProcessingStatusShown());

            // English, then a language that lays the title out anew; the stored themes leave their pictures.
            for (const auto& [index, code] : { std::pair { 0, "en" }, std::pair { 4, "de" } })
            {
                f.setLanguage (index, code);
                expectEveryTextReads (*f.editor, label + ", " + code);
                if (! live)
                    f.savePictures (juce::String (theme.name) + "-" + code);
            }
            Theme::getColorThemeFile().deleteFile();
        }
    }
}
