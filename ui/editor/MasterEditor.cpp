/*
 * Hosts one child view that fills the editor, the main editor or the blackout overlay, and governs
 * the size around it. activeView selects the size limits and the state properties, so a switch
 * saves the size first, then changes activeView, replaces the view, applies the limits and lays
 * out. Resizes feed a delayed save, and Main reads its saved size back on construction, on waking
 * and at the first layout in a real window.
 */
#include "ui/editor/MasterEditor.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/editor/EditorPointerOrder.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/foundation/ThemeAutoSwitcher.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"

namespace
{
constexpr int wakeButtonWidth = 64, wakeButtonHeight = 28;
// Both insets reach to the button's top left corner, so its size is part of them: 144 - 64 and 108
// - 28 each leave a gap of 80. In a 960 x 780 overlay the button sits at 816, 672.
constexpr int wakeButtonRightInset = 144, wakeButtonBottomInset = 108;
constexpr int displayMargin = 40;
} // namespace

//==============================================================================
ExtractedProductBlackoutOverlay::ExtractedProductBlackoutOverlay()
{
    setOpaque (true);
    wakeButton.setColour (juce::TextButton::buttonColourId, ThemeColours::fixed222222);
    wakeButton.setColour (juce::TextButton::textColourOffId,
                          isLightTheme() ? ThemeColours::fixed888888 : ThemeColours::neutral);
    wakeButton.setButtonText (tr ("blackout_wake_button"));
    wakeButton.onClick = [this]
    {
        // MasterEditor answers this by destroying the overlay, button included, so nothing here
        // may run after the call.
        if (onWake)
            onWake();
    };
    addAndMakeVisible (wakeButton);
}

bool ExtractedProductBlackoutOverlay::isLightTheme()
{
    return ThemeColours::background.getPerceivedBrightness() >= 0.5f;
}

// Dark in every theme: a light theme's background would turn the whole editor white.
void ExtractedProductBlackoutOverlay::paint (juce::Graphics& g)
{
    g.fillAll (isLightTheme() ? ThemeColours::blackoutFill : ThemeColours::background);
}

void ExtractedProductBlackoutOverlay::resized()
{
    wakeButton.setBounds (getWidth() - wakeButtonRightInset, getHeight() - wakeButtonBottomInset, wakeButtonWidth,
                          wakeButtonHeight);
}

//==============================================================================
MasterEditor::ViewSizeLimits MasterEditor::getSizeLimitsForView (ActiveView view) noexcept
{
    // Order of values: default size, minimum, maximum, then the aspect range as width / height.
    // The aspect range is not part of the resize limits; readSavedMainSize tests it.
    if (view == ActiveView::Blackout)
        return { 960, 780, 1, 1, 2550, 2040, 0.1, 10.0 };
    return { 960, 780, 900, 560, 2550, 2040, 1.0, 2.4 };
}

const char* MasterEditor::getWidthKeyForView (ActiveView view) noexcept
{
    // The Main names repeat the text of EditorSizeKeys::mainWidth and mainHeight and must stay
    // equal to it for both to reach the same property.
    return view == ActiveView::Blackout ? "ui_editor_blackout_w" : "ui_editor_main_w";
}

const char* MasterEditor::getHeightKeyForView (ActiveView view) noexcept
{
    return view == ActiveView::Blackout ? "ui_editor_blackout_h" : "ui_editor_main_h";
}

MasterEditor::MasterEditor (NEVOLimiterAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    Theme::ThemeManager::getInstance().syncWithSettings (processor.getMainParameters().state);
    ThemeAutoSwitcher::getInstance().attachToState (processor.getMainParameters().state);
    Theme::ThemeManager::getInstance().registerRootComponent (this);

    activeView = (int32_t) ActiveView::Main;
    setResizable (true, false);

    applyResizeLimits();
    createMainView();
    applyResizeLimits();
    restoreMainSize();
    mainView->setBounds (0, 0, getWidth(), getHeight());
    scheduleInitialLayoutSync();
    EditorPointerOrder::add (*this);
}

MasterEditor::~MasterEditor()
{
    EditorPointerOrder::remove (*this);
    // Menus and other modal components shown in this editor go before its window does: left modal, a menu of a
    // window that is gone would take the next press in every other window.
    if (auto* modals = juce::ModalComponentManager::getInstanceWithoutCreating())
    {
        auto* window = getTopLevelComponent();
        // Counts down because exitModalState drops an entry from the list these indices run over;
        // the lower ones stay valid.
        for (int i = modals->getNumModalComponents(); --i >= 0;)
            if (auto* modal = modals->getModalComponent (i);
                modal != nullptr && (modal == window || window->isParentOf (modal)))
                modal->exitModalState (0);
    }
    auto& switcher = ThemeAutoSwitcher::getInstance();
    // The switcher is one shared instance, so by now it may follow another processor's state,
    // which must stay attached.
    if (switcher.isAttachedTo (processor.getMainParameters().state))
        switcher.detachFromState (processor.getMainParameters().state);
    Theme::ThemeManager::getInstance().unregisterRootComponent (this);

    blackoutOverlay.reset();
    mainView.reset();
}

