/*
 * Builds, lays out and paints a bar with a menu, language and blackout buttons, a migration pill
 * and status labels. Notifications from parameters, the state tree, the locale and the migration
 * registry, along with a 500 ms timer, update texts and shown flags, and call resized where the
 * layout depends on them. Work that may start on another thread or outlast the bar goes to the
 * message thread with a SafePointer. Layout has to run before the status ink is chosen, because it
 * stores the area the ink is chosen for. The bar paints the pills beneath labels that draw their
 * own text.
 */
#include "ui/editor/BottomBarPanel.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/ui/MigrationDialog.h"
#include "ui/editor/MasterEditor.h"
#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"
#include "core/MainParameterTable.h"

#include <cmath>

namespace
{
// White at about half opacity (0x80 of 0xff), for status labels that are not shown.
const juce::Colour inactiveText { 0x80ffffff };
// A change of this property in the state tree makes the bar run the pending migrations again.
const juce::Identifier syncKey ("profile_sync_last_success_ms");

// The texts stand in the same order as the fallback codes in rebuildLanguageLists: en, ru, jp, pt,
// de, es, fr.
LanguageTextArray languageTooltips = {
    "Select interface language. Changes text and tooltips throughout the plugin in real time.",
    "Выбор языка интерфейса. Тексты и подсказки во всём плагине меняются сразу.",
    "インターフェース言語を選択します。プラグイン全体のテキストとツールチップが即座に切り替わります。",
    "Selecione o idioma da interface. Textos e dicas mudam em todo o plugin em tempo real.",
    "Sprache der Oberfläche wählen. Texte und Tooltips im ganzen Plugin wechseln sofort.",
    "Selecciona el idioma de la interfaz. Textos y ayudas cambian en todo el plugin al instante.",
    "Choisissez la langue de l'interface. Textes et infobulles changent partout dans le plugin en temps réel.",
};

// A crescent moon.
const char* const moonIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\"><path fill=\"white\" "
    "d=\"M14.5 2.5a9.5 9.5 0 1 0 7 15.9A8 8 0 0 1 14.5 2.5z\"/></svg>";
// A globe: outline, equator, two meridian arcs.
const char* const globeIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\"><path fill=\"white\" "
    "fill-rule=\"evenodd\" d=\"M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20zm-1 2.1A8 8 0 0 0 4.06 11h3.48c.13-2.6.65-4.97 "
    "1.46-6.9zm2 0c.81 1.93 1.33 4.3 1.46 6.9h3.48A8 8 0 0 0 13 4.1zM9.54 11h4.92c-.15-2.95-.95-5.4-2.46-6.9C10.5 5.6 "
    "9.69 8.05 9.54 11zm-5.48 2A8 8 0 0 0 11 19.9c-.81-1.93-1.33-4.3-1.46-6.9zm5.48 0c.15 2.95.95 5.4 2.46 6.9c1.5-1.5 "
    "2.31-3.95 2.46-6.9zm6.92 0c-.13 2.6-.65 4.97-1.46 6.9A8 8 0 0 0 19.94 13z\"/></svg>";

// One flag for all bars of the process: a locale change that re-enters runs once. Message thread.
bool localeUpdateRunning = false;

// The limit comes before the cast because a byte would wrap: an alpha of 1.2 gives 306, which
// would become 50 instead of 255.
juce::Colour withAlphaF (juce::Colour colour, float alpha)
{
    return colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f)));
}

// Clicks pass through the labels to the bar, so they never block what lies beneath. minimumScale
// is how far the text may be squeezed before it is cut short.
void setUpLabel (juce::Label& label, float minimumScale)
{
    label.setFont (makeFont (12.0f, true));
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (minimumScale);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

//==============================================================================
BottomBarLanguageMenuLookAndFeel::BottomBarLanguageMenuLookAndFeel()
{
    // The menu's own background stays clear so that the corners outside the rounded panel painted
    // by drawPopupMenuBackground are not filled.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::textColourId, ThemeColours::primaryText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ThemeColours::accentPrimary);
    setColour (juce::PopupMenu::highlightedTextColourId, ThemeColours::primaryText);
}

void BottomBarLanguageMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
    // The cast picks the overload that takes 0 to 255 rather than the one that takes 0 to 1; 0xf2
    // is about 95 percent.
    g.setColour (ThemeColours::backgroundTinted.withAlpha ((juce::uint8) 0xf2));
    g.fillRoundedRectangle (area, 8.0f);
    g.setGradientFill (juce::ColourGradient (ThemeColours::accentSecondary, 0.0f, 0.0f, ThemeColours::accentPrimary,
                                             (float) width, (float) height, false));
    g.drawRoundedRectangle (area, 8.0f, 1.4f);
}

// Both background callbacks draw the same panel, whichever of them the framework calls.
void BottomBarLanguageMenuLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                           const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground (g, width, height);
}

juce::Font BottomBarLanguageMenuLookAndFeel::getPopupMenuFont() { return makeFont (14.0f, true); }

