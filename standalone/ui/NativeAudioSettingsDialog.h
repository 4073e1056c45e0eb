#pragma once

#include "standalone/ui/DeviceListTexts.h"
#include "standalone/ui/InputMuteToggle.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class DynamicBackgroundContainer;

/**
    The themed audio-settings dialog of the standalone program: the framework's device selector and
    the input-mute switch in a bordered, scrolling card over a still image of the background, in a
    dialog window whose title bar, buttons, drop-downs and menus follow the theme. Used through its
    static functions; the caller keeps the dialog's safe pointer and its look-and-feel. Message thread.
*/
class NativeAudioSettingsDialog
{
public:
    /** Colours every control of the dialog and draws its title bar, border and close button. */
    class NativeAudioLookAndFeel : public juce::LookAndFeel_V4, public Theme::ThemeRefreshable
    {
    public:
        NativeAudioLookAndFeel();

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        juce::Font getLabelFont (juce::Label&) override;
        void drawResizableWindowBorder (juce::Graphics&, int w, int h, const juce::BorderSize<int>& border,
                                        juce::ResizableWindow&) override;
        void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                         int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
        juce::Button* createDocumentWindowButton (int buttonType) override;
        void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                            int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                            juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
        void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                        const juce::Justification&, juce::GroupComponent&) override;

        void refreshTheme() override;
    };

    /** The mute toggle above the selector. The framework's selector sets its own height to what it
        shows; the content grows with it (never below the selector's given height plus 40), so the
        viewport scrolls what does not fit. */
    class AudioSettingsContent : public juce::Component, private juce::ComponentListener
    {
    public:
        AudioSettingsContent (std::unique_ptr<juce::AudioDeviceSelectorComponent> selector, bool initiallyMuted,
                              int selectorHeightGiven);
        ~AudioSettingsContent() override;
        void resized() override;

        juce::AudioDeviceSelectorComponent& getSelector() noexcept { return *deviceSelector; }
        InputMuteToggle& getMuteToggle() noexcept { return muteToggle; }

    private:
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

        std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
        DeviceListTexts deviceListTexts { *deviceSelector };
        InputMuteToggle muteToggle;
        int minimumHeight = 0;
    };

    /** The card around the content: optional still background, a vertically scrolling view. */
    class BorderedContentWrapper : public juce::Component
    {
    public:
        BorderedContentWrapper (std::unique_ptr<AudioSettingsContent> content,
                                juce::AudioProcessorValueTreeState* parameterTree);
        ~BorderedContentWrapper() override;
        void resized() override;
        void paint (juce::Graphics&) override;

        juce::Viewport& getViewport() noexcept { return viewport; }
        AudioSettingsContent& getContent() noexcept { return *content; }
        DynamicBackgroundContainer* getBackground() const noexcept { return background.get(); }

    private:
        std::unique_ptr<DynamicBackgroundContainer> background;
        std::unique_ptr<AudioSettingsContent> content;
        juce::Viewport viewport;
    };

    struct DemoTargetIds
    {
        juce::String dialogId, viewportId, deviceSelectorId, muteInputId, outputDeviceId, inputDeviceId, sampleRateId,
            bufferSizeId;
    };

    using DialogPointer = juce::Component::SafePointer<juce::DialogWindow>;
    using LookAndFeelOwner = std::unique_ptr<NativeAudioLookAndFeel>;

    /** Opens the dialog, or brings the open one to the front; returns a copy of the pointer. */
    static DialogPointer show (juce::Component* parent, juce::AudioDeviceManager& deviceManager, DialogPointer& dialog,
                               LookAndFeelOwner& lookAndFeel, juce::AudioProcessorValueTreeState* parameterTree);

    /** Deletes the dialog and hands the look-and-feel over for deletion 250 ms later. */
    static void close (DialogPointer& dialog, LookAndFeelOwner& lookAndFeel);

    /** Re-colours the kept look-and-feel and, when open, the dialog. */
    static void refreshTheme (DialogPointer& dialog, LookAndFeelOwner& lookAndFeel);

    static void registerDemoTargets (TargetRegistry& registry, juce::DialogWindow* dialog, const DemoTargetIds& ids);
    static void applyLookAndFeelRecursively (juce::Component* component, juce::LookAndFeel* lookAndFeel);
    static juce::Component* findComponentById (juce::Component* root, const juce::String& id);

private:
    static void deleteLookAndFeelAfterModalCleanup (LookAndFeelOwner lookAndFeel);
};
