/*
 * Turns button clicks into one visible analysis view and keeps that view fed with data. A click
 * goes through toggleView, which changes activeView and viewShown; updateActiveView then carries
 * that pair over to the containers, the views' own activity, the buttons and the timer, so code
 * that changes the pair must call it afterwards. Each timer tick passes the shown view and its
 * reader slot to pumpGraphView. The loudness switch has its own path: it writes the parameter, and
 * a parameter change comes back through parameterChanged, which posts to the message thread before
 * touching the switch.
 */
#include "ui/graphs/PostDSPEQGraphHost.h"
#include "ui/graphs/LoudnessSwitchId.h"

#include "core/AnalysisTaps.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/GraphReaderSlots.h"
#include "ui/views/LoudnessMeterContainer.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWToggle.h"
#include "ui/widgets/InnerColumnComponent.h"

#include <algorithm>

namespace
{
// Indexed by ViewId, so the order must match the enum. The strings serve both as row ids in the
// button column and as the endings of the tour target ids.
const char* const rowIds[] = { "vectorscope", "polarSample", "polarLevel", "fft", "spectrogram", "loudness" };
constexpr int margin = 5;
constexpr int gap = 8;
constexpr int buttonHeight = 30;
constexpr int columnWidth = 100;
constexpr float buttonFontHeight = 12.0f;
} // namespace

GraphKind PostDSPEQGraphHost::kindOfView (int viewId) noexcept
{
    // The table is in ViewId order, which differs in naming but not in position: view 3 (fft)
    // gives GraphKind::spectrum. An id outside 0 to 5 gives GraphKind::mobile instead of reading
    // past the table.
    constexpr GraphKind kinds[] = { GraphKind::vectorscope, GraphKind::polarSample, GraphKind::polarLevel,
                                    GraphKind::spectrum,    GraphKind::spectrogram, GraphKind::loudness };
    return viewId >= 0 && viewId < numViews ? kinds[viewId] : GraphKind::mobile;
}

int PostDSPEQGraphHost::readerSlotOfView (int viewId) noexcept
{
    return getGraphReaderSlot (GraphReaderHost::graphPage, kindOfView (viewId)).slot;
}

PostDSPEQGraphHost::PostDSPEQGraphHost (juce::AudioProcessorValueTreeState& parameters, NEVOLimiterAudioProcessor& p,
                                        ButtonLayout layout)
    : RoundedPanelBase (15.0f), apvts (parameters), processor (p), buttonLayout (layout)
{
    setLookAndFeel (&lookAndFeel);
    setFillTransparent (true);
    setOutlineThickness (1.4f);
    LocaleManager::getInstance().addListener (this);

    // updateActiveView and setViewTimersPaused cast these entries back to their concrete types
    // without a check, so a slot that gets another container type needs those casts changed too.
    containers[vectorscope] = std::make_unique<SharedVectorscopeContainer> (processor);
    containers[polarSample] = std::make_unique<SharedPolarSampleContainer> (processor);
    containers[polarLevel] = std::make_unique<SharedPolarLevelContainer> (processor);
    containers[fft] = std::make_unique<SharedFftContainer> (apvts, false);
    containers[spectrogram] = std::make_unique<SharedSpectrogramContainer> (apvts, false);
    containers[loudness] = std::make_unique<LoudnessMeterContainer> ("Loudness", processor, apvts, nullptr,
                                                                     LoudnessMeterContainer::Source::auxiliary, false);
    for (auto& container : containers)
        addAndMakeVisible (*container);

    for (int id = 0; id < numViews; ++id)
    {
        if (id == loudness)
        {
            // The array stores plain juce::Button pointers, so the typed pointer is kept aside
            // before the move; the array remains the owner.
            auto button = std::make_unique<HorizontalButtonWToggle> (juce::String());
            loudnessButton = button.get();
            buttons[(size_t) id] = std::move (button);
        }
        else
        {
            buttons[(size_t) id] = std::make_unique<HorizontalButton> (juce::String());
        }
        setViewButtonText (id, getViewButtonText (id));
    }

    loudnessButton->switchVisible = true;
    // The switch takes the parameter's current value before onSwitchChanged is assigned below, so
    // setting the initial state cannot write back to the parameter.
    if (auto* value = apvts.getRawParameterValue (loudnessEnabledId))
        loudnessButton->setSwitchState (value->load() > 0.5f, false);

    // The callbacks capture a SafePointer rather than this, so one that runs after the host is
    // gone finds null and does nothing.
    const juce::Component::SafePointer<PostDSPEQGraphHost> safe (this);
    loudnessButton->onSwitchChanged = [safe] (bool on)
    {
        if (safe == nullptr)
            return;
        if (auto* parameter = safe->apvts.getParameter (loudnessEnabledId))
            parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    };
    for (int id = 0; id < numViews; ++id)
        buttons[(size_t) id]->onClick = [safe, id]
        {
            if (safe != nullptr)
                safe->toggleView (id);
        };

    if (buttonLayout == ButtonLayout::row)
    {
        for (auto& button : buttons)
            addAndMakeVisible (*button);
    }
    else
    {
        // The column receives raw pointers to the buttons, which stay owned by the buttons array.
        // The order list repeats the ids given to addRowComponent, top to bottom in ViewId order.
        buttonColumn = std::make_unique<InnerColumnComponent>();
        buttonColumn->setFillTransparent (true);
        buttonColumn->setMargin (margin);
        buttonColumn->setGap (gap);
        buttonColumn->setToggleHeight (buttonHeight);
        buttonColumn->setTopDown (true);
        std::vector<juce::String> order;
        for (int id = 0; id < numViews; ++id)
        {
            buttonColumn->addRowComponent (buttons[(size_t) id].get(), rowIds[id], buttonHeight);
            order.push_back (rowIds[id]);
        }
        buttonColumn->setLayoutOrder (order);
        addAndMakeVisible (*buttonColumn);
    }

    // Listening starts once the buttons and containers exist. The direct localeChanged call then
    // sets the tooltips for the first time, and updateActiveView brings everything to the initial
    // state, with no view shown and the timer stopped.
    apvts.addParameterListener (loudnessEnabledId, this);
    localeChanged();
    updateActiveView();
}