//==============================================================================
BottomBarPanel::BottomBarPanel (juce::AudioProcessorValueTreeState& stateToUse, NEVOLimiterAudioProcessor& p)
    : RoundedPanelBase (15.0f), state (stateToUse), processor (p)
{
    setFillTransparent (true);
    // The bar registers itself as a listener here and further down; the destructor has to undo
    // each registration.
    LocaleManager::getInstance().addListener (this);
    state.state.addListener (this);
    setOutlineThickness (1.4f);

    for (auto* label : { &clusterLabelA, &clusterLabelB, &clusterLabelC })
    {
        setUpLabel (*label, 1.0f);
        addAndMakeVisible (*label);
    }
    clusterLabelA.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    clusterLabelB.setColour (juce::Label::textColourId, ThemeColours::accentPrimary);
    clusterLabelC.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    clusterLabelC.setMinimumHorizontalScale (0.6f);
    for (auto* label : { &clusterLabelA, &clusterLabelB, &clusterLabelC })
        label->setVisible (false);

    for (auto* label : { &processingStatusLabel, &playerStatusLabel, &auxStatusLabel })
    {
        setUpLabel (*label, 0.7f);
        label->setColour (juce::Label::textColourId, ThemeColours::primaryText);
        // Added hidden: a status label becomes visible only when its update method finds something
        // to show.
        addChildComponent (*label);
    }
    processingStatusLabel.setInk (statusInk.get());

    menuComponent = std::make_unique<BottomMenuComponent> (state);
    addAndMakeVisible (*menuComponent);

    // The callbacks below hold this instead of a plain pointer, since a click or posted message
    // can arrive when the bar no longer exists.
    juce::Component::SafePointer<BottomBarPanel> safe (this);

    blackoutButton = std::make_unique<ToggleIconButtonComponent>();
    blackoutButton->setClickingTogglesState (false);
    blackoutButton->setIconSvg (moonIcon);
    blackoutButton->setButtonStyle (0);
    blackoutButton->setTooltip (LocaleManager::getInstance().translate ("tooltip_blackout_button"));
    blackoutButton->onClick = [safe]
    {
        if (safe == nullptr)
            return;
        if (auto* master = safe->findParentComponentOfClass<MasterEditor>())
            master->switchToBlackout(); // deletes this bar: nothing may follow
    };
    addAndMakeVisible (*blackoutButton);

    languageMenuLookAndFeel = std::make_unique<BottomBarLanguageMenuLookAndFeel>();

    languageButton = std::make_unique<HorizontalButtonWToggle> (juce::String());
    languageButton->setClickingTogglesState (false);
    languageButton->setIconSvg (globeIcon);
    languageButton->switchVisible = true;
    languageButton->switchMode = HorizontalButtonWToggle::SwitchMode::chevron;
    languageButton->setTooltip (localizedTooltipText (languageTooltips, state));
    languageButton->onClick = [safe]
    {
        if (safe != nullptr)
            safe->showLanguagePopupMenu();
    };
    languageButton->onChevronChanged = [safe] (bool on)
    {
        // Only switching on opens the menu, so the reset to off below cannot open it a second
        // time.
        if (! on || safe == nullptr)
            return;
        safe->showLanguagePopupMenu();
        // The menu opens asynchronously, so the chevron is turned back while the menu is still
        // showing. The pointer is checked again because opening the menu can load a language and
        // so run other code.
        if (safe != nullptr && safe->languageButton != nullptr && safe->languageButton->getSwitchState())
        {
            safe->languageButton->setChevronState (false, false);
            safe->languageButton->repaint();
        }
    };
    addAndMakeVisible (*languageButton);

    // Comes after both buttons are made: loading a language can lead to localeChanged, which uses
    // them without a null check.
    rebuildLanguageLists();

    state.addParameterListener ("demoPlayerEnabled", this);
    if (state.getParameter (ParamId::currentLanguage) != nullptr)
        state.addParameterListener (ParamId::currentLanguage, this);

    if (state.getParameter ("demoPlayerEnabled") != nullptr)
        updateInternalPlayerLabel (isPlayerEnabled());

    // Called directly to fill in the texts for the first time. The migration pill does not exist
    // yet, so its part is skipped and updateMigrationPill below sets its text.
    localeChanged();

    hideStatusCluster();
    updateProcessingStatus();
    clearAuxStatusLabel();

    migrationPill =
        std::make_unique<HorizontalButton> (LocaleManager::getInstance().translate ("migration_pill_label"));
    migrationPill->setFontHeight (12.0f);
    migrationPill->setClickingTogglesState (false);
    migrationPill->onClick = [safe]
    {
        if (safe != nullptr)
            safe->showMigrationDialog();
    };
    addChildComponent (*migrationPill);

    // Registry notifications may come on any thread; the pill is updated on the message thread.
    migrationListenerId = processor.getMigrationRegistry().addListener (
        [safe]
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
            {
                if (safe != nullptr)
                    safe->updateMigrationPill();
                return;
            }
            // The pointer is tested on arrival, not when posting, because the bar may be deleted
            // while the message waits.
            juce::MessageManager::callAsync (
                [safe]
                {
                    if (safe != nullptr)
                        safe->updateMigrationPill();
                });
        });

    // Runs after the listener is registered, so changes made by these migrations reach the pill.
    // The direct update that follows covers the case where nothing was announced.
    processor.getMigrationRegistry().runPendingMigrations();
    updateMigrationPill();

    startTimer (500);
}

