// The preset browser's question and notice cards.

#include "presets/ui/PresetDialogs.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
// Draws the preset cards, lays out their buttons and delivers the user's answer. The show
// functions build a card, store its callbacks, put it on the overlay layer and return ownership to
// the caller, who must keep the pointer while the card is open. A click takes the callback out of
// the card, removes the card from its parent and posts the callback to the message queue, so it
// runs after the click handler has returned and may destroy the card. Message cards share
// painting, locale and theme handling through a base class; the confirm card does this work itself
// with a shared button look.
void removeFromParent (juce::Component& dialog)
{
    if (auto* parent = dialog.getParentComponent())
        parent->removeChildComponent (&dialog);
}

// The contrast is computed against the button surface, not the card background. Both toggle states
// get the same colour so the text does not change with the state.
void setPillTextColours (std::initializer_list<juce::TextButton*> buttons)
{
    const auto text = getContrastingTextColour (ThemeColours::buttonSurface, 1.0f);
    for (auto* button : buttons)
    {
        button->setColour (juce::TextButton::textColourOffId, text);
        button->setColour (juce::TextButton::textColourOnId, text);
    }
}

juce::Path cardBody (int w, int h)
{
    juce::Path body;
    // Inset by 2 px on each side: a 450 by 250 card gets a body of 446 by 246. The lower limit of
    // zero keeps the size valid while a component is smaller than the inset.
    body.addRoundedRectangle (2.0f, 2.0f, juce::jmax ((float) w - 4.0f, 0.0f), juce::jmax ((float) h - 4.0f, 0.0f),
                              10.0f);
    return body;
}

// The layer receives only a reference, so the returned pointer is the sole owner seen here.
// Destroying it before a click closes the card without running a callback.
template <typename Dialog>
std::unique_ptr<Dialog> showOn (DialogOverlayLayer& layer, std::unique_ptr<Dialog> dialog)
{
    layer.showDialog (*dialog);
    return dialog;
}
} // namespace

void PresetDialogParts::paintCard (juce::Graphics& g, int w, int h, float glowRadius)
{
    // One path serves the fill, the frame and the glow, so the glow cannot spill over the rounded
    // corners.
    const auto body = cardBody (w, h);
    g.setColour (ThemeColours::windowBackground);
    g.fillPath (body);

    const auto fw = (float) w, fh = (float) h;
    juce::ColourGradient frame (ThemeColours::frameGradientStart, 2.0f, 2.0f, ThemeColours::frameGradientEnd, fw - 2.0f,
                                fh - 2.0f, false);
    frame.addColour (0.5, ThemeColours::frameGradientMid);
    g.setGradientFill (frame);
    // The 2 px stroke is centred on the path, so it covers 1 to 3 px from the component's edge and
    // is not clipped.
    g.strokePath (body, juce::PathStrokeType (2.0f));

    // A radius of zero would place both gradient points on the same spot, so the glow is left out.
    if (glowRadius > 0.0f)
    {
        // The glow is radial around a point 30 percent down the card, and the second point only
        // sets the radius. On a 450 by 250 card the centre is at 225, 75.
        g.setGradientFill (juce::ColourGradient (ThemeColours::glowCentre, fw / 2.0f, 0.3f * fh, ThemeColours::glowEdge,
                                                 fw / 2.0f + glowRadius, 0.3f * fh, true));
        g.fillPath (body);
    }
}

// The largest radius that keeps the glow within the sides and above the bottom frame. The glow
// centre leaves 70 percent of the height below it, so 450 by 250 gives the smaller of 225 and 175
// - 4, which is 171.
float PresetDialogParts::glowRadiusInside (int w, int h)
{
    // The frame's inner edge is 3 px above the bottom; one more pixel of margin.
    return juce::jmax (0.0f, juce::jmin ((float) w / 2.0f, 0.7f * (float) h - 4.0f));
}

void PresetDialogParts::paintTitle (juce::Graphics& g, int w, const juce::String& title)
{
    g.setFont (makeFont (24.0f, true));
    g.setColour (getContrastingTextColour (ThemeColours::windowBackground, 1.0f));
    // Leaves 20 px free on each side; a title that is too long is shortened with an ellipsis.
    g.drawText (title, juce::Rectangle<int> (20, 15, juce::jmax (w - 40, 0), 35), juce::Justification::centredTop,
                true);
}