PostDSPEQGraphHost::~PostDSPEQGraphHost()
{
    // The timer, the listeners and the button callbacks are cut off first, so nothing calls into
    // the host while its parts are being taken down.
    stopTimer();
    apvts.removeParameterListener (loudnessEnabledId, this);
    LocaleManager::getInstance().removeListener (this);
    loudnessButton->onSwitchChanged = nullptr;
    for (auto& button : buttons)
        button->onClick = nullptr;

    // loudnessButton points into this array, so it is cleared as soon as the buttons are gone.
    for (auto& button : buttons)
        button.reset();
    loudnessButton = nullptr;
    buttonColumn.reset();
    for (auto& container : containers)
        container.reset();
    // The look and feel is a member and is destroyed before the Component base, so the component
    // has to let go of it here.
    setLookAndFeel (nullptr);
}

//==============================================================================
void PostDSPEQGraphHost::toggleView (int viewId)
{
    // With view 3 shown, toggleView (3) hides it but leaves activeView at 3, and a second
    // toggleView (3) shows it again. toggleView (5) would instead switch straight to view 5
    // without a hidden state in between. Ids outside 0 to 5 are ignored.
    if (viewId < 0 || viewId >= numViews)
        return;

    if (! viewShown || activeView != viewId)
    {
        activeView = viewId;
        viewShown = true;
    }
    else
    {
        viewShown = false;
    }
    updateActiveView();
}

void PostDSPEQGraphHost::hideActiveView()
{
    // activeView is kept, so the host still knows which view was last chosen.
    if (! viewShown)
        return;
    viewShown = false;
    updateActiveView();
}

void PostDSPEQGraphHost::updateActiveView()
{
    const auto shown = [this] (int id) { return viewShown && activeView == id; };
    for (int id = 0; id < numViews; ++id)
        containers[(size_t) id]->setVisible (shown (id));

    // These three views are told separately whether they are active. The timers of the polar views
    // are not touched here; setViewTimersPaused handles those.
    static_cast<SharedVectorscopeContainer&> (*containers[vectorscope]).getScope().setActive (shown (vectorscope));
    static_cast<SharedFftContainer&> (*containers[fft]).fftComponent.setActive (shown (fft));
    static_cast<SharedSpectrogramContainer&> (*containers[spectrogram]).spectrogram.setActive (shown (spectrogram));

    updateButtonStates();

    // Without a shown view there is nothing to pump, so the timer runs only while one is selected.
    // Whether the host is really on screen is checked at each tick.
    if (viewShown)
        startTimer (timerIntervalMs);
    else
        stopTimer();
    repaint();
}

