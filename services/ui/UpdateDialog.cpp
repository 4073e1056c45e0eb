/*
 * Shows a found release as a card over its parent and takes the user through the download. The
 * constructor decides which optional children exist, so later methods test those pointers for
 * null. startDownload switches the dialog into its download state, progress and completion return
 * through weak callbacks, and a timer refreshes the status and at last closes the card. Dismissing
 * and finishing both end in removeAndPost, which detaches the card and then posts the owner's
 * callback. A new size, position or theme asks for a fresh capture of the backdrop.
 */
#include "services/ui/UpdateDialog.h"

#include "ui/widgets/DialogPillLookAndFeel.h"
#include "services/UpdateDownload.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>

namespace
{
juce::Colour buttonTextColour() { return getContrastingTextColour (ThemeColours::buttonSurface, 1.0f); }
} // namespace

//==============================================================================
void UpdateDialog::AccordionToggle::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // True from w = 9 on, so the divider, inset by 4 on both sides, has a positive width.
    if (w - 4 > 4)
    {
        g.setColour (ThemeColours::textPrimary.withAlpha ((juce::uint8) 0x1f));
        g.fillRect (4, 0, w - 8, 1);
    }

    g.setColour (ThemeColours::textPrimary.withAlpha ((juce::uint8) 0xbf));
    g.setFont (makeFont (14.0f, true));
    // The text ends at w - 32, which keeps it clear of the chevron between w - 18 and w - 10.
    g.drawText (text, juce::Rectangle<int> (6, 0, juce::jmax (w - 38, 0), h), juce::Justification::centredLeft, true);

    // s mirrors the chevron. Folded, the middle point lies 2.4 below midY and the ends 2.4 above,
    // so it points down; expanded, the signs swap and it points up.
    const auto s = expanded ? -1.0f : 1.0f;
    const auto midY = (float) h / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath ((float) w - 18.0f, midY - 2.4f * s);
    chevron.lineTo ((float) w - 14.0f, midY + 2.4f * s);
    chevron.lineTo ((float) w - 10.0f, midY - 2.4f * s);
    g.setColour (ThemeColours::textPrimary.withAlpha ((juce::uint8) 0x99));
    g.strokePath (chevron, juce::PathStrokeType (1.5f));
}

void UpdateDialog::AccordionToggle::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void UpdateDialog::AccordionToggle::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void UpdateDialog::AccordionToggle::mouseDown (const juce::MouseEvent&)
{
    // Acts on the press, whereas a juce::Button by default waits for the release.
    if (onClick)
        onClick();
}

//==============================================================================
juce::String UpdateDialog::downloadAddressFor (const VersionCheckService::VersionInfo& release)
{
#if JUCE_WINDOWS
    // The platform is fixed when the code is built. An empty address makes the constructor leave
    // out the download button.
    return release.windowsUrl;
#elif JUCE_MAC
    return release.macUrl;
#else
    return release.linuxUrl;
#endif
}

