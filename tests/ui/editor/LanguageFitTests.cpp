/*
 * Puts a whole editor into a plain parent component, switches it through the interface languages
 * and checks that each text fits the box laid out for it. EditorFixture owns the editor and makes
 * the switch, pumping messages so that the new layout is ready before anything is measured. The
 * expect helpers then compare live components with their full texts. LocaleManager is shared by
 * the whole process, so the fixture starts in English and returns to it. The last test saves
 * pictures and does not judge them.
 */
#include "EditorTestSupport.h"
#include "ScreenshotSupport.h"
#include "presets/ui/PresetPanel.h"
#include "ui/SlideTestSupport.h"
#include "ui/editor/NavigationPanel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/panels/LibraryPanel.h"
#include "ui/widgets/CaptionFitCheck.h"

// The captions of the crossfeed page and the navigation rail in every interface language: shrunk, then
// wrapped between words, never split, clipped or cut short; with pictures of both in ru, de and jp.

namespace languagefittest
{
// The code selects the embedded texts and the index is stored in the processor's state. The two
// must belong together, or state and texts would name different languages.
struct Language
{
    const char* code;
    int index;
};

const Language languages[] = {
    { "en", 0 }, { "ru", 1 }, { "jp", 2 }, { "pt", 3 }, { "de", 4 }, { "es", 5 }, { "fr", 6 }
};

struct EditorFixture
{
    // The parent is never put on the desktop, so these tests need no display. The size matters to
    // the results: it decides how much room the panel and the rail get.
    explicit EditorFixture (int width = 1200, int height = 780)
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        processor = editortest::makeProcessorWith();
        editor = std::make_unique<NEVOLimiterAudioProcessorEditorV2> (*processor, processor->getMainParameters());
        editor->setSlideClock (clock.clock());
        parent.setSize (width, height);
        parent.addAndMakeVisible (*editor);
        editor->setBounds (parent.getLocalBounds());
    }

    ~EditorFixture()
    {
        // Must come first, since setLanguage still needs the processor's parameters. The editor
        // then goes before the processor it refers to.
        setLanguage ({ "en", 0 });
        editor.reset();
        processor.reset();
        testsupport::pumpMessages (10);
    }

    void setLanguage (const Language& language)
    {
        // The state is set before the texts are loaded, so code that reacts to the new texts
        // already reads the new index.
        setCurrentLanguageIndex (processor->getMainParameters(), language.index);
        LocaleManager::getInstance().loadEmbeddedLanguage (language.code);
        testsupport::pumpMessages (20);
    }

    /** Opens the library drawer on its preset page and runs its slide to the end. */
    PresetPanel* openPresetBrowser()
    {
        editor->openLibraryPresetsPage();
        auto* library = editor->getLibraryPanel();
        // Steps at 0, 300 and 600 ms in total; a slide that has ended earlier is not advanced
        // again.
        for (auto ms : { 0, 300, 300 })
        {
            clock.advance (ms);
            if (library != nullptr && library->isAnimating())
                library->advanceAnimation();
        }
        testsupport::pumpMessages (20);
        // Null when the page is not a PresetPanel, which callers must check.
        return dynamic_cast<PresetPanel*> (editor->getLibraryPresetsPage());
    }

    ScopedInterfaceFonts fonts;
    slidetest::ManualClock clock;
    juce::Component parent;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<NEVOLimiterAudioProcessorEditorV2> editor;
};

