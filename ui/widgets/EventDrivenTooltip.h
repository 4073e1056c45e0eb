#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/**
    A tooltip driven by the mouse events of one watched component tree (instead of the framework's
    polling tooltip window): after the mouse rests on a component with a tooltip text for the delay,
    the text appears in a small always-on-top desktop window below that component, kept inside the
    watched component's top-level window. While it shows, it asks every quarter second whether the watched
    tree's window is still on screen and hides when it is not: a host may hide its plug-in window without
    telling the editor, and the tooltip, a window of its own, would stay on top of the host. Message thread
    only.
*/
class EventDrivenTooltip : public juce::Component, private juce::Timer
{
public:
    EventDrivenTooltip();
    ~EventDrivenTooltip() override;

    /** Adds the mouse listener to the component and all its nested children; null does nothing. */
    void startWatching (juce::Component* component);

    /** Removes the listener from the component (when not null), forgets the watched tree and hides. */
    void stopWatching (juce::Component* component);

    /** Hides the window when shown and stops the timer; always clears the pending text and targets. */
    void hideTooltip();

    /** Sizes the tooltip for the text, places it by the component and shows it; an empty text or a
        null component does nothing. */
    void showTooltip (const juce::String& text, juce::Component* component);

    /** The tooltip text of the component or its nearest ancestor that has one; "" when none has. */
    static juce::String getTooltipTextFor (juce::Component* component);

    /** The text broken into lines of at most the wrap width for a language without spaces, or a word wider than
        that: between Japanese characters by the caption rules (not before a closing mark, small kana or the long
        vowel mark, not after an opening mark), a piece with no such break between any two characters; its own
        line breaks kept. The framework's layout breaks only at spaces. */
    static juce::String breakIntoLines (const juce::String& text);

    /** The text as the last show laid it out: the pending text, broken into lines where the framework's word
        wrap would leave a line wider than the wrap width. */
    const juce::String& getShownText() const noexcept { return shownText; }

    /** The shown text's glyphs, as paint draws them. */
    juce::GlyphArrangement arrangeShownText() const;

    /** The rest time before showing, in milliseconds (800 by default). */
    void setDelay (int milliseconds) noexcept { delay = juce::jmax (0, milliseconds); }
    int getDelay() const noexcept { return delay; }

    bool isTooltipShown() const noexcept { return shown; }
    const juce::String& getPendingText() const noexcept { return pendingText; }
    juce::Component* getTarget() const noexcept { return target.get(); }
    bool isWaiting() const { return isTimerRunning(); }
    int getWaitInterval() const { return getTimerInterval(); }

    /** The text colour on the given body colour: the theme text when it stands out at least as much as
        plain white (or black on a light body), else that plain colour with the theme text's alpha. */
    static juce::Colour chooseTextColour (juce::Colour body, juce::Colour themeText);

    /** How the tooltip asks whether a window is on screen (the platform's answer for the component's peer by
        default). */
    void setWindowOnScreenCheck (std::function<bool (juce::Component&)> check);
    /** Hides a shown tooltip when the watched tree's window is no longer on screen, as the check's timer does. */
    void checkWatchedWindow();
    bool isCheckingWindow() const { return windowCheck.isTimerRunning(); }

    /** The mouse listener added to the watched tree. */
    juce::MouseListener& getMouseListener() noexcept { return listener; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void timerCallback() override;

    static constexpr int defaultDelayMs = 800;
    static constexpr float fontHeight = 14.0f;
    static constexpr int wrapWidth = 376;
    static constexpr int windowCheckIntervalMs = 250;

private:
    class TooltipMouseListener : public juce::MouseListener
    {
    public:
        explicit TooltipMouseListener (EventDrivenTooltip& owner) : tooltip (owner) {}
        void mouseMove (const juce::MouseEvent& event) override;
        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        EventDrivenTooltip& tooltip;
        // Where the last event found the pointer: the framework repeats a move there when components move under
        // a still pointer, which is no movement and starts no rest. It also sends one with each enter.
        std::optional<juce::Point<int>> lastPosition;
    };

    class WindowCheck : public juce::Timer
    {
    public:
        explicit WindowCheck (EventDrivenTooltip& owner) : tooltip (owner) {}
        void timerCallback() override { tooltip.checkWatchedWindow(); }

    private:
        EventDrivenTooltip& tooltip;
    };

    void handleEnter (juce::Component* component);
    void handleMove (juce::Component* component, bool moved);

    juce::String pendingText, shownText;
    juce::WeakReference<juce::Component> target;
    juce::WeakReference<juce::Component> lastEntered;
    int delay = defaultDelayMs;
    bool shown = false;
    TooltipMouseListener listener { *this };
    juce::WeakReference<juce::Component> watched;
    std::function<bool (juce::Component&)> isWindowOnScreen;
    WindowCheck windowCheck { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventDrivenTooltip)
};

std::unique_ptr<EventDrivenTooltip> makeEventDrivenTooltip();
