// The preset browser's structure: construction, layout, buttons, texts, open and close, title bar,
// settings card and tour targets. The list lives in PresetPanelList.cpp, loading in PresetPanelLoading.cpp.

#include "presets/ui/PresetPanel.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/PresetFolders.h"
#include "presets/ui/PresetPanelTexts.h"
#include "presets/ui/PresetSettingsComponent.h"
#include "ui/foundation/CubicBezier.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/IconSvgs.h"
#include "ui/widgets/ReadableTextColour.h"

namespace Texts = PresetPanelTexts;

// Builds the panel in dependency order: controls first, then the models over the three row lists,
// then the tables, and the size last, because the size change runs resized(), which dereferences
// the pills, the gear button and the tables without null checks. A new child that resized()
// touches must therefore exist before setSize.
PresetPanel::PresetPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& owner)
    : actions (state, *this), apvts (state), processor (owner), tableCellFont (makeFont (14.0f))
{
    actions.onListChanged = [this] { refreshPresetList(); };
    LocaleManager::getInstance().addListener (this);
    setOpaque (false);
    setInterceptsMouseClicks (true, true);

    background = std::make_unique<DynamicBackgroundContainer> (apvts, true);
    background->roundedClip = true;
    background->cornerRadius = 15.0f;
    background->applyRoundedClip();
    background->captureSnapshot();
    // Added as a hidden child: it gets its bounds in resized() but is not drawn until something
    // makes it visible.
    addChildComponent (*background);
    background->toBack();

    createTitleBarCloseButton();
    createTitleBarSettingsButton();
    titleLabel.setName ("title");
    titleLabel.setText (localizedText (Texts::presets, apvts), juce::dontSendNotification);
    titleLabel.setFont (makeFont (18.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    // The preset folders are created before any table or list work, so later scans and saves find
    // them in place.
    PresetGroupDirectories::getInstance().createMissingDirectories();
    ensureGraphsPresetDirectories();
    ensureColorPresetDirectories();

    setupComponents();

    // Each model is given a row list that is a member of the panel. Rebuilding a list therefore
    // changes what its table shows, and a table must not outlive its link to the model; the
    // destructor cuts that link.
    groupModel = std::make_unique<PresetTableModel> (*this, groupRows);
    categoryModel = std::make_unique<PresetTableModel> (*this, categoryRows);
    presetModel = std::make_unique<PresetTableModel> (*this, presetRows);
    createTables();
    applyLabelColours();
    library.translate = [] (const juce::String& key) { return LocaleManager::getInstance().translate (key); };
    // The library starts with no entries, so the first rebuild yields tables without presets.
    // openPanel, setVisible and localeChanged ask for the list through refreshPresetList later.
    library.setEntries ({});
    rebuildAllTables();

    crossfeedParameters = &processor.getCrossfeedParameters();

    setSize (942, 600);
    setLookAndFeel (&lookAndFeel);
    // The dialog layer is added after the other children and raised, so cards shown on it cover
    // the toolbar and tables. resized() raises it again, since it also brings the clear button
    // forward.
    addAndMakeVisible (dialogLayer);
    dialogLayer.toFront (false);
    filterPresets ({});
}

// Tears down in an order that keeps callbacks out of a half-destroyed panel: timers stop first,
// then the flag makes isLive() false and localeChanged() return early, then the scan jobs are
// waited for, up to 10 seconds. The listener, look-and-feel, table models and cards go while the
// members they refer to still exist.
PresetPanel::~PresetPanel()
{
    stopTimer();
    flashRestore.stopTimer();
    isBeingDestroyed = true;
    // A scan in progress finishes first; what it posts finds the panel gone.
    if (scanPool != nullptr)
        scanPool->removeAllJobs (true, 10000);
    LocaleManager::getInstance().removeListener (this);
    // JUCE requires a look-and-feel to be detached before it is destroyed, and this one is a
    // member of the panel.
    setLookAndFeel (nullptr);
    // Cutting the models off here means no table can ask a destroyed model or row list for data,
    // whatever order the members are destroyed in.
    for (auto* table : { groupTable.get(), categoryTable.get(), presetTable.get() })
        if (table != nullptr && table->getTableComponent() != nullptr)
            table->getTableComponent()->setModel (nullptr);
    settingsCard.reset();
    saveDialog.reset();
    noticeDialog.reset();
    confirmDialog.reset();
    resaveDialog.reset();
    deleteDialog.reset();
    onCloseRequested = nullptr;
    onPresetLoaded = nullptr;
    onPanelClosed = nullptr;
    onPanelOpened = nullptr;
    onListReloaded = nullptr;
}

// Both states get the same text, so toggling changes the pill's look but not its caption. Clicks
// arrive in buttonClicked, which tells the pills apart by pointer; a new pill needs a branch there
// and an entry in applyTexts to follow language changes.
std::unique_ptr<HorizontalButton> PresetPanel::makePill (const juce::String& key, bool toggleable)
{
    const auto text = LocaleManager::getInstance().translate (key);
    auto pill = std::make_unique<HorizontalButton> (text);
    pill->setStateTexts (text, text);
    pill->setClickingTogglesState (toggleable);
    pill->addListener (this);
    addAndMakeVisible (*pill);
    return pill;
}

void PresetPanel::setupComponents()
{
    auto& locale = LocaleManager::getInstance();
    headingLabel.setText (localizedText (Texts::presets, apvts), juce::dontSendNotification);
    headingLabel.setFont (makeFont (24.0f, true));
    headingLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (headingLabel);

    closeButton = makePill ("presetpanel_close", false);
    openButton = makePill ("presetpanel_open", true);
    loadButton = makePill ("presetpanel_load", false);
    saveButton = makePill ("presetpanel_save", false);
    resaveButton = makePill ("presetpanel_resave", false);
    deleteButton = makePill ("presetpanel_delete", false);

    searchLabel.setText (locale.translate ("presetpanel_search") + ":", juce::dontSendNotification);
    searchLabel.setFont (makeFont (14.0f, true));
    searchLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (searchLabel);

    allPresetsLabel.setText (locale.translate ("presetpanel_table1_title"), juce::dontSendNotification);
    allPresetsLabel.setFont (makeFont (18.0f, true));
    allPresetsLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (allPresetsLabel);

    clearSearchButton.setName ("X");
    // The filter is cleared directly as well as through the editor's change notice. That covers
    // the time before getSearchEditor has made the editor, and JUCE delivers the notice later as a
    // message, whereas this call takes effect at once.
    clearSearchButton.onClick = [this]
    {
        if (searchEditor != nullptr)
            searchEditor->setText ({}, juce::sendNotification);
        filterPresets ({});
        clearSearchButton.setVisible (false);
    };
    addChildComponent (clearSearchButton);

    filterButton = makePill ("presetpanel_filter", false);
    allButton = makePill ("presetpanel_all", true);
    // The starting selection matches a source filter of 0. It is set silently so that construction
    // does not run the filter through buttonClicked.
    allButton->setSelectedSilently (true);
    factoryButton = makePill ("presetpanel_factory", true);
    factoryButton->setSelectedSilently (false);
    userButton = makePill ("presetpanel_user", true);
    userButton->setSelectedSilently (false);
}

void PresetPanel::createTitleBarCloseButton()
{
    titleCloseButton = std::make_unique<ToggleIconButtonComponent>();
    titleCloseButton->setClickingTogglesState (false);
    titleCloseButton->setIconSvg (IconSvgs::cross);
    titleCloseButton->setButtonStyle (3);
    titleCloseButton->onClick = [safe = juce::WeakReference<PresetPanel> (this)]
    {
        if (safe == nullptr)
            return;
        // closePanel calls onPanelClosed, and an owner may delete the panel there. The weak
        // reference is therefore tested a second time before onCloseRequested is used.
        safe->closePanel();
        if (safe != nullptr && safe->onCloseRequested)
            safe->onCloseRequested();
    };
    addAndMakeVisible (*titleCloseButton);
}

void PresetPanel::createTitleBarSettingsButton()
{
    settingsButton = std::make_unique<ToggleIconButtonComponent>();
    settingsButton->setClickingTogglesState (false);
    settingsButton->setIconSvg (IconSvgs::gear);
    settingsButton->setIconPadding (6.0f);
    settingsButton->setTooltip (localizedText (Texts::gearTooltip, apvts));
    // The gear acts as a toggle on whether a card exists: settingsCard being null is the closed
    // state, so there is no separate flag to keep in step.
    settingsButton->onClick = [safe = juce::WeakReference<PresetPanel> (this)]
    {
        if (safe == nullptr)
            return;
        if (safe->settingsCard != nullptr)
            safe->closeSettingsPanel();
        else
            safe->openSettingsPanel();
    };
    addAndMakeVisible (*settingsButton);
}

// Makes a fresh card on every opening and does nothing while one is up. The card is owned by
// settingsCard and is a child of the dialog layer, so resetting the pointer also takes it off the
// screen.
void PresetPanel::openSettingsPanel()
{
    if (settingsCard != nullptr)
        return;

    settingsCard = std::make_unique<PresetSettingsComponent> (apvts);
    settingsCard->setSize (440, 268);
    // The request comes from the card's own code, and closing destroys the card. Posting the close
    // lets that code return first; the weak reference covers a panel deleted in the meantime.
    settingsCard->onCloseRequested = [safe = juce::WeakReference<PresetPanel> (this)]
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->closeSettingsPanel();
            });
    };
    dialogLayer.addAndMakeVisible (*settingsCard);
    // A layer without a size has no useful centre. On a 942 by 600 layer the centre is (471, 300),
    // which puts the 440 by 268 card at (251, 166).
    if (dialogLayer.getWidth() > 0 && dialogLayer.getHeight() > 0)
        settingsCard->setCentrePosition (dialogLayer.getLocalBounds().getCentre());

    // The card's glass shows what lies behind it in the window.
    if (auto* top = settingsCard->getTopLevelComponent(); top != nullptr && top != settingsCard.get())
    {
        // The card's bounds are relative to the dialog layer, while the capture works in window
        // coordinates, so they are converted and then clipped to the window. A card wholly outside
        // the window leaves an empty area and nothing is captured.
        auto area = top->getLocalArea (settingsCard->getParentComponent(), settingsCard->getBounds())
                        .getIntersection (top->getLocalBounds());
        if (! area.isEmpty())
        {
            settingsCard->getGlass().setBounds (0, 0, settingsCard->getWidth(), settingsCard->getHeight());
            settingsCard->getGlass().captureBackdrop (top, area);
        }
    }
    dialogLayer.toFront (false);
}

