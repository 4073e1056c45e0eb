/*
 * Shows a caption beside a read-only help text, both in a colour that follows what lies behind the
 * panel. The text is kept in helpText, so it outlasts the editor, which is created once the panel
 * is visible in its tree and destroyed when the panel itself is hidden. Layout, movement and theme
 * changes update ink, the colour that caption and editor share. The helpers that fill, colour and
 * place the editor leave it alone while there is none, so text and size may be set at any time.
 */
#include "ui/panels/HelpPanel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/VisibleInTree.h"

namespace
{
// Both arrays list the languages in the same order, and localizedText picks from either with the
// same parameters, so a new language belongs at the same position in both.
LanguageTextArray captionTexts { "HELP", "ПОМОЩЬ", "ヘルプ", "AJUDA", "HILFE", "AYUDA", "AIDE" };
LanguageTextArray defaultTexts { "Hover over any parameter to see detailed information.",
                                 "Наведите курсор на любой параметр, чтобы увидеть подробную информацию.",
                                 "パラメータにマウスを重ねると詳細情報が表示されます。",
                                 "Passe o mouse sobre qualquer parâmetro para ver informações detalhadas.",
                                 "Bewegen Sie die Maus über einen Parameter, um detaillierte Informationen zu sehen.",
                                 "Pase el ratón sobre cualquier parámetro para ver información detallada.",
                                 "Survolez n'importe quel paramètre pour voir des informations détaillées." };

// Shared by paintContent and placeTextArea, which keeps the caption and the text from overlapping.
constexpr int captionWidth = 80;
} // namespace

HelpPanel::HelpPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor&)
    : RoundedPanelBase (15.0f), parameters (state)
{
    LocaleManager::getInstance().addListener (this);
    setOutlineThickness (1.4f);
    setFillTransparent (true);
    applyLookAndFeelColours();
    if (&getLookAndFeel() != &lookAndFeel)
        setLookAndFeel (&lookAndFeel);

    // There is no editor yet, so this stores the default text for getTextArea to fill in later.
    showDefaultText();
}

juce::TextEditor& HelpPanel::getTextArea()
{
    if (textArea == nullptr)
    {
        textArea = std::make_unique<juce::TextEditor>();
        textArea->setFont (makeFont (16.0f));
        textArea->applyFontToAllText (makeFont (16.0f));
        applyEditorColours();
        textArea->setJustification (juce::Justification::topLeft);
        textArea->setMultiLine (true, true);
        textArea->setReadOnly (true);
        textArea->setCaretVisible (false);
        textArea->setScrollbarsShown (false);
        // Placed and filled here because resized and setHelpText may already have run while there
        // was no editor.
        placeTextArea();
        showHelpText();
        addAndMakeVisible (*textArea);
    }
    return *textArea;
}

void HelpPanel::visibilityChanged()
{
    // A panel that is itself visible but sits under a hidden parent matches neither branch and
    // keeps whatever editor it has.
    if (isVisibleInTree (*this))
    {
        getTextArea();
        followWhatLiesUnder();
    }
    else if (! isVisible() && textArea != nullptr)
    {
        // Hidden itself: the text editor goes with the polling it keeps; the text stays for the next one.
        removeChildComponent (textArea.get());
        textArea.reset();
    }
}

// Joining a parent that is already shown can make the panel visible in the tree without its own
// visible flag changing, so the same check runs here.
void HelpPanel::parentHierarchyChanged() { visibilityChanged(); }

HelpPanel::~HelpPanel()
{
    LocaleManager::getInstance().removeListener (this);
    // The look-and-feel is a member and is destroyed before the component base, so the base must
    // stop pointing to it first.
    setLookAndFeel (nullptr);
}

juce::String HelpPanel::getDefaultText() const { return localizedText (defaultTexts, parameters); }

void HelpPanel::setHelpText (const juce::String& text)
{
    helpText = text;
    showHelpText();
    repaint();
}

void HelpPanel::showHelpText()
{
    if (textArea == nullptr)
        return;
    textArea->setText (helpText, juce::dontSendNotification);
    // The colour id only affects text inserted later, so the text already in the editor is
    // recoloured separately.
    textArea->applyColourToAllText (ink.get());
    textArea->setColour (juce::TextEditor::textColourId, ink.get());
}

void HelpPanel::showDefaultText() { setHelpText (getDefaultText()); }

void HelpPanel::localeChanged()
{
    if (postUnlessOnMessageThread (this, [] (HelpPanel& panel) { panel.localeChanged(); }))
        return;

    // Replaces whatever help text was showing: helpText is a plain string, with nothing to look up
    // its translation by.
    showDefaultText();
    repaint();
}