/** Every knob title and toggle caption of the crossfeed panel shows whole. */
void expectCrossfeedCaptionsWhole (CrossfeedPanel& panel)
{
    // A failed ASSERT leaves only this helper, so the remaining captions of that language go
    // unchecked while the caller carries on with the next one.
    for (const auto* id : { "cf_feedback_param_db", "cf_wetdry", "cf_boost_db", "cf_cutoff", "cf_focus", "cf_width",
                            "cf_highshelf", "cf_peak_smoother", "cf_rms_smoother", "cf_limiter_release" })
    {
        auto* knob = panel.findKnob (id);
        ASSERT_NE (knob, nullptr) << id;
        // The expected text comes from the knob and not from the label, so the label is measured
        // against the full title.
        EXPECT_TRUE (captionfitcheck::labelShowsWhole (knob->getTitleLabel(), knob->getTitleText())) << id;
    }
    for (auto* toggle : { panel.getRegulateToggle(), panel.getFilterEnableToggle() })
    {
        ASSERT_NE (toggle, nullptr);
        EXPECT_TRUE (captionfitcheck::labelShowsWhole (toggle->getLabel(), toggle->getCaptionText()))
            << toggle->getCaptionText();
    }
}

/** A pill button's caption fits the pill clear of its rounded ends. */
void expectPillCaptionWhole (HorizontalButton& pill)
{
    // The same area serves for the caption box and for the fit, so both refer to one layout.
    const auto area = pill.getLocalBounds().toFloat();
    const auto box = HorizontalButton::getCaptionBox (area);
    EXPECT_TRUE (captionfitcheck::fitHolds (pill.fitCaption (area), pill.getButtonText(),
                                            makeFont (pill.getFontHeight(), true), box))
        << pill.getButtonText();
    // A caption that fits its box says little if the box itself sticks out of the pill, so that is
    // checked as well.
    EXPECT_TRUE (area.contains (box));
}

/** The shown cards' titles, and the descriptions of full cards, fit their boxes whole. */
void expectRailTextsWhole (NavigationPanel& rail)
{
    using Card = NavigationPanel::Card;
    for (auto kind : { Card::crossfeed, Card::graphs, Card::meters, Card::help, Card::split })
    {
        auto* card = rail.getCard (kind);
        ASSERT_NE (card, nullptr);
        // A card hidden in the current layout has no texts on show and is not measured.
        if (! card->isVisible())
            continue;
        auto& surface = card->getSurface();
        SCOPED_TRACE (card->getTitle());
        EXPECT_TRUE (captionfitcheck::fitHolds (surface.titleFit, surface.displayTitle, surface.getTitleFont(),
                                                surface.titleBox));
        EXPECT_TRUE (surface.getLocalBounds().toFloat().contains (surface.titleBox));
        // Cards in another layout mode are done after their title; the description checks below
        // hold for full cards only.
        if (card->getLayoutMode() != NavigationCardButton::LayoutMode::full)
            continue;
        // A fit computed for a description that is not drawn would pass without meaning.
        EXPECT_TRUE (surface.descriptionShown);
        EXPECT_TRUE (captionfitcheck::fitHolds (surface.descriptionFit, surface.description,
                                                NavigationCardButton::CardSurface::getDescriptionFont(),
                                                surface.descriptionBox));
        EXPECT_TRUE (surface.getLocalBounds().toFloat().contains (surface.descriptionBox));
    }
}
} // namespace languagefittest

using namespace languagefittest;

TEST (LanguageFit, CrossfeedCaptionsShowWholeInEveryLanguage)
{
    // One editor goes through all the languages, so the test covers the live switch and would
    // notice sizes left over from the language before.
    EditorFixture f;
    auto* panel = f.editor->getCrossfeedPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->isVisible());
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.code);
        f.setLanguage (language);
        expectCrossfeedCaptionsWhole (*panel);
    }
}

TEST (LanguageFit, PillCaptionsShowWholeInEveryLanguage)
{
    EditorFixture f;
    auto* panel = f.editor->getCrossfeedPanel();
    ASSERT_NE (panel, nullptr);
    // The browser is opened once and stays open, so its ten pills are laid out again by each
    // switch. With the panel's two, that makes 84 checks over seven languages.
    auto* browser = f.openPresetBrowser();
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (browser->isVisible());
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.code);
        f.setLanguage (language);
        for (auto* pill : { &panel->getApproachButton(), &panel->getWarpButton() })
            expectPillCaptionWhole (*pill);
        for (auto* pill : { &browser->getLoadButton(), &browser->getOpenButton(), &browser->getCloseButton(),
                            &browser->getSaveButton(), &browser->getResaveButton(), &browser->getDeleteButton(),
                            &browser->getFilterButton(), &browser->getAllButton(), &browser->getFactoryButton(),
                            &browser->getUserButton() })
            expectPillCaptionWhole (*pill);
    }
}