void PresetPanel::closeSettingsPanel() { settingsCard.reset(); }

//==============================================================================
void PresetPanel::setEmbeddedMode()
{
    // A one-way switch: nothing here turns embedding off again. A slide under way is cut short and
    // progress jumps to its end value. From then on updateSlideBounds returns early, so the parent
    // decides the panel's position and size.
    if (embedded)
        return;
    embedded = true;
    titleLabel.setVisible (false);
    titleCloseButton->setVisible (false);
    stopTimer();
    progress = isOpen ? 1.0f : 0.0f;
    resized();
    repaint();
}

void PresetPanel::openPanel()
{
    if (isOpen)
        return;

    // isOpen and progress must be set before setVisible(true), which reads both: isOpen makes it
    // create the search editor, and a progress below 1 makes it postpone the list reload to the
    // end of the slide.
    isOpen = true;
    progress = 0.0f;
    setVisible (true);
    toFront (false);
    if (! embedded)
    {
        slidingIn = true;
        // The start time is taken at the first timer tick, not here. The work done while opening,
        // such as the refresh below, then does not use up part of the 300 ms slide.
        slideStartPending = true;
        startTimer (SlideTimeline::tickIntervalMs);
    }
    else
    {
        progress = 1.0f;
    }
    resized();
    repaint();
    refreshPresetList();
    if (onPanelOpened)
        onPanelOpened();
}

