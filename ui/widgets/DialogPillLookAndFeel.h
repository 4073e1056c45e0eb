#pragma once

#include "ui/widgets/LabelFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The fixed colours of the preset dialogs; a theme change never reaches them. */
namespace DialogColours
{
inline const juce::Colour contrastLight { 0xffffffff };
inline const juce::Colour contrastDark { 0xff060010 };
inline const juce::Colour headerGrey { 0xff8b8b8b };
inline const juce::Colour hintText { 0xff808080 };
} // namespace DialogColours

/** White below a perceived brightness of 0.55, else the near-black; the alpha byte from the argument
    (clamped to 0..1), the background's own alpha ignored. */
juce::Colour getContrastingTextColour (juce::Colour background, float alpha);

/** Transparent button fills and both text colours in contrast to the theme's button surface. */
void applyDialogPillButtonColours (juce::LookAndFeel& lookAndFeel);

/** Fills a dialog card's rounded body (1 px in from the bounds) with the surface colour and strokes the theme's
    frame gradient around it. */
void drawDialogCardFrame (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour surface);

/** Draws a dialog button as a pill: dark body, gradient outline, centred contrasting text. The same in
    every button state. */
struct DialogPillDrawing
{
    static void drawBackground (juce::Graphics& g, juce::Button& button);
    static void drawText (juce::Graphics& g, juce::TextButton& button);
    /** Where the caption goes: clear of the rounded ends. */
    static juce::Rectangle<float> captionBox (const juce::Button& button);
    /** The caption fitted to its box: smaller, then on two lines between words, never split inside one. */
    static TextFit fitCaption (const juce::TextButton& button);
};

/** The pill look shared by one dialog family; the instance lives until process exit. */
class DialogPillButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DialogPillButtonLookAndFeel();

    static DialogPillButtonLookAndFeel& getSharedInstance();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override;
};

/** The pill look owned by one preset dialog. */
class PresetDialogPillButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetDialogPillButtonLookAndFeel();

    /** The four colours of applyDialogPillButtonColours, again from the current theme. */
    void applyColours();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override;
};

/** The preset-type drop-down of the save dialog: a rounded box with a chevron and a popup whose items
    written "--- TEXT ---" are drawn as section headers. Its colours are set by the dialog. */
class PresetTypeDropdownLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr int popupBorder = 5;

    static bool isHeaderText (const juce::String& text);

    /** The separator and header rules: the colour in contrast to the popup's surface at alpha 0.2, so they
        show on a dark and on a light surface alike. */
    static juce::Colour getRuleColour();

    juce::Font getPopupMenuFont() override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override { return popupBorder; }

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                       juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
};