void HelpPanel::refreshTheme()
{
    // The result of follow is ignored here, because the look-and-feel and editor colours must be
    // reloaded for the new theme even if the ink stays the same.
    ink.follow (*this, inkArea(), ThemeColours::primaryText);
    applyEditorColours();
    repaint();
}

juce::Rectangle<int> HelpPanel::inkArea() const { return getLocalBounds().reduced (2); }

void HelpPanel::followWhatLiesUnder()
{
    if (! isVisible())
        return;
    // A false result ends the work here, which spares a recolouring and a repaint on each move or
    // resize that does not need them.
    if (! ink.follow (*this, inkArea(), ThemeColours::primaryText))
        return;
    applyEditorColours();
    repaint();
}

// The colours are copied into the look-and-feel by value, so this has to run again after a theme
// change. Alpha 0x4c is 76 of 255, about 30 percent opaque.
void HelpPanel::applyLookAndFeelColours()
{
    const auto text = ThemeColours::primaryText;
    const auto shade = ThemeColours::bg000000V2;
    const auto accent = ThemeColours::accentPrimary;
    const auto clear = juce::Colours::transparentBlack;
    const std::pair<int, juce::Colour> colours[] {
        { juce::PopupMenu::backgroundColourId, shade.withAlpha ((juce::uint8) 0x4c) },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffa6dbff) },
        { juce::PopupMenu::highlightedTextColourId, text },
        { juce::PopupMenu::headerTextColourId, accent },
        { juce::ComboBox::backgroundColourId, shade.withAlpha ((juce::uint8) 0x4c) },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::outlineColourId, ThemeColours::greyMid },
        { juce::ComboBox::buttonColourId, accent },
        { juce::ComboBox::arrowColourId, text },
        { juce::ComboBox::focusedOutlineColourId, accent },
        { juce::ScrollBar::thumbColourId, text.withAlpha ((juce::uint8) 0x4c) },
        { juce::ScrollBar::trackColourId, clear },
        { juce::TooltipWindow::textColourId, text },
        { juce::TooltipWindow::backgroundColourId, shade.withAlpha ((juce::uint8) 0xcf) },
        { juce::TooltipWindow::outlineColourId, accent },
    };
    for (const auto& [id, colour] : colours)
        lookAndFeel.setColour (id, colour);
}

void HelpPanel::applyEditorColours()
{
    applyLookAndFeelColours();
    // The look-and-feel is already up to date at this point; only the editor's own colours are
    // skipped.
    if (textArea == nullptr)
        return;
    auto& area = *textArea;
    const auto text = ink.get();
    area.setColour (juce::TextEditor::textColourId, text);
    area.setColour (juce::TextEditor::highlightedTextColourId, text);
    area.setColour (juce::CaretComponent::caretColourId, text);
    area.setColour (juce::TextEditor::highlightColourId, text.withAlpha ((juce::uint8) 0x2e));
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId })
        area.setColour (id, juce::Colours::transparentBlack);
    area.applyColourToAllText (text);
    area.setColour (juce::TextEditor::textColourId, text);
}

void HelpPanel::resized()
{
    placeTextArea();
    followWhatLiesUnder();
}

void HelpPanel::moved() { followWhatLiesUnder(); }

void HelpPanel::placeTextArea()
{
    if (textArea == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    // Each step takes no more than the space left, so no size goes negative. At 500 by 60 the
    // caption takes 80, the gap 15 and the top 3, which gives the editor x 95, y 3, width 395 and
    // height 54. At width 90 the gap shrinks to 10 and the editor's width is 0.
    const int caption = juce::jmin (w, captionWidth);
    const int gap = juce::jmin (w - caption, 15);
    const int top = juce::jmin (h, 3);
    const int r = w - caption - gap;
    const int s = h - top;
    textArea->setBounds (caption + gap, top, r - juce::jmin (r, 10), s - juce::jmin (s, 3));
}

void HelpPanel::paintContent (juce::Graphics& g)
{
    // Painted while a parent was shown after the panel: the text area is made now, and painted with it.
    if (textArea == nullptr)
        getTextArea();
    g.setColour (ink.get());
    g.setFont (makeFont (16.0f, true));
    g.drawText (localizedText (captionTexts, parameters),
                juce::Rectangle<int> (0, 0, juce::jmin (getWidth(), captionWidth), getHeight()),
                juce::Justification::centred, true);
}