// isOpen turns false at once, although a sliding panel stays visible until timerCallback finishes
// the slide. onPanelClosed therefore reports the start of the closing, and onSlideOutFinished its
// end. When embedded there is no slide and this method does not hide the panel.
void PresetPanel::closePanel()
{
    if (! isOpen)
        return;

    isOpen = false;
    progress = 0.0f;
    if (! embedded)
    {
        progress = 1.0f;
        slidingIn = false;
        slideStartPending = false;
        slideStartMs = (double) (slideClock ? slideClock() : SlideTimeline::systemNowMs());
        startTimer (SlideTimeline::tickIntervalMs);
    }
    if (onPanelClosed)
        onPanelClosed();
}

void PresetPanel::togglePanel()
{
    if (isOpen)
        closePanel();
    else
        openPanel();
}

// Runs after a successful load when the panel is not to be kept open. The order is fixed: the
// panel closes, the owner hears the close request, and onPresetLoaded comes last.
void PresetPanel::presetLoadCompleted()
{
    closePanel();
    if (onCloseRequested)
        onCloseRequested();
    if (onPresetLoaded)
        onPresetLoaded();
}

void PresetPanel::timerCallback()
{
    // A panel without a parent has nothing to slide in, so the timer stops instead of ticking on.
    if (getParentComponent() == nullptr)
    {
        stopTimer();
        return;
    }

    // The monotonic counter: a wall clock set back cannot stall the slide.
    const auto now = (double) (slideClock ? slideClock() : SlideTimeline::systemNowMs());
    if (slideStartPending)
    {
        slideStartPending = false;
        slideStartMs = now;
    }

    // Elapsed time is cut to whole milliseconds, divided by the 300 ms duration and clamped: 150
    // ms gives 0.5, while 450 ms gives 1 and ends the slide. The end tests use this linear t, not
    // the eased value, and then set progress to exactly 1 or 0.
    const auto t = juce::jlimit (0.0, 1.0, (double) (juce::int64) (now - slideStartMs) / 300.0);
    const auto e = evaluateCubicBezier ((float) t, 0.4f, 0.0f, 0.2f, 1.0f);
    // Holds the callback to run, if any, until the timer is stopped and progress has its final
    // value, so the callback sees a finished slide.
    std::function<void()>* finishing = nullptr;
    if (slidingIn)
    {
        progress = e;
        if (t >= 1.0)
        {
            progress = 1.0f;
            stopTimer();
            if (reloadWhenOpened)
            {
                // The flag is cleared before the refresh, so one postponed request leads to one
                // reload.
                reloadWhenOpened = false;
                refreshPresetList();
            }
            finishing = &onSlideInFinished;
            // The final bounds must be in place before the heading's ink is worked out, because
            // that reads what lies beneath the heading's position. The general bounds update
            // further down would come too late.
            updateSlideBounds();
            // Where it has come to rest: what lies under the heading there.
            followWhatLiesUnder();
        }
    }
    else
    {
        progress = 1.0f - e;
        if (t >= 1.0)
        {
            progress = 0.0f;
            stopTimer();
            juce::Component::setVisible (false);
            finishing = &onSlideOutFinished;
        }
    }

    if (finishing != nullptr && *finishing && getParentComponent() != nullptr)
        (*finishing)();

    updateSlideBounds();
    if (progress > 0.0f)
    {
        toFront (false);
        if (onSlideStep)
            onSlideStep();
    }
    repaint();
}

