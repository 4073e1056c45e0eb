#pragma once

#include "services/VersionCheckService.h"
#include "ui/widgets/VerticalOnlyViewport.h"
#include "ui/backgrounds/FrostedGlassCard.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/**
    The in-window card that offers a newer release: title, version and date, the release notes behind
    a fold, and the download into the Downloads folder with a progress bar. It sits at the lower left
    of the editor over a frosted copy of what lies behind it and follows theme and language changes.

    A download is offered only when the release names an address for this platform; without one (and
    also for a forced update) the dismiss button closes the card. Owned by VersionManager, which deletes
    it from the close callbacks that the card posts after removing itself from its parent.
    Message thread only.
*/
class UpdateDialog : public juce::Component,
                     public Theme::ThemeRefreshable,
                     public LocaleListener,
                     public juce::ChangeListener,
                     public juce::Timer
{
public:
    static constexpr int preferredWidth = 450;
    static constexpr int foldedHeight = 220;
    static constexpr int unfoldedHeight = 480;
    static constexpr int compactWidth = 380;
    static constexpr int progressIntervalMs = 100;
    static constexpr int closeDelayMs = 1500;

    /** The "What's new" / "Hide what's new" row that folds the release notes. */
    class AccordionToggle : public juce::Component
    {
    public:
        std::function<void()> onClick;
        bool expanded = false;
        juce::String text;

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
    };

    UpdateDialog (const VersionCheckService::VersionInfo& info, bool expandNotes);
    ~UpdateDialog() override;

    /** The address this build downloads from (download_urls.linux here); empty: nothing to download. */
    static juce::String downloadAddressFor (const VersionCheckService::VersionInfo& info);

    /** Close callbacks, posted after the card has left its parent. */
    std::function<void()> onDownloadFinished;
    std::function<void()> onDismiss;

    /** 1: placed inside the anchor area (from the provider when set); otherwise at the lower left. */
    int placementMode = 0;
    juce::Rectangle<int> anchorArea;
    std::function<juce::Rectangle<int>()> anchorAreaProvider;

    int getPreferredHeight() const noexcept;
    bool isCompact() const noexcept { return getWidth() < compactWidth; }

    void updateBounds();
    void setNotesExpanded (bool shouldBeExpanded);
    bool areNotesExpanded() const noexcept { return notesExpanded; }
    void scheduleFrostedBackgroundCapture();

    void startDownload();
    void onDownloadComplete (bool success);
    void dismiss();

    bool isDownloading() const noexcept { return downloading.load(); }
    bool isFinished() const noexcept { return finished; }
    double getProgress() const noexcept { return progress; }
    /** Sets the bar's value as a progress message from the download does (-1: length unknown). */
    void setProgress (double value);

    /** Height of the notes text at that width, with the label's borders and 8 pixels spare. */
    int measureNotesHeight (int width) const;

    const VersionCheckService::VersionInfo& getInfo() const noexcept { return info; }
    FrostedGlassCard& getCard() noexcept { return card; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getVersionLabel() noexcept { return *versionLabel; }
    juce::Label& getStatusLabel() noexcept { return *statusLabel; }
    juce::Label* getNotesLabel() noexcept { return notesLabel.get(); }
    VerticalOnlyViewport* getNotesViewport() noexcept { return notesViewport.get(); }
    AccordionToggle* getNotesToggle() noexcept { return notesToggle.get(); }
    juce::TextButton* getDownloadButton() noexcept { return downloadButton.get(); }
    juce::TextButton* getDismissButton() noexcept { return dismissButton.get(); }
    juce::ProgressBar& getProgressBar() noexcept { return *progressBar; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void refreshTheme() override;
    void localeChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Every 100 ms during a download: the status with its percentage. After a download: closes. */
    void timerCallback() override;

private:
    void downloadFileInBackground (const juce::String& url);
    void closeAfterDownload();
    void refreshBackdrop();
    void applyToggleState();
    void applyTexts();
    juce::String versionText() const;
    void removeAndPost (std::function<void()>& callback);

    VersionCheckService::VersionInfo info;
    FrostedGlassCard card;
    bool capturing = false;
    std::unique_ptr<juce::Label> titleLabel, versionLabel, notesLabel;
    std::unique_ptr<VerticalOnlyViewport> notesViewport;
    std::unique_ptr<AccordionToggle> notesToggle;
    std::unique_ptr<juce::TextButton> downloadButton, dismissButton;
    bool notesExpanded = false;
    // The bar reads it by reference, so it is declared before the bar.
    double progress = 0.0;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::Label> statusLabel;
    std::atomic<bool> downloading { false };
    bool finished = false;
    bool captureScheduled = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateDialog)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDialog)
};