UpdateDialog::UpdateDialog (const VersionCheckService::VersionInfo& release, bool expandNotes) : info (release)
{
    // The constructor does not add the card as a child: paint draws it and refreshBackdrop sets
    // its bounds, so this dialog has to pass on each change of size.
    card.setEffectsEnabled (true);
    card.setBlurRadius (16);
    card.setSnapshotScale (0.25f);
    card.setCornerRadius (12.0f);
    card.setBorderEnabled (true);
    card.setBorderThickness (2.0f);
    card.setHighlightEnabled (true);
    card.setFallbackFillEnabled (true);
    card.setAlphaTarget (this);
    card.setInterceptsMouseClicks (false, false);

    titleLabel = std::make_unique<juce::Label> ("title", tr ("update_title"));
    titleLabel->setFont (makeFont (24.0f, true));
    titleLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*titleLabel);

    versionLabel = std::make_unique<juce::Label> ("version", versionText());
    versionLabel->setFont (makeFont (16.0f));
    versionLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*versionLabel);

    // The bar keeps a reference to the progress member and reads it by itself, so that member has
    // to outlive the bar.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setPercentageDisplay (false);
    // Added hidden, like the status label below; startDownload shows both.
    addChildComponent (*progressBar);

    statusLabel = std::make_unique<juce::Label> ("status", juce::String());
    statusLabel->setFont (makeFont (14.0f));
    statusLabel->setJustificationType (juce::Justification::centred);
    statusLabel->setBorderSize (juce::BorderSize<int> (0, 5, 0, 5));
    addChildComponent (*statusLabel);

    // Label, viewport and toggle come as a set: without notes all three stay null.
    if (info.releaseNotes.isNotEmpty())
    {
        notesLabel = std::make_unique<juce::Label> ("notes", info.releaseNotes);
        notesLabel->setFont (makeFont (16.0f));
        notesLabel->setJustificationType (juce::Justification::topLeft);
        notesLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        // A scale of 1 stops the label from squeezing its text, so it wraps as measureNotesHeight
        // expects.
        notesLabel->setMinimumHorizontalScale (1.0f);

        notesViewport = std::make_unique<VerticalOnlyViewport>();
        notesViewport->setName ("notesViewport");
        // false leaves the ownership with notesLabel; otherwise the viewport would delete the
        // label as well.
        notesViewport->setViewedComponent (notesLabel.get(), false);
        notesViewport->setScrollBarsShown (true, false);
        notesViewport->setScrollBarThickness (8);
        notesViewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        addAndMakeVisible (*notesViewport);

        notesToggle = std::make_unique<AccordionToggle>();
        notesToggle->onClick = [this] { setNotesExpanded (! notesExpanded); };
        addAndMakeVisible (*notesToggle);
    }

    auto& pillLook = DialogPillButtonLookAndFeel::getSharedInstance();
    if (downloadAddressFor (info).isNotEmpty())
    {
        downloadButton = std::make_unique<juce::TextButton> (tr ("update_download_button"));
        downloadButton->setLookAndFeel (&pillLook);
        downloadButton->onClick = [this] { startDownload(); };
        addAndMakeVisible (*downloadButton);
    }

    // Without an address there is nothing to download, so even a forced update can be closed.
    if (! info.forceUpdate || downloadButton == nullptr)
    {
        // A dialog therefore has at least one button: this one is missing only when a forced
        // update offers a download.
        dismissButton = std::make_unique<juce::TextButton> (tr ("update_dismiss_button"));
        dismissButton->setLookAndFeel (&pillLook);
        dismissButton->onClick = [this] { dismiss(); };
        addAndMakeVisible (*dismissButton);
    }

    setWantsKeyboardFocus (true);
    refreshTheme();

    Theme::ThemeManager::getInstance().addChangeListener (this);
    LocaleManager::getInstance().addListener (this);

    // Assigned directly because setNotesExpanded returns early when the value does not change,
    // which would leave the viewport's visibility and the toggle's text unset.
    notesExpanded = expandNotes && notesViewport != nullptr;
    if (notesViewport != nullptr)
        notesViewport->setVisible (notesExpanded);
    applyToggleState();

    // Comes last because it leads to resized, which lays out by the children and notesExpanded.
    setSize (preferredWidth, getPreferredHeight());
}

UpdateDialog::~UpdateDialog()
{
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    LocaleManager::getInstance().removeListener (this);
    stopTimer();
    // The look is shared with other dialogs, so the buttons let go of it before they are
    // destroyed.
    for (auto* button : { downloadButton.get(), dismissButton.get() })
        if (button != nullptr)
            button->setLookAndFeel (nullptr);
}

int UpdateDialog::getPreferredHeight() const noexcept
{
    return notesExpanded && notesViewport != nullptr ? unfoldedHeight : foldedHeight;
}