// Slides the panel down from behind topOffset. With a parent height of 700 and an offset of 50, h
// is 650: progress 0 gives y = -600, so the bottom edge sits at 50; progress 0.5 gives y = -225;
// progress 1 gives y = 50. Height stays the same throughout, so the layout does not reflow during
// the slide.
void PresetPanel::updateSlideBounds()
{
    auto* parent = getParentComponent();
    if (embedded || parent == nullptr)
        return;

    const auto h = juce::jmax (0, parent->getHeight() - topOffset);
    setBounds (0, (int) ((float) h * progress) + topOffset - h, parent->getWidth(), h);
}

//==============================================================================
void PresetPanel::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        closePanel();
        if (onCloseRequested)
            onCloseRequested();
    }
    else if (button == openButton.get())
    {
        // The pill's toggle state is the setting itself: while it is on, a successful load leaves
        // the panel open.
        keepOpenAfterLoad = openButton->getToggleState();
    }
    else if (button == loadButton.get())
    {
        loadButton->setSelectedSilently (false);
        // Rejects both a negative index, meaning no selection, and an index left over from a
        // longer list.
        if (! juce::isPositiveAndBelow (selectedPresetRow, (int) presetRows.size()))
            return;

        // Copied, not referenced, since loading or a dialog can lead to presetRows being rebuilt,
        // which would leave a reference dangling. The row's kind picks the action: 3 asks about
        // the factory reset, 2 loads the preset, and other kinds do nothing.
        const auto row = presetRows[(size_t) selectedPresetRow];
        if (row.kind == 3)
        {
            showFactoryResetConfirmation();
        }
        else if (row.kind == 2)
        {
            // The index is kept and put back after a successful load, so the same row stays
            // selected even if the load changes the selection.
            const auto index = selectedPresetRow;
            if (loadPreset (row.preset))
            {
                selectedPresetRow = index;
                if (! keepOpenAfterLoad)
                    presetLoadCompleted();
            }
        }
    }
    else if (button == saveButton.get())
    {
        showSavePresetDialog();
    }
    else if (button == resaveButton.get())
    {
        if (! juce::isPositiveAndBelow (selectedPresetRow, (int) presetRows.size()) ||
            presetRows[(size_t) selectedPresetRow].kind != 2)
            return;

        // The entry is copied into the posted message, so the dialog asks about the preset that
        // was selected at the click, even if the list or the selection changes before the message
        // runs.
        const auto entry = presetRows[(size_t) selectedPresetRow].preset;
        auto& locale = LocaleManager::getInstance();
        const auto question = locale.translate ("presetpanel_resave_confirm_prefix") + " [" + entry.category + "] + [" +
                              entry.name + "]?\n" + locale.translate ("presetpanel_resave_confirm_overwrite");
        // The dialog opens after the click has been fully handled. isLive() then drops the request
        // if the panel is being destroyed or has lost its parent.
        juce::MessageManager::callAsync (
            [safe = juce::WeakReference<PresetPanel> (this), entry, question]
            {
                if (safe != nullptr && safe->isLive())
                    safe->showResaveConfirmation (entry, question);
            });
    }
    else if (button == deleteButton.get())
    {
        if (juce::isPositiveAndBelow (selectedPresetRow, (int) presetRows.size()) &&
            presetRows[(size_t) selectedPresetRow].kind != 1)
            requestDeletePreset (presetRows[(size_t) selectedPresetRow].preset, selectedPresetRow);
    }
    else if (button == filterButton.get())
    {
        showCategoryFilterMenu();
    }
    else if (button == allButton.get())
    {
        setSourceFilter (0);
    }
    else if (button == factoryButton.get())
    {
        setSourceFilter (1);
    }
    else if (button == userButton.get())
    {
        setSourceFilter (2);
    }
}