// Stops the timer and leaves every listener list before any child is destroyed, so that no
// notification meets a half-dismantled bar. The dialog goes early because it works on the
// processor's registry and calls back into this bar.
BottomBarPanel::~BottomBarPanel()
{
    stopTimer();
    processor.getMigrationRegistry().removeListener (migrationListenerId);
    migrationDialog.reset();

    LocaleManager::getInstance().removeListener (this);
    state.state.removeListener (this);
    state.removeParameterListener ("demoPlayerEnabled", this);
    if (state.getParameter (ParamId::currentLanguage) != nullptr)
        state.removeParameterListener (ParamId::currentLanguage, this);

    // A SafePointer is cleared only in the Component destructor, which runs after this body, so
    // the null checks inside these callbacks would still pass here. Dropping the callbacks
    // prevents such late calls.
    languageButton->onClick = nullptr;
    languageButton->onChevronChanged = nullptr;
    blackoutButton->onClick = nullptr;

    menuComponent.reset();
    blackoutButton.reset();
    languageButton.reset();
    languageMenuLookAndFeel.reset();
}

//==============================================================================
juce::String BottomBarPanel::languageDisplayName (const juce::String& code)
{
    // The codes must be spelled as in languageCodes, for instance jp. A code without an entry
    // falls through to its own capitals.
    static const std::pair<const char*, const char*> names[] = {
        { "en", "ENGLISH (EN)" }, { "ru", "РУССКИЙ (RU)" }, { "jp", "日本語 (JP)" },   { "pt", "PORTUGUÊS (PT)" },
        { "de", "DEUTSCH (DE)" }, { "es", "ESPAÑOL (ES)" }, { "fr", "FRANÇAIS (FR)" },
    };
    // The names hold UTF-8 bytes beyond ASCII, so they are wrapped explicitly; a juce::String made
    // from a plain char pointer expects ASCII.
    for (const auto& [c, name] : names)
        if (code == c)
            return juce::String (juce::CharPointer_UTF8 (name));
    return toUpperCaseCaption (code);
}

// Fills languageCodes and languageNames as parallel lists: entry i of one belongs to entry i of
// the other, and the menu and the language parameter both work with that position.
void BottomBarPanel::rebuildLanguageLists()
{
    auto& locale = LocaleManager::getInstance();
    if (locale.getCurrentLanguage().isEmpty())
        locale.setLanguage ("en");

    languageCodes = LocaleManager::getAvailableLanguages();
    // The order matters, because handleLanguageMenuResult writes a position in this list to the
    // parameter.
    if (languageCodes.isEmpty())
        languageCodes = { "en", "ru", "jp", "pt", "de", "es", "fr" };

    languageNames.clear();
    for (const auto& code : languageCodes)
        languageNames.add (languageDisplayName (code));

    syncLanguageFromParameter (true);
}

// Takes the language index from the parameter. With apply it also loads that language; without it
// only currentLanguageIndex changes, which is what localeChanged needs, as it reacts to a load
// that has already happened.
void BottomBarPanel::syncLanguageFromParameter (bool apply)
{
    if (languageCodes.isEmpty())
        return;

    auto index = ::getCurrentLanguageIndex (state);
    // The unsigned comparison catches negative values too: -1 turns into a huge number and falls
    // back to index 0.
    if ((unsigned) index >= (unsigned) languageCodes.size())
        index = 0;
    currentLanguageIndex = index;

    auto& locale = LocaleManager::getInstance();
    // A language that is already current is not loaded again, which also keeps a load and its
    // notification from chasing each other.
    if (apply && locale.getCurrentLanguage() != languageCodes[index])
        locale.loadEmbeddedLanguage (languageCodes[index]);
}

juce::PopupMenu BottomBarPanel::buildLanguageMenu()
{
    if (languageCodes.isEmpty() || languageNames.isEmpty())
        rebuildLanguageLists();
    // Catches up with the parameter first, so that the tick lands on the language in use.
    syncLanguageFromParameter (true);

    juce::PopupMenu menu;
    menu.setLookAndFeel (languageMenuLookAndFeel.get());
    // Item ids start at 1 because the framework reports 0 when a menu is dismissed.
    // handleLanguageMenuResult takes the 1 off again.
    for (int i = 0; i < languageNames.size(); ++i)
        menu.addItem (i + 1, languageNames[i], true, i == currentLanguageIndex);
    return menu;
}

