#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <functional>

/**
    The six transport buttons that float over the waveform view: rewind and forward steps with
    hold-to-repeat, play/pause, zoom out, zoom in and reset. Reports presses through callbacks and
    shows the state the view pushes back; fades in and out as told. Message thread only.
*/
class WaveformTransportToolbar : public RoundedPanelBase, public Theme::ThemeRefreshable, public platform::MessageTimer
{
public:
    WaveformTransportToolbar();
    ~WaveformTransportToolbar() override;

    std::function<void (bool)> onPlayPauseChanged;
    std::function<void()> onStepBack, onStepForward, onZoomIn, onZoomOut, onReset;

    void setPausedDisplay (bool shouldShowPaused);
    void updatePlayPauseIcon();
    void setForwardAvailable (bool available);
    void updateForwardButton();
    void setTargetOpacity (bool shown);
    /** Shows the buttons that lie whole inside the area (in the parent's coordinates), the last ones left out
        first, and takes their width; hidden when none fits. */
    void showButtonsWithin (juce::Rectangle<int> area);
    void handleHoldButtonState (juce::Button& button, int direction);

    void paintContent (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void timerCallback() override;

    static int getPreferredWidth() noexcept { return 192; }
    static int getPreferredHeight() noexcept { return 38; }

    bool isPausedDisplay() const noexcept { return paused; }
    bool isForwardAvailable() const noexcept { return forwardAvailable; }
    bool isHolding() const noexcept { return holding; }
    float getCurrentOpacity() const noexcept { return currentOpacity; }
    float getTargetOpacity() const noexcept { return targetOpacity; }

    ToggleIconButtonComponent rewindButton, playPauseButton, forwardButton, zoomOutButton, zoomInButton, resetButton;

private:
    bool paused = false;
    bool forwardAvailable = false;
    bool holding = false;
    int holdDirection = 0;
    bool pressed[2] = { false, false };
    int repeatCountdown = 0;
    float currentOpacity = 1.0f, targetOpacity = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformTransportToolbar)
};
