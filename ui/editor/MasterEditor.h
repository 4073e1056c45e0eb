#pragma once

#include "ui/editor/OneShotTimer.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/TypingFocusKeeper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class NEVOLimiterAudioProcessor;
class NEVOLimiterAudioProcessorEditorV2;

/** Asks whether the editor wants its compact layout. */
class CompactLayoutProvider
{
public:
    virtual ~CompactLayoutProvider() = default;
    virtual bool isCompactLayoutPreferred() const = 0;
};

/** The dark view that replaces the main editor while the screen should stay dark, in every theme: one "WAKE" button. */
class ExtractedProductBlackoutOverlay : public juce::Component
{
public:
    ExtractedProductBlackoutOverlay();

    std::function<void()> onWake;

    juce::TextButton& getWakeButton() noexcept { return wakeButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Whether the theme in use is a light one: the overlay then takes fixed dark colours of its own. */
    static bool isLightTheme();

private:
    juce::TextButton wakeButton { "WAKE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtractedProductBlackoutOverlay)
};

/**
    The editor the processor's factory returns. It shows one view at a time: the main editor or the
    blackout overlay; each switch destroys the outgoing view. It owns the size policy towards the host:
    limits per view, clamping to the display, the saved size of each view and a one-time relayout once
    the window first shows with a size. Message thread; switchToMain and switchToBlackout may be called
    on any thread.
*/
class MasterEditor : public juce::AudioProcessorEditor,
                     public CompactLayoutProvider,
                     private juce::AudioProcessorValueTreeState::Listener,
                     private juce::ValueTree::Listener
{
public:
    enum class ActiveView : int32_t
    {
        Main = 0,
        Blackout = 1
    };

    struct ViewSizeLimits
    {
        int defaultWidth, defaultHeight;
        int minWidth, minHeight;
        int maxWidth, maxHeight;
        double minAspect, maxAspect;
    };

    explicit MasterEditor (NEVOLimiterAudioProcessor& processor);
    ~MasterEditor() override;

    void switchToMain();
    void switchToBlackout();
    void performViewSwitch (ActiveView view);

    bool isCompactLayoutPreferred() const override { return false; }

    ActiveView getActiveView() const noexcept { return (ActiveView) activeView.load(); }
    NEVOLimiterAudioProcessorEditorV2* getMainView() const noexcept { return mainView.get(); }
    ExtractedProductBlackoutOverlay* getBlackoutOverlay() const noexcept { return blackoutOverlay.get(); }
    bool isInitialLayoutSyncDone() const noexcept { return initialLayoutSyncDone; }
    /** How often the initial layout has run (once per editor). */
    int getInitialLayoutSyncCount() const noexcept { return initialLayoutSyncCount; }

    static ViewSizeLimits getSizeLimitsForView (ActiveView view) noexcept;
    static const char* getWidthKeyForView (ActiveView view) noexcept;
    static const char* getHeightKeyForView (ActiveView view) noexcept;

    void applyResizeLimits();
    void restoreMainSize();
    /** The saved Main size when both keys lie in the Main limits. */
    bool readSavedMainSize (int& width, int& height) const;
    void clampSizeToDisplay (int& width, int& height, int minWidth, int minHeight) const;
    const juce::Displays::Display* findDisplayForComponent() const;

    void scheduleInitialLayoutSync();
    void schedulePersistCurrentViewSize();
    void persistCurrentViewSize();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void performInitialLayoutSync();
    void createMainView();
    void parameterChanged (const juce::String&, float) override {}
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

    ScopedInterfaceFonts interfaceFonts; // first: every text below is measured in the bundled face
    NEVOLimiterAudioProcessor& processor;
    std::atomic<int32_t> activeView { (int32_t) ActiveView::Main };
    std::unique_ptr<NEVOLimiterAudioProcessorEditorV2> mainView;
    std::unique_ptr<ExtractedProductBlackoutOverlay> blackoutOverlay;
    // A field a click opened keeps the keys when the window system focuses the window after that click.
    TypingFocusKeeper typingFocus { *this };
    std::atomic<bool> sizePersistPending { false };
    int lastSavedWidth[2] {}, lastSavedHeight[2] {};
    // The debounced save; owned, so nothing is left pending when the editor goes.
    OneShotTimer sizeSaveTimer { [this] { persistCurrentViewSize(); } };
    bool initialLayoutSyncPending = false;
    bool initialLayoutSyncDone = false;
    int initialLayoutSyncCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEditor)
};
