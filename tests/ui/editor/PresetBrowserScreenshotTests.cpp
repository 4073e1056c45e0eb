#include "EditorTestSupport.h"
#include "ScreenshotSupport.h"
#include "presets/PresetFolders.h"
#include "presets/ui/FilterMenuLookAndFeel.h"
#include "presets/ui/PresetPanel.h"
#include "presets/ui/PresetSettingsComponent.h"
#include "ui/SlideTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/panels/LibraryPanel.h"

// Pictures of the preset browser: the library drawer open on the preset page over the editor, in the
// dark and a light theme, in English and Japanese, with the settings card, and the filter menu.

namespace
{
void savePresetPng (const juce::Image& image, const juce::String& name)
{
    testsupport::saveScreenshot (image, "presets", name);
}

void writeLibrary()
{
    getSharedPresetDirectory().deleteRecursively();
    const auto factory = getCrossfeedPresetRoot().getChildFile ("FACTORY/CROSSFEED");
    const auto user = getCrossfeedPresetRoot().getChildFile ("USER/CROSSFEED");
    factory.createDirectory();
    user.createDirectory();
    const std::pair<const char*, bool> presets[] = { { "Natural Room", true },  { "Speaker Triangle", true },
                                                     { "Late Night", true },    { "Studio Near-Field", true },
                                                     { "My Jazz Club", false }, { "Podcast Voice", false } };
    int n = 0;
    for (const auto& [name, isFactory] : presets)
    {
        juce::XmlElement root ("PRESET");
        root.setAttribute ("name", name);
        root.setAttribute ("category", "CROSSFEED");
        root.setAttribute ("preset_uuid", juce::String::formatted ("0f8fad5b-d9cb-469f-a165-70867728950%d", ++n));
        root.setAttribute ("client_updated_at", "1710417600000");
        root.writeTo ((isFactory ? factory : user).getChildFile (juce::String (name) + ".xml"));
    }
}

struct BrowserFixture
{
    BrowserFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        writeLibrary();
        processor = editortest::makeProcessorWith();
        editor = std::make_unique<NEVOLimiterAudioProcessorEditorV2> (*processor, processor->parameters);
        editor->setSlideClock (clock.clock());
        parent.setSize (960, 780);
        parent.addAndMakeVisible (*editor);
        editor->setBounds (parent.getLocalBounds());
    }

    ~BrowserFixture()
    {
        Theme::ThemeManager::getInstance().applySeedsLive ({}, ThemeSeeds());
        setCurrentLanguageIndex (processor->parameters, 0);
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        editor.reset();
        processor.reset();
        testsupport::pumpMessages (10);
    }

    void openBrowser()
    {
        editor->openLibraryPresetsPage();
        auto* library = editor->getLibraryPanel();
        clock.advance (0);
        library->advanceAnimation();
        clock.advance (300);
        library->advanceAnimation();
        testsupport::pumpMessages (30);
    }

    PresetPanel& panel() const { return *dynamic_cast<PresetPanel*> (editor->getLibraryPresetsPage()); }

    juce::Image snapshot() { return parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f); }

    ScopedInterfaceFonts fonts;
    slidetest::ManualClock clock;
    juce::Component parent;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<NEVOLimiterAudioProcessorEditorV2> editor;
};
} // namespace

TEST (PresetBrowserScreenshots, TheOpenDrawerInBothThemesAndTwoLanguages)
{
    BrowserFixture f;
    f.openBrowser();
    auto* library = f.editor->getLibraryPanel();
    ASSERT_EQ (library->getBounds(), juce::Rectangle<int> (0, 40, 960, 740));
    auto& panel = f.panel();
    ASSERT_TRUE (panel.isOpen);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 44, 960, 696));
    ASSERT_GE (panel.presetRows.size(), 5u);

    auto dark = f.snapshot();
    savePresetPng (dark, "browser-dark-en");
    // The heading's text is drawn where the heading lies, in the panel's coordinates shifted by the drawer.
    EXPECT_TRUE (library->getGlass().hasBackdrop());

    setCurrentLanguageIndex (f.processor->parameters, 2);
    LocaleManager::getInstance().loadEmbeddedLanguage ("jp");
    testsupport::pumpMessages (30);
    EXPECT_EQ (panel.getHeadingLabel().getText(), juce::String (juce::CharPointer_UTF8 ("プリセット")));
    savePresetPng (f.snapshot(), "browser-dark-jp");

    ThemeSeeds light;
    light.backgroundBase = juce::Colour (0xfff3f4f6);
    Theme::ThemeManager::getInstance().applySeedsLive (f.processor->parameters.state, light, f.editor.get());
    testsupport::pumpMessages (30);
    savePresetPng (f.snapshot(), "browser-light-jp");

    setCurrentLanguageIndex (f.processor->parameters, 0);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (30);
    const auto lightEnglish = f.snapshot();
    savePresetPng (lightEnglish, "browser-light-en");
    EXPECT_NE (lightEnglish.getPixelAt (480, 400).getARGB(), dark.getPixelAt (480, 400).getARGB());
}

TEST (PresetBrowserScreenshots, TheSettingsCardOverTheBrowser)
{
    BrowserFixture f;
    f.openBrowser();
    auto& panel = f.panel();
    panel.getSettingsButton().triggerClick();
    testsupport::pumpMessages (20);
    auto* card = panel.getSettingsCard();
    ASSERT_NE (card, nullptr);
    EXPECT_TRUE (card->getGlass().hasBackdrop());
    savePresetPng (f.snapshot(), "browser-settings-card");
}

TEST (PresetBrowserScreenshots, TheFilterMenuWithATickedHighlightedItem)
{
    ScopedInterfaceFonts fonts;
    auto& lookAndFeel = FilterMenuLookAndFeel::getShared();
    const struct
    {
        const char* text;
        bool separator, active, highlighted, ticked;
    } items[] = {
        { "Select All", false, true, false, false },
        { "Clear All", false, true, false, false },
        { "", true, false, false, false },
        { "-- GRAPHS --", false, false, false, false },
        { "Graphs · Full Panel", false, true, true, true },
        { "Graphs · Split Panel", false, true, false, true },
        { "-- COLOR --", false, false, false, false },
        { "Colour Theme", false, true, false, false },
    };
    constexpr int width = 260, rowHeight = 26, separatorHeight = 8;
    int height = 8;
    for (const auto& item : items)
        height += item.separator ? separatorHeight : rowHeight;

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackground (g, width, height);
        int y = 4;
        for (const auto& item : items)
        {
            const auto h = item.separator ? separatorHeight : rowHeight;
            lookAndFeel.drawPopupMenuItem (g, { 4, y, width - 8, h }, item.separator, item.active, item.highlighted,
                                           item.ticked, false, juce::String (juce::CharPointer_UTF8 (item.text)), {},
                                           nullptr, nullptr);
            y += h;
        }
    }
    savePresetPng (image, "filter-menu");

    // The highlighted item carries the accent plate; the unticked plain item the dark plate.
    const auto highlighted = image.getPixelAt (width - 30, 4 + 2 * rowHeight + separatorHeight + rowHeight + 13);
    EXPECT_EQ (highlighted.getARGB(), ThemeColours::accentPrimary.getARGB());
}
