#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ParameterBinding.h"
#include "dsp/AnalysisRings.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/views/AxisLabels.h"
#include "ui/views/ChangedAreas.h"
#include "ui/views/ViewBackdrop.h"
#include "ui/views/WaveformTransportToolbar.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cmath>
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
    /** Brings the kept picture and the markers up to the data and repaints where the view changed: the rows the
        traces took or take in the columns laid again, and the markers where they were and are now; all of it when
        the picture is not kept at the last paint's scale. The timer calls it after a new point. */
    void repaintChanges();
    /** What changed in the view and which areas its last repaint asked for. */
    const ChangedAreas& getChangedAreas() const noexcept { return changes; }

    static double getMaxScrollBack (int count, double pointsPerSecond, double spanSeconds);
    static float yRangeFloorFromSliderValue (float value);
    static float sliderValueFromYRangeFloor (float floor);
    struct ColumnPoint
    {
        juce::int64 column;
        float value;
        bool operator== (const ColumnPoint&) const = default;
    };
    /** The lowest and highest of the points in each pixel column, in the order they came (one where they are
        equal): values[j] is point firstPoint + j, in column floor (point * columnsPerPoint). */
    static std::vector<ColumnPoint> columnExtremes (const std::vector<float>& values, juce::int64 firstPoint,
                                                    double columnsPerPoint);
    /** The area under a trace through the vertices (in pixels, left to right) over whole columns from the first's to
        the last's: where the trace meets each column's middle coming in and where it leaves it, straight across the
        columns between vertices. Returns the first column. */
    static int areaColumns (const std::vector<juce::Point<float>>& vertices, std::vector<float>& arrive,
                            std::vector<float>& leave);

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
    /** The card, grid, labels and borders at the last paint's scale; the traces in their ring of the plot's columns;
        the picture of both the last paint drew. */
    const juce::Image& getStaticLayer() const noexcept { return staticLayer; }
    const juce::Image& getTraceRing() const noexcept { return traceRing; }
    const juce::Image& getPicture() const noexcept { return picture; }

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
    /** What lies under the view, as its host keeps it (none: unbound). While the backdrop has the image under the
        view at the last paint's scale the view is opaque and draws the picture laid over it as an RGB image. */
    void setViewBackdrop (const ViewBackdrop* backdrop);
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
    void drawPeakMarkers (juce::Graphics&);
    /** A marker as drawn: its line from (x, y) down to its box, its alpha and what it covers within the plot. */
    struct MarkerShape
    {
        size_t index = 0;
        float x = 0.0f, y = 0.0f;
        juce::Rectangle<int> box, area;
        float alpha = 1.0f;
        bool operator== (const MarkerShape&) const = default;
    };
    std::vector<MarkerShape> markerShapes();
    /** Takes the markers' shapes at their places now, telling the changed areas where they were and go. */
    void updateMarkers();
    /** Brings the static layer and the picture over it up to the data at the scale. */
    void updatePicture (float scale);
    juce::uint64 staticLayerHash() const;
    /** The static layer is that of the current size, floor, hover and colours at the last paint's scale. */
    bool staticLayerCurrent() const;
    /** The plot's rounded outline, in pixels at the scale. */
    juce::Path plotClipPath (float scale) const;
    void renderFades (float scale);
    /** The whole number of the image's pixels to a logical pixel when it is the view's size at one; else 0. */
    int wholeScaleOf (const juce::Image&) const;
    /** Draws an image of the view within the areas, one image pixel to a display pixel at a whole scale. */
    void drawPicture (juce::Graphics&, const juce::Image&, float scale, const juce::RectangleList<int>& areas) const;
    /** For a paint, before it draws: lays the picture over the backdrop's image where the changed areas say it was
        drawn again since the last lay (all of it over a new image). False, forgetting what was laid, when the backdrop
        has no image at the scale. */
    bool layOverBackdrop (float scale);
    /** Opaque while the backdrop has the image under the view at the last paint's scale; repaints on a change. */
    void updateOpaqueness();

    /** What the traces' ring is drawn from: with any of it changed, every column is drawn again. */
    struct TraceKey
    {
        juce::Rectangle<int> area;
        float scale = 0.0f, floorDb = 0.0f;
        int visiblePoints = 0, generation = 0, toggles = 0;
        std::array<juce::uint32, 6> colours {};
        bool operator== (const TraceKey&) const = default;
    };
    /** Where the traces go at a paint: column c of the time line holds the points p with c = floor (p * columns
        per point), the newest column shown at the plot's right edge. */
    struct TracePlan
    {
        juce::Rectangle<int> area; // the plot in the view's pixels; empty: no traces
        float scale = 1.0f;
        double columnsPerPoint = 1.0;
        juce::int64 firstPoint = 0, newestPoint = -1, newestColumn = 0;
        TraceKey key;
        juce::int64 column (juce::int64 point) const noexcept
        {
            return (juce::int64) std::floor ((double) point * columnsPerPoint);
        }
    };
    TracePlan makeTracePlan (float scale) const;
    /** Brings the ring up to the plan: the new columns (and the last drawn) only, else every column. Returns the
        first column drawn (one past the newest with none). */
    juce::int64 updateTraces (const TracePlan&);
    /** Clears columns first to last of the time line in the ring and draws the traces there. */
    void drawTraceColumns (const TracePlan&, juce::int64 first, juce::int64 last);
    /** Lays plot columns from to to - 1 of the ring, oldest column at the plot's left, over the static layer in
        the picture, through the plot's outline and under the fades at its sides. With the picture moved by a few
        columns, those between moved and kept - 1 are laid only over the rows of the bands of the slots they show
        now and showed. Not whole, over a picture of the same ring, only the rows of its bands now and at the last
        compose. */
    void composePicture (const TracePlan&, int from, int to, int moved, int kept, bool whole);
    int plotWidth() const noexcept { return getWidth() - 75; }
    /** 30 pixels under the plot, fewer where the view is too low to keep a 60-pixel plot. */
    int plotHeight() const noexcept;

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
    float layerScale = 0.0f; // the display's pixels per logical pixel at the last paint
    // The left and right fades over the traces, through the plot's outline, at their place in the view's pixels
    struct Fade
    {
        juce::Image image;
        juce::Point<int> position;
    };
    std::array<Fade, 2> fades;

    // The traces in a ring of the plot's pixel columns (column c of the time line in slot c mod its width) over a
    // clear background, drawn a few columns at a time as points come
    juce::Image traceRing;
    TraceKey traceKey;
    struct TraceArea
    {
        juce::ColourGradient gradient;     // the one rows was made from
        std::vector<juce::PixelARGB> rows; // its colour on each row of the ring
        std::vector<float> arrive, leave;  // per column, where the trace meets its middle and leaves it
    };
    std::array<TraceArea, 3> traceAreas;
    // Per slot, its band of rows: above it the slot is clear, from its end on it holds what every whole column
    // under the traces holds on those rows, so two slots can differ only within their bands
    std::vector<int> bandTop, bandBottom;
    juce::int64 ringNewestColumn = 0, ringNewestPoint = -1;
    // The static layer with the ring's traces and the fades over its plot, drawn whole at a paint; the plot area
    // and newest column it shows the ring at (an empty area: none), and the static layer it was made from
    juce::Image picture;
    juce::Rectangle<int> pictureArea;
    juce::int64 pictureNewestColumn = 0;
    int pictureRender = -1;
    int dataGeneration = 0;     // counts the histories' clearings
    juce::Range<int> shownRows; // the ring's rows its slots' bands took at the last compose
    std::vector<MarkerShape> shownMarkers;
    ChangedAreas changes;
    // The picture laid over the backdrop's image, made whole when that image's key changes and else where the
    // changed areas say; whether the areas the last repaint asked for are still to lay
    OverBackdrop overBackdrop;
    bool repaintedToLay = false;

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
