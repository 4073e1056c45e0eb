#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "core/ProductState.h"
#include "standalone/ui/InputMuteToggle.h"
#include "standalone/ui/NativeAudioSettingsDialog.h"
#include "standalone/ui/StandaloneAccess.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/HorizontalButtonWDualToggle.h"
#include "ui/widgets/InkLabel.h"
#include "ui/widgets/ReadableTextColour.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class NEVOLimiterAudioProcessor;
class TargetRegistry;

/**
    The strip along the top of the main editor: logo and title, the preset pill (category, previous,
    next, compare slots, copy, undo, redo), the bypass button and, in the standalone program only, the
    input-mute switch (naming its state), the options button (the window's menu to save, load and
    reset the program's state) and the audio-settings button. The form is read once at construction:
    the standalone form exists while the standalone main window is bound.

    Message thread. The listener callbacks and the two setters may be called on any thread; there they
    post themselves to the message thread and do nothing once the bar is gone.
*/
class TopBarPanel : public RoundedPanelBase,
                    public juce::Button::Listener,
                    public juce::ValueTree::Listener,
                    public Theme::ThemeRefreshable,
                    public ProductState::ActionStateListener,
                    public LocaleListener,
                    public StandaloneAccess::MuteInputListener
{
public:
    /** The category menu's drawing: rounded translucent card, accent highlight, tick marks. */
    class PresetCategoryMenuLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        PresetCategoryMenuLookAndFeel();

        /** Re-reads the four menu colour ids from the theme. */
        void applyThemeColours();

        juce::Font getPopupMenuFont() override;
        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                                 const juce::PopupMenu::Options&) override;
        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                         const juce::String& sectionName) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
    };

    /** One preset file found for a category. */
    struct PresetFileEntry
    {
        juce::String name;
        juce::File file;
        bool isFactory = false;
    };

    /** Loads one preset file of a category; true on success. */
    using PresetReader = std::function<bool (const juce::File& file, const juce::String& categoryCode)>;

    TopBarPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor);
    ~TopBarPanel() override;

    /** Asked to open and to close the audio-settings drawer. */
    std::function<void()> onOpenAudioSettings;
    std::function<void()> onCloseAudioSettings;
    /** A click on the preset pill's body (the editor toggles its library drawer with it). */
    std::function<void()> onPresetButtonClicked;

    /** Loads the files that the previous and next switches step to; by default the preset library's
        parameter-group reader on the processor's trees. */
    PresetReader presetReader;

    //==============================================================================
    void resized() override;
    void moved() override;
    void refreshTheme() override;
    void localeChanged() override;
    void muteInputStateChanged (bool muted) override;
    void productStateActionStateChanged() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void buttonClicked (juce::Button* button) override;

    /** Sets the audio-settings button silently (nothing in the plug-in form). Any thread. */
    void setAudioSettingsButtonToggled (bool on);
    /** Hides the audio-settings button while true. Any thread. */
    void setAudioPlayerPanelVisible (bool visible);
    /** The audio-settings button's "on" action: the editor's drawer, else the native dialog. */
    void showNativeAudioSettingsDialog();

    /** The options button's action: the window's state menu below the button. Its items reach the window
        only, which may replace the whole editor. */
    void showStateMenu();
    bool isStateMenuShown() const noexcept { return stateMenuShown; }

    //==============================================================================
    // Preset display, category menu, stepping.
    juce::String getSelectedCategoryCode() const;
    /** Selects the first entry with that code; nothing when none matches. */
    void selectCategory (const juce::String& code);
    void rebuildCategoryList();
    juce::String getCategoryLabel (const juce::String& code) const;
    /** The category list's labels, headings included, in the list's order. */
    const juce::StringArray& getCategoryLabels() const noexcept { return categoryLabels; }
    void updatePresetDisplay();
    /** The preset files of a category that presetSourceFilter lets through, sorted by name ignoring case. */
    std::vector<PresetFileEntry> scanPresetFilesForCategory (const juce::String& code) const;
    /** Whether the category has any preset file (what the display needs, without the sort). */
    bool hasPresetFilesForCategory (const juce::String& code) const;
    /** Loads the preset delta entries away (-1 previous, +1 next) among the selected category's files that
        presetSourceFilter lets through; nothing when there is none. */
    void stepPreset (int delta);
    /** Whether the previous and next switches step: only with the crossfeed category selected (they load no
        graph layout). Otherwise they are shown unavailable and their tooltips say what they are for. */
    bool canStepPresets() const;

    /** The category menu and the codes of its items (item id = index + 1). */
    juce::PopupMenu buildCategoryMenu (juce::StringArray& itemCodes);
    void showPresetCategoryPopupMenu();
    /** What the menu's result does: a chosen item writes "selectedPresetCategory". */
    void handleCategoryMenuResult (int result, const juce::StringArray& itemCodes);
    bool isCategoryPopupShown() const noexcept { return categoryPopupShown; }
    const juce::StringArray& getCategoryCodes() const noexcept { return categoryCodes; }

    /** Which files the arrows and the display see (0 all, 1 factory, 2 user); "all" when unset. The editor
        binds it to its preset browser's ALL / FACTORY / USER choice. */
    std::function<int()> presetSourceFilter;

    //==============================================================================
    // Product state row.
    void handleProductStateAction (HorizontalButtonWDualToggle::ProductStateActionButton action);
    void syncProductStateButtons();
    bool isCopyArmed() const noexcept { return copyArmed; }

    void registerDemoTargets (TargetRegistry& registry);

    //==============================================================================
    // Children and layout, for the editor and the tests.
    bool isStandaloneForm() const noexcept { return standaloneForm; }
    HorizontalButtonWDualToggle& getPresetButton() noexcept { return *presetButton; }
    ToggleIconButtonComponent& getBypassButton() noexcept { return *bypassButton; }
    /** Null in the plug-in form. */
    ToggleIconButtonComponent* getAudioSettingsButton() noexcept { return audioSettingsButton.get(); }
    /** Null in the plug-in form. */
    InputMuteToggle* getMuteToggle() noexcept { return muteToggle.get(); }
    /** Null in the plug-in form. */
    ToggleIconButtonComponent* getOptionsButton() noexcept { return optionsButton.get(); }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::DrawableImage& getLogo() noexcept { return *logo; }
    bool isLogoShown() const noexcept { return logoShown; }
    /** Where the last layout fitted the logo (empty while it is hidden). */
    juce::Rectangle<int> getLogoArea() const noexcept { return logoArea; }
    PresetCategoryMenuLookAndFeel& getCategoryMenuLookAndFeel() noexcept { return *categoryMenuLookAndFeel; }

    /** Replaces the logo picture (an invalid image leaves the bar without a logo), tints it and lays out. */
    void setLogoSource (const juce::Image& source);
    /** The picture tinted: the colour's red, green and blue at each source pixel's alpha. */
    static juce::Image tintImage (const juce::Image& source, juce::Colour tint);
    /** The title's font: bold at that height. */
    static juce::Font titleFont (float height);

    /** Colours the logo and the title for what the window paints under them: the bar fills nothing, and the
        background picture under it may stay dark in a light theme. The theme's primary text where nothing lies
        under them. Called on every layout and theme change, and by the editor when its background changed. */
    void followWhatLiesUnder();
    juce::Colour getTitleInk() const noexcept { return titleInk.get(); }

    static constexpr int presetWidth = 520, controlSize = 30;