void BottomBarPanel::showLanguagePopupMenu()
{
    auto menu = buildLanguageMenu();
    // Checked after building, since buildLanguageMenu may itself fill the lists.
    if (languageCodes.isEmpty() || languageNames.isEmpty() || languageButton == nullptr)
        return;

    const auto screen = languageButton->getScreenBounds();
    // The target is a strip one pixel high along the button's lower edge, so the menu is placed
    // against that edge. With the top-level component as parent it opens inside the editor instead
    // of in a window of its own.
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ screen.getX(), screen.getBottom(), screen.getWidth(), 1 })
                             .withParentComponent (getTopLevelComponent())
                             .withMinimumWidth (170)
                             .withMaximumNumColumns (1);
    menu.showMenuAsync (options,
                        [safe = juce::Component::SafePointer<BottomBarPanel> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleLanguageMenuResult (result);
                        });
}

// Result 0 is a dismissed menu, and a result beyond the list is ignored. Otherwise the choice goes
// to the parameter and the language is loaded at once, without waiting for the update that
// parameterChanged posts.
void BottomBarPanel::handleLanguageMenuResult (int result)
{
    if (result <= 0 || result - 1 >= languageCodes.size())
        return;

    currentLanguageIndex = result - 1;
    // The parameter's normalised range covers indices 0 to 6, so result 3 is index 2 and is
    // written as 2 / 6, about 0.33. A higher index would leave that range, so it only loads the
    // language.
    if (result - 1 <= 6)
        if (auto* parameter = state.getParameter (ParamId::currentLanguage))
            parameter->setValueNotifyingHost ((float) (result - 1) / 6.0f);
    LocaleManager::getInstance().loadEmbeddedLanguage (languageCodes[result - 1]);
}

// Reads the parameter's current value; a missing parameter counts as off.
bool BottomBarPanel::isPlayerEnabled() const
{
    if (auto* value = state.getRawParameterValue ("demoPlayerEnabled"))
        return value->load() > 0.5f;
    return false;
}

void BottomBarPanel::updateInternalPlayerLabel (bool enabled)
{
    const auto text =
        enabled ? LocaleManager::getInstance().translate ("bottombar_internal_audio_player_enabled") : juce::String();
    // Compared before the label and the flag are overwritten. The layout depends on both, as the
    // text sets the pill's width and the flag decides whether it gets any room.
    const bool changed = enabled != playerStatusShown || text != playerStatusLabel.getText();

    playerStatusLabel.setText (text, juce::dontSendNotification);
    playerStatusLabel.setInk (enabled ? statusInk.get() : inactiveText);
    playerStatusShown = enabled;
    playerStatusLabel.setVisible (enabled);

    if (changed)
        resized();
}

void BottomBarPanel::clearAuxStatusLabel()
{
    // The timer calls this twice a second, so the layout runs again only if there was something to
    // clear.
    const bool changed = auxStatusShown || auxStatusLabel.getText().isNotEmpty();
    auxStatusLabel.setText ({}, juce::dontSendNotification);
    auxStatusLabel.setColour (juce::Label::textColourId, inactiveText);
    auxStatusShown = false;
    auxStatusLabel.setVisible (false);
    if (changed)
        resized();
}

void BottomBarPanel::hideStatusCluster()
{
    clusterAShown = clusterBShown = clusterCShown = false;
    for (auto* label : { &clusterLabelA, &clusterLabelB, &clusterLabelC })
        label->setVisible (false);
}

//==============================================================================
void BottomBarPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A parameter can change on any thread, including the audio thread, so label and locale work
    // is posted to the message thread.
    juce::Component::SafePointer<BottomBarPanel> safe (this);
    if (parameterID == "demoPlayerEnabled")
    {
        // The value travels with the message here, while the language branch reads its parameter
        // on arrival, so several quick language changes end on the latest one.
        const bool enabled = newValue > 0.5f;
        juce::MessageManager::callAsync (
            [safe, enabled]
            {
                if (safe != nullptr)
                    safe->updateInternalPlayerLabel (enabled);
            });
    }
    else if (parameterID == ParamId::currentLanguage)
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->syncLanguageFromParameter (true);
            });
    }
}

void BottomBarPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The listener hears every property of the tree, and only this one matters here. The
    // migrations are posted so that they run on the message thread and not inside the tree's own
    // notification.
    if (property != syncKey)
        return;

    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<BottomBarPanel> (this)]
        {
            if (safe != nullptr)
                safe->processor.getMigrationRegistry().runPendingMigrations();
        });
}