void PresetDialogParts::post (std::function<void()> callback)
{
    // An empty callback is dropped here, because calling it later from the message queue would
    // throw.
    if (callback)
        juce::MessageManager::callAsync (std::move (callback));
}

// Pass the callback to run first and the one to discard second. Both are cleared before the card
// leaves its parent, so a second click on either button finds nothing to run. The callback is
// posted last, and nothing touches the dialog after that.
void PresetDialogParts::leaveAndPost (juce::Component& dialog, std::function<void()>& callback,
                                      std::function<void()>& other)
{
    auto taken = std::move (callback);
    callback = nullptr;
    other = nullptr;
    removeFromParent (dialog);
    post (std::move (taken));
}

//==============================================================================
PresetMessageCard::PresetMessageCard (int width, int height)
{
    // The rounded corners leave parts of the component unpainted, so whatever lies behind has to
    // be drawn too.
    setOpaque (false);
    LocaleManager::getInstance().addListener (this);
    // While the base constructor runs, a derived class's resized cannot be reached, so this call
    // does not place any buttons. That is why each derived constructor calls resized itself.
    setSize (width, height);
}

PresetMessageCard::~PresetMessageCard()
{
    LocaleManager::getInstance().removeListener (this);
    detachPills();
}

// The button is remembered by address for later theme changes and for detaching, so it has to stay
// alive until detachPills has run.
void PresetMessageCard::addPill (juce::TextButton& button, std::function<void()> onClick)
{
    button.setLookAndFeel (&pillLook);
    button.onClick = std::move (onClick);
    addAndMakeVisible (button);
    pills.add (&button);
    setPillTextColours ({ &button });
}

// The buttons must let go of the look before it is destroyed. Clearing the list makes a second
// call harmless, which matters because both the derived and the base destructor call this.
void PresetMessageCard::detachPills()
{
    for (auto* button : pills)
        button->setLookAndFeel (nullptr);
    pills.clear();
}

void PresetMessageCard::localeChanged()
{
    // A locale change may arrive on another thread, but components may only be changed on the
    // message thread. The call is then repeated there, and the weak reference covers a card that
    // is destroyed in the meantime.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync (
            [safe = juce::WeakReference<PresetMessageCard> (this)]
            {
                if (safe != nullptr)
                    safe->localeChanged();
            });
        return;
    }
    // Button captions are stored in the buttons and have to be set again; the title and message
    // are fetched anew by the repaint.
    applyTexts();
    repaint();
}

void PresetMessageCard::refreshTheme()
{
    // The text colour is set on each button, not in the look, so it has to be renewed separately
    // after the look's colours.
    pillLook.applyColours();
    for (auto* button : pills)
        setPillTextColours ({ button });
    repaint();
}

void PresetMessageCard::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    PresetDialogParts::paintCard (g, w, h, (float) w / 2.0f);
    PresetDialogParts::paintTitle (g, w, getTitleText());
    g.setFont (makeFont (16.0f));
    g.setColour (getContrastingTextColour (ThemeColours::windowBackground, 0.85f));
    // The message area ends at y = 170. The lowest of the message cards here is 230 high and
    // starts its button at 230 - 60 = 170, so text and buttons do not overlap.
    g.drawFittedText (getMessageText(), 30, 70, juce::jmax (w - 60, 0), 100, juce::Justification::centred, 4);
}

//==============================================================================
CustomPresetResaveDialog::CustomPresetResaveDialog (const juce::String& text)
    : PresetMessageCard (520, 240), message (text)
{
    // The order matters: the buttons are added first, then given their captions, and finally
    // placed, because the base constructor set the size before they were part of the card.
    addPill (confirmButton, [this] { onConfirm(); });
    addPill (cancelButton, [this] { onCancel(); });
    applyTexts();
    resized();
}

// Detaches while the derived part still exists; the base destructor then finds an empty list.
CustomPresetResaveDialog::~CustomPresetResaveDialog() { detachPills(); }

juce::String CustomPresetResaveDialog::getTitleText() const { return tr ("presetdialog_resave_title"); }

