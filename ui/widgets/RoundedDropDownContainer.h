#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The editor's drop-down list: a combo box on a themed rounded surface (card or pill), with its own
    look-and-feel for the closed box and the popup, an optional choice-parameter attachment and
    listeners for selection changes. Captions are shown in capitals; stored texts keep their case (the
    box's label keeps the item's own text, which the combo box compares to tell its selection).
    Message thread only.
*/
class RoundedDropDownContainer : public juce::Component,
                                 public juce::SettableTooltipClient,
                                 public Theme::ThemeRefreshable
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** index is -1 when nothing is selected. */
        virtual void dropDownSelectionChanged (RoundedDropDownContainer* container, int selectedIndex) = 0;
    };

    class DropDownLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit DropDownLookAndFeel (RoundedDropDownContainer* owner);

        /** Sets the nine colour ids the box and the popup read on this look-and-feel. */
        void applyThemeColours();

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                                 const juce::PopupMenu::Options&) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        /** The combo box's label shows its text in capitals; its own text keeps the item's case. */
        void drawLabel (juce::Graphics&, juce::Label&) override;

    private:
        float fontHeight() const;

        RoundedDropDownContainer* owner;
    };

    RoundedDropDownContainer();
    ~RoundedDropDownContainer() override;

    /** Item ids are index + 1; empty texts are skipped by the box but keep their index. The first item
        is selected silently; listeners are not told. */
    void setItems (const juce::StringArray& items);
    /** New texts for the items with ids 1 to n in place: no rebuild, no notification, the selection kept. */
    void renameItems (const juce::StringArray& texts);
    /** Selects silently; an index with no item clears the selection. */
    void setSelectedItemIndex (int index);
    int getSelectedItemIndex() const;
    juce::String getItemText (int index) const;
    juce::String getSelectedItemText() const;

    void setFontHeight (float height);
    float getFontHeight() const noexcept { return fontHeight; }
    void setPillStyle();
    int getSurfaceStyle() const noexcept { return surfaceStyle; }

    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    void detachFromParameter();
    bool isAttached() const noexcept { return attachment != nullptr; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void setTooltip (const juce::String& newTooltip) override;

    void refreshTheme() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::ComboBox& getComboBox() noexcept { return comboBox; }
    DropDownLookAndFeel& getDropDownLookAndFeel() noexcept { return *lookAndFeel; }

private:
    void setupComboBox();
    void applyThemeColours();
    void syncComboTheme();
    void scheduleAsyncComboThemeSync();
    void handleSelectionChange();

    std::unique_ptr<DropDownLookAndFeel> lookAndFeel;
    juce::ComboBox comboBox;
    std::unique_ptr<ComboBoxParameterBinding> attachment;
    float fontHeight = 16.0f;
    int surfaceStyle = 0;
    juce::ListenerList<Listener> listeners;
    juce::StringArray items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedDropDownContainer)
};