void MasterEditor::createMainView()
{
    mainView = std::make_unique<NEVOLimiterAudioProcessorEditorV2> (processor, processor.getMainParameters());
    addAndMakeVisible (*mainView);
}

//==============================================================================
void MasterEditor::switchToMain()
{
    // On the message thread the switch is done when the call returns. From another thread it is
    // posted, and dropped if the editor has gone by then.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        performViewSwitch (ActiveView::Main);
        return;
    }

    juce::Component::SafePointer<MasterEditor> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            if (safe != nullptr)
                safe->performViewSwitch (ActiveView::Main);
        });
}

void MasterEditor::switchToBlackout()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        performViewSwitch (ActiveView::Blackout);
        return;
    }

    juce::Component::SafePointer<MasterEditor> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            if (safe != nullptr)
                safe->performViewSwitch (ActiveView::Blackout);
        });
}

void MasterEditor::performViewSwitch (ActiveView view)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (view == ActiveView::Blackout)
    {
        if (getActiveView() == ActiveView::Blackout && blackoutOverlay != nullptr)
            return;

        // Must come before activeView changes: the save picks its property names by the active
        // view, and Main's size would land under the blackout names.
        persistCurrentViewSize();
        activeView = (int32_t) ActiveView::Blackout;
        mainView.reset();

        if (blackoutOverlay != nullptr)
        {
            blackoutOverlay->setVisible (true);
        }
        else
        {
            blackoutOverlay = std::make_unique<ExtractedProductBlackoutOverlay>();
            juce::Component::SafePointer<MasterEditor> safe (this);
            blackoutOverlay->onWake = [safe]
            {
                if (safe != nullptr)
                    safe->switchToMain();
            };
            addAndMakeVisible (*blackoutOverlay);
        }

        applyResizeLimits();
        blackoutOverlay->setBounds (0, 0, getWidth(), getHeight());
        blackoutOverlay->toFront (false);
        resized();
        repaint();
        return;
    }

    if (getActiveView() == ActiveView::Main && mainView != nullptr)
        return;

    persistCurrentViewSize();
    activeView = (int32_t) ActiveView::Main;
    blackoutOverlay.reset();

    if (mainView != nullptr)
        mainView->setVisible (true);
    else
        createMainView();

    applyResizeLimits();
    // Brings back the size Main had when it was left. Leave it at 1200 x 800, shrink the blackout
    // to 600 x 400, and waking gives 1200 x 800 again if the display has room.
    restoreMainSize();
    // Needed as well: with an unchanged size restoreMainSize does not call setSize, and the new
    // view would keep empty bounds.
    resized();
    repaint();
}

//==============================================================================
const juce::Displays::Display* MasterEditor::findDisplayForComponent() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return nullptr;

    // Falls back step by step, since an editor not yet laid out has empty bounds: its parent, the
    // mouse position, then the primary display.
    if (const auto bounds = getScreenBounds(); ! bounds.isEmpty())
        return displays.getDisplayForRect (bounds);

    if (auto* parent = getParentComponent())
        if (const auto bounds = parent->getScreenBounds(); ! bounds.isEmpty())
            return displays.getDisplayForRect (bounds);

    if (auto* display =
            displays.getDisplayForPoint (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt()))
        return display;

    return displays.getPrimaryDisplay();
}

void MasterEditor::clampSizeToDisplay (int& width, int& height, int minWidth, int minHeight) const
{
    const auto* display = findDisplayForComponent();
    if (display == nullptr)
    {
        width = juce::jmax (width, minWidth);
        height = juce::jmax (height, minHeight);
        return;
    }

    // The minimum wins over the display, which also keeps jlimit's bounds in order. A user area of
    // 1366 x 728 turns the default 960 x 780 into 960 x 688; one 800 wide still allows 900, not
    // 760.
    const auto maxW = juce::jmax (minWidth, display->userArea.getWidth() - displayMargin);
    const auto maxH = juce::jmax (minHeight, display->userArea.getHeight() - displayMargin);
    width = juce::jlimit (minWidth, maxW, width);
    height = juce::jlimit (minHeight, maxH, height);
}