void CustomPresetResaveDialog::applyTexts()
{
    confirmButton.setButtonText (tr ("presetdialog_confirm_button"));
    cancelButton.setButtonText (tr ("presetdialog_cancel_button"));
}

// Confirming discards the cancel callback and cancelling discards the confirm callback, so at most
// one of them ever runs.
void CustomPresetResaveDialog::onConfirm() { PresetDialogParts::leaveAndPost (*this, confirmCallback, cancelCallback); }

void CustomPresetResaveDialog::onCancel() { PresetDialogParts::leaveAndPost (*this, cancelCallback, confirmCallback); }

void CustomPresetResaveDialog::resized()
{
    const auto y = getHeight() - 60;
    cancelButton.setBounds (20, y, 140, 40);
    // At the initial width of 520 the button spans 360 to 500, mirroring the 20 px margin of the
    // cancel button, which spans 20 to 160.
    confirmButton.setBounds (juce::jmax (getWidth() - 40, 0) - 120, y, 140, 40);
}

//==============================================================================
CustomPresetDeleteDialog::CustomPresetDeleteDialog (const juce::String& name)
    : PresetMessageCard (450, 250), presetName (name)
{
    // The delete card follows the same sequence of adding, captioning and placing its buttons.
    addPill (deleteButton, [this] { onDelete(); });
    addPill (cancelButton, [this] { onCancel(); });
    applyTexts();
    resized();
}

CustomPresetDeleteDialog::~CustomPresetDeleteDialog() { detachPills(); }

juce::String CustomPresetDeleteDialog::getTitleText() const { return tr ("presetdialog_delete_title"); }

juce::String CustomPresetDeleteDialog::getMessageText() const
{
    // Split on the placeholder so that a name which itself holds "{0}" is inserted as it is.
    const auto text = tr ("presetdialog_delete_confirmation_message");
    // Copies the text piece by piece and never searches the inserted name. "Delete {0}?" with the
    // name "A{0}" gives "Delete A{0}?". Several placeholders are all filled, and a text without
    // one is returned unchanged.
    juce::String result;
    for (int start = 0;;)
    {
        const auto at = text.indexOf (start, "{0}");
        if (at < 0)
        {
            result << text.substring (start);
            return result;
        }
        result << text.substring (start, at) << presetName;
        // Continues behind the placeholder, which is three characters long.
        start = at + 3;
    }
}

void CustomPresetDeleteDialog::applyTexts()
{
    deleteButton.setButtonText (tr ("presetdialog_delete_button"));
    cancelButton.setButtonText (tr ("presetdialog_cancel_button"));
}

void CustomPresetDeleteDialog::onDelete() { PresetDialogParts::leaveAndPost (*this, deleteCallback, cancelCallback); }

void CustomPresetDeleteDialog::onCancel() { PresetDialogParts::leaveAndPost (*this, cancelCallback, deleteCallback); }

void CustomPresetDeleteDialog::resized()
{
    const auto y = getHeight() - 60;
    cancelButton.setBounds (20, y, 120, 40);
    // At a width of 450 the button spans 310 to 430, which leaves the same 20 px at the right as
    // the cancel button has at the left.
    deleteButton.setBounds (juce::jmax (getWidth() - 40, 0) - 100, y, 120, 40);
}

//==============================================================================
CustomNoticeDialog::CustomNoticeDialog (const juce::String& titleText, const juce::String& messageText)
    : PresetMessageCard (450, 230), title (titleText), message (messageText)
{
    addPill (okButton, [this] { onOk(); });
    applyTexts();
    resized();
}

CustomNoticeDialog::~CustomNoticeDialog() { detachPills(); }

void CustomNoticeDialog::applyTexts() { okButton.setButtonText (tr ("presetdialog_ok_button")); }

void CustomNoticeDialog::onOk()
{
    // A notice has only one outcome, so an empty local stands in for the second callback that
    // leaveAndPost expects.
    std::function<void()> none;
    PresetDialogParts::leaveAndPost (*this, okCallback, none);
}

void CustomNoticeDialog::resized()
{
    // At a width of 450 this gives x = 410 / 2 - 40 = 165, so the 120 px button ends at 285 and is
    // centred.
    okButton.setBounds (juce::jmax (getWidth() - 40, 0) / 2 - 40, getHeight() - 60, 120, 40);
}

