/*
 * Draws a floating strip of six transport buttons and turns their clicks into callbacks that the
 * owner assigns. Play/pause, zoom and reset act on a click, while rewind and forward act on press
 * and release, so that holding one repeats its step. A single 16 ms timer serves both the opacity
 * fade and the hold repeat; either can start it, and it stops itself once neither needs it. The
 * owner feeds state back through the paused, forward-available and target-opacity setters, which
 * don't invoke the callbacks for play/pause, zoom or reset.
 */
#include "ui/views/WaveformTransportToolbar.h"

#include "ui/views/ViewColours.h"

namespace
{
// Wraps path data in a 24 by 24 SVG. The frame is unfilled and only spans the view box; the other
// paths are filled white.
juce::String icon (const char* frame, std::initializer_list<const char*> paths)
{
    juce::String svg ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">");
    svg << "<path d=\"" << frame << "\" fill=\"none\"/>";
    for (auto* p : paths)
        svg << "<path fill=\"#ffffff\" d=\"" << p << "\"/>";
    return svg + "</svg>";
}

constexpr const char* plainFrame = "M0 0h24v24H0z";
constexpr const char* magnifierFrame = "M0 0h24v24H0V0z";
constexpr const char* magnifier =
    "M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3S3 5.91 3 9.5 5.91 16 9.5 16c1.61 0 "
    "3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19l-4.99-5zm-6 0C7.01 14 5 11.99 5 9.5S7.01 5 9.5 5 14 7.01 14 "
    "9.5 11.99 14 9.5 14z";
constexpr const char* pausePath = "M6 19h4V5H6v14zm8-14v14h4V5h-4z";
constexpr const char* playPath = "M8 5v14l11-7z";
} // namespace

WaveformTransportToolbar::WaveformTransportToolbar() : RoundedPanelBase (15.0f)
{
    setFillTransparent (true);
    setOutlineThickness (0.0f);

    struct Setup
    {
        ToggleIconButtonComponent& button;
        juce::String svg;
        int style;
        float inset;
    };
    // The minus bar is appended to the magnifier so both form one path. The string is a named
    // local because icon receives only a raw pointer into it.
    const juce::String zoomOutPath = juce::String (magnifier) + "M7 9h5v1H7z";
    const Setup setups[] = {
        { rewindButton, icon (plainFrame, { "M11 18V6l-8.5 6 8.5 6zm.5-6l8.5 6V6l-8.5 6z" }), 5, 6.0f },
        { playPauseButton, icon (plainFrame, { pausePath }), 4, 6.0f },
        { forwardButton, icon (plainFrame, { "M4 18l8.5-6L4 6v12zm9-12v12l8.5-6L13 6z" }), 5, 6.0f },
        { zoomOutButton, icon (magnifierFrame, { zoomOutPath.toRawUTF8() }), 6, 4.0f },
        { zoomInButton, icon (magnifierFrame, { magnifier, "M12 10h-2v2H9v-2H7V9h2V7h1v2h2v1z" }), 6, 4.0f },
        { resetButton,
          icon (plainFrame,
                { "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 "
                  "7.73-6h-2.08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 "
                  "11h7V4l-2.35 2.35z" }),
          6, 4.0f },
    };
    for (const auto& s : setups)
    {
        s.button.setButtonStyle (s.style);
        s.button.setIconSvg (s.svg);
        s.button.setIconPadding (s.inset);
        // The buttons keep no toggle state of their own; play/pause is held in paused and shown by
        // swapping the icon.
        s.button.setClickingTogglesState (false);
        addAndMakeVisible (s.button);
    }

    // The pointer turns null when the toolbar is deleted, so each callback checks it before
    // touching a member.
    const juce::Component::SafePointer<WaveformTransportToolbar> safe (this);
    rewindButton.onStateChange = [safe]
    {
        if (safe != nullptr)
            safe->handleHoldButtonState (safe->rewindButton, 0);
    };
    forwardButton.onStateChange = [safe]
    {
        if (safe != nullptr)
            safe->handleHoldButtonState (safe->forwardButton, 1);
    };
    playPauseButton.onClick = [safe]
    {
        if (safe == nullptr)
            return;
        safe->paused = ! safe->paused;
        safe->updatePlayPauseIcon();
        if (safe->onPlayPauseChanged)
            safe->onPlayPauseChanged (safe->paused);
    };
    zoomOutButton.onClick = [safe]
    {
        if (safe != nullptr && safe->onZoomOut)
            safe->onZoomOut();
    };
    zoomInButton.onClick = [safe]
    {
        if (safe != nullptr && safe->onZoomIn)
            safe->onZoomIn();
    };
    resetButton.onClick = [safe]
    {
        if (safe != nullptr && safe->onReset)
            safe->onReset();
    };

    // Brings both buttons in line with the initial flags; setForwardAvailable returns early on an
    // unchanged value and would not do it.
    updatePlayPauseIcon();
    updateForwardButton();
}