void PostDSPEQGraphHost::setViewTimersPaused (bool paused)
{
    // A second pause must not reach the loop below: it would find the timers already stopped and
    // clear the records needed to restart them.
    if (paused == viewTimersPaused)
        return;
    viewTimersPaused = paused;

    if (! paused)
    {
        // Restarts just the timers that the pause stopped, at their recorded intervals, and leaves
        // alone one that something else has started in the meantime.
        for (auto& entry : pausedTimers)
            if (entry.timer != nullptr && ! entry.timer->isTimerRunning())
                entry.timer->startTimer (entry.intervalMs);
        pausedTimers = {};
        return;
    }

    // The polar sample timer belongs to the view inside its container, while the polar level
    // container is the timer itself. The list must have as many entries as pausedTimers.
    platform::MessageTimer* const timers[] {
        &static_cast<SharedPolarSampleContainer&> (*containers[polarSample]).getView(),
        &static_cast<SharedPolarLevelContainer&> (*containers[polarLevel])
    };
    for (size_t i = 0; i < pausedTimers.size(); ++i)
    {
        // An entry stays empty when its timer was not running, so unpausing does not start a timer
        // that was idle before.
        pausedTimers[i] = {};
        if (timers[i]->isTimerRunning())
        {
            pausedTimers[i] = { timers[i], timers[i]->getTimerInterval() };
            timers[i]->stopTimer();
        }
    }
}

void PostDSPEQGraphHost::updateButtonStates()
{
    for (int id = 0; id < numViews; ++id)
    {
        // The states are set without notification because a notification would count as a click,
        // call toggleView and undo the selection just made.
        const auto selected = viewShown && activeView == id;
        if (auto* pill = dynamic_cast<HorizontalButton*> (buttons[(size_t) id].get()))
            pill->setSelected (selected, juce::dontSendNotification);
        else
            buttons[(size_t) id]->setToggleState (selected, juce::dontSendNotification);
    }
}

void PostDSPEQGraphHost::registerDemoTargets (TargetRegistry& registry)
{
    // View 3, for example, gets the id "button.postDspGraph.fft". The label is the button text at
    // the time of registration.
    for (int id = 0; id < numViews; ++id)
        registry.registerButton (
            juce::String ("button.postDspGraph.") + rowIds[id], buttons[(size_t) id].get(),
            [safe = juce::Component::SafePointer<PostDSPEQGraphHost> (this), id]
            {
                if (safe != nullptr)
                    safe->toggleView (id);
            },
            getViewButtonText (id));
}

//==============================================================================
void PostDSPEQGraphHost::timerCallback()
{
    // A hidden host leaves the slots to the graphs page, which shares them.
    if (! viewShown || ! isShowing())
        return;
    pumpGraphView (processor.getAnalysisTaps(), processor.getSampleRate(), kindOfView (activeView),
                   readerSlotOfView (activeView), containers[(size_t) activeView].get(), onPairPumped);
}

//==============================================================================
void PostDSPEQGraphHost::placeButtonRow (int x, int y, int width, int height)
{
    // The 40 is the five gaps of 8 between six buttons. A width of 640 gives buttons of 100 at
    // steps of 108, the last ending exactly at 640. A width of 40 or less gives buttons of width
    // 0, and the limits on remaining keep the row from running past its width.
    const auto buttonWidth = std::max (0, (width - 40) / 6);
    auto remaining = width;
    for (auto& button : buttons)
    {
        const auto w = std::min (buttonWidth, remaining);
        button->setBounds (x, y, w, height);
        remaining -= w;
        const auto step = std::min (gap, remaining);
        remaining -= step;
        x += w + step;
    }
}