void BottomBarPanel::localeChanged()
{
    // On any other thread the call is posted and this one ends; the rest runs on the message
    // thread only.
    if (postUnlessOnMessageThread (this, [] (auto& bar) { bar.localeChanged(); }))
        return;

    // Sits ahead of the re-entry check, so the pill gets its new text even in a nested call. The
    // pill is null while the constructor is still running.
    if (migrationPill != nullptr)
    {
        migrationPill->setButtonText (LocaleManager::getInstance().translate ("migration_pill_label"));
        updateMigrationPill();
    }

    // Updating the texts can trigger another locale change; the flag ends that nested call here
    // and must be cleared at the end, or later changes would be ignored.
    if (localeUpdateRunning)
        return;
    localeUpdateRunning = true;

    hideStatusCluster();
    if (state.getParameter ("demoPlayerEnabled") != nullptr)
        updateInternalPlayerLabel (isPlayerEnabled());
    clearAuxStatusLabel();

    languageButton->setButtonText ({});
    languageButton->setTooltip (localizedTooltipText (languageTooltips, state));
    blackoutButton->setTooltip (LocaleManager::getInstance().translate ("tooltip_blackout_button"));
    // False, since the language is already loaded and loading it from here would notify again.
    syncLanguageFromParameter (false);

    repaint();
    localeUpdateRunning = false;
}

// The labels keep copies of theme colours, so these are set again. The ink is refreshed before
// updateInternalPlayerLabel, which hands it to the player label, and is applied even when follow
// reports no change.
void BottomBarPanel::refreshTheme()
{
    clusterLabelA.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    clusterLabelB.setColour (juce::Label::textColourId, ThemeColours::accentPrimary);
    clusterLabelC.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    auxStatusLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    statusInk.follow (*this, statusArea, ThemeColours::primaryText);
    applyStatusInk();

    if (state.getParameter ("demoPlayerEnabled") != nullptr)
        updateInternalPlayerLabel (isPlayerEnabled());
    clearAuxStatusLabel();

    if (menuComponent != nullptr)
        menuComponent->refreshTheme();
    if (blackoutButton != nullptr)
        blackoutButton->refreshTheme();
    if (languageButton != nullptr)
        languageButton->refreshTheme();
    repaint();
}

// Two ticks of 500 ms make one full blink. The processing text is polled here, and the bar
// repaints only while a pill is showing.
void BottomBarPanel::timerCallback()
{
    blinkPhase = ! blinkPhase;
    hideStatusCluster();
    updateProcessingStatus();
    clearAuxStatusLabel();
    if (clusterBShown || processingStatusShown || playerStatusShown)
        repaint();
}

//==============================================================================
void BottomBarPanel::updateMigrationPill()
{
    // Gives the pill one of three states: pending migrations, finished ones not yet seen by the
    // user, or hidden. Runs on each registry notification, on a locale change and when the dialog
    // opens.
    if (migrationPill == nullptr)
        return;

    auto& registry = processor.getMigrationRegistry();
    const bool pendingUser = registry.hasPendingVisible();
    const bool ready = registry.hasRunnableVisible();
    const int total = registry.pendingVisibleCount();

    int autoApplied = 0;
    const auto runs = registry.getCompletedRuns();
    // Only runs after the mark migrationResultsSeen count. With 5 completed runs and a mark of 3,
    // runs 3 and 4 are looked at; one counts if its kind is 1 and it migrated something.
    for (auto i = (size_t) migrationResultsSeen; i < runs.size(); ++i)
        if (const auto* definition = registry.findItem (runs[i].id);
            definition != nullptr && definition->kind == 1 && runs[i].result.migrated > 0)
            ++autoApplied;

    // Pending work takes precedence: the done text waits until nothing is left for the user to
    // handle.
    const bool done = ! pendingUser && autoApplied > 0;
    const bool visible = pendingUser || done;
    auto& locale = LocaleManager::getInstance();

    if (done)
        migrationPill->setButtonText (locale.translate ("migration_pill_label_done"));
    else if (total > 0)
        migrationPill->setButtonText (
            locale.translate ("migration_pill_label_count").replace ("{count}", juce::String (total)));
    else
        migrationPill->setButtonText (locale.translate ("migration_pill_label"));

    // Pending migrations that cannot run yet show the pill without the pulse, and with the blocked
    // tooltip.
    const bool pulse = visible && (ready || done);
    if (migrationPill->isPulseEnabled() != pulse)
        migrationPill->setPulseEnabled (pulse);

    if (done)
        migrationPill->setTooltip (
            locale.translate ("migration_pill_tooltip_done").replace ("{count}", juce::String (autoApplied)));
    else
        migrationPill->setTooltip (
            locale.translate (ready ? "migration_pill_tooltip_ready" : "migration_pill_tooltip_blocked")
                .replace ("{count}", juce::String (total)));

    migrationPill->setVisible (visible);
    migrationPillVisible = visible;
    // Always laid out again, since a new text can change the pill's width even when its visibility
    // stays the same. layOutChildren goes by migrationPillVisible, so the flag is set first.
    resized();
}