juce::String UpdateDialog::versionText() const
{
    auto text = tr ("update_version_prefix") + info.currentVersion;
    if (info.releaseDate.isNotEmpty())
        text << " (" << info.releaseDate << ")";
    return text;
}

//==============================================================================
void UpdateDialog::resized()
{
    // A new size makes the captured backdrop stale, so it is dropped before the layout.
    refreshBackdrop();

    const auto w = getWidth(), h = getHeight();
    const auto compact = isCompact();
    const auto padX = compact ? 16 : 30;
    const auto padTop = compact ? 16 : 20;
    const auto cw = juce::jmax (w - 2 * padX, 0);
    auto freeHeight = juce::jmax (h - 2 * padTop, 0);
    auto y = padTop;

    // row and gap draw on the same freeHeight, so in a short dialog the later rows shrink, down to
    // 0, instead of running past the bottom padding. The order of the calls is the order on the
    // screen.
    const auto row = [&] (juce::Component& component, int height)
    {
        const auto taken = juce::jmin (freeHeight, height);
        component.setBounds (padX, y, cw, taken);
        freeHeight -= taken;
        y += taken;
    };
    const auto gap = [&] (int height)
    {
        const auto taken = juce::jmin (freeHeight, height);
        freeHeight -= taken;
        y += taken;
    };

    titleLabel->setFont (makeFont (compact ? 18.0f : 24.0f, true));
    row (*titleLabel, compact ? 34 : 40);
    gap (8);

    const auto g = compact ? 12 : 18;
    versionLabel->setFont (makeFont (compact ? 13.0f : 16.0f));
    row (*versionLabel, compact ? 24 : 30);
    gap (g);

    if (notesToggle != nullptr)
    {
        row (*notesToggle, 30);
        gap (g);
    }

    if (notesExpanded && notesViewport != nullptr)
    {
        notesLabel->setFont (makeFont (compact ? 14.0f : 16.0f));
        // Holds back 2 * g + 60 for the bottom row, yet asks for a minimum height and never takes
        // more than is free. In the wide layout the reserve is 96: 300 free gives 204, 150 gives
        // the minimum of 120, and 90 gives 90.
        const auto viewportHeight =
            juce::jmin (freeHeight, juce::jmax (compact ? 100 : 120, freeHeight - (2 * g + 60)));
        notesViewport->setBounds (padX, y, cw, viewportHeight);
        // The 8 pixels are the scroll bar thickness set in the constructor, so the bar does not
        // cover the text.
        const auto labelWidth = juce::jmax (cw - 8, 1);
        // The label fills the viewport at least; only when the text needs more does it grow taller
        // and the viewport scroll. Its font has to be set before the measuring.
        notesLabel->setSize (labelWidth, juce::jmax (viewportHeight, measureNotesHeight (labelWidth)));
    }

    const auto side = compact ? 12 : 32;
    const auto rowWidth = juce::jmax (w - 2 * side, 0);
    // The buttons hang from the bottom edge: 40 tall at h - 60 leaves 20 below them.
    const auto buttonTop = h - 60;
    if (downloadButton != nullptr && dismissButton != nullptr)
    {
        const auto buttonGap = compact ? 10 : 15;
        // In the wide layout w = 500 gives a rowWidth of 436 and a half of 210, as the division
        // drops the fraction. The dismiss button then starts at 32 + 210 + 15 = 257.
        const auto half = (rowWidth - buttonGap) / 2;
        downloadButton->setBounds (side, buttonTop, half, 40);
        dismissButton->setBounds (side + half + buttonGap, buttonTop, half, 40);
    }
    else
    {
        // One button: the download of a forced update, or the dismiss button when there is no address.
        auto* only = downloadButton != nullptr ? downloadButton.get() : dismissButton.get();
        if (only != nullptr)
        {
            const auto width = juce::jmin (rowWidth, compact ? 180 : 220);
            only->setBounds (side + rowWidth / 2 - width / 2, buttonTop, width, 40);
        }
    }

    // Bar and status are placed only while visible, so startDownload shows them before it calls
    // resized. They stack above the buttons: the bar from h - 92 to h - 80, the status from h - 78
    // to h - 62.
    if (progressBar->isVisible())
        progressBar->setBounds (padX, h - 92, w - 2 * padX, 12);
    // Tall enough for its 14-pixel text (the row between the bar and the buttons).
    if (statusLabel->isVisible())
        statusLabel->setBounds (padX, h - 78, w - 2 * padX, 16);
}

