#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/RoundedDropDownContainer.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/**
    The colour-theme drawer: edits the eight theme seeds live (four colours, three amounts, a flag),
    keeps up to 32 undo steps, offers ten built-in themes and four user slots, and picks the animated
    background style. Edits are written to "color_theme.json" 400 ms after the last one, and at once
    when the panel goes with an edit pending. Message thread; localeChanged accepts any thread.
*/
class ColorPanel : public juce::Component, public LocaleListener, public juce::ChangeListener, public juce::Timer
{
public:
    static constexpr int maxUndoSteps = 32;
    static constexpr int saveDelayMs = 400;
    static constexpr int numBackgroundStyles = 27;

    //==============================================================================
    /** A seed colour: name, description, hex entry and a swatch that opens the picker. */
    class ColourRow : public juce::Component
    {
    public:
        ColourRow();

        std::function<void (juce::Colour)> onChange;

        /** Opaque colour shown in the entry ("#RRGGBB") and the swatch; reported when notify is set. */
        void setColour (juce::Colour colour, bool notify);
        /** Parses the entry; a text that does not parse is put back to the current colour. */
        void commitHexText();
        void updateContrast();

        juce::Colour getColour() const noexcept { return currentColour; }
        juce::Label& getNameLabel() noexcept { return nameLabel; }
        juce::Label& getDescriptionLabel() noexcept { return descriptionLabel; }
        juce::TextEditor& getHexEntry() noexcept { return hexEntry; }
        juce::TextButton& getSwatch() noexcept { return swatch; }
        /** The text colour on the entry: black or white, whichever reads on the colour. */
        juce::Colour getInkColour() const noexcept { return ink; }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label nameLabel, descriptionLabel;
        juce::TextEditor hexEntry;
        juce::TextButton swatch;
        juce::Colour currentColour, ink;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourRow)
    };

    /** An amount from 0 to 100 % (bipolar: -100 to +100 %) on a slider with its value label. */
    class PastelRow : public juce::Component
    {
    public:
        PastelRow() : PastelRow (false) {}

        std::function<void (float)> onChange;

        /** Sets the amount without reporting it. */
        void setAmount (float newAmount);
        float getAmount() const noexcept { return amount; }
        void refreshColours();

        juce::Label& getNameLabel() noexcept { return nameLabel; }
        juce::Label& getDescriptionLabel() noexcept { return descriptionLabel; }
        juce::Label& getValueLabel() noexcept { return valueLabel; }
        juce::Slider& getSlider() noexcept { return slider; }

        void paint (juce::Graphics& g) override;
        void resized() override;

    protected:
        explicit PastelRow (bool bipolar);

    private:
        void updateValueLabel();

        const bool bipolar;
        juce::Label nameLabel, descriptionLabel, valueLabel;
        juce::Slider slider;
        float amount = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PastelRow)
    };

    class BipolarPastelRow : public PastelRow
    {
    public:
        BipolarPastelRow() : PastelRow (true) {}
    };

    /** An on/off flag on a text button. */
    class ToggleRow : public juce::Component
    {
    public:
        ToggleRow();

        std::function<void (bool)> onChange;

        /** Sets the state without reporting it. */
        void setState (bool newState);
        bool getState() const noexcept { return state; }
        void updateStateText();
        void refreshColours();

        juce::Label& getNameLabel() noexcept { return nameLabel; }
        juce::Label& getDescriptionLabel() noexcept { return descriptionLabel; }
        juce::TextButton& getButton() noexcept { return button; }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label nameLabel, descriptionLabel;
        juce::TextButton button;
        bool state = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleRow)
    };

    /** The colour picker a swatch opens over the panel. */
    class ColourPickerCallout : public juce::Component, public juce::ChangeListener
    {
    public:
        ColourPickerCallout (juce::Colour initial, std::function<void (juce::Colour)> onColourChanged);
        ~ColourPickerCallout() override;

        std::function<void()> onClose;

        juce::ColourSelector& getSelector() noexcept { return selector; }
        juce::TextButton& getCloseButton() noexcept { return closeButton; }

        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::ColourSelector selector;
        juce::TextButton closeButton;
        std::function<void (juce::Colour)> onColourChanged;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourPickerCallout)
    };

    /** The round button of the built-in themes and the user slots. */
    class PresetCircleButton : public juce::TextButton
    {
    public:
        PresetCircleButton() = default;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    /** The slot menu's look: dark plates, accent highlight, gradient outline. */
    class UserSlotMenuLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        UserSlotMenuLookAndFeel();
        void applyThemeColours();

        juce::Font getPopupMenuFont() override;
        void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
    };

    struct UserSlot
    {
        ThemeSeeds seeds;
        bool occupied = false;
    };

    //==============================================================================
    explicit ColorPanel (juce::AudioProcessorValueTreeState& state);
    ~ColorPanel() override;

    std::function<void()> onClose;
    /** Set by the editor when it opens the drawer (editor below 700 px high). */
    bool compactLayout = false;
    /** Set by the editor: the drawer and the cards give the look, the panel paints nothing. */
    bool drawerHosted = false;

    void registerDemoTargets (TargetRegistry& registry);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void localeChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    void showPickerForRow (ColourRow& row);
    void closePicker();

    /** Reads the four slots from the file. */
    void loadUserSlots();
    /** Writes the current seeds and the slots this panel changed, keeping the others as the file has them,
        then takes the file's slots as its own. */
    void saveUserSlots();
    /** Opens the menu of slot 0 to 3. */
    void handleUserSlotClicked (int slot);
    /** What the menu's result does: 1 load, 2 store, 3 clear; anything else nothing. */
    void applyUserSlotMenuResult (int slot, int result);
    /** The slot menu's items, as handleUserSlotClicked builds it. */
    juce::PopupMenu buildUserSlotMenu (int slot) const;
    void updateUserSlotButtons();

    /** The picker's background, also the panel's own when it is not hosted in a drawer. */
    static void paintPanelBackground (juce::Graphics& g, juce::Rectangle<int> area);

    /** The 27 background style names in the current language. */
    static juce::StringArray buildBackgroundStyleOptions();

    // Read by the tests and the screenshots.
    const ThemeSeeds& getEditedSeeds() const noexcept { return editedSeeds; }
    size_t getUndoDepth() const noexcept { return undoStack.size(); }
    const UserSlot& getUserSlot (int slot) const { return userSlots[(size_t) slot]; }
    ColourRow& getColourRow (int index) { return colourRows[(size_t) index]; }
    PastelRow& getPastelRow() noexcept { return pastelRow; }
    ToggleRow& getToggleRow() noexcept { return toggleRow; }
    BipolarPastelRow& getBipolarRow (int index) { return bipolarRows[(size_t) index]; }
    PresetCircleButton& getPresetCircle (int index) { return presetCircles[(size_t) index]; }
    PresetCircleButton& getUserSlotButton (int slot) { return userSlotButtons[(size_t) slot]; }
    HorizontalButton& getUndoButton() noexcept { return undoButton; }
    HorizontalButton& getSaveButton() noexcept { return saveButton; }
    HorizontalButton& getDoneButton() noexcept { return doneButton; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return closeButton; }
    RoundedDropDownContainer& getBackgroundStyleDropdown() noexcept { return backgroundStyleDropdown; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }
    ColourPickerCallout* getPicker() const noexcept { return picker.get(); }
    UserSlotMenuLookAndFeel& getMenuLookAndFeel() noexcept { return menuLookAndFeel; }
    juce::Label& getSystemTitleLabel() noexcept { return systemTitleLabel; }