void BottomBarPanel::showMigrationDialog()
{
    auto* top = getTopLevelComponent();
    // The bar owns the dialog, and a new one replaces any that is still open.
    migrationDialog = MigrationDialog::create (*top, processor.getMigrationRegistry(), {}, {});
    migrationDialog->onClose = [safe = juce::Component::SafePointer<BottomBarPanel> (this)]
    {
        if (safe != nullptr)
            safe->migrationDialog.reset();
    };
    // Opening the dialog counts as having seen the finished runs. The mark moves to the completed
    // count, so a pill that was showing only the done text disappears with the update below.
    migrationResultsSeen = (juce::uint64) processor.getMigrationRegistry().getNumCompletedRuns();
    updateMigrationPill();
}

void BottomBarPanel::updateProcessingStatus()
{
    auto text = processor.getSettlingStatusText();
    if (text.isNotEmpty())
        text = toUpperCaseCaption (text);

    const bool shown = text.isNotEmpty();
    // The label holds the capitalised text, so the comparison comes after capitalising. Polled
    // twice a second, an unchanged status then costs no layout or repaint.
    const bool changed = shown != processingStatusShown || text != processingStatusLabel.getText();
    processingStatusLabel.setText (text, juce::dontSendNotification);
    processingStatusShown = shown;
    processingStatusLabel.setVisible (shown);

    if (changed)
    {
        resized();
        repaint();
    }
}

//==============================================================================
void BottomBarPanel::applyStatusInk()
{
    processingStatusLabel.setInk (statusInk.get());
    // A hidden player label keeps the inactive colour that updateInternalPlayerLabel gave it.
    if (playerStatusShown)
        playerStatusLabel.setInk (statusInk.get());
    repaint();
}

void BottomBarPanel::followWhatLiesUnder()
{
    // Acts only when follow reports a change, so moving and resizing do not repaint for an ink
    // that stays the same.
    if (statusInk.follow (*this, statusArea, ThemeColours::primaryText))
        applyStatusInk();
}

// A move alone brings other content under the bar without any call to resized.
void BottomBarPanel::moved() { followWhatLiesUnder(); }

void BottomBarPanel::resized()
{
    // The layout comes first because it stores the statusArea that the ink is matched to. Other
    // methods also call resized directly to redo the layout.
    layOutChildren();
    followWhatLiesUnder();
}