// Lays out the notes with the label's current font, wrapped by word at the width inside its
// border, under a height limit too large to matter. The result is rounded up so that the last line
// is not cut, then the border and 8 spare pixels are added.
int UpdateDialog::measureNotesHeight (int width) const
{
    if (notesLabel == nullptr || width <= 0)
        return 0;

    const auto border = notesLabel->getBorderSize();
    juce::AttributedString text;
    text.setText (info.releaseNotes);
    text.setFont (notesLabel->getFont());
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (text, (float) juce::jmax (width - border.getLeftAndRight(), 1), 10000000.0f);
    return (int) std::ceil (layout.getHeight()) + border.getTopAndBottom() + 8;
}

// Places the card in its parent: mode 1 centres it near the top of an anchor area, any other mode
// puts it at the lower left. Without a parent there is nothing to measure against, so the bounds
// stay.
void UpdateDialog::updateBounds()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const auto pw = parent->getWidth(), ph = parent->getHeight();
    juce::Rectangle<int> bounds;
    if (placementMode == 1)
    {
        // A provider wins over the stored area and is asked anew on each call. An empty area falls
        // back to the parent without its top 24 pixels.
        auto area = anchorAreaProvider ? anchorAreaProvider() : anchorArea;
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            area = { 0, 24, pw, juce::jmax (ph - 24, 0) };
        // An area 600 wide at x = 100 gives min (576, 520) = 520, and the card starts at 100 + 300
        // - 260 = 140. The lower bound of 1 covers areas narrower than the margins.
        const auto width = juce::jmax (juce::jmin (area.getWidth() - 24, 520), 1);
        const auto height = juce::jmax (juce::jmin (area.getHeight() - 24, getPreferredHeight()), 1);
        bounds = { area.getX() + area.getWidth() / 2 - width / 2, area.getY() + 12, width, height };
    }
    else
    {
        const auto width = juce::jmin (pw - 48, preferredWidth);
        // Taking 64 off the parent's height leaves 24 above the card and 40 below. With ph = 500
        // and a preferred height of 400 the card keeps its 400 and starts at y = 60.
        const auto height = juce::jmin (ph - 64, getPreferredHeight());
        bounds = { 24, juce::jmax (ph - height - 40, 24), width, height };
    }

    if (bounds != getBounds())
        setBounds (bounds);
}

void UpdateDialog::setNotesExpanded (bool shouldBeExpanded)
{
    // Without notes a request to unfold counts as folded. notesExpanded is then false already, so
    // the return below comes before the viewport is used.
    const auto on = shouldBeExpanded && notesViewport != nullptr;
    if (on == notesExpanded)
        return;

    notesExpanded = on;
    notesViewport->setVisible (on);
    applyToggleState();
    updateBounds();
    // updateBounds leads to resized only when the size changes and does nothing without a parent,
    // so the layout is run here in any case.
    resized();
    repaint();
}

void UpdateDialog::applyToggleState()
{
    if (notesToggle == nullptr)
        return;
    notesToggle->expanded = notesExpanded;
    // The text names what the next click does, so it has to be set again after each change of
    // notesExpanded.
    notesToggle->text = tr (notesExpanded ? "update_hide_notes" : "update_whats_new");
    notesToggle->repaint();
}