void MasterEditor::applyResizeLimits()
{
    const auto limits = getSizeLimitsForView (getActiveView());
    auto maxW = limits.maxWidth, maxH = limits.maxHeight;
    // The maximum itself is clamped, so the limits depend on the display: 2550 x 2040 becomes 1880
    // x 1000 on a user area of 1920 x 1040.
    clampSizeToDisplay (maxW, maxH, limits.minWidth, limits.minHeight);
    setResizeLimits (limits.minWidth, limits.minHeight, maxW, maxH);
}

bool MasterEditor::readSavedMainSize (int& width, int& height) const
{
    const auto& state = processor.getMainParameters().state;
    const int w = state.getProperty (getWidthKeyForView (ActiveView::Main), 0);
    const int h = state.getProperty (getHeightKeyForView (ActiveView::Main), 0);
    const auto limits = getSizeLimitsForView (ActiveView::Main);
    // A missing property reads as 0 and fails here, which also keeps h above zero for the division
    // below. The outputs stay untouched on every false return.
    if (w < limits.minWidth || w > limits.maxWidth || h < limits.minHeight || h > limits.maxHeight)
        return false;

    const auto aspect = (double) w / (double) h;
    // Each side can be in range and the pair still refused: 2000 x 600 gives 3.33, above 2.4.
    if (aspect < limits.minAspect || aspect > limits.maxAspect)
        return false;

    width = w;
    height = h;
    return true;
}

void MasterEditor::restoreMainSize()
{
    const auto limits = getSizeLimitsForView (ActiveView::Main);
    auto width = limits.defaultWidth, height = limits.defaultHeight;
    int savedW = 0, savedH = 0;
    if (readSavedMainSize (savedW, savedH))
    {
        width = savedW;
        height = savedH;
    }

    clampSizeToDisplay (width, height, limits.minWidth, limits.minHeight);
    if (width != getWidth() || height != getHeight())
        setSize (width, height);
}

//==============================================================================
void MasterEditor::schedulePersistCurrentViewSize()
{
    // The first resize of a burst starts the 250 ms wait and the rest return here. The save reads
    // the size when it runs, so it stores the latest one.
    if (sizePersistPending.exchange (true))
        return;

    sizeSaveTimer.start (250);
}

void MasterEditor::persistCurrentViewSize()
{
    // Cleared before the early returns, or a skipped save would keep later ones from being
    // scheduled.
    sizePersistPending = false;
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    const auto view = getActiveView();
    const auto index = (int) view;
    if (w == lastSavedWidth[index] && h == lastSavedHeight[index])
        return;

    lastSavedWidth[index] = w;
    lastSavedHeight[index] = h;
    // A ValueTree copy refers to the same data, so this writes to the processor's state; the null
    // undo manager keeps the size out of undo.
    auto state = processor.getMainParameters().state;
    state.setProperty (getWidthKeyForView (view), w, nullptr);
    state.setProperty (getHeightKeyForView (view), h, nullptr);
}

void MasterEditor::scheduleInitialLayoutSync()
{
    if (initialLayoutSyncDone || initialLayoutSyncPending)
        return;

    initialLayoutSyncPending = true;
    juce::Component::SafePointer<MasterEditor> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            if (safe != nullptr)
                safe->performInitialLayoutSync();
        });
}

void MasterEditor::performInitialLayoutSync()
{
    initialLayoutSyncPending = false;
    if (initialLayoutSyncDone)
        return;

    // Leaves initialLayoutSyncDone false, so a later move, show or change of parent tries again.
    if (! (getPeer() != nullptr || isShowing()) || getWidth() <= 0 || getHeight() <= 0)
        return;

    applyResizeLimits();
    if (getActiveView() == ActiveView::Main)
        restoreMainSize();
    resized();
    initialLayoutSyncDone = true;
    ++initialLayoutSyncCount;
}

//==============================================================================
void MasterEditor::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundElevated); }

void MasterEditor::resized()
{
    if (mainView != nullptr && mainView->isVisible())
        mainView->setBounds (0, 0, getWidth(), getHeight());
    if (blackoutOverlay != nullptr && blackoutOverlay->isVisible())
        blackoutOverlay->setBounds (0, 0, getWidth(), getHeight());
    schedulePersistCurrentViewSize();
}

void MasterEditor::moved()
{
    // The editor may now be on another display, whose user area sets a different maximum.
    applyResizeLimits();
    if (! initialLayoutSyncDone)
        scheduleInitialLayoutSync();
}

void MasterEditor::visibilityChanged()
{
    if (isVisible())
        scheduleInitialLayoutSync();
}

void MasterEditor::parentHierarchyChanged() { scheduleInitialLayoutSync(); }