void BottomBarPanel::layOutChildren()
{
    const auto W = getWidth(), H = getHeight();
    const auto y0 = 5;
    const auto w = juce::jmax (0, W - 10), h = juce::jmax (0, H - 10);
    // c is the left edge of the free space and r its width. Children on the left move c right and
    // shrink r; those on the right only shrink r, so c + r is always the free space's right edge.
    // Each subtraction is limited by jmin, so r never goes below zero.
    auto c = 5;
    auto r = w;

    // Children keep their sizes unless the bar is too small for them, where they shrink to nothing.
    if (menuComponent != nullptr)
    {
        const auto m = juce::jmin (r, 80);
        const auto mh = juce::jmin (h, 30);
        menuComponent->setBounds (5, (h - mh) / 2 + 5, m, mh);
        menuComponent->setVisible (true);
        menuComponent->positionPopup();
        const auto g = juce::jmin (r - m, 8);
        c = 5 + m + g;
        r -= m + g;
    }

    if (languageButton != nullptr)
    {
        const auto m = juce::jmin (r, 62);
        const auto mh = juce::jmin (h, 30);
        languageButton->setBounds (c, (h - mh) / 2 + 5, m, mh);
        languageButton->setVisible (true);
        const auto g = juce::jmin (r - m, 8);
        c += m + g;
        r -= m + g;
    }

    if (blackoutButton != nullptr)
    {
        const auto s = juce::jmin (h, 36);
        const auto m = juce::jmin (r, s);
        // Once no width is left the height becomes 0 as well, so the button vanishes completely.
        blackoutButton->setBounds (c, (h - s) / 2 + 5, m, m > 0 ? s : 0);
        blackoutButton->setVisible (true);
        const auto g = juce::jmin (r - m, 8);
        c += m + g;
        r -= m + g;
    }

    // Keeps 70 pixels free at the right end. For a bar of 800 by 46, the buttons leave c at 207
    // and r at 588, which becomes 518 here.
    r -= juce::jmin (r, 5);
    r -= juce::jmin (r, 60);
    r -= juce::jmin (r, 5);

    if (migrationPill != nullptr)
    {
        if (migrationPillVisible)
        {
            const auto textWidth =
                juce::roundToInt (makeFont (12.0f, true).getStringWidthFloat (migrationPill->getButtonText()));
            // The pill is its text plus 28, at least 78 and at most the space left. A text 70 wide
            // gives 98; with r at 518 and c at 207, r drops to 420 and the pill starts at 627.
            auto p = juce::jmax (78, textWidth + 28);
            p = juce::jmin (p, r);
            r -= p;
            migrationPill->setBounds (c + r, y0, p, h);
            r -= juce::jmin (r, 6);
        }
        else
        {
            migrationPill->setBounds (0, 0, 0, 0);
        }
    }

    // Another 148 pixels stay free whether or not the pill is shown. In the 800 pixel example
    // without a pill, r goes from 518 to 370.
    r -= juce::jmin (r, 140);
    r -= juce::jmin (r, 8);

    const int clusterCount = (clusterAShown ? 1 : 0) + (clusterBShown ? 1 : 0) + (clusterCShown ? 1 : 0);
    for (auto* label : { &clusterLabelA, &clusterLabelB, &clusterLabelC })
        label->setBounds (0, 0, 0, 0);
    if (clusterCount > 0)
    {
        // Each label takes 96 with gaps of 6 between them: two need 102 * 2 - 6 = 198, which is 96
        // + 6 + 96. The group sits at the right end of the free space.
        const auto k = juce::jmin (r, 102 * clusterCount - 6);
        r -= k;
        auto x = c + r;
        auto room = k;
        bool first = true;
        for (auto [label, shown] :
             { std::pair { &clusterLabelA, clusterAShown }, std::pair { &clusterLabelB, clusterBShown },
               std::pair { &clusterLabelC, clusterCShown } })
        {
            if (! shown)
                continue;
            if (! first)
            {
                const auto gap = juce::jmin (6, room);
                x += gap;
                room -= gap;
            }
            const auto lw = juce::jmin (96, room);
            label->setBounds (x, y0, lw, h);
            x += lw;
            room -= lw;
            first = false;
        }
    }

    // Four pixels are left free on both sides, so c at 207 and r at 370 give an area from 211 to
    // 573.
    const juce::Rectangle<int> area (c + 4, y0, juce::jmax (0, r - 8), juce::jmax (0, h));
    statusArea = area;
    juce::Array<juce::Label*> shownLabels;
    for (auto [label, shown] :
         { std::pair { &auxStatusLabel, auxStatusShown }, std::pair { &playerStatusLabel, playerStatusShown },
           std::pair { &processingStatusLabel, processingStatusShown } })
    {
        // Cleared first, so a label that is no longer shown keeps no old bounds.
        label->setBounds (0, 0, 0, 0);
        if (shown)
            shownLabels.add (label);
    }
    if (shownLabels.isEmpty())
        return;

    auto preferredWidth = [&area] (juce::Label& label)
    {
        const auto textWidth = (int) std::ceil (label.getFont().getStringWidthFloat (label.getText()));
        return juce::jmin (area.getWidth(), juce::jmax (0, textWidth + 34));
    };
    // Centres on the whole bar and then limits to the area. With w at 790 and the area from 211 to
    // 573, a total of 150 lands at 325; a total of 360 would start at 220 but is held at 213 so
    // that it ends within the area.
    auto centredX = [&] (int total)
    { return juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - total), (w - total) / 2 + 5); };

    if (shownLabels.size() == 1)
    {
        const auto t = preferredWidth (*shownLabels[0]);
        shownLabels[0]->setBounds (centredX (t), area.getY(), t, area.getHeight());
        return;
    }

    const auto n = shownLabels.size();
    const auto gaps = 8 * (n - 1);
    const auto room = juce::jmax (0, area.getWidth() - gaps);
    juce::Array<int> widths;
    auto sum = 0;
    for (auto* label : shownLabels)
    {
        widths.add (preferredWidth (*label));
        sum += widths.getLast();
    }
    // Too wide a row shrinks in proportion: widths of 200 and 100 in a room of 240 become 160 and
    // 80. The sum is taken again from the rounded widths, so the row matches what is handed out.
    if (sum > room && sum > 0)
    {
        auto scaled = 0;
        for (auto& width : widths)
        {
            width = juce::jmax (0, juce::roundToInt ((double) width * room / sum));
            scaled += width;
        }
        sum = scaled;
    }

    const auto total = sum + gaps;
    juce::Rectangle<int> row (centredX (total), area.getY(), total, area.getHeight());
    for (int i = 0; i < n; ++i)
    {
        // The last label takes whatever is left of the row, which absorbs any rounding.
        if (i == n - 1)
        {
            shownLabels[i]->setBounds (row);
            break;
        }
        shownLabels[i]->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), widths[i])));
        row.removeFromLeft (juce::jmin (8, row.getWidth()));
    }
}

//==============================================================================
bool BottomBarPanel::isLightTheme()
{
    const auto background = Theme::ThemeManager::getInstance().getPalette()[0];
    const auto r = background.getFloatRed(), g = background.getFloatGreen(), b = background.getFloatBlue();
    // A perceived brightness whose weights add up to 1, so a grey gives its own level and 0.5 is
    // the middle. Pure green gives about 0.83 and counts as light, pure blue about 0.26 and counts
    // as dark.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b) > 0.5f;
}