// Takes 0 for all, 1 for factory and 2 for user. The three pills toggle on click, so their states
// are all written again here: clicking the selected pill switches it off, and this switches it
// back on, which keeps exactly one selected. The current search text stays in force.
void PresetPanel::setSourceFilter (int filter)
{
    sourceFilter = filter;
    allButton->setSelectedSilently (filter == 0);
    factoryButton->setSelectedSilently (filter == 1);
    userButton->setSelectedSilently (filter == 2);
    filterPresets (searchText);
    if (onSourceFilterChanged)
        onSourceFilterChanged();
}

//==============================================================================
void PresetPanel::localeChanged()
{
    if (isBeingDestroyed)
        return;

    // The notice may arrive on another thread, and components may be touched on the message thread
    // alone. The call is posted to itself, and the second pass continues past this point.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync (
            [safe = juce::WeakReference<PresetPanel> (this)]
            {
                if (safe != nullptr && safe->isLive())
                    safe->localeChanged();
            });
        return;
    }

    if (getParentComponent() == nullptr)
        return;

    applyTexts();
    // The texts alone are not enough: the library translates keys through the locale manager, so
    // the rows are rebuilt too.
    refreshPresetList();
    resized();
    repaint();
}

// Puts the current language's texts into the existing controls. The pills, the tables and the gear
// button are dereferenced without checks, so this may run only once construction is complete. The
// search editor is the exception, as it can still be missing.
void PresetPanel::applyTexts()
{
    const auto text = [this] (const LanguageTextArray& texts) { return localizedText (texts, apvts); };
    const auto tip = [this] (const LanguageTextArray& texts) { return localizedTooltipText (texts, apvts); };

    titleLabel.setText (text (Texts::presets), juce::dontSendNotification);
    headingLabel.setText (text (Texts::presets), juce::dontSendNotification);
    const std::pair<HorizontalButton*, const LanguageTextArray*> pills[] = {
        { closeButton.get(), &Texts::close },     { openButton.get(), &Texts::open },
        { loadButton.get(), &Texts::load },       { saveButton.get(), &Texts::save },
        { resaveButton.get(), &Texts::resave },   { deleteButton.get(), &Texts::remove },
        { filterButton.get(), &Texts::filter },   { allButton.get(), &Texts::all },
        { factoryButton.get(), &Texts::factory }, { userButton.get(), &Texts::user },
    };
    for (const auto& [pill, texts] : pills)
        pill->setStateTexts (text (*texts), text (*texts));
    settingsButton->setTooltip (text (Texts::gearTooltip));
    allPresetsLabel.setText (text (Texts::allPresets), juce::dontSendNotification);

    // Columns are addressed by their JUCE ids, 1 and 2, not by position. An empty second name
    // marks a table with a single named column and leaves column 2 alone.
    const auto setHeaders = [] (StylizedTableContainer& table, const juce::String& first, const juce::String& second)
    {
        auto& header = table.getTableComponent()->getHeader();
        header.setColumnName (1, first);
        if (second.isNotEmpty())
            header.setColumnName (2, second);
        header.resized();
        header.repaint();
        table.getTableComponent()->updateContent();
        table.repaint();
    };
    setHeaders (*groupTable, text (Texts::columnCategory), {});
    setHeaders (*categoryTable, text (Texts::columnSubcategory), {});
    setHeaders (*presetTable, text (Texts::columnName), text (Texts::columnSource));

    searchLabel.setText (text (Texts::search) + ":", juce::dontSendNotification);
    styleSearchBox();

    closeButton->setTooltip (tip (Texts::closeTooltip));
    loadButton->setTooltip (tip (Texts::loadTooltip));
    saveButton->setTooltip (tip (Texts::saveTooltip));
    resaveButton->setTooltip (tip (Texts::resaveTooltip));
    deleteButton->setTooltip (tip (Texts::deleteTooltip));
    filterButton->setTooltip (tip (Texts::filterTooltip));
    allButton->setTooltip (tip (Texts::allTooltip));
    factoryButton->setTooltip (tip (Texts::factoryTooltip));
    userButton->setTooltip (tip (Texts::userTooltip));
    if (searchEditor != nullptr)
        searchEditor->setTooltip (tip (Texts::searchTooltip));
    allPresetsLabel.setTooltip (tip (Texts::allPresetsTooltip));
}

void PresetPanel::applyLabelColours()
{
    for (auto* label : { &titleLabel, &searchLabel, &allPresetsLabel })
        label->setColour (juce::Label::textColourId, ThemeColours::textOnTheme);
    // Starts afresh from the theme's text colour, unlike followWhatLiesUnder, which passes the
    // heading's present ink as the fallback.
    headingLabel.setInk (headingInkOver (ThemeColours::textOnTheme));
}