//==============================================================================
void UpdateDialog::startDownload()
{
    const auto url = downloadAddressFor (info);
    // finished stays set after a success and after a failure, so one dialog downloads at most
    // once.
    if (url.isEmpty() || downloading.load() || finished)
        return;

    downloading = true;
    progress = 0.0;
    progressBar->setVisible (true);
    startTimer (progressIntervalMs);
    statusLabel->setText (tr ("update_downloading"), juce::dontSendNotification);
    statusLabel->setVisible (true);
    // The dismiss button is disabled too, so the user cannot close the card by it while the
    // download runs.
    for (auto* button : { downloadButton.get(), dismissButton.get() })
        if (button != nullptr)
            button->setEnabled (false);
    if (notesToggle != nullptr)
        notesToggle->setVisible (false);
    resized();

    downloadFileInBackground (url);
}

void UpdateDialog::downloadFileInBackground (const juce::String& url)
{
    if (downloadButton != nullptr)
        downloadButton->setButtonText (tr ("update_download_button"));

    // Every message of the download finds the dialog through this, or does nothing at all.
    const juce::WeakReference<UpdateDialog> weak (this);
    UpdateDownload::Callbacks callbacks;
    callbacks.onProgress = [weak] (double value)
    {
        if (auto* dialog = weak.get())
            dialog->setProgress (value);
    };
    callbacks.onComplete = [weak] (const UpdateDownload::Outcome& outcome)
    {
        if (auto* dialog = weak.get())
            dialog->onDownloadComplete (outcome.success);
    };
    // Answers false once the dialog is deleted, which tells the download that its result has no
    // receiver.
    callbacks.isStillWanted = [weak] { return weak.get() != nullptr; };

    // A thread that cannot start or a missing Downloads folder arrive as a failed completion.
    UpdateDownload::start (url, std::move (callbacks));
}

// Only stores the value; timerCallback turns it into text at its own pace, however often progress
// is reported.
void UpdateDialog::setProgress (double value) { progress = value; }

void UpdateDialog::timerCallback()
{
    // One timer does two jobs. During the download its ticks refresh the status;
    // onDownloadComplete sets finished and starts it again with closeDelayMs, so the next tick
    // closes the card.
    if (finished)
    {
        stopTimer();
        closeAfterDownload();
        return;
    }

    if (! statusLabel->isVisible() || ! downloading.load())
        return;

    auto text = tr ("update_downloading");
    // A negative progress shows no percentage. The cast drops the fraction, so 0.456 reads "45%".
    if (progress >= 0.0)
        text << " " << (int) (progress * 100.0) << "%";
    statusLabel->setText (text, juce::dontSendNotification);
    progressBar->repaint();
}

void UpdateDialog::onDownloadComplete (bool success)
{
    downloading = false;
    stopTimer();
    // After a failure the bar stays at the last progress reported.
    if (success)
        progress = 1.0;

    const auto text = tr (success ? "update_download_complete" : "update_download_failed");
    statusLabel->setText (text, juce::dontSendNotification);
    if (downloadButton != nullptr)
        downloadButton->setButtonText (text);

    // The buttons stay disabled; the card closes itself after a moment.
    finished = true;
    startTimer (closeDelayMs);
}

void UpdateDialog::closeAfterDownload() { removeAndPost (onDownloadFinished); }

void UpdateDialog::dismiss() { removeAndPost (onDismiss); }

void UpdateDialog::removeAndPost (std::function<void()>& callback)
{
    // The callback is moved out and the member set to null explicitly, since a moved-from
    // std::function has no defined content. A second call then finds nothing to post.
    auto moved = std::move (callback);
    callback = nullptr;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    // The owner's callback deletes the dialog, so it runs from a later message.
    if (moved)
        juce::MessageManager::callAsync (std::move (moved));
}

//==============================================================================
void UpdateDialog::refreshBackdrop()
{
    card.setBounds (getLocalBounds());
    card.moved(); // drops the backdrop and the cached glass
    scheduleFrostedBackgroundCapture();
    repaint();
}

