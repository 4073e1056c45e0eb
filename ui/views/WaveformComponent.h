#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ParameterBinding.h"
#include "dsp/AnalysisRings.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/views/AxisLabels.h"
#include "ui/views/TraceEdgeTable.h"
#include "ui/views/WaveformTransportToolbar.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace WaveformYAxis
{
/** The strip left of the plot: reports wheel moves and hover; paints nothing. */
class InteractionZone : public juce::Component
{
public:
    InteractionZone();

    std::function<void (const juce::MouseWheelDetails&)> onWheel;
    std::function<void (bool)> onHoverChanged;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
};
} // namespace WaveformYAxis

/**
    The waveform view: input, output and gain-reduction levels over time in dB. It reads the
    processor's waveform ring through a reader index of its own, reduces every 1024 frames to one point
    of three 240000-entry histories, and shows a window of them that can be paused, scrolled back and
    zoomed, with up to three peak markers on the output trace.

    Message thread only: one timer reads the ring, moves the window and repaints.
*/
class WaveformComponent : public juce::Component,
                          public platform::MessageTimer,
                          public juce::Button::Listener,
                          public juce::Slider::Listener,
                          public juce::AudioProcessorValueTreeState::Listener,
                          public Theme::ThemeRefreshable,
                          public LocaleListener
{
public:
    static constexpr int historySize = 240000;
    static constexpr int framesPerPoint = 1024;
    static constexpr int maxEntriesPerTick = 8192;
    static constexpr double readBudgetMs = 3.0;
    /** The one timer's period: every display frame sees a fresh window. */
    static constexpr int tickIntervalMs = 8;
    /** Ticks between two looks at the mouse for the toolbar's fade (40 ms). */
    static constexpr int hoverPollTicks = 5;

    struct History
    {
        std::vector<float> values;
        int writeIndex = 0;
        int count = 0;
    };

    struct PeakMarker
    {
        bool active = false;
        float valueDb = -1000.0f;
        double ageSeconds = 0.0;
        int pointIndex = -1;
    };

    struct PeakCandidate
    {
        float valueDb;
        double ageSeconds;
        int pointIndex;
    };

    WaveformComponent();
    ~WaveformComponent() override;

    void setupParameterControls (juce::AudioProcessorValueTreeState& tree);

    // Data side
    void setRing (WaveformRing* newRing) noexcept { ring = newRing; }
    void setReaderMode (int mode) noexcept { readerMode = mode; }
    int getReaderIndex() const noexcept { return (readerMode >= 0 && readerMode <= 2) ? readerMode : 1; }
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active.load(); }
    void setSampleRate (double rate) { sampleRate.store (rate); }
    double getSampleRate() const noexcept { return sampleRate.load(); }
    double getPointsPerSecond() const noexcept { return sampleRate.load() / framesPerPoint; }
    void readWaveformRing();
    void updatePeakMarkers();
    void resetWaveformData();
    void clearWaveformData();
    void setPaused (bool shouldPause);
    bool isPaused() const noexcept { return paused.load(); }
    void stepTime (bool forward);
    void zoomTime (bool zoomIn);
    void updateToolbarState();
    float levelToDb (float level) const;
    /** Appends one point to the three histories (as a full accumulator does). */
    void appendHistoryPoint (float inDb, float outDb, float grDb);
    /** The visible window of a history (0 input, 1 output, 2 gain reduction), oldest first. */
    std::vector<float> copyVisibleWindow (int history) const;
    int getHistoryCount() const;
    /** How many ticks have asked for a repaint. */
    int getTickRepaintCount() const noexcept { return tickRepaints; }
    /** Where the picture can change while its card, grid and labels stay: the plot, with a margin. */
    juce::Rectangle<int> getPictureChangeArea() const;

    static double getMaxScrollBack (int count, double pointsPerSecond, double spanSeconds);
    static float yRangeFloorFromSliderValue (float value);
    static float sliderValueFromYRangeFloor (float floor);
    static std::vector<float> decimateMax (const std::vector<float>& values, int target);
    static std::vector<float> decimateMin (const std::vector<float>& values, int target);

    double getVisibleSeconds() const noexcept { return visibleSeconds; }
    void setVisibleSeconds (double seconds) { visibleSeconds = juce::jlimit (0.5, 60.0, seconds); }
    double getOffsetSeconds() const noexcept { return offsetSeconds.load(); }
    void setOffsetSeconds (double seconds) { offsetSeconds.store (seconds); }
    double getMaxOffsetSeconds() const noexcept { return maxOffsetSeconds.load(); }
    const std::array<PeakMarker, 3>& getPeakMarkers() const noexcept { return markers; }
    float getFloorDb() const noexcept { return floorDb; }
    bool isAxisHovered() const noexcept { return axisHovered; }
    /** Static layers rendered since construction. */
    int getStaticRenderCount() const noexcept { return staticRenderCount; }

    /** Tests: while false, the fades' rows at the plot's corners are left to the framework. */
    static inline bool cornerFadesDirect = true;
    /** Tests: while false, the picture's rows go to the target through the frame blit rather than blended here. */
    static inline bool rowsBlendedHere = true;
    /** Tests: while false, the static layer's pixels are copied from the layer rather than made from its runs. */
    static inline bool staticRowsFromRuns = true;
    /** Tests: while false, peak marker boxes wholly outside the clip are drawn too. */
    static inline bool markerBoxesCulled = true;

    /** Milliseconds for the reading budget, looked at before every frame (tests); unset, the system's clock is
        looked at once per batch of frames read. */
    std::function<double()> millisecondClock;

    // View side
    void handleAxisWheel (const juce::MouseWheelDetails& wheel);
    void setAxisHovered (bool hovered);
    float dbToY (float db) const;
    /** The dB scale's labels as they are drawn: every 2 dB, thinned when they crowd, none under the keep-out. */
    std::vector<AxisLabels::Label> dbLabels() const;
    static juce::Font labelFont();
    /** An area of the view (a control its host lays over it) that no label is drawn under. */
    void setLabelKeepOut (juce::Rectangle<int> area);
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override;
    void parameterChanged (const juce::String&, float) override {}
    void refreshTheme() override;
    void localeChanged() override;

    HorizontalButton inputButton { "IN" }, outputButton { "OUT" }, grButton { "GR" };
    ToggleIconButtonComponent powerToggle;
    juce::Slider yRangeSlider;
    WaveformYAxis::InteractionZone axisZone;
    WaveformTransportToolbar& getToolbar() noexcept { return *toolbar; }