juce::Colour PresetPanel::headingInkOver (juce::Colour fallback)
{
    // Read under the panel, which paints nothing embedded: its own paint makes the search box.
    return readableTextColourOver (*this, headingLabel.getBounds(), fallback);
}

void PresetPanel::followWhatLiesUnder()
{
    // Keeps the present ink as the fallback and uses the theme colour while no ink has been set.
    // Called after the heading moves and when the slide-in comes to rest.
    headingLabel.setInk (headingInkOver (headingLabel.getInk().value_or (ThemeColours::textOnTheme)));
}

void PresetPanel::applyTableBackgrounds()
{
    // A linear gradient along the diagonal from (0, 0) to (100, 100). The two added stops are
    // fractions of that line, so 0.08 lies at (8, 8) and 0.87 at (87, 87).
    juce::ColourGradient gradient (ThemeColours::accentSecondaryMutedA52, 0.0f, 0.0f, ThemeColours::secondary6b1ae5A96,
                                   100.0f, 100.0f, false);
    gradient.addColour (0.08, ThemeColours::presetTableShadeTop);
    gradient.addColour (0.87, ThemeColours::presetTableShadeBottom);
    for (auto* table : { groupTable.get(), categoryTable.get(), presetTable.get() })
    {
        table->setBackgroundGradient (gradient);
        table->repaint();
    }
}

// Creates the editor on first use and returns the same one afterwards. The pointer has to be set
// before styleSearchBox, which does nothing without an editor. The existing search text is put in
// without a notification, so creating the editor does not filter the list again.
juce::TextEditor& PresetPanel::getSearchEditor()
{
    if (searchEditor == nullptr)
    {
        searchEditor = std::make_unique<juce::TextEditor>();
        searchEditor->setFont (makeFont (14.0f));
        styleSearchBox();
        searchEditor->setTooltip (localizedTooltipText (Texts::searchTooltip, apvts));
        searchEditor->setText (searchText, juce::dontSendNotification);
        searchEditor->onTextChange = [this]
        {
            searchText = searchEditor->getText();
            filterPresets (searchText);
            clearSearchButton.setVisible (searchText.isNotEmpty());
            // The layout decides whether the clear button fits and where it goes, so it runs again
            // after each change of text.
            resized();
        };
        // resized() stores searchArea even while there is no editor, so a late editor lands in the
        // right place without another layout pass.
        searchEditor->setBounds (searchArea);
        // In the place among the children it had when the panel was made: under the clear button and dialogs.
        addAndMakeVisible (*searchEditor, getIndexOfChildComponent (&searchLabel) + 1);
    }
    return *searchEditor;
}

void PresetPanel::styleSearchBox()
{
    if (searchEditor == nullptr)
        return;
    auto& box = *searchEditor;
    box.setTextToShowWhenEmpty (localizedText (Texts::searchPlaceholder, apvts), ThemeColours::textFaint);
    box.setColour (juce::TextEditor::backgroundColourId, ThemeColours::presetSearchBackground);
    box.setColour (juce::TextEditor::textColourId, ThemeColours::textOnTheme);
    box.setColour (juce::TextEditor::highlightedTextColourId, ThemeColours::textOnTheme);
    box.setColour (juce::TextEditor::highlightColourId, ThemeColours::accentPrimary.withAlpha ((juce::uint8) 0x40));
    box.setColour (juce::TextEditor::outlineColourId, ThemeColours::presetSearchOutline);
    box.setColour (juce::TextEditor::focusedOutlineColourId,
                   ThemeColours::accentPrimary.withAlpha ((juce::uint8) 0xb2));
    // In JUCE, setting the text colour affects newly inserted text. Text already in the box keeps
    // its old colour until it is recoloured here.
    box.applyColourToAllText (ThemeColours::textOnTheme);
    box.repaint();
}

void PresetPanel::refreshTheme()
{
    applyLabelColours();
    applyTableBackgrounds();
    styleSearchBox();
    for (auto* table : { groupTable.get(), categoryTable.get(), presetTable.get() })
        table->refreshTheme();
    settingsButton->refreshTheme();
    repaint();
}

//==============================================================================
void PresetPanel::paint (juce::Graphics&)
{
    // Embedded: every pixel comes from the children and the drawer behind. Shown without an open (inside a parent
    // shown later): the search box is made now, and painted with the other children.
    if (searchEditor == nullptr)
        getSearchEditor();
}