WaveformTransportToolbar::~WaveformTransportToolbar()
{
    // Timer and callbacks are cut off first, so nothing can call into the toolbar while its
    // members are being destroyed.
    stopTimer();
    for (auto* b : { &rewindButton, &playPauseButton, &forwardButton, &zoomOutButton, &zoomInButton, &resetButton })
    {
        b->onClick = nullptr;
        b->onStateChange = nullptr;
    }
}

// Takes over the owner's state without calling onPlayPauseChanged, so the owner can call this from
// that callback without a loop.
void WaveformTransportToolbar::setPausedDisplay (bool shouldShowPaused)
{
    if (paused != shouldShowPaused)
        paused = shouldShowPaused;
    updatePlayPauseIcon();
}

void WaveformTransportToolbar::updatePlayPauseIcon()
{
    playPauseButton.setIconSvg (icon (plainFrame, { paused ? playPath : pausePath }));
}

void WaveformTransportToolbar::setForwardAvailable (bool available)
{
    if (available == forwardAvailable)
        return;
    forwardAvailable = available;
    updateForwardButton();
}

void WaveformTransportToolbar::updateForwardButton()
{
    forwardButton.setEnabled (forwardAvailable);
    forwardButton.setAlpha (forwardAvailable ? 1.0f : 0.4f);
    // A hold in progress ends when forward runs out. Clearing pressed as well lets the next press
    // register as a change.
    if (! forwardAvailable && holding && holdDirection == 1)
    {
        holding = false;
        pressed[1] = false;
    }
}

void WaveformTransportToolbar::setTargetOpacity (bool shown)
{
    const float target = shown ? 1.0f : 0.0f;
    if (std::abs (target - targetOpacity) <= 0.001f)
        return;
    targetOpacity = target;
    if (! isTimerRunning())
        startTimer (16);
}

// State changes also arrive for hover, so pressed filters them down to real press and release
// edges for each direction.
void WaveformTransportToolbar::handleHoldButtonState (juce::Button& button, int direction)
{
    // isEnabled takes the parents into account.
    const bool down = button.getState() == juce::Button::buttonDown && button.isEnabled();
    if (down == pressed[direction])
        return;
    pressed[direction] = down;

    if (down)
    {
        // Set before the step runs, because the step may make forward unavailable and so end this
        // very hold.
        holding = true;
        holdDirection = direction;
        // The first step is immediate. At 16 ms a tick, the first repeat follows on the 18th tick,
        // about 288 ms later, then one every third tick, about 48 ms apart.
        repeatCountdown = 18;
        const auto& step = direction == 1 ? onStepForward : onStepBack;
        if (step)
            step();
        if (! isTimerRunning())
            startTimer (16);
    }
    else if (holding && holdDirection == direction)
    {
        // Only the direction being held ends the hold, so releasing an earlier button leaves a
        // newer hold alone. The timer is left to stop itself, as a fade may still need it.
        holding = false;
    }
}