private:
    /** Where the logo and the title lie, for the colour that reads over them. */
    juce::Rectangle<int> titleInkArea() const;
    void applyTitleColour();
    void applyLogoTint();
    void applyMuteState (bool muted);
    void handleAudioSettingsClick();
    void switchAudioSettingsOffIfHidden();
    void setSwitchBack (int which);
    /** The previous and next switches as the selected category allows, with their tooltips once set. */
    void updateStepSwitches();
    /** Off the message thread: posts the call there (dropped once the bar is gone) and returns true. */
    bool postedToMessageThread (std::function<void (TopBarPanel&)> call);
    /** Visits the category's preset files, factory folder first, until the visitor returns false. */
    void forEachPresetFile (const juce::String& code,
                            const std::function<bool (const juce::File&, bool isFactory)>& visit) const;

    juce::AudioProcessorValueTreeState& state;
    NEVOLimiterAudioProcessor& processor;
    const bool standaloneForm;
    // Made on the message thread in the constructor; worker threads only copy it.
    juce::Component::SafePointer<TopBarPanel> selfPointer;

    InkLabel titleLabel;
    ReadableInk titleInk { ThemeColours::primaryText };
    std::unique_ptr<juce::DrawableImage> logo;
    juce::Image logoSource;
    bool logoShown = false;
    juce::Rectangle<int> logoArea;
    std::unique_ptr<ToggleIconButtonComponent> bypassButton;
    std::unique_ptr<HorizontalButtonWDualToggle> presetButton;
    std::unique_ptr<ButtonParameterBinding> bypassAttachment;
    std::unique_ptr<ToggleIconButtonComponent> audioSettingsButton;
    bool audioPlayerPanelVisible = false;
    NativeAudioSettingsDialog::DialogPointer nativeDialog;
    NativeAudioSettingsDialog::LookAndFeelOwner nativeDialogLookAndFeel;
    std::unique_ptr<InputMuteToggle> muteToggle;
    std::unique_ptr<ToggleIconButtonComponent> optionsButton;
    bool stateMenuShown = false;

    bool copyArmed = false;
    bool productStateShown = false;
    bool shownCopyArmed = false;
    int shownActiveSlot = -2;
    std::array<bool, 4> shownSlotFilled {};

    juce::StringArray categoryCodes, categoryLabels;
    int selectedCategoryIndex = -1;
    // The first language change sets the tooltips; until then the bar has none.
    bool tooltipsSet = false;
    bool categoryPopupShown = false;
    TargetRegistry* tourRegistry = nullptr;
    std::unique_ptr<PresetCategoryMenuLookAndFeel> categoryMenuLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarPanel)
};
