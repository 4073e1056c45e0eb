#pragma once

#include "ui/backgrounds/FrostedGlassCard.h"
#include "ui/foundation/OpaqueMiddlePicture.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/SlideTimeline.h"

#include <functional>
#include <memory>

/**
    The right-hand drawer: holds one panel, slides it in from the right edge of its parent and out again
    over 300 ms, and paints a frosted picture of what lies behind it under the panel. Hiding keeps the
    panel and its state. Message thread; show and hide accept any thread and re-post themselves.
*/
class RightSlidePanelHost : public RoundedPanelBase, public Theme::ThemeRefreshable, public SlideTimer
{
public:
    RightSlidePanelHost();
    ~RightSlidePanelHost() override;

    /** Called once when a slide-in, or a slide-out, has completed. */
    std::function<void()> onShown;
    std::function<void()> onHidden;

    /** Distance of the top edge from the parent's top, and the wanted width. */
    int topInset = 40;
    int panelWidth = 420;

    /** Takes the panel (the previous one is destroyed), shows it and makes it cover the host. */
    void setContent (std::unique_ptr<juce::Component> newContent);
    juce::Component* getContent() const noexcept { return content.get(); }

    void show();
    void hide();

    /** Places the host in its parent for the current progress. */
    void updateSlideBounds();

    /** Refreshes the glass picture of an area given in parent coordinates. */
    void captureBackdropArea (juce::Rectangle<int> areaInParent);

    /** Places the drawer at once at that progress (0 hidden .. 1 shown), stopping a running slide. */
    void jumpToProgress (float newProgress);

    /** Target state: true after show, false after hide. */
    bool isOpen() const noexcept { return open; }
    bool isSlidingIn() const noexcept { return timeline.slidingIn; }
    FrostedGlassCard& getGlassCard() noexcept { return glassCard; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshTheme() override;

private:
    class SlideContentImage;

    void timerCallback() override;
    juce::Rectangle<int> boundsForProgress (float progressToUse) const;
    void paintDrawer (juce::Graphics& g);
    void beginSlideSnapshot();
    void endSlideSnapshot();
    void paintSlideSnapshot (juce::Graphics& g);

    std::unique_ptr<juce::Component> content;
    FrostedGlassCard glassCard;
    bool open = false;
    juce::Image surface;

    // While sliding, the drawer (glass, surface and content) is drawn from one picture of itself.
    bool sliding = false, composing = false, snapshotValid = false;
    OpaqueMiddlePicture snapshot;
    float snapshotScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightSlidePanelHost)
};
