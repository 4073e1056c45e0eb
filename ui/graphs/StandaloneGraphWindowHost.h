#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DynamicBackgroundContainer;

namespace NEVOWindowing
{
/**
    The content most analysis windows put around their view: the animated background (paused by its
    owner), and over it a rounded surface holding a rounded card that shows the view inset by 6 pixels.
    The host does not own the view; its owner keeps the view alive longer than the host. Message
    thread only.
*/
class StandaloneGraphWindowHost : public juce::Component, public Theme::ThemeRefreshable
{
public:
    /** A rounded layer of the host, at the layers' corner radius. */
    class LayerPanel : public RoundedPanelBase
    {
    public:
        LayerPanel();
    };

    /** The card that shows the hosted view over its whole area. */
    class CardLayer : public LayerPanel, public Theme::ThemeRefreshable
    {
    public:
        CardLayer();
        ~CardLayer() override;

        /** Shows the view (not owned) in place of the current one; null only removes the current one. */
        void setHostedComponent (juce::Component* view);
        juce::Component* getHostedComponent() const noexcept { return hosted.getComponent(); }

        void resized() override;
        void refreshTheme() override;

    private:
        juce::Component::SafePointer<juce::Component> hosted;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardLayer)
    };

    /** The rounded surface that holds the card. */
    class SurfaceLayer : public LayerPanel, public Theme::ThemeRefreshable
    {
    public:
        SurfaceLayer();

        void resized() override;
        void refreshTheme() override;

        CardLayer card;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SurfaceLayer)
    };

    StandaloneGraphWindowHost (juce::AudioProcessorValueTreeState& state, juce::Component* view);
    ~StandaloneGraphWindowHost() override;

    void resized() override;
    void refreshTheme() override;

    DynamicBackgroundContainer* getBackground() const noexcept { return background.get(); }
    SurfaceLayer& getSurface() noexcept { return surface; }
    CardLayer& getCard() noexcept { return surface.card; }

private:
    std::unique_ptr<DynamicBackgroundContainer> background;
    SurfaceLayer surface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneGraphWindowHost)
};
} // namespace NEVOWindowing