// Lays out from fixed budgets: each row has a remaining width, and every item takes its share from
// it. In a narrow panel the items served last shrink first, down to zero width, instead of running
// past the edge. At 942 by 600, cw is 918 with a 12 px margin on both sides.
void PresetPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto cw = juce::jmax (0, w - 24);
    // Gives out the wanted amount or whatever is left, never a negative size, and reduces the
    // remainder by what it gave.
    const auto take = [] (int& left, int wanted)
    {
        const auto given = juce::jlimit (0, juce::jmax (0, left), wanted);
        left -= given;
        return given;
    };

    // Toolbar: the gear at the right end, the search and the pills from the left.
    const auto rowY = 8;
    const auto rh = juce::jmin (30, juce::jmax (0, h - 16));
    auto left = cw;
    take (left, 8);
    const auto gearSlot = take (left, 30);
    const auto gearRight = 12 + cw - 8;
    settingsButton->setBounds (gearRight - gearSlot + (gearSlot - 30) / 2, rowY + (rh - 30) / 2, 30, 30);

    auto x = 12;
    const auto place = [&] (juce::Component& c, int wanted)
    {
        const auto width = take (left, wanted);
        c.setBounds (x, rowY, width, rh);
        x += width;
    };
    const auto gap = [&] (int wanted) { x += take (left, wanted); };
    place (searchLabel, 60);
    gap (10);
    {
        // 366 is the sum of what follows in the row: gaps of 10, 10, 8 and 8 plus pills of 90, 80,
        // 80 and 80. The search box gives way first, from 220 down to 90 px, and the pills lose
        // width after that. With 810 px left, 444 is clamped to 220. Changing a pill's width or a
        // gap means changing this number.
        const auto width = take (left, juce::jlimit (90, 220, left - 366));
        searchArea = { x, rowY, width, rh };
        x += width;
        if (searchEditor != nullptr)
            searchEditor->setBounds (searchArea);
    }
    gap (10);
    place (*filterButton, 90);
    gap (10);
    place (*allButton, 80);
    gap (8);
    place (*factoryButton, 80);
    gap (8);
    place (*userButton, 80);

    // The clear button needs some text to clear and a box at least 44 px wide. For a box at (82,
    // 8) of 220 by 30 it lies at (276, 12) with 22 by 22 px, 4 px inside the right edge.
    const bool showClear = searchText.isNotEmpty() && searchArea.getWidth() >= 44;
    clearSearchButton.setVisible (showClear);
    if (showClear)
    {
        clearSearchButton.setBounds (searchArea.getRight() - 26, searchArea.getY() + 4, 22, searchArea.getHeight() - 8);
        clearSearchButton.toFront (false);
    }

    // Action row at the bottom, 8 px above the edge.
    auto top = rowY + rh;
    auto remaining = juce::jmax (0, h - 8 - top);
    top += take (remaining, 15);
    const auto ah = take (remaining, 30);
    // Read before the 10 px gap to the tables is taken, so the row ends 8 px above the panel's
    // edge. At a height of 600, top is 53 and remaining 509, so the row starts at 562 and, being
    // 30 high, ends at 592.
    const auto actionY = top + remaining;
    take (remaining, 10);

    // With a width of 200 this centres the heading on the panel: at cw = 918 it starts at 371, so
    // its middle is 471, half of 942. It takes nothing from the row's budget, so the buttons do
    // not make room for it.
    headingLabel.setBounds (cw / 2 - 88, actionY, 200, ah);
    followWhatLiesUnder();
    auto right = 12 + cw;
    // Both button groups draw on this one budget. The right-hand pair is placed first, so in a
    // narrow panel the left-hand buttons lose their width before Close and Open do.
    auto actionLeft = cw;
    const auto placeRight = [&] (juce::Component& c, int wanted)
    {
        const auto width = take (actionLeft, wanted);
        right -= width;
        c.setBounds (right, actionY, width, ah);
    };
    placeRight (*closeButton, 80);
    right -= take (actionLeft, 10);
    placeRight (*openButton, 80);
    auto ax = 12;
    const auto placeLeft = [&] (juce::Component& c, int wanted, int after)
    {
        const auto width = take (actionLeft, wanted);
        c.setBounds (ax, actionY, width, ah);
        ax += width + take (actionLeft, after);
    };
    placeLeft (*loadButton, 80, 10);
    placeLeft (*saveButton, 80, 10);
    placeLeft (*resaveButton, 80, 10);
    placeLeft (*deleteButton, 80, 0);

    // Tables between the toolbar gap and the action row.
    auto tablesTop = top;
    auto tablesHeight = remaining;
    tablesTop += take (tablesHeight, 5);
    allPresetsLabel.setBounds (12, tablesTop, cw, juce::jmin (20, tablesHeight));
    tablesTop += take (tablesHeight, 20);

    // The two narrow tables get widths derived from a base of about 52 percent of cw. For cw =
    // 918, m is 481 - 10 = 471, the categories get 30 + 84 = 114 and the subcategories 150.
    const auto m = juce::jmax (0, (int) (0.524 * cw) - 10);
    const auto categoriesWidth = 30 + (int) (0.18 * m);
    const auto subcategoriesWidth = (int) (0.32 * m);
    auto tablesLeft = cw;
    auto tx = 12;
    const auto groupWidth = take (tablesLeft, categoriesWidth);
    groupTable->setBounds (tx, tablesTop, groupWidth, tablesHeight);
    tx += groupWidth + take (tablesLeft, 5);
    // With one subcategory or none there is nothing to choose, so that table collapses and the
    // preset table takes its space. At cw = 918 the preset table is 644 px wide with subcategories
    // and 799 without, and ends at 930 either way. A change in the number of category rows
    // therefore needs a new layout.
    if (categoryRows.size() > 1)
    {
        const auto width = take (tablesLeft, juce::jmin (subcategoriesWidth, juce::jmax (0, cw - categoriesWidth - 5)));
        categoryTable->setBounds (tx, tablesTop, width, tablesHeight);
        tx += width + take (tablesLeft, 5);
    }
    else
    {
        categoryTable->setBounds ({});
    }
    presetTable->setBounds (tx, tablesTop, tablesLeft, tablesHeight);

    titleLabel.setBounds (12, rowY, 200, rh);
    if (titleCloseButton != nullptr)
        titleCloseButton->setBounds (w - 42, rowY, 30, 30);
    if (background != nullptr)
        background->setBounds (getLocalBounds());

    dialogLayer.setBounds (getLocalBounds());
    dialogLayer.toFront (false);
}