//==============================================================================
CustomConfirmDialog::CustomConfirmDialog (const juce::String& titleText, const juce::String& messageText,
                                          const juce::String& confirmText, const juce::String& cancelText)
    : title (titleText), message (messageText)
{
    setOpaque (false);
    // The button look is shared, so its colours are brought up to date whenever a card is created.
    // The captions arrive as finished texts and are not translated again on a locale change.
    auto& shared = DialogPillButtonLookAndFeel::getSharedInstance();
    applyDialogPillButtonColours (shared);
    confirmButton.setButtonText (confirmText);
    cancelButton.setButtonText (cancelText);
    confirmButton.onClick = [this] { onResult (true); };
    cancelButton.onClick = [this] { onResult (false); };
    for (auto* button : { &confirmButton, &cancelButton })
    {
        button->setLookAndFeel (&shared);
        addAndMakeVisible (*button);
    }
    setPillTextColours ({ &confirmButton, &cancelButton });
    // Sets the size last, when the buttons already exist. Being in this class's own constructor,
    // the call reaches its resized and places them without a separate call.
    setSize (450, 250);
}

CustomConfirmDialog::~CustomConfirmDialog()
{
    // Only the buttons let go of the look; the shared instance stays in place for other users.
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

// Worked out from the present size on each paint, so nothing has to be kept in step when the card
// is resized or turns compact.
CustomConfirmDialog::TextLayout CustomConfirmDialog::getTextLayout() const
{
    const auto compact = isCompact();
    const auto w = getWidth(), h = getHeight();
    const auto m = compact ? 12 : 20;

    TextLayout layout;
    layout.titleHeight = compact ? 18.0f : 24.0f;
    layout.messageHeight = compact ? 13.0f : 16.0f;
    layout.titleArea = { m, m, juce::jmax (w - 2 * m, 0), 40 };

    // Space at the bottom is reserved for the buttons. In the regular layout a 450 by 250 card has
    // bottom 174 and top 70, so the message area is 390 wide and 104 high. On a very low card the
    // top moves up to the bottom and the height becomes zero instead of negative.
    const auto bottom = h - (compact ? 66 : 76);
    const auto top = juce::jmin (bottom, compact ? 50 : 70);
    const auto x = compact ? 16 : 30;
    const auto width = juce::jmax (w - 2 * x, 0);
    layout.messageArea = { x, top, width, juce::jmax (bottom - top, 0) };

    const auto lineHeight = makeFont (layout.messageHeight).getHeight() + 4.0f;
    // Whole lines only: with a line height of 20, an area 104 high gives 5. At least four lines
    // are allowed even in a small area, where drawFittedText may squeeze the text.
    layout.maxLines = juce::jmax (4, (int) ((float) layout.messageArea.getHeight() / lineHeight));

    // A message counts as a list when a line after the first begins directly with a list mark.
    // Such text is aligned to the left so that the marks stay in one column; other messages are
    // centred.
    const auto isList =
        message.contains ("\n-") || message.contains (juce::String ("\n") + juce::String::fromUTF8 ("\xe2\x80\xa2"));
    layout.justification = isList ? juce::Justification::topLeft : juce::Justification::centredTop;
    return layout;
}

// The stored callback is emptied before anything else happens, so the result is delivered at most
// once. The posted closure owns the callback and the answer and holds no pointer to the card,
// which may be destroyed before the closure runs.
void CustomConfirmDialog::onResult (bool confirmed)
{
    auto callback = std::move (resultCallback);
    resultCallback = nullptr;
    removeFromParent (*this);
    if (callback)
        juce::MessageManager::callAsync ([callback = std::move (callback), confirmed] { callback (confirmed); });
}

void CustomConfirmDialog::refreshTheme()
{
    // This recolours the shared look and therefore affects every button that uses it; only this
    // card is repainted here.
    applyDialogPillButtonColours (DialogPillButtonLookAndFeel::getSharedInstance());
    setPillTextColours ({ &confirmButton, &cancelButton });
    repaint();
}

void CustomConfirmDialog::paint (juce::Graphics& g)
{
    const auto fw = (float) getWidth(), fh = (float) getHeight();
    drawDialogCardFrame (g, getLocalBounds().toFloat(), ThemeColours::windowBackground);

    // The glow is centred on the card with a radius of 0.6 times the height. At a height of 250
    // that is 150, more than the 125 to the top and bottom edges, so the filled rectangle cuts it
    // off there.
    g.setGradientFill (juce::ColourGradient (ThemeColours::glowCentre, fw / 2.0f, fh / 2.0f, ThemeColours::glowEdge,
                                             fw / 2.0f + 0.6f * fh, fh / 2.0f, true));
    g.fillRoundedRectangle (2.0f, 2.0f, juce::jmax (fw - 4.0f, 0.0f), juce::jmax (fh - 4.0f, 0.0f), 10.0f);

    const auto layout = getTextLayout();
    g.setFont (makeFont (layout.titleHeight, true));
    g.setColour (getContrastingTextColour (ThemeColours::windowBackground, 1.0f));
    g.drawText (title, layout.titleArea, juce::Justification::centredTop, true);

    g.setFont (makeFont (layout.messageHeight));
    g.setColour (getContrastingTextColour (ThemeColours::windowBackground, 0.8f));
    g.drawFittedText (message, layout.messageArea, layout.justification, layout.maxLines);
}

void CustomConfirmDialog::resized()
{
    const auto compact = isCompact();
    const auto m = compact ? 12 : 32, gap = compact ? 10 : 20;
    const auto inner = juce::jmax (getWidth() - 2 * m, 0);
    // Both buttons share what the margins and the gap leave. In the regular layout at a width of
    // 450 that is (386 - 20) / 2 = 183, so cancel spans 32 to 215 and confirm spans 235 to 418.
    const auto buttonWidth = (inner - gap) / 2;
    const auto y = getHeight() - 60;
    cancelButton.setBounds (m, y, buttonWidth, 40);
    confirmButton.setBounds (m + buttonWidth + gap, y, buttonWidth, 40);
}

//==============================================================================
std::unique_ptr<CustomPresetResaveDialog> showCustomPresetResaveDialog (DialogOverlayLayer& layer,
                                                                        const juce::String& message,
                                                                        std::function<void()> onConfirm,
                                                                        std::function<void()> onCancel)
{
    // The callbacks are stored before the card is shown, so it is never visible without them. The
    // other show functions keep the same order.
    auto dialog = std::make_unique<CustomPresetResaveDialog> (message);
    dialog->confirmCallback = std::move (onConfirm);
    dialog->cancelCallback = std::move (onCancel);
    return showOn (layer, std::move (dialog));
}

std::unique_ptr<CustomPresetDeleteDialog> showCustomPresetDeleteDialog (DialogOverlayLayer& layer,
                                                                        const juce::String& presetName,
                                                                        std::function<void()> onDelete,
                                                                        std::function<void()> onCancel)
{
    auto dialog = std::make_unique<CustomPresetDeleteDialog> (presetName);
    dialog->deleteCallback = std::move (onDelete);
    dialog->cancelCallback = std::move (onCancel);
    return showOn (layer, std::move (dialog));
}

std::unique_ptr<CustomNoticeDialog> showCustomNoticeDialog (DialogOverlayLayer& layer, const juce::String& title,
                                                            const juce::String& message, std::function<void()> onOk)
{
    // The callback may be empty; the button then only closes the notice.
    auto dialog = std::make_unique<CustomNoticeDialog> (title, message);
    dialog->okCallback = std::move (onOk);
    return showOn (layer, std::move (dialog));
}

std::unique_ptr<CustomConfirmDialog> showCustomConfirmDialog (DialogOverlayLayer& layer, const juce::String& title,
                                                              const juce::String& message,
                                                              std::function<void (bool)> onResult,
                                                              const juce::String& confirmText,
                                                              const juce::String& cancelText)
{
    // The constructor takes only texts; the result callback is set separately and receives true
    // for confirm and false for cancel.
    auto dialog = std::make_unique<CustomConfirmDialog> (title, message, confirmText, cancelText);
    dialog->resultCallback = std::move (onResult);
    return showOn (layer, std::move (dialog));
}