private:
    class ScrollContent : public juce::Component
    {
    };

    class SectionCard : public RoundedPanelBase
    {
    public:
        SectionCard();
    };

    class RowCard : public RoundedPanelBase
    {
    public:
        RowCard();
    };

    void applyEditedSeeds (bool pushUndo);
    void undo();
    void syncRowsFromSeeds();
    void refreshColours();
    void setupColourRow (ColourRow& row, std::function<void (ThemeSeeds&, juce::Colour)> write);
    void setupPresetCircle (PresetCircleButton& button, const juce::String& text, std::function<void()> action);
    void layoutPresetRow (juce::Rectangle<int> area, int first, int size);
    juce::Button* presetSequenceButton (int index);

    juce::AudioProcessorValueTreeState& parameters;
    bool updating = false;
    ThemeSeeds editedSeeds;

    ScrollContent content;
    juce::Viewport viewport;
    std::array<SectionCard, 5> sectionCards;
    std::array<RowCard, 8> rowCards;
    juce::Label systemTitleLabel, titleLabel, subtitleLabel, backgroundHeadingLabel, presetsHeadingLabel;
    RoundedDropDownContainer backgroundStyleDropdown;
    ToggleIconButtonComponent closeButton;

    std::array<ColourRow, 4> colourRows;
    PastelRow pastelRow;
    ToggleRow toggleRow;
    std::array<BipolarPastelRow, 2> bipolarRows;

    std::array<PresetCircleButton, 10> presetCircles;
    std::array<PresetCircleButton, 4> userSlotButtons;
    HorizontalButton undoButton { {} }, saveButton { {} }, doneButton { {} };

    std::unique_ptr<ColourPickerCallout> picker;
    UserSlotMenuLookAndFeel menuLookAndFeel;

    std::vector<ThemeSeeds> undoStack;
    std::array<UserSlot, 4> userSlots;
    /** Slots stored or cleared here since the file was last read: only these overwrite the file's. */
    std::array<bool, 4> slotChanged {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPanel)
};