// Hiding is passed straight on. Showing also makes the search editor if the panel is open, picks a
// starting group if none is selected and brings the panel to the front with keyboard focus.
void PresetPanel::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    if (! shouldBeVisible)
        return;
    if (isOpen)
        getSearchEditor();

    if (selectedGroup.isEmpty())
    {
        selectedGroup = "CROSSFEED";
        selectedCategory = "CROSSFEED";
    }
    if (! embedded)
    {
        // While the panel has not fully slid in, the reload is left to timerCallback at the end of
        // the slide. An embedded panel is not reloaded here; openPanel does that for it.
        if (progress < 1.0f)
            reloadWhenOpened = true;
        else
            refreshPresetList();
    }
    toFront (true);
}

//==============================================================================
bool PresetPanel::isLive() const { return ! isBeingDestroyed && getParentComponent() != nullptr; }

void PresetPanel::writeStateProperty (const juce::String& key, const juce::var& value)
{
    // The null undo manager keeps this change out of any undo history. The key becomes a JUCE
    // identifier, so it must not be empty.
    apvts.state.setProperty (key, value, nullptr);
}

// Registers the buttons and the three category rows under fixed ids. The registry may keep the
// actions longer than the panel lives, so they hold weak pointers and do nothing once the panel or
// button is gone. triggerClick takes the normal click path, so toggling pills toggle as well.
void PresetPanel::registerDemoTargets (TargetRegistry& registry)
{
    juce::WeakReference<PresetPanel> safe (this);
    const std::pair<const char*, juce::Button*> targets[] = {
        { "button.preset.settings", settingsButton.get() },   { "button.preset.open", openButton.get() },
        { "button.preset.load", loadButton.get() },           { "button.preset.save", saveButton.get() },
        { "button.preset.resave", resaveButton.get() },       { "button.preset.delete", deleteButton.get() },
        { "button.preset.close", closeButton.get() },         { "button.preset.typeAll", allButton.get() },
        { "button.preset.typeFactory", factoryButton.get() }, { "button.preset.typeUser", userButton.get() },
    };
    for (const auto& [id, button] : targets)
        registry.registerButton (id, button,
                                 [safe, target = juce::Component::SafePointer<juce::Button> (button)]
                                 {
                                     if (safe != nullptr && target != nullptr)
                                         target->triggerClick();
                                 },
                                 {});

    for (const auto* code : { "CROSSFEED", "GRAPHS", "COLOR" })
        registry.registerButton (juce::String ("button.preset.category.") + code, groupTable.get(),
                                 [safe, code = juce::String (code)]
                                 {
                                     if (safe != nullptr)
                                         safe->selectCategory (code);
                                 },
                                 {});
}

// Gives the visible part of a category's row in panel coordinates. The row is clipped to the
// list's viewport, so a half-scrolled row yields its visible half. A row scrolled out of view or
// an unknown code yields an empty rectangle, which callers must expect.
juce::Rectangle<int> PresetPanel::getCategoryTargetArea (const juce::String& code) const
{
    auto* list = groupTable->getTableComponent();
    for (int i = 0; i < (int) groupRows.size(); ++i)
        if (groupRows[(size_t) i].kind == 0 && groupRows[(size_t) i].title == code)
        {
            auto row = list->getRowPosition (i, true);
            auto* viewport = list->getViewport();
            auto visible = list->getLocalArea (viewport, viewport->getLocalBounds());
            row = row.getIntersection (visible);
            return row.isEmpty() ? juce::Rectangle<int>() : getLocalArea (list, row);
        }
    return {};
}
