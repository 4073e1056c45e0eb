#pragma once

#include "standalone/ui/DeviceListTexts.h"
#include "standalone/ui/InputMuteToggle.h"
#include "standalone/ui/StandaloneAccess.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

class DynamicBackgroundContainer;

/**
    The standalone program's audio-device settings inside the editor: a title, a round close button,
    the input-mute switch (naming its state, with a line on why while muted) and a scrolling view of
    the framework's device selector on the holder's device manager. In the plug-ins (no main window at construction) it
   has no selector and no switch. Lives on the message thread; localeChanged and muteInputStateChanged accept any
   thread.
*/
class CompactAudioSettingsPanel : public RoundedPanelBase,
                                  public Theme::ThemeRefreshable,
                                  public LocaleListener,
                                  public StandaloneAccess::MuteInputListener
{
public:
    struct DemoTargetIds
    {
        juce::String panelId, closeButtonId, viewportId, deviceSelectorId, muteInputId, outputDeviceId, inputDeviceId,
            sampleRateId, bufferSizeId;
    };

    /** Draws the close button: a translucent circle with a cross, no text. */
    class CircleButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
    };

    /** Restyles the device selector and its descendants in the theme. */
    class CompactAudioLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        juce::Font getLabelFont (juce::Label&) override;
        void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                        const juce::Justification&, juce::GroupComponent&) override;

        void applyThemeColours();
    };

    explicit CompactAudioSettingsPanel (juce::AudioProcessorValueTreeState& state);
    ~CompactAudioSettingsPanel() override;

    /** Nothing when unchanged; else restyles, shows the background only when not embedded, lays out, repaints. */
    void setEmbeddedMode (bool shouldBeEmbedded);
    bool isEmbedded() const noexcept { return embedded; }

    std::function<void()> onCloseRequested;

    /** The registry must be the one the panel's owner keeps; the deferred chooser registration is
        skipped when it is gone by then. */
    void registerDemoTargets (TargetRegistry& registry, const DemoTargetIds& ids);

    void refreshTheme() override;
    void localeChanged() override;
    void muteInputStateChanged (bool muted) override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Standalone form: a main window existed at construction. */
    bool isStandaloneForm() const noexcept { return standaloneForm; }

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    InputMuteToggle& getMuteToggle() noexcept { return muteToggle; }
    juce::Label& getMuteHintLabel() noexcept { return muteHintLabel; }
    juce::AudioDeviceSelectorComponent* getDeviceSelector() const noexcept { return deviceSelector.get(); }
    DynamicBackgroundContainer* getBackground() const noexcept { return background.get(); }
    CompactAudioLookAndFeel& getCompactLookAndFeel() noexcept { return compactLookAndFeel; }
    bool isDynamicRefreshPending() const noexcept { return dynamicRefreshPending; }

    /** Counts applyEmbeddedStyle runs (tests). */
    int getEmbeddedStyleApplications() const noexcept { return embeddedStyleApplications; }

private:
    void applyEmbeddedStyle();
    void updateColours();
    void createDeviceSelector();
    void refreshDynamicDemoTargets();
    void scheduleDynamicDemoTargetRefresh();
    void applyTexts();
    void showMuteState (bool muted);

    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<DynamicBackgroundContainer> background;
    juce::Label titleLabel;
    juce::TextButton closeButton;
    juce::Viewport viewport;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    std::unique_ptr<DeviceListTexts> deviceListTexts;
    InputMuteToggle muteToggle;
    juce::Label muteHintLabel;
    bool embedded = false;
    juce::WeakReference<TargetRegistry> demoRegistry;
    bool hasDemoRegistry = false;
    DemoTargetIds demoTargetIds;
    bool dynamicRefreshPending = false;
    CircleButtonLookAndFeel circleButtonLookAndFeel;
    CompactAudioLookAndFeel compactLookAndFeel;

    const bool standaloneForm;
    int embeddedStyleApplications = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompactAudioSettingsPanel)
};

/** How the panel finds the selector's choosers by the labels to their left. */
namespace CompactAudioChooserSearch
{
/** Every descendant: each child, then its descendants, children in order. */
void collectDescendants (juce::Component& root, juce::Array<juce::Component*>& out);
/** The nearest label with text to the left of the target (bounds in the root's coordinates), or null. */
juce::Label* findNearestLabelLeftOf (juce::Component& root, juce::Component& target);
/** Lower case, a-z and 0-9 only; true when the text holds any keyword. */
bool labelTextMatches (const juce::String& text, const juce::StringArray& keywords);
/** The first combo box whose nearest label matches, or null. */
juce::ComboBox* findComboBoxByLabel (juce::Component* root, const juce::StringArray& keywords);
} // namespace CompactAudioChooserSearch