// Draws a wide faint glow, the pill over it and a thin outline on top. e runs from 0 to 1 and
// moves each alpha from its dim to its bright value, with lower alphas on a light theme. At a
// height of 36 the pill is 22 high and the glow 26; an area with no room for a pill draws nothing.
void BottomBarPanel::drawStatusPillBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base,
                                               juce::Colour glow, float e)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (w < 1.0f || h < 1.0f)
        return;
    const auto iw = juce::jmax (0.0f, w - 4.0f), ih = juce::jmax (0.0f, h - 14.0f);
    if (iw <= 0.0f || ih <= 0.0f)
        return;

    const bool light = isLightTheme();
    const auto a0 = light ? 0.06f : 0.14f, a1 = light ? 0.12f : 0.24f;
    g.setColour (withAlphaF (glow, a0 + (a1 - a0) * e));
    g.fillRoundedRectangle (x - 1.0f, y + 5.0f, iw + 6.0f, ih + 4.0f, (ih + 4.0f) / 2.0f);

    g.setColour (withAlphaF (base, light ? 0.14f + 0.08f * e : 0.18f + 0.12f * e));
    g.fillRoundedRectangle (x + 2.0f, y + 7.0f, iw, ih, ih / 2.0f);

    g.setColour (withAlphaF (base.interpolatedWith (glow, 0.25f), light ? 0.56f + 0.14f * e : 0.72f + 0.14f * e));
    // The half-pixel inset centres the one-pixel line on whole pixels, which keeps it sharp.
    g.drawRoundedRectangle (x + 2.5f, y + 7.5f, juce::jmax (0.0f, iw - 1.0f), juce::jmax (0.0f, ih - 1.0f), ih / 2.0f,
                            1.0f);
}

// Draws two faint copies of the text, one pixel up in the glow colour and one pixel down in the
// ink. The label is a child and paints after the bar, so its own text lands between them and gets
// a soft edge.
void BottomBarPanel::drawStatusPillText (juce::Graphics& g, const juce::Label& label, juce::Colour glow,
                                         juce::Colour ink, float e)
{
    if (label.getWidth() <= 0 || label.getHeight() <= 0 || label.getText().isEmpty())
        return;

    const bool light = isLightTheme();
    const auto lo = light ? 0.02f : 0.04f, hi = light ? 0.05f : 0.08f;
    const auto textAlpha = light ? 0.2f + 0.1f * e : 0.28f + 0.14f * e;
    const auto x = label.getX() + 4, width = juce::jmax (0, label.getWidth() - 8);

    g.setFont (label.getFont());
    g.setColour (withAlphaF (glow, lo + (hi - lo) * e));
    g.drawFittedText (label.getText(), { x, label.getY() - 1, width, label.getHeight() }, juce::Justification::centred,
                      1, 0.0f);
    g.setColour (withAlphaF (ink, textAlpha));
    g.drawFittedText (label.getText(), { x, label.getY() + 1, width, label.getHeight() }, juce::Justification::centred,
                      1, 0.0f);
}

void BottomBarPanel::paintContent (juce::Graphics& g)
{
    // Only the cluster pill follows the blink; the status pills below use a steady 0.45.
    const auto e = blinkPhase ? 1.0f : 0.0f;
    const auto base = ThemeColours::accentPrimary, glow = ThemeColours::accentPrimaryDeep;

    if (clusterBShown && clusterLabelB.isVisible())
    {
        drawStatusPillBackground (g, clusterLabelB.getBounds().toFloat(), base, glow, e);
        drawStatusPillText (g, clusterLabelB, glow, ThemeColours::primaryText, e);
    }
    for (auto [label, shown] :
         { std::pair { &auxStatusLabel, auxStatusShown }, std::pair { &processingStatusLabel, processingStatusShown },
           std::pair { &playerStatusLabel, playerStatusShown } })
    {
        if (! shown || ! label->isVisible())
            continue;
        drawStatusPillBackground (g, label->getBounds().toFloat(), base, glow, 0.45f);
        drawStatusPillText (g, *label, glow, statusInk.get(), 0.45f);
    }
}

void BottomBarPanel::registerDemoTargets (TargetRegistry& registry)
{
    using Action = void (*) (BottomBarPanel&);
    // Blackout goes through triggerClick, which posts the click, so the action has returned before
    // the button's handler deletes this bar. The other two call the bar's methods directly.
    const std::tuple<const char*, juce::Component*, Action, const char*> targets[] = {
        { "button.bottomBar.migrate", migrationPill.get(), [] (BottomBarPanel& bar) { bar.showMigrationDialog(); },
          "Migration" },
        { "button.bottomBar.language", languageButton.get(), [] (BottomBarPanel& bar) { bar.showLanguagePopupMenu(); },
          "Language" },
        { "button.bottomBar.blackout", blackoutButton.get(),
          [] (BottomBarPanel& bar) { bar.blackoutButton->triggerClick(); }, "Blackout" },
    };
    // action is copied by name because a structured binding cannot be captured directly before
    // C++20. The SafePointer covers a registry that keeps the callback longer than the bar lives.
    for (const auto& [id, component, action, description] : targets)
        registry.registerButton (
            id, component,
            [safe = juce::Component::SafePointer<BottomBarPanel> (this), action = action]
            {
                if (safe != nullptr)
                    action (*safe);
            },
            description);
}