void PostDSPEQGraphHost::layoutButtonsInto (juce::Rectangle<int>& area)
{
    // The row takes its height first and the gap gets what is left. An area at y 10 with height
    // 200 gives a row of 30 and a gap of 8, and the area then starts at 48 with height 162. With a
    // height of 34 the gap shrinks to 4 and the area ends up empty.
    const auto rowHeight = std::min (area.getHeight(), buttonHeight);
    const auto rowGap = std::min (area.getHeight() - rowHeight, gap);
    const auto top = area.getY();
    area.setTop (top + rowHeight + rowGap);
    placeButtonRow (area.getX(), top, area.getWidth(), rowHeight);
}

void PostDSPEQGraphHost::resized()
{
    // For a host of 700 by 400 the inner size is 690 by 390. In the row layout the view area
    // starts at y 43 and is 352 high; in the column layout the buttons stand at x 595 with width
    // 100 and the view area is 590 wide. A host too small for its margins gives 0, not a negative
    // size.
    const auto innerWidth = getWidth() > 2 * margin ? getWidth() - 2 * margin : 0;
    const auto innerHeight = getHeight() > 2 * margin ? getHeight() - 2 * margin : 0;
    juce::Rectangle<int> viewArea;

    if (buttonLayout == ButtonLayout::row)
    {
        const auto rowHeight = std::min (innerHeight, buttonHeight);
        const auto rowGap = std::min (innerHeight - rowHeight, gap);
        placeButtonRow (margin, margin, innerWidth, rowHeight);
        viewArea = { margin, margin + rowHeight + rowGap, innerWidth, innerHeight - rowHeight - rowGap };
    }
    else
    {
        const auto cw = std::min (innerWidth, columnWidth);
        if (buttonColumn != nullptr)
            buttonColumn->setBounds (margin + innerWidth - cw, margin, cw, innerHeight);
        viewArea = { margin, margin, innerWidth - cw, innerHeight };
    }

    // Hidden containers get the same bounds as the shown one, so switching views needs no new
    // layout.
    for (auto& container : containers)
        container->setBounds (viewArea);
}

//==============================================================================
juce::String PostDSPEQGraphHost::getViewButtonText (int viewId)
{
    return getGraphTitleText (kindOfView (viewId), apvts);
}

juce::String PostDSPEQGraphHost::getViewTooltip (int viewId)
{
    return getGraphWindowTooltipText (kindOfView (viewId), apvts);
}

void PostDSPEQGraphHost::setViewButtonText (int viewId, const juce::String& text)
{
    auto& button = *buttons[(size_t) viewId];
    // Both states get the same text, so selecting a button does not change its label. The id is
    // not checked; the callers pass 0 to 5.
    button.setToggleable (true);
    if (auto* pill = dynamic_cast<HorizontalButton*> (&button))
    {
        pill->setStateTexts (text, text);
        pill->setFontHeight (buttonFontHeight);
    }
    else if (auto* switched = dynamic_cast<HorizontalButtonWToggle*> (&button))
    {
        switched->setStateTexts (text, text);
        switched->setFontHeight (buttonFontHeight);
    }
    button.repaint();
}

void PostDSPEQGraphHost::localeChanged()
{
    // When the call arrives on another thread it is posted and returns here; the posted call comes
    // back into this method on the message thread and does the work.
    if (postUnlessOnMessageThread (this, [] (PostDSPEQGraphHost& host) { host.localeChanged(); }))
        return;

    for (int id = 0; id < numViews; ++id)
    {
        setViewButtonText (id, getViewButtonText (id));
        buttons[(size_t) id]->setTooltip (getViewTooltip (id));
    }
    updateButtonStates();
    repaint();
}

void PostDSPEQGraphHost::setLoudnessSwitchFromValue (float value)
{
    const auto on = value > 0.5f;
    // Stopping when the state already matches ends the round trip from the switch to the parameter
    // and back.
    if (loudnessButton == nullptr || loudnessButton->getSwitchState() == on)
        return;
    loudnessButton->setSwitchState (on, false);
    loudnessButton->repaint();
}

void PostDSPEQGraphHost::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != loudnessEnabledId)
        return;

    // A parameter listener can be called on the audio thread, where components must not be
    // touched. The value is copied into the message, and the host may be gone by the time it runs.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<PostDSPEQGraphHost> (this), newValue]
        {
            if (safe != nullptr)
                safe->setLoudnessSwitchFromValue (newValue);
        });
}