void WaveformTransportToolbar::timerCallback()
{
    bool animating = false;
    if (std::abs (currentOpacity - targetOpacity) > 0.001f)
    {
        // Clamping to the target prevents overshoot: from 0 to 1 takes nine ticks, eight of 0.12
        // reaching 0.96 and the last landing on 1.
        currentOpacity = currentOpacity < targetOpacity ? std::min (targetOpacity, currentOpacity + 0.12f)
                                                        : std::max (targetOpacity, currentOpacity - 0.12f);
        setAlpha (currentOpacity);
        // A faint toolbar lets clicks through to what lies beneath. Fading in from 0, it becomes
        // clickable on the third tick, at 0.36.
        const bool clickable = currentOpacity > 0.35f;
        setInterceptsMouseClicks (clickable, clickable);
        animating = std::abs (currentOpacity - targetOpacity) > 0.001f;
    }

    if (holding)
    {
        if (--repeatCountdown > 0)
            return;
        repeatCountdown = 3;
        const auto& step = holdDirection == 1 ? onStepForward : onStepBack;
        if (step)
            step();
        // Returning here keeps the timer alive for the next repeat even when the fade has
        // finished.
        return;
    }

    if (! animating)
        stopTimer();
}

void WaveformTransportToolbar::resized()
{
    rewindButton.setBounds (7, 6, 26, 26);
    playPauseButton.setBounds (36, 6, 26, 26);
    forwardButton.setBounds (65, 6, 26, 26);
    // A 10-pixel gap instead of the usual 3 separates the zoom group; the divider is painted in
    // its middle, at x = 96.
    zoomOutButton.setBounds (101, 6, 26, 26);
    zoomInButton.setBounds (130, 6, 26, 26);
    resetButton.setBounds (159, 6, 26, 26);
}

// Shows the leading buttons that fit wholly inside the area, given in the parent's coordinates.
// The position must be set beforehand, since the area is shifted by it.
void WaveformTransportToolbar::showButtonsWithin (juce::Rectangle<int> area)
{
    setSize (getPreferredWidth(), getPreferredHeight());
    const auto room = area - getPosition();
    int shownRight = 0;
    bool fits = true;
    for (auto* b : { &rewindButton, &playPauseButton, &forwardButton, &zoomOutButton, &zoomInButton, &resetButton })
    {
        // Once one button fails, all later ones are hidden too, so the row never has holes.
        fits = fits && room.contains (b->getBounds());
        b->setVisible (fits);
        if (fits)
            shownRight = b->getRight();
    }
    setVisible (shownRight > 0);
    if (shownRight > 0) // as far past its last button as past the reset button, and no lower than the area
        setSize (shownRight + getPreferredWidth() - resetButton.getRight(),
                 std::min (getPreferredHeight(), room.getBottom()));
}

void WaveformTransportToolbar::paintContent (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    if (w < 2.0f || h < 2.0f)
        return;
    const float radius = std::min (std::min (w, h) / 2.0f, 15.0f);

    g.setGradientFill (ViewColours::cardFillGradient (0.0f, 0.0f, w, h, 0.48f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, radius);
    g.setGradientFill (ViewColours::cardBorderGradient (0.0f, 0.0f, w, h, 0.72f));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), radius, 1.4f);

    // Without the zoom group there is nothing to divide, and the height check keeps the line's
    // length positive.
    if (h > 10.0f && zoomOutButton.isVisible())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x3d));
        g.fillRect (96.0f, 5.0f, 1.0f, h - 10.0f);
    }
}

void WaveformTransportToolbar::refreshTheme()
{
    for (auto* b : { &rewindButton, &playPauseButton, &forwardButton, &zoomOutButton, &zoomInButton, &resetButton })
        b->refreshTheme();
    repaint();
}