TEST (LanguageFit, NavigationCardsShowWholeInEveryLanguage)
{
    using Card = NavigationPanel::Card;
    // The editor's rail, then shorter rails whose cards turn compact and whose tiles get lower.
    EditorFixture f;
    auto* rail = f.editor->getNavigationPanel();
    ASSERT_NE (rail, nullptr);
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.code);
        f.setLanguage (language);
        expectRailTextsWhole (*rail);

        // Expanded by hover: the description gets more lines.
        auto& crossfeed = *rail->getCard (Card::crossfeed);
        crossfeed.setExpanded (true);
        // Expanding changes no bounds of the rail itself, so its layout is run by hand.
        rail->resized();
        // Makes sure that the card has really grown; otherwise the next check would only repeat
        // the collapsed one.
        EXPECT_GT (crossfeed.getHeight(), crossfeed.collapsedHeight);
        expectRailTextsWhole (*rail);
        crossfeed.setExpanded (false);
        rail->resized();

        const auto bounds = rail->getBounds();
        // The card is collapsed again by now, so these heights test the short layouts alone.
        // setSize runs the layout itself, as the size changes.
        for (auto height : { 204, 176 })
        {
            SCOPED_TRACE (height);
            rail->setSize (bounds.getWidth(), height);
            expectRailTextsWhole (*rail);
        }
        // Puts the editor's own size back, so the next language starts with the normal rail.
        rail->setBounds (bounds);
    }
}

TEST (LanguageFit, PicturesOfTheCrossfeedPageAndTheRail)
{
    EditorFixture f;
    auto* rail = f.editor->getNavigationPanel();
    auto* panel = f.editor->getCrossfeedPanel();
    ASSERT_NE (rail, nullptr);
    ASSERT_NE (panel, nullptr);
    // These pairs must match the table of languages above.
    for (const auto& language : { Language { "ru", 1 }, Language { "de", 4 }, Language { "jp", 2 } })
    {
        f.setLanguage (language);
        const juce::String code (language.code);
        testsupport::saveScreenshot (f.parent.createComponentSnapshot (f.parent.getLocalBounds(), true, 1.0f),
                                     "languages", "editor-crossfeed-" + code);
        // The pictures are taken from the parent, so that what lies behind the panel is included,
        // and the area must be in the parent's coordinates.
        const auto panelArea = f.parent.getLocalArea (panel, panel->getLocalBounds());
        // At most 320 wide, which gives 640 pixels at scale 2, or the whole panel if it is
        // narrower.
        const auto columns = panelArea.withWidth (juce::jmin (panelArea.getWidth(), 320));
        testsupport::saveScreenshot (f.parent.createComponentSnapshot (columns, true, 2.0f), "languages",
                                     "crossfeed-columns-" + code);

        auto& crossfeed = *rail->getCard (NavigationPanel::Card::crossfeed);
        const auto railArea = f.parent.getLocalArea (rail, rail->getLocalBounds());
        const auto railTop = railArea.withHeight (juce::jmin (railArea.getHeight(), 240));
        testsupport::saveScreenshot (f.parent.createComponentSnapshot (railTop, true, 2.0f), "languages",
                                     "navigation-rail-" + code);
        // The same rectangle is taken before and after the card grows, so the two pictures can be
        // laid side by side.
        crossfeed.setExpanded (true);
        rail->resized();
        testsupport::saveScreenshot (f.parent.createComponentSnapshot (railTop, true, 2.0f), "languages",
                                     "navigation-rail-expanded-" + code);
        // Collapsed again, or the next language's first pictures would show the expanded card.
        crossfeed.setExpanded (false);
        rail->resized();
    }
}