private:
    void resetAccumulator();
    std::vector<float> windowLocked (int history) const;
    void drawGridAndAxis (juce::Graphics&);
    /** Sends a band of rows (top to bottom in picture rows, held in the band image's rows from 0) on to the target
        and copies them into keep's rows from top; false, having done neither, when it cannot. */
    using BandSink =
        std::function<bool (int top, int bottom, const juce::Image& band, const juce::Image::BitmapData& keep)>;
    /** The target's pixels where the picture's rows land whole, for blending them there. */
    struct TargetRows;
    /** Draws the traces over the static layer's copied pixels. With reuse the layers of the last draw, whose key
        was the same, are drawn again. With a sink, bands away from the markers and the framework's fades are drawn
        in the band image, sent on and kept from there. Returns whether the picture holds every row. */
    bool drawTraces (juce::Graphics&, const std::vector<float>& in, const std::vector<float>& out,
                     const std::vector<float>& gr, juce::Rectangle<int> copied, bool reuse, const BandSink* sink,
                     const std::function<void (int top, int bottom)>& rowsDone);
    /** The picture rows the peak markers may draw into. */
    juce::Range<int> markerRows() const;
    /** The picture rows whose fade pixels take each column's colour straight (none: the framework fills them). */
    juce::Range<int> edgeFadeRows();
    void drawEdgeFades (juce::Graphics&, const juce::Image::BitmapData&, bool directRowsDone);
    void blendFadeRows (const juce::Image::BitmapData&, juce::Range<int> rows, int top, int bottom) const;
    /** The picture columns of the left and right fades that blendFadeRows blends. */
    std::array<juce::Range<int>, 2> fadeColumns() const;
    void drawPeakMarkers (juce::Graphics&);
    juce::uint64 staticLayerHash() const;
    /** The static layer and the picture are those of the current size, floor, hover and colours at the last
        paint's scale. */
    bool staticLayerCurrent() const;
    int plotWidth() const noexcept { return getWidth() - 75; }
    int plotHeight() const noexcept { return getHeight() - 70; }

    AppDesLookAndFeel lookAndFeel;
    std::unique_ptr<WaveformTransportToolbar> toolbar;
    std::array<std::unique_ptr<ButtonParameterBinding>, 4> buttonAttachments;
    std::unique_ptr<SliderParameterBinding> sliderAttachment;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    float floorDb = -16.0f;
    bool axisHovered = false;
    juce::Rectangle<int> labelKeepOut;

    // Card, grid, labels and borders, rendered when their key changes
    juce::Image staticLayer;
    float staticFloorDb = 1.0f;
    juce::uint64 staticHash = 0;
    int staticRenderCount = 0;
    // The static layer's long runs of one colour, row after row (copies of a row store the colour there)
    struct ColourRun
    {
        int start = 0, end = 0;
        juce::uint32 colour = 0;
    };
    std::vector<ColourRun> staticRuns;
    std::vector<int> staticRunStarts;         // each row's first run in staticRuns, and one past the last row's last
    std::vector<juce::uint32> staticLiterals; // the pixels outside the runs, row after row
    std::vector<int> staticLiteralStarts;     // each row's first pixel in staticLiterals
    void findStaticRuns();
    /** Copies the static layer's pixels of row y from column x0 to x1 to dest (the row's pixel at x0). */
    void copyStaticPixels (juce::uint8* dest, const juce::Image::BitmapData& from, int y, int x0,
                           int x1) const noexcept;

    // The whole picture (static layer, traces, markers), drawn again only when what it shows changed
    struct PictureKey
    {
        int staticRenderCount = -1, toggles = 0;
        std::array<juce::uint32, 7> colours {};
        std::array<float, 9> markers {};
        std::vector<float> in, out, gr;
        bool operator== (const PictureKey&) const;
    };
    PictureKey makePictureKey();
    juce::Image picture;
    PictureKey pictureKey;
    float pictureScale = 1.0f;                                  // the picture's pixels per logical pixel
    std::array<std::vector<juce::PixelARGB>, 3> areaRowColours; // each area's colour per picture row
    struct TraceLayer
    {
        TraceEdgeTable table;                                     // in picture pixels, clipped to the plot
        const std::vector<juce::PixelARGB>* rowColours = nullptr; // an area's, else the colour is solid
        juce::PixelARGB colour;
    };
    TraceEdgeTable traceClip, clipShape;
    std::array<TraceEdgeTable, 2> cornerFades; // the left and right fades' rectangles through the plot's clip
    std::array<TraceLayer, 7> traceLayers;
    size_t cachedLayerCount = 0; // the layers of the last banded draw, while layersCached
    bool layersCached = false;
    float layersScale = 0.0f;
    juce::Image bandImage;         // a band of rows on its way to the target
    bool pictureComplete = false;  // the picture holds all of what pictureKey shows
    std::vector<char> blittedRows; // the picture rows already on the target during a paint
    // Per picture row, the columns the last traces and markers may have changed from the static layer (the
    // direct fades' columns aside); valid while the picture's plot holds the static layer elsewhere.
    std::vector<juce::Range<int>> tracedColumns;
    bool tracedColumnsValid = false;

    // Edge fade cache
    juce::ColourGradient leftFade, rightFade;
    int fadeWidth = -1;
    juce::Colour fadeColour;
    bool fadeValid = false, fadeColumnsValid = false;
    float fadeScale = 0.0f;
    int fadeColumnCount = 0;
    std::vector<juce::PixelARGB> leftFadeColumns, rightFadeColumns; // the fades' colour per picture column

    // Ring and histories
    WaveformRing* ring = nullptr;
    int readerMode = 1;
    std::array<History, 3> histories;
    int entries = 0;
    float maxInDb = -100.0f, maxOutDb = -100.0f, minGrDb = 0.0f;
    mutable std::mutex historyLock;

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> active { true }, paused { false };
    double visibleSeconds = 4.98;
    std::atomic<double> offsetSeconds { 0.0 }, maxOffsetSeconds { 0.0 };
    bool mouseOver = true;
    int tickCounter = 0;
    /** The history's length at the last live tick, and whether the next tick repaints whatever it finds. */
    int lastTickHistoryCount = -1;
    bool repaintOwed = true;
    int tickRepaints = 0;
    std::array<PeakMarker, 3> markers;
    struct MarkerInputs
    {
        int count = -1, offsetPoints = 0;
        double span = 0.0, pointsPerSecond = 0.0;
        bool operator== (const MarkerInputs&) const = default;
    };
    MarkerInputs lastMarkerInputs; // what the markers were last worked out from
    // Each marker's text as last drawn, with its width in the face it was measured in
    struct MarkerLabel
    {
        float valueDb = 0.0f;
        juce::Typeface::Ptr face;
        juce::String text;
        float width = 0.0f;
    };
    std::array<MarkerLabel, 3> markerLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformComponent)
};