void UpdateDialog::scheduleFrostedBackgroundCapture()
{
    // Merges a run of requests, such as a resize followed by a theme change, into one capture by a
    // later message.
    if (captureScheduled)
        return;
    captureScheduled = true;

    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<UpdateDialog> (this)]
        {
            if (safe == nullptr)
                return;
            // Cleared before the early return below, so a dialog without a parent at this moment
            // can schedule a capture again later.
            safe->captureScheduled = false;
            auto* parent = safe->getParentComponent();
            if (parent == nullptr || safe->capturing)
                return;

            // Keeps a second capture from starting while this one is still at work.
            safe->capturing = true;
            safe->card.setBounds (safe->getLocalBounds());
            // The parent is what gets captured, so the area is converted to the parent's
            // coordinates.
            auto area = parent->getLocalArea (safe.getComponent(), safe->getLocalBounds());
            safe->card.captureBackdrop (parent, area);
            safe->capturing = false;
            safe->repaint();
        });
}

// Only the card is drawn here; JUCE paints the child components on top afterwards.
void UpdateDialog::paint (juce::Graphics& g) { card.paint (g); }

// The glass shows what lies behind the dialog, so a move needs a new capture even when the size
// stays the same.
void UpdateDialog::moved() { refreshBackdrop(); }

void UpdateDialog::refreshTheme()
{
    // The theme is judged by its text: a brightness below 0.5 means dark text on a light ground,
    // which gets a white tint. 0xb8 is 184 of 255, about 72 %.
    const auto lightTheme = ThemeColours::textPrimary.getBrightness() < 0.5f;
    card.setTintColour ((lightTheme ? juce::Colours::white : juce::Colours::black).withAlpha ((juce::uint8) 0xb8));

    titleLabel->setColour (juce::Label::textColourId, ThemeColours::textPrimary);
    for (auto* label : { versionLabel.get(), statusLabel.get(), notesLabel.get() })
        if (label != nullptr)
            label->setColour (juce::Label::textColourId, ThemeColours::textSecondary);

    progressBar->setColour (juce::ProgressBar::foregroundColourId, ThemeColours::accentOrchid);
    progressBar->setColour (juce::ProgressBar::backgroundColourId, ThemeColours::shadow);
    if (notesViewport != nullptr)
        notesViewport->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, ThemeColours::textSecondary);

    // These colours go into the shared look, so they reach each component that uses it, not just
    // this dialog.
    applyDialogPillButtonColours (DialogPillButtonLookAndFeel::getSharedInstance());
    for (auto* button : { downloadButton.get(), dismissButton.get() })
    {
        if (button == nullptr)
            continue;
        button->setColour (juce::TextButton::textColourOffId, buttonTextColour());
        button->setColour (juce::TextButton::textColourOnId, buttonTextColour());
    }

    refreshBackdrop();
    if (notesToggle != nullptr)
        notesToggle->repaint();
    repaint();
}

void UpdateDialog::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &Theme::ThemeManager::getInstance())
        refreshTheme();
}

void UpdateDialog::localeChanged()
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<UpdateDialog> (this)]
        {
            // By the time the message runs the dialog may be deleted, or detached by
            // removeAndPost, and then its texts no longer matter.
            if (safe != nullptr && safe->getParentComponent() != nullptr)
                safe->applyTexts();
        });
}

// The status text is not set here: during a download timerCallback translates it anew on its
// ticks.
void UpdateDialog::applyTexts()
{
    titleLabel->setText (tr ("update_title"), juce::dontSendNotification);
    // After a download the button keeps its complete or failed text until the card closes.
    if (downloadButton != nullptr && ! finished)
        downloadButton->setButtonText (tr ("update_download_button"));
    if (dismissButton != nullptr)
        dismissButton->setButtonText (tr ("update_dismiss_button"));
    // The toggle's text depends on notesExpanded as well as the language, so the choice is left to
    // applyToggleState.
    applyToggleState();
    versionLabel->setText (versionText(), juce::dontSendNotification);
    repaint();
}
