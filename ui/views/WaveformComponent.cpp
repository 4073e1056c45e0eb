/*
 * Turns the frames of a ring into a scrolling picture of input level, output level and gain
 * reduction, with labelled peaks on the output trace. Each timer tick reads frames, folds them
 * into history points and ages the markers. It then asks to repaint either the changed areas or
 * the whole view. Painting goes through cached images, each fed by the one before: the static
 * layer and a ring of trace columns make the picture, which may then be laid over the host's
 * backdrop. The histories are read and written under historyLock, a plain mutex that must not be
 * taken twice.
 */
#include "core/MainParameterTable.h"
#include "ui/views/WaveformComponent.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/pixels/ColumnAreas.h"
#include "ui/pixels/LayOver.h"
#include "ui/views/ViewColours.h"
#include "ui/widgets/ControlFit.h"

#include <algorithm>
#include <cmath>

namespace
{
// The dB labels end at x 60 and the buttons at y 35, so the plot starts 5 units clear of both.
constexpr int plotX = 65, plotY = 40;
// Slider positions 0 to 9 index these floors, and positions between two entries are interpolated.
// The entries must fall strictly, because sliderValueFromYRangeFloor divides by the difference of
// neighbours. It also repeats the two end values as its limits.
constexpr float yRangeFloors[10] = { -8.0f, -12.0f, -16.0f, -20.0f, -24.0f, -30.0f, -36.0f, -42.0f, -50.0f, -60.0f };

// localeChanged shows entry 0 of these arrays until a parameter tree has been given.
const LanguageTextArray inputTexts = { "IN", "ВХ", "入力", "ENT", "IN", "ENT", "ENT" };
const LanguageTextArray outputTexts = { "OUT", "ВЫХ", "出力", "SAÍ", "OUT", "SAL", "SOR" };
const LanguageTextArray grTexts = { "GR", "GR", "GR", "GR", "GR", "GR", "GR" };

// The colours are functions, so each call reads the theme as it stands. makeTracePlan's key then
// differs after a theme change and the traces are drawn again.
juce::Colour inputColour() { return ThemeColours::electricPurple; }
juce::Colour inputLowerColour()
{
    return ViewColours::movedLike (juce::Colour (0xff5d2ea9), ThemeColours::electricPurple, juce::Colour (0xff9611ff));
}
// The fill is made opaque here because drawTraceColumns gives the gradient its own alphas, from
// 178 down to 3.
juce::Colour outputFill() { return ThemeColours::accentIndigoA50.withAlpha ((juce::uint8) 255); }
juce::Colour outputLine() { return ThemeColours::accentBlueViolet; }
juce::Colour grFill() { return ThemeColours::accentFuchsiaA50.withAlpha ((juce::uint8) 255); }
juce::Colour grLine()
{
    return ViewColours::movedLike (juce::Colour (0xffff00f4), ThemeColours::accentPrimary, juce::Colour (0xffc315ff));
}
juce::Colour plotBackground() { return ThemeColours::analysisShade; }
juce::Colour markerBoxFill() { return ThemeColours::backgroundDeep; }

} // namespace

//==============================================================================
WaveformYAxis::InteractionZone::InteractionZone()
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // The zone takes the mouse itself, for the hover and the wheel over the axis.
    setInterceptsMouseClicks (true, false);
}

void WaveformYAxis::InteractionZone::mouseEnter (const juce::MouseEvent&)
{
    // Calling an empty std::function throws, so the zone does nothing until its owner has set the
    // callback.
    if (onHoverChanged)
        onHoverChanged (true);
}

void WaveformYAxis::InteractionZone::mouseExit (const juce::MouseEvent&)
{
    if (onHoverChanged)
        onHoverChanged (false);
}

void WaveformYAxis::InteractionZone::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (onWheel)
        onWheel (wheel);
}

//==============================================================================
WaveformComponent::WaveformComponent()
{
    // The look and feel is a member, so the destructor has to detach it before it is destroyed.
    setLookAndFeel (&lookAndFeel);
    LocaleManager::getInstance().addListener (this);

    // The histories get their full size once and are written in place afterwards. Slots not yet
    // written read as the floor, which is silence.
    for (auto& history : histories)
        history.values.assign ((size_t) historySize, floorDb);

    for (auto* button : { &inputButton, &outputButton, &grButton })
    {
        // The component names serve as button texts until localeChanged replaces them.
        button->setStateTexts (button->getName(), button->getName());
        button->setFontHeight (12.0f);
        button->setToggleable (true);
        button->setClickingTogglesState (true);
        addAndMakeVisible (*button);
        button->addListener (this);
    }
    powerToggle.setClickingTogglesState (true);
    powerToggle.setToggleState (true, juce::dontSendNotification);
    powerToggle.addListener (this);
    addAndMakeVisible (powerToggle);

    yRangeSlider.setSliderStyle (juce::Slider::LinearVertical);
    yRangeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range matches the ten entries of yRangeFloors, and the starting value of 2 stands for a
    // floor of -16 dB.
    yRangeSlider.setRange (0.0, 9.0, 0.01);
    yRangeSlider.setValue (2.0, juce::dontSendNotification);
    // The slider is neither seen nor clicked. It carries the range value between the wheel over
    // the axis, the bound parameter and sliderValueChanged.
    yRangeSlider.setAlpha (0.0f);
    yRangeSlider.setInterceptsMouseClicks (false, false);
    yRangeSlider.addListener (this);
    addAndMakeVisible (yRangeSlider);

    axisZone.onWheel = [this] (const juce::MouseWheelDetails& wheel) { handleAxisWheel (wheel); };
    axisZone.onHoverChanged = [this] (bool hovered) { setAxisHovered (hovered); };
    addAndMakeVisible (axisZone);

    // Ticks do nothing until the view has a parent, because timerCallback returns at once without
    // one.
    startTimer (tickIntervalMs);

    toolbar = std::make_unique<WaveformTransportToolbar>();
    // The callbacks capture this without a guard, which holds because the view owns the toolbar
    // and destroys it in its own destructor.
    toolbar->onPlayPauseChanged = [this] (bool p) { setPaused (p); };
    toolbar->onStepBack = [this] { stepTime (false); };
    toolbar->onStepForward = [this] { stepTime (true); };
    toolbar->onZoomIn = [this] { zoomTime (true); };
    toolbar->onZoomOut = [this] { zoomTime (false); };
    toolbar->onReset = [this] { resetWaveformData(); };
    toolbar->setPausedDisplay (false);
    toolbar->setForwardAvailable (false);
    addAndMakeVisible (*toolbar);
}

// Takes the view out of whatever could still call it, then drops what refers to its controls. The
// attachments go while the buttons and the slider they are bound to still exist.
WaveformComponent::~WaveformComponent()
{
    LocaleManager::getInstance().removeListener (this);
    stopTimer();
    yRangeSlider.removeListener (this);
    powerToggle.removeListener (this);
    for (auto* button : { &inputButton, &outputButton, &grButton })
        button->removeListener (this);
    setLookAndFeel (nullptr);
    toolbar.reset();
    sliderAttachment.reset();
    for (auto& attachment : buttonAttachments)
        attachment.reset();
}

// Binds the toggles, the power switch and the range slider to the tree, which must outlive the
// view because its address is kept. A parameter the tree does not have leaves its control unbound
// and working on its own.
void WaveformComponent::setupParameterControls (juce::AudioProcessorValueTreeState& tree)
{
    parameters = &tree;
    const std::pair<ParameterIdentifier, juce::Button*> buttons[] = { { ParamId::waveformInputRaw, &inputButton },
                                                                      { ParamId::waveformOutput, &outputButton },
                                                                      { ParamId::waveformGainReduction, &grButton },
                                                                      { ParamId::waveformON, &powerToggle } };
    for (size_t i = 0; i < 4; ++i)
        if (tree.getParameter (buttons[i].first) != nullptr)
            buttonAttachments[i] = bindParameter (tree, buttons[i].first, *buttons[i].second);
    if (tree.getParameter (ParamId::waveformYRange) != nullptr)
        sliderAttachment = bindParameter (tree, ParamId::waveformYRange, yRangeSlider);

    // The floor is read here directly, so it is right even if binding the slider sent no change.
    // Without a float parameter the slider's own value counts.
    if (auto* range = dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter (ParamId::waveformYRange)))
        floorDb = yRangeFloorFromSliderValue (range->get());
    else
        floorDb = yRangeFloorFromSliderValue ((float) yRangeSlider.getValue());
    repaint();
    // The language can be looked up only now that the tree is known, so the button texts are set
    // again.
    localeChanged();
}

//==============================================================================
// Data side

float WaveformComponent::yRangeFloorFromSliderValue (float value)
{
    // A value that is not finite becomes 0, because converting it to an integer index would be
    // undefined. At 9 both indexes are 9, the difference is 0 and the result is -60.
    const float v = juce::jlimit (0.0f, 9.0f, std::isfinite (value) ? value : 0.0f);
    const int i = (int) std::floor (v);
    const int j = std::min (i + 1, 9);
    return yRangeFloors[i] + (yRangeFloors[j] - yRangeFloors[i]) * (v - (float) i);
}

// The inverse of yRangeFloorFromSliderValue. A floor of -18 lies between entries 2 and 3, so the
// result is 2 + 2 / 4 = 2.5. Floors outside -8 to -60 give the end positions.
float WaveformComponent::sliderValueFromYRangeFloor (float floor)
{
    if (floor >= -8.0f)
        return 0.0f;
    if (floor <= -60.0f)
        return 9.0f;
    for (int k = 0; k < 9; ++k)
        if (yRangeFloors[k] >= floor && floor >= yRangeFloors[k + 1])
            return (float) k + (yRangeFloors[k] - floor) / (yRangeFloors[k] - yRangeFloors[k + 1]);
    // Only a floor that is not a number gets here, since it fails each comparison above.
    return 9.0f;
}

// The seconds of history older than the shown span, at most 5. With 50 points a second and a span
// of 10 s, 600 points give 2 s, while 1000 points would give 10 s and are held to 5.
double WaveformComponent::getMaxScrollBack (int count, double pointsPerSecond, double spanSeconds)
{
    // Written as a negated comparison so that a rate that is not a number is refused along with 0
    // and below.
    if (! (pointsPerSecond > 0.0))
        return 0.0;
    return juce::jlimit (0.0, 5.0, (double) count / pointsPerSecond - spanSeconds);
}

// Thins points to at most two per pixel column, their lowest and highest, so that short peaks
// survive when many points share a column. With 0.5 columns per point and first point 4, the
// values -3, -9, -5, -1 give column 2 with -3 then -9 and column 3 with -5 then -1. Columns are
// counted from the absolute point number, so a point keeps its column as newer ones arrive.
std::vector<WaveformComponent::ColumnPoint>
WaveformComponent::columnExtremes (const std::vector<float>& values, juce::int64 firstPoint, double columnsPerPoint)
{
    std::vector<ColumnPoint> out;
    const auto columnOf = [&] (size_t j)
    { return (juce::int64) std::floor ((double) (firstPoint + (juce::int64) j) * columnsPerPoint); };
    for (size_t j = 0; j < values.size();)
    {
        const auto column = columnOf (j);
        auto end = j + 1;
        while (end < values.size() && columnOf (end) == column)
            ++end;
        const auto low = std::min_element (values.begin() + (long) j, values.begin() + (long) end);
        const auto high = std::max_element (values.begin() + (long) j, values.begin() + (long) end);
        // The smaller of the two iterators is the earlier point, so the extremes come out in the
        // order they occurred. If both have the same value, one vertex is enough.
        out.push_back ({ column, *std::min (low, high) });
        if (*low != *high)
            out.push_back ({ column, *std::max (low, high) });
        j = end;
    }
    return out;
}

// Converts a linear level to dB, held between the current floor and +2: a level of 0.5 gives about
// -6. The comparison also sends a level that is not a number to the floor. Stored points keep the
// floor in force when they were read.
float WaveformComponent::levelToDb (float level) const
{
    if (! (level > 0.0f))
        return floorDb;
    return juce::jlimit (floorDb, 2.0f, 20.0f * std::log10 (level));
}

// The start values give way to the first frames folded in: -100 lies below the lowest floor of
// -60, and a reduction of 0 dB can only fall.
void WaveformComponent::resetAccumulator()
{
    entries = 0;
    maxInDb = maxOutDb = -100.0f;
    minGrDb = 0.0f;
}

// Stores one point in all three histories under a single lock, so their write positions and counts
// stay equal and a reader never sees one trace ahead of another.
void WaveformComponent::appendHistoryPoint (float inDb, float outDb, float grDb)
{
    const std::lock_guard<std::mutex> lock (historyLock);
    const float values[3] = { inDb, outDb, grDb };
    for (size_t h = 0; h < 3; ++h)
    {
        auto& history = histories[h];
        history.values[(size_t) history.writeIndex] = values[h];
        history.writeIndex = (history.writeIndex + 1) % historySize;
        // The count is a running total that is not held to historySize. It starts at 0 together
        // with the write index, so point number i lies in slot i % historySize, which
        // drawTraceColumns relies on.
        ++history.count;
    }
}

int WaveformComponent::getHistoryCount() const
{
    const std::lock_guard<std::mutex> lock (historyLock);
    // One history can answer for all three, since points are appended to them together.
    return histories[0].count;
}

// Copies the points the view shows, oldest first, ending offsetPoints before the newest while
// paused. The caller must hold historyLock. A history shorter than the span gives a shorter
// window.
std::vector<float> WaveformComponent::windowLocked (int historyIndex) const
{
    const auto& history = histories[(size_t) historyIndex];
    const double pps = getPointsPerSecond();
    const int visiblePoints = juce::roundToInt (juce::jlimit (0.5, 60.0, visibleSeconds) * pps);
    const int offsetPoints = paused.load() ? juce::roundToInt (offsetSeconds.load() * pps) : 0;
    const int n = std::max (0, std::min (visiblePoints, history.count));
    std::vector<float> window ((size_t) n);
    const int end = history.writeIndex - offsetPoints;
    for (int i = 0; i < n; ++i)
    {
        // The remainder of a negative number is negative in C++, so the size is added and the
        // remainder taken again. An index of -2 becomes historySize - 2.
        const int index = ((end - n + i) % historySize + historySize) % historySize;
        window[(size_t) i] = history.values[(size_t) index];
    }
    return window;
}

std::vector<float> WaveformComponent::copyVisibleWindow (int historyIndex) const
{
    const std::lock_guard<std::mutex> lock (historyLock);
    return windowLocked (juce::jlimit (0, 2, historyIndex));
}

// Moves waiting frames into the accumulator and appends a history point for each framesPerPoint of
// them. It stops when the ring is empty, at maxEntriesPerTick, or when readBudgetMs is used up,
// and the rest waits for the next tick. A point may be built over several ticks.
void WaveformComponent::readWaveformRing()
{
    if (paused.load() || ring == nullptr || getParentComponent() == nullptr)
        return;

    // A clock put in for the system's is looked at before every frame, the system's once per batch of frames.
    const bool clockPerFrame = static_cast<bool> (millisecondClock);
    const auto now = [this, clockPerFrame]
    { return clockPerFrame ? millisecondClock() : juce::Time::getMillisecondCounterHiRes(); };
    const double start = now();
    const int slot = getReaderIndex();
    // The dB conversions rise with the level, so the loudest level of a run gives the run's largest dB (the
    // smallest gain its deepest reduction): each run of frames is converted once, when it ends.
    float inPeak = 0.0f, outPeak = 0.0f, lowestGain = 1.0f;
    bool runTaken = false;
    const auto foldRun = [&]
    {
        // Without this, folding an empty run would lift the maxima from -100 to the floor.
        if (! runTaken)
            return;
        maxInDb = std::max (maxInDb, levelToDb (inPeak));
        maxOutDb = std::max (maxOutDb, levelToDb (outPeak));
        // A lowest gain of 1 means no reduction in the run, so the logarithm is skipped. A gain of
        // 0.5 gives about -6 dB.
        if (lowestGain < 1.0f)
            minGrDb = std::min (minGrDb, 20.0f * std::log10 (lowestGain));
        inPeak = outPeak = 0.0f;
        lowestGain = 1.0f;
        runTaken = false;
    };
    const auto takeFrame = [&] (const WaveformFrame& frame)
    {
        // The level of a frame is the mean of both channels' magnitudes: 0.8 and -0.4 give 0.6.
        // For the gain, the channel that is reduced more counts.
        const float in = (std::abs (frame.inputLeft) + std::abs (frame.inputRight)) * 0.5f;
        const float out = (std::abs (frame.outputLeft) + std::abs (frame.outputRight)) * 0.5f;
        const float g = std::min (frame.gainLeft, frame.gainRight);
        inPeak = in > inPeak ? in : inPeak; // levels of 0, below or not a number read as the floor
        outPeak = out > outPeak ? out : outPeak;
        // Gains of 0, below 0 or not a number are passed over, because their logarithm would put
        // an infinite or undefined value into the history.
        lowestGain = (g > 0.0f && g < lowestGain) ? g : lowestGain;
        runTaken = true;
        if (++entries >= framesPerPoint)
        {
            // The run is folded first so that its peaks belong to the point being stored.
            foldRun();
            // appendHistoryPoint takes historyLock itself, so the lock below may be taken only
            // after it returns.
            appendHistoryPoint (maxInDb, maxOutDb, minGrDb);
            const std::lock_guard<std::mutex> lock (historyLock);
            const int rest = entries - framesPerPoint;
            resetAccumulator();
            // resetAccumulator sets entries to 0, so the frames beyond the threshold are put back.
            // Reached exactly, the threshold leaves 0.
            entries = rest;
        }
    };
    // The frames are taken from the ring a batch at a time, as many of each as the clock allows step by step.
    constexpr int batchSize = 64;
    WaveformFrame batch[batchSize];
    for (int step = 0; step < maxEntriesPerTick;)
    {
        // With 150 frames waiting, the batches are 64, 64 and 22 if time allows.
        const int most = std::min ({ batchSize, maxEntriesPerTick - step, ring->getNumAvailable (slot) });
        int count = 0;
        // With a clock set, each frame needs a reading within the budget before it is counted.
        // With the system clock, one reading admits the whole batch, so the budget can be overrun
        // by the batch in hand.
        if (clockPerFrame)
            while (count < most && now() - start <= readBudgetMs)
                ++count;
        else if (now() - start <= readBudgetMs)
            count = most;
        if (count == 0 || ! ring->read (slot, batch, count))
            break;
        step += count;
        for (int k = 0; k < count; ++k)
            takeFrame (batch[k]);
        // A batch cut short means the time ran out, so no further one is tried.
        if (count < most)
            break;
    }
    // The run's peaks are local to this call. Folding them here keeps the frames of an unfinished
    // point for the next tick.
    foldRun();
    updatePeakMarkers();
}

// Keeps the labelled peaks of the output trace: it ages the existing ones, then looks for new ones
// in the recent part of the window. With a span of 10 s, new peaks are 0.5 to 2.5 s old, lie at
// least 0.7 s from other markers, and are dropped once older than 10.25 s.
void WaveformComponent::updatePeakMarkers()
{
    const double span = juce::jlimit (0.5, 60.0, visibleSeconds);
    const double pps = getPointsPerSecond();
    if (! (pps > 0.0))
        return;
    const int offsetPoints = paused.load() ? juce::roundToInt (offsetSeconds.load() * pps) : 0;

    std::vector<float> window;
    int count = 0;
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        count = histories[1].count;
        // Markers follow from the points, the span and the scroll-back alone: with none changed, they stand.
        const MarkerInputs inputs { count, offsetPoints, span, pps };
        if (inputs == lastMarkerInputs)
            return;
        lastMarkerInputs = inputs;
        window = windowLocked (1);
    }
    // The absolute number of the newest point shown. A marker on point 940 with newest point 1000
    // and 50 points a second is 1.2 s old. After scrolling back past a marker its age is negative.
    const int newest = std::max (count - offsetPoints - 1, 0);
    for (auto& marker : markers)
        if (marker.active)
        {
            marker.ageSeconds = (double) (newest - marker.pointIndex) / pps;
            if (marker.ageSeconds > span + 0.25)
                marker.active = false;
        }

    const int n = (int) window.size();
    // The absolute number of the window's first point, so that a candidate can be found again
    // after the window has moved.
    const int firstIndex = count - offsetPoints - n;
    std::vector<PeakCandidate> candidates;
    // The first and last points are left out because the test reads a neighbour on either side. On
    // a flat stretch each point passes, and the distance check below thins them.
    for (int i = 1; i < n - 1; ++i)
    {
        const double age = (double) (n - 1 - i) / pps;
        if (age >= 0.05 * span && age <= 0.25 * span && window[(size_t) i] >= window[(size_t) i - 1] &&
            window[(size_t) i] >= window[(size_t) i + 1])
            candidates.push_back ({ window[(size_t) i], age, firstIndex + i });
    }
    // Loudest first. The stable sort keeps equally loud candidates in window order, the older one
    // first.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const PeakCandidate& a, const PeakCandidate& b) { return a.valueDb > b.valueDb; });
    if (candidates.size() > 5)
        candidates.resize (5);

    for (const auto& candidate : candidates)
    {
        // Existing markers win over louder newcomers, so a label does not jump about. Markers
        // placed earlier in this loop count too.
        const bool nearMarker =
            std::any_of (markers.begin(), markers.end(),
                         [&] (const PeakMarker& m)
                         { return m.active && std::abs (m.ageSeconds - candidate.ageSeconds) < 0.07 * span; });
        if (nearMarker)
            continue;

        auto free = std::find_if (markers.begin(), markers.end(), [] (const PeakMarker& m) { return ! m.active; });
        if (free == markers.end())
        {
            // With no free marker the oldest one gives way, but only in the last 5 percent of the
            // span. Otherwise the candidate is skipped.
            free = markers.begin();
            for (auto it = markers.begin(); it != markers.end(); ++it)
                if (it->ageSeconds > free->ageSeconds)
                    free = it;
            if (free->ageSeconds < 0.95 * span)
                continue;
        }
        *free = { true, candidate.valueDb, candidate.ageSeconds, candidate.pointIndex };
    }
}

// Starts or stops the ticks; a call that changes nothing returns early and leaves the data alone.
void WaveformComponent::setActive (bool shouldBeActive)
{
    if (active.exchange (shouldBeActive) == shouldBeActive)
        return;

    if (! shouldBeActive)
    {
        stopTimer();
        return;
    }
    // Frames that gathered while the view was inactive are skipped, so the trace goes on with
    // current ones.
    if (ring != nullptr)
        ring->skipBacklog (getReaderIndex());
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        // A half-built point would otherwise mix frames from before and after the break.
        resetAccumulator();
    }
    // The next tick must repaint the whole view even if no point has arrived by then.
    repaintOwed = true;
    startTimer (tickIntervalMs);
}

// Defers the clearing to a later message. The view may be deleted before that message runs, so it
// is reached through a SafePointer.
void WaveformComponent::resetWaveformData()
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<WaveformComponent> (this)]
        {
            if (safe != nullptr)
                safe->clearWaveformData();
        });
}

// Empties the histories, the markers and the scroll position, and goes back to live display. The
// write index and the count must be reset together, as a point's slot is found from its number.
void WaveformComponent::clearWaveformData()
{
    if (getParentComponent() == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        for (auto& history : histories)
        {
            std::fill (history.values.begin(), history.values.end(), floorDb);
            history.writeIndex = 0;
            history.count = 0;
        }
        resetAccumulator();
    }
    // Point numbers start again at 0 here, so the same number can stand for new data. The
    // generation is part of the trace key and makes updateTraces draw the columns afresh.
    ++dataGeneration;
    markers = {};
    lastMarkerInputs = {};
    paused.store (false);
    offsetSeconds.store (0.0);
    maxOffsetSeconds.store (0.0);
    toolbar->setPausedDisplay (false);
    toolbar->setForwardAvailable (false);
    repaint();
}

void WaveformComponent::setPaused (bool shouldPause)
{
    paused.store (shouldPause);
    // Resuming returns to the newest point.
    if (! shouldPause)
        offsetSeconds.store (0.0);
    repaintOwed = true;
    updateToolbarState();
}

// Moves the view by 6 percent of the span, at least 0.02 s, so a 10 s span moves by 0.6 s. The
// offset counts backwards in time, so a step forward lowers it. With no older data to show, the
// call returns before it would pause the display.
void WaveformComponent::stepTime (bool forward)
{
    const double maxOffset = maxOffsetSeconds.load();
    if (maxOffset <= 0.0)
        return;
    if (! paused.load())
        paused.store (true);
    const double step = std::max (visibleSeconds * 0.06, 0.02);
    offsetSeconds.store (juce::jlimit (0.0, maxOffset, offsetSeconds.load() + (forward ? -step : step)));
    updateToolbarState();
}

void WaveformComponent::zoomTime (bool zoomIn)
{
    // The two factors are reciprocal, so zooming in and out again returns to the same span: 10 s,
    // 7.5 s, 10 s. At the limits of 0.5 and 60 s this no longer holds.
    visibleSeconds = juce::jlimit (0.5, 60.0, visibleSeconds * (zoomIn ? 0.75 : 4.0 / 3.0));
    updateToolbarState();
}

void WaveformComponent::updateToolbarState()
{
    if (toolbar == nullptr)
        return;
    toolbar->setPausedDisplay (paused.load());
    toolbar->setForwardAvailable (paused.load() && offsetSeconds.load() > 0.0 && maxOffsetSeconds.load() > 0.0);
}

// Runs one tick: it polls the hover, then reads new frames or holds the paused position, and
// decides how much to repaint.
void WaveformComponent::timerCallback()
{
    if (getParentComponent() == nullptr)
        return;
    // The host's image can come or go without any new point, so this is checked before the early
    // returns below.
    updateOpaqueness();
    if (! active.load())
        return;

    if (toolbar != nullptr && ++tickCounter % hoverPollTicks == 0)
    {
        // Passing true counts the child components, so the toolbar stays shown while the mouse is
        // over one of its buttons.
        const bool over = isMouseOver (true);
        if (over != mouseOver)
        {
            mouseOver = over;
            toolbar->setTargetOpacity (over);
        }
    }

    if (! powerToggle.getToggleState())
    {
        // While the power is off no frames are read, and the first tick after it is switched on
        // repaints everything.
        repaintOwed = true;
        return;
    }

    const double span = juce::jlimit (0.5, 60.0, visibleSeconds);
    // A paused view reads no frames but still asks for a full repaint on each tick, which is how
    // steps and zooms become visible. The offset is held to the current limit, since zooming out
    // shrinks it.
    if (paused.load())
    {
        const double maxOffset = getMaxScrollBack (getHistoryCount(), getPointsPerSecond(), span);
        const double offset = maxOffset < 0.0 ? 0.0 : std::min (offsetSeconds.load(), maxOffset);
        offsetSeconds.store (offset);
        maxOffsetSeconds.store (maxOffset);
        if (toolbar != nullptr)
            toolbar->setForwardAvailable (maxOffset > 0.0 && offset > 0.0);
        // When live, readWaveformRing does this at its end; paused, it is not called.
        updatePeakMarkers();
    }
    else
    {
        readWaveformRing();
        const auto count = getHistoryCount();
        const double maxOffset = getMaxScrollBack (count, getPointsPerSecond(), span);
        // A nonzero offset here is left over from scrolling, and returning from it to the live
        // position also moves the picture.
        const bool moved = count != lastTickHistoryCount || offsetSeconds.load() != 0.0;
        lastTickHistoryCount = count;
        offsetSeconds.store (0.0);
        maxOffsetSeconds.store (maxOffset);
        if (toolbar != nullptr && toolbar->isForwardAvailable())
            toolbar->setForwardAvailable (false);
        // Live, the picture moves only with a new point (one per 1024 frames): ticks between them leave it be.
        if (! moved && ! repaintOwed)
            return;
        // Over the same static layer a new point changes the picture within the plot only: where its traces and
        // markers moved.
        if (! repaintOwed && staticLayerCurrent())
        {
            ++tickRepaints;
            repaintChanges();
            return;
        }
    }
    repaintOwed = false;
    ++tickRepaints;
    repaint();
}

//==============================================================================
// View side

void WaveformComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &yRangeSlider)
        return;
    // The floor is compared with both the static layer's and the trace key's, so the next paint
    // redraws the labels and the traces.
    floorDb = yRangeFloorFromSliderValue ((float) yRangeSlider.getValue());
    repaint();
}

void WaveformComponent::handleAxisWheel (const juce::MouseWheelDetails& wheel)
{
    const float v = (float) yRangeSlider.getValue();
    // The wheel scales the distance from +2 dB to the floor. At slider position 2 that is 18 dB; a
    // delta of 1 shrinks it to about 16.3, so the floor rises to -14.3 and the slider goes to
    // about 1.57. The limits of 10 and 62 match floors of -8 and -60.
    const float span =
        juce::jlimit (10.0f, 62.0f, (2.0f - yRangeFloorFromSliderValue (v)) * std::exp (-0.1f * wheel.deltaY));
    // floorDb changes only when the slider's notification reaches sliderValueChanged, a little
    // later.
    yRangeSlider.setValue (juce::jlimit (0.0f, 9.0f, sliderValueFromYRangeFloor (2.0f - span)),
                           juce::sendNotificationAsync);
}

void WaveformComponent::setAxisHovered (bool hovered)
{
    if (hovered == axisHovered)
        return;
    // The hover state is part of staticLayerHash, so the repaint renders the axis again with or
    // without its highlight.
    axisHovered = hovered;
    repaint();
}

void WaveformComponent::localeChanged()
{
    const std::pair<HorizontalButton*, const LanguageTextArray*> buttons[] = { { &inputButton, &inputTexts },
                                                                               { &outputButton, &outputTexts },
                                                                               { &grButton, &grTexts } };
    for (const auto& [button, texts] : buttons)
    {
        const juce::String text =
            parameters != nullptr ? localizedText (*texts, *parameters) : juce::String ((*texts)[0]);
        button->setStateTexts (text, text);
    }
    repaint();
}

void WaveformComponent::refreshTheme()
{
    inputButton.refreshTheme();
    outputButton.refreshTheme();
    grButton.refreshTheme();
    powerToggle.refreshTheme();
    if (toolbar != nullptr)
        toolbar->refreshTheme();
    repaint();
}

// Places the controls and hides those that do not fit. The toggle group is centred but kept right
// of the axis: a width of 600 puts it at x 235, a narrow view at 73.
void WaveformComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    axisZone.setBounds (0, 0, plotX, h);
    axisZone.toFront (false);
    const int x = std::max (73, (w - 275) / 2 + 73);
    inputButton.setBounds (x, 5, 46, 30);
    outputButton.setBounds (x + 52, 5, 54, 30);
    grButton.setBounds (x + 112, 5, 50, 30);
    powerToggle.setBounds (w - 40, 5, 30, 30);
    // The power switch where it fits in the view; the toggles, GR first, where they would reach it.
    powerToggle.setVisible (powerToggle.getBottom() <= h && powerToggle.getX() >= 0);
    const int rowEnd = powerToggle.isVisible() ? powerToggle.getX() - ControlFit::controlGap : w;
    // The row's end depends on whether the power switch is visible, so that must be settled first.
    for (auto* button : { &inputButton, &outputButton, &grButton })
        button->setVisible (button->getRight() <= rowEnd && button->getBottom() <= h);
    // The transport floats over the plot's top right and keeps the buttons that fit over it.
    toolbar->setTopLeftPosition (std::max (w - 202, plotX), plotY);
    toolbar->showButtonsWithin ({ plotX, plotY, plotWidth(), plotHeight() });
    toolbar->toFront (false);
}

// The margin below the plot gives way before the plot does. A height of 200 leaves a margin of 30
// and a plot of 130, a height of 110 gives 10 and 60, and below 100 there is no margin. Under 40
// the result is negative, which the drawing methods check for.
int WaveformComponent::plotHeight() const noexcept
{
    return getHeight() - plotY - std::clamp (getHeight() - plotY - 60, 0, 30);
}

// Maps +2 dB to the plot's top and the floor to its bottom. With a floor of -16 and a plot 130
// high, 0 dB lies at about y 54.4. The result is not held to the plot.
float WaveformComponent::dbToY (float db) const
{
    const float ph = (float) plotHeight();
    return (float) plotY + ph - (db - floorDb) * ph / (2.0f - floorDb);
}

// Stands for the hover state and colours drawn into the static layer. Size and floor are compared
// separately. Any colour newly used in that layer belongs in this list, or a theme change will not
// redraw it.
juce::uint64 WaveformComponent::staticLayerHash() const
{
    juce::uint64 hash = (juce::uint64) (axisHovered ? 1 : 0);
    for (auto colour : { ThemeColours::panelFillTop, ThemeColours::panelFillBottom, ThemeColours::panelOutlineStart,
                         ThemeColours::panelOutlineHighlight, ThemeColours::panelOutlineShade,
                         ThemeColours::panelOutlineEnd, plotBackground(), ThemeColours::graphGrid })
        hash = hash * 1000003u + (juce::uint64) colour.getARGB();
    return hash;
}

// The same test as in updatePicture, at the scale of the last update and without rendering
// anything. Before the first paint the scale is not set and the answer is false.
bool WaveformComponent::staticLayerCurrent() const
{
    if (! staticLayer.isValid() || layerScale <= 0.0f)
        return false;
    const int pixelW = std::max (1, juce::roundToInt ((float) getWidth() * layerScale));
    const int pixelH = std::max (1, juce::roundToInt ((float) getHeight() * layerScale));
    return staticLayer.getWidth() == pixelW && staticLayer.getHeight() == pixelH && staticFloorDb == floorDb &&
           staticHash == staticLayerHash();
}

juce::Rectangle<int> WaveformComponent::getPictureChangeArea() const
{
    // The plot, where the traces, fades and markers are drawn over the static layer, in the view's coordinates,
    // with a margin for the rounding to pixels at any scale.
    return juce::Rectangle<int> (plotX, plotY, plotWidth(), plotHeight())
        .expanded (2)
        .getIntersection (getLocalBounds());
}

// Collects what the traces need for one scale: the plot in pixels, the range of points and the key
// of their look. A plan with an empty area or without points tells updatePicture to show the
// static layer alone.
WaveformComponent::TracePlan WaveformComponent::makeTracePlan (float scale) const
{
    TracePlan plan;
    const int pw = plotWidth(), ph = plotHeight();
    if (pw <= 0 || ph <= 0 || ! powerToggle.getToggleState())
        return plan;
    const auto x0 = juce::roundToInt ((float) plotX * scale), y0 = juce::roundToInt ((float) plotY * scale);
    // Both edges are rounded and the size is their difference, so the area has no gap at
    // fractional scales. At 1.25, a plot from 65 to 365 runs from pixel 81 to 456 and is 375 wide.
    plan.area = { x0, y0, juce::roundToInt ((float) (plotX + pw) * scale) - x0,
                  juce::roundToInt ((float) (plotY + ph) * scale) - y0 };
    const double pps = getPointsPerSecond();
    const int visiblePoints = juce::roundToInt (juce::jlimit (0.5, 60.0, visibleSeconds) * pps);
    int count = 0;
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        count = histories[0].count;
    }
    // One point or none makes no line, so the point range and the key are not filled in.
    if (plan.area.isEmpty() || visiblePoints <= 0 || count <= 1)
        return plan;
    const int offsetPoints = paused.load() ? juce::roundToInt (offsetSeconds.load() * pps) : 0;
    plan.scale = scale;
    // A plot 600 pixels wide showing 1200 points gives 0.5, two points to a column.
    plan.columnsPerPoint = (double) plan.area.getWidth() / (double) visiblePoints;
    // Older points have been overwritten in the histories.
    plan.firstPoint = std::max (0, count - historySize);
    plan.newestPoint = std::max<juce::int64> (count - 1 - offsetPoints, plan.firstPoint);
    plan.newestColumn = plan.column (plan.newestPoint);
    // The key holds what alters columns already drawn. The newest point is not in it, so new
    // points alone only add columns.
    plan.key = { plan.area, scale, floorDb, visiblePoints, dataGeneration, 0, {} };
    plan.key.toggles = (inputButton.getToggleState() ? 1 : 0) | (outputButton.getToggleState() ? 2 : 0) |
                       (grButton.getToggleState() ? 4 : 0);
    size_t i = 0;
    for (auto colour : { inputColour(), inputLowerColour(), outputFill(), outputLine(), grFill(), grLine() })
        plan.key.colours[i++] = colour.getARGB();
    return plan;
}

// Brings the ring of columns up to the plan and returns the first column it drew, or one past the
// newest if there was nothing to do. The ring is drawn whole when the key differs, when the view
// moved back in time, or when it moved on by a full width or more.
juce::int64 WaveformComponent::updateTraces (const TracePlan& plan)
{
    const int w = plan.area.getWidth();
    const auto firstShown = plan.newestColumn - w + 1;
    const bool fresh = ! traceRing.isValid() || ! (plan.key == traceKey) || plan.newestColumn < ringNewestColumn ||
                       plan.newestColumn - ringNewestColumn >= w || plan.newestPoint < ringNewestPoint;
    if (! fresh && plan.newestPoint == ringNewestPoint)
        return plan.newestColumn + 1;
    auto first = firstShown;
    if (fresh)
    {
        if (! traceRing.isValid() || traceRing.getBounds() != plan.area.withZeroOrigin())
            traceRing = juce::Image (juce::Image::ARGB, w, plan.area.getHeight(), true);
        // drawTraceColumns reads the toggles from traceKey, so the key has to be stored first.
        traceKey = plan.key;
        // These values only give the bands their size. A fresh draw covers all the slots and sets
        // each band itself.
        bandTop.assign ((size_t) w, 0);
        bandBottom.assign ((size_t) w, plan.area.getHeight());
    }
    else
    {
        // The last column drawn takes the points that came since, and the joins into the new ones reach back.
        const auto reach = (juce::int64) std::ceil (2.0f * plan.scale) + 2;
        // Columns older than the first shown must stay out, because their slots now belong to
        // newer columns.
        first = std::max (firstShown, ringNewestColumn - reach);
    }
    drawTraceColumns (plan, first, plan.newestColumn);
    ringNewestColumn = plan.newestColumn;
    ringNewestPoint = plan.newestPoint;
    return first;
}

// Brings the static layer, the trace ring and the picture up to date at this scale, in that order,
// and records in `changes` the pixels that differ. Both paint and repaintChanges call it, so it
// does little when nothing has changed.
void WaveformComponent::updatePicture (float scale)
{
    changes.setBounds (getLocalBounds());
    const int width = getWidth(), height = getHeight();
    // Card, grid, labels and borders, and the fades over the traces, only change with the size, the floor, the
    // hover and the colours.
    const int pixelW = std::max (1, juce::roundToInt ((float) width * scale));
    const int pixelH = std::max (1, juce::roundToInt ((float) height * scale));
    const auto hash = staticLayerHash();
    if (! staticLayer.isValid() || staticLayer.getWidth() != pixelW || staticLayer.getHeight() != pixelH ||
        staticFloorDb != floorDb || staticHash != hash)
    {
        staticLayer = juce::Image (juce::Image::ARGB, pixelW, pixelH, true);
        staticFloorDb = floorDb;
        staticHash = hash;
        // The picture compares this count with the one it was made from, and so follows a newly
        // rendered layer.
        ++staticRenderCount;
        juce::Graphics layer (staticLayer);
        layer.addTransform (juce::AffineTransform::scale (scale));
        const float w = (float) width, h = (float) height;
        const float r = std::min (std::min (w, h) / 2.0f, 15.0f);
        layer.setGradientFill (ViewColours::cardFillGradient (0.0f, 0.0f, w, h));
        layer.fillRoundedRectangle (0.0f, 0.0f, w, h, r);
        layer.setGradientFill (ViewColours::cardBorderGradient (0.0f, 0.0f, w, h));
        layer.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), r, 1.4f);
        drawGridAndAxis (layer);
        // The fades depend on the same size and colours as the layer, so they are rendered along
        // with it.
        renderFades (scale);
    }
    layerScale = scale;

    // The picture is the static layer with the traces and fades over its plot; it follows the static layer whole,
    // and the traces' ring by the columns that changed, or every column once they move.
    if (! picture.isValid() || pictureRender != staticRenderCount)
    {
        picture = juce::Image (juce::Image::ARGB, pixelW, pixelH, false);
        pixels::copyPixels (picture, staticLayer, picture.getBounds());
        pictureRender = staticRenderCount;
        // The new picture holds no traces yet. An empty area makes the code below lay all of them.
        pictureArea = {};
        changes.add (picture.getBounds(), picture);
    }
    const auto plan = makeTracePlan (scale);
    if (! plan.area.isEmpty() && plan.newestPoint >= 0)
    {
        const auto first = updateTraces (plan);
        const int w = plan.area.getWidth();
        const auto firstShown = plan.newestColumn - w + 1;
        // Moved by fewer columns than the plot holds, with the columns it showed still in the ring, the picture is
        // laid again only where a column's pixels differ from those of the column it showed there.
        const auto moved = plan.newestColumn - pictureNewestColumn;
        // With a width of 600 and one new column at scale 1, newest column 1000, the ring is
        // redrawn from 995 and the first shown is 401. `kept` is then 595: plot columns 1 to 594
        // showed slots that are still unchanged and can be compared by their bands.
        if (pictureArea != plan.area || moved < 0 || moved >= w || first <= firstShown)
            composePicture (plan, 0, w, 0, 0, true);
        else if (moved > 0)
            composePicture (plan, 0, w, (int) moved, (int) (first - firstShown + moved), false);
        else if (first <= plan.newestColumn)
            composePicture (plan, (int) (first - firstShown), w, 0, 0, false);
        pictureArea = plan.area;
        pictureNewestColumn = plan.newestColumn;
    }
    else if (! pictureArea.isEmpty())
    {
        // The traces have gone, for instance because the power is off or the data was cleared, so
        // the plot gets its background back.
        pixels::copyPixels (picture, staticLayer, pictureArea);
        changes.add (pictureArea, picture);
        pictureArea = {};
    }
}

// Updates the picture ahead of the paint, so that only the areas whose pixels changed are asked
// for. Without a scale from an earlier paint this cannot be done, and everything is repainted.
void WaveformComponent::repaintChanges()
{
    if (layerScale > 0.0f)
    {
        updatePicture (layerScale);
        updateMarkers();
    }
    else
    {
        changes.setBounds (getLocalBounds());
        changes.addEverything();
    }
    // What the last repaint asked for and no paint laid over the backdrop yet is asked for again with these.
    if (repaintedToLay)
        for (const auto& area : changes.getRepainted())
            changes.add (area);
    // Set only if there is a laid image that still has to take these areas; layOverBackdrop clears
    // it.
    repaintedToLay = overBackdrop.laid.isValid();
    changes.repaint (*this);
}

// Marks both where the markers were and where they are now. Without the old areas, moved markers
// would leave traces behind.
void WaveformComponent::updateMarkers()
{
    auto shapes = markerShapes();
    if (shapes == shownMarkers)
        return;
    for (const auto& shape : shownMarkers)
        changes.add (shape.area);
    for (const auto& shape : shapes)
        changes.add (shape.area);
    shownMarkers = std::move (shapes);
}

// The order matters: layOverBackdrop uses the areas that updatePicture and updateMarkers recorded,
// and drawPeakMarkers uses the shapes updateMarkers stored. The markers are drawn last, straight
// to the screen, and are not part of the picture.
void WaveformComponent::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float scale = physical > 0.0f ? physical : 1.0f;
    updatePicture (scale);
    updateMarkers();
    const bool laid = layOverBackdrop (scale);
    const auto areas = changes.toDraw (*this, g);
    if (! laid)
        overBackdrop.paintUnderIfOpaque (g, *this);
    drawPicture (g, laid ? overBackdrop.laid : picture, scale, areas);
    drawPeakMarkers (g);
}

// The whole number of image pixels to a view unit, or 0 if both sides are not exact multiples. For
// a view 300 wide, an image 600 wide gives 2 and one 375 wide gives 0.
int WaveformComponent::wholeScaleOf (const juce::Image& image) const
{
    const int whole = getWidth() > 0 ? image.getWidth() / getWidth() : 0;
    return whole >= 1 && image.getWidth() == getWidth() * whole && image.getHeight() == getHeight() * whole ? whole : 0;
}

void WaveformComponent::drawPicture (juce::Graphics& g, const juce::Image& image, float scale,
                                     const juce::RectangleList<int>& areas) const
{
    if (const int whole = wholeScaleOf (image); whole > 0 && std::abs (scale - (float) whole) <= 1.0e-4f)
    {
        // Each area alone, clipped to itself: the framework clips an image it draws to each rectangle of the clip,
        // row by row over the image.
        for (const auto& area : areas)
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (area);
            drawPartUnderClip (g, image, getLocalBounds(), whole);
        }
        return;
    }
    // The picture is drawn in the display's pixels, unscaled.
    juce::Graphics::ScopedSaveState saved (g);
    // The transform cancels the display's fractional scale, so one image pixel meets one display
    // pixel. The areas are not used on this path.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) image.getWidth(),
                                                  (float) getHeight() / (float) image.getHeight()));
    g.drawImageAt (image, 0, 0);
}

void WaveformComponent::setViewBackdrop (const ViewBackdrop* newBackdrop)
{
    if (overBackdrop.bind (newBackdrop))
        updateOpaqueness();
}

// Before the first paint layerScale gives no whole scale, so the view stays translucent.
void WaveformComponent::updateOpaqueness() { overBackdrop.updateOpaqueness (*this, layerScale); }

// Lays the changed parts of the picture over the host's image and tells whether paint can use the
// result. It fails without a backdrop, at a fractional scale, or when the host's image differs
// from the picture in size.
bool WaveformComponent::layOverBackdrop (float scale)
{
    bool whole = false;
    const int laidScale = overBackdrop.prepare (*this, scale, picture.getBounds(), whole);
    // What this paint found and what the last repaint asked for that no paint laid yet; all of it over a new image.
    auto areas = whole ? std::vector { getLocalBounds() } : changes.getPending();
    if (repaintedToLay && ! whole)
        areas.insert (areas.end(), changes.getRepainted().begin(), changes.getRepainted().end());
    // The areas are in view units and the images in pixels, so each one is multiplied by the whole
    // scale.
    for (auto& area : areas)
        area *= laidScale;
    // Dropping the image makes the next successful prepare find a different size, and so lay
    // everything again.
    if (laidScale == 0)
        overBackdrop.laid = {};
    else if (! areas.empty())
        pixels::layOverOpaque (overBackdrop.laid, overBackdrop.under, picture, std::move (areas));
    repaintedToLay = false;
    return laidScale > 0;
}

// Lays the plot columns `from` to `to` of the ring over the static layer into the picture. `moved`
// is how many columns the view advanced since the last compose, and `kept` ends the range whose
// former slots still hold what was shown. `whole` takes all rows instead of only those the traces
// can touch.
void WaveformComponent::composePicture (const TracePlan& plan, int from, int to, int moved, int kept, bool whole)
{
    // Slot c mod width holds column c: the oldest column shown is the one after the newest.
    const int w = plan.area.getWidth(), h = plan.area.getHeight();
    // Above every slot's band the ring is clear and under every one's it holds the same, so over the picture of
    // the same ring the columns can differ only on the rows of the bands now and at the last compose.
    const int highest = *std::min_element (bandTop.begin(), bandTop.end()),
              lowest = *std::max_element (bandBottom.begin(), bandBottom.end());
    const auto bands = juce::Range<int> (highest, std::max (highest, lowest));
    // The rows of the last compose are included so that a trace which has since moved away is
    // erased there.
    const auto rows = whole                 ? juce::Range<int> (0, h)
                      : shownRows.isEmpty() ? bands
                      : bands.isEmpty()     ? shownRows
                                            : bands.getUnionWith (shownRows);
    shownRows = bands;
    // With the newest column 1000 and a width of 600, start is 401 and split 199: plot columns 0
    // to 198 show slots 401 to 599, and the rest show slots 0 to 400.
    const int start = (int) (((plan.newestColumn + 1) % w + w) % w);
    const int split = w - start; // the first plot column shown from slot 0
    // The plot's sides, where its rounded outline and the fades are, are drawn through the framework; the columns
    // between them take the ring's pixels over the static layer's one for one.
    const float radius = std::min ((float) std::min (plotWidth(), plotHeight()) / 2.0f, 15.0f);
    // A corner of radius 15 at scale 2 takes 31 columns. Half the width is the limit, so the two
    // sides do not overlap.
    const int corner = std::min ((int) std::ceil (radius * plan.scale) + 1, w / 2);
    int left = corner, right = w - corner;
    if (fades[0].image.isValid())
        left = std::max (left, fades[0].position.x + fades[0].image.getWidth() - plan.area.getX());
    if (fades[1].image.isValid())
        right = std::min (right, fades[1].position.x - plan.area.getX());
    left = juce::jlimit (0, w, left);
    right = juce::jlimit (left, w, right);

    // Plot column j shows slot (start + j) mod w, and showed slot (start + j - moved) mod w before the move.
    const auto slotOf = [w] (int column) { return ((column % w) + w) % w; };
    const auto layRing = [&] (int a, int b, bool inBlocks)
    {
        // Runs of plot columns over which neither slot wraps; those kept, in blocks over the rows of the bands of the
        // slots they show and showed.
        for (int j = a; j < b;)
        {
            const int now = slotOf (start + j), before = slotOf (start + j - moved);
            // A run ends where either slot wraps. With start 401, width 600 and moved 1, the runs
            // are 0 to 198, then column 199 alone, where the former slot is still 599, then 200
            // onwards.
            const int end = std::min ({ b, j + w - now, j + w - before, inBlocks ? j + 8 : b });
            auto laidRows = rows;
            if (inBlocks)
            {
                // A block whose slots all have empty bands ends up with no rows and is skipped.
                int top = h, bottom = 0;
                for (int q = 0; q < end - j; ++q)
                {
                    const auto n = (size_t) (now + q), p = (size_t) (before + q);
                    top = std::min ({ top, bandTop[n], bandTop[p] });
                    bottom = std::max ({ bottom, bandBottom[n], bandBottom[p] });
                }
                laidRows = { top, std::max (top, bottom) };
            }
            const juce::Rectangle<int> laid (plan.area.getX() + j, plan.area.getY() + laidRows.getStart(), end - j,
                                             laidRows.getLength());
            if (! laid.isEmpty())
            {
                pixels::layOver (picture, staticLayer, laid, traceRing, { now, laidRows.getStart() });
                changes.add (laid, picture);
            }
            j = end;
        }
    };
    // Columns from `kept` on show slots drawn again, and those before `moved` slots the ring no longer holds.
    const int inFrom = std::max (from, left), inTo = std::min (to, right);
    // Without movement this range is empty, and the columns are laid in one go by the else branch.
    const int keptFrom = moved > 0 ? std::max (inFrom, moved) : inTo, keptTo = moved > 0 ? std::min (inTo, kept) : inTo;
    if (keptFrom < keptTo)
    {
        layRing (inFrom, keptFrom, false);
        layRing (keptFrom, keptTo, true);
        layRing (keptTo, inTo, false);
    }
    else
    {
        layRing (inFrom, inTo, false);
    }

    const auto clip = plotClipPath (plan.scale);
    for (const auto& [a, b] : { std::pair { 0, left }, std::pair { right, w } })
    {
        const int c0 = std::max (a, from), c1 = std::min (b, to);
        const juce::Rectangle<int> side (plan.area.getX() + c0, plan.area.getY() + rows.getStart(), c1 - c0,
                                         rows.getLength());
        if (side.isEmpty())
            continue;
        // The static layer is restored first, because the ring and the fades are blended over it;
        // drawing them on the old pixels would add up.
        pixels::copyPixels (picture, staticLayer, side);
        changes.add (side, picture);
        juce::Graphics pg (picture);
        pg.reduceClipRegion (side);
        {
            juce::Graphics::ScopedSaveState saved (pg);
            pg.reduceClipRegion (clip);
            // The ring is drawn in two pieces, from slot start to its end and then from slot 0, to
            // put the columns in time order.
            pg.drawImageAt (traceRing.getClippedImage ({ start, 0, split, h }), plan.area.getX(), plan.area.getY());
            if (start > 0)
                pg.drawImageAt (traceRing.getClippedImage ({ 0, 0, start, h }), plan.area.getX() + split,
                                plan.area.getY());
        }
        for (const auto& fade : fades)
            if (fade.image.isValid())
                pg.drawImageAt (fade.image, fade.position.x, fade.position.y);
    }
}

// The plot's rounded outline at a scale. renderFades passes 1 because its graphics context already
// scales.
juce::Path WaveformComponent::plotClipPath (float scale) const
{
    const int pw = plotWidth(), ph = plotHeight();
    const float radius = std::min ((float) std::min (pw, ph) / 2.0f, 15.0f);
    juce::Path clip;
    clip.addRoundedRectangle (juce::Rectangle<float> ((float) plotX, (float) plotY, (float) pw, (float) ph) * scale,
                              radius * scale);
    return clip;
}

void WaveformComponent::renderFades (float scale)
{
    // Each fade as drawn over the traces through the plot's clip, in an image of its own pixels.
    fades = {};
    const int pw = plotWidth(), ph = plotHeight();
    // A plot this small gets no fades; the images stay invalid, and composePicture checks for
    // that.
    if (pw <= 4 || ph <= 1)
        return;
    // At most half the plot's width, so that the left and right fades never overlap.
    const float e = std::min ((float) pw / 2.0f, 18.0f);
    const auto colour = plotBackground();
    const float left = (float) plotX, right = (float) (plotX + pw);
    const juce::ColourGradient gradients[2] = { { colour.withAlpha ((juce::uint8) 230), left, 0.0f,
                                                  colour.withAlpha ((juce::uint8) 0), left + e, 0.0f, false },
                                                { colour.withAlpha ((juce::uint8) 230), right, 0.0f,
                                                  colour.withAlpha ((juce::uint8) 0), right - e, 0.0f, false } };
    const juce::Rectangle<float> rects[2] = { { left, (float) plotY, e, (float) ph },
                                              { right - e, (float) plotY, e, (float) ph } };
    const auto clip = plotClipPath (1.0f);
    for (size_t side = 0; side < 2; ++side)
    {
        // Rounded outwards so that partly covered edge pixels are included; the rest of the image
        // stays transparent.
        const auto pixels = (rects[side] * scale).getSmallestIntegerContainer();
        auto& fade = fades[side];
        fade.position = pixels.getPosition();
        fade.image = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
        juce::Graphics fg (fade.image);
        // The origin is in image pixels and so has to be set before the scale is added.
        fg.setOrigin (-pixels.getPosition());
        fg.addTransform (juce::AffineTransform::scale (scale));
        fg.reduceClipRegion (clip);
        fg.setGradientFill (gradients[side]);
        fg.fillRect (rects[side]);
    }
}

juce::Font WaveformComponent::labelFont() { return {}; }

std::vector<AxisLabels::Label> WaveformComponent::dbLabels() const
{
    // Every 2 dB from +2 down to the floor; thinned around 0 dB when they crowd.
    std::vector<AxisLabels::Label> labels;
    const auto font = labelFont();
    for (int d = 2; (float) d >= floorDb; d -= 2)
        labels.push_back (AxisLabels::make (font, juce::String (d) + " dB",
                                            { 10.0f, (float) ((int) dbToY ((float) d) - 10), 50.0f, 20.0f },
                                            juce::Justification::centredRight));
    // Index 1 is the 0 dB label, the second after +2, and the thinning starts from it. A list with
    // a single label uses index 0.
    AxisLabels::thin (labels, labels.size() > 1 ? 1 : 0, 2.0f, labelKeepOut.toFloat());
    return labels;
}

void WaveformComponent::setLabelKeepOut (juce::Rectangle<int> area)
{
    if (area == labelKeepOut)
        return;
    labelKeepOut = area;
    // The keep-out area is not part of staticLayerHash, so the layer is dropped here to have its
    // labels rendered again.
    staticLayer = {};
    repaint();
}

// Draws the plot's background, labels, grid lines and border, in view units; the caller's
// transform does the scaling. It runs only when the static layer is rendered, so whatever it draws
// from must be covered by that layer's checks.
void WaveformComponent::drawGridAndAxis (juce::Graphics& g)
{
    const int pw = plotWidth(), ph = plotHeight();
    if (pw <= 0 || ph <= 0)
        return;
    const juce::Rectangle<float> plot ((float) plotX, (float) plotY, (float) pw, (float) ph);
    const float radius = std::min ((float) std::min (pw, ph) / 2.0f, 15.0f);

    g.setColour (plotBackground().withAlpha ((juce::uint8) 102));
    g.fillRoundedRectangle (plot, radius);

    // In the theme's text colour (white in the dark themes), so that a light theme shows them too.
    g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 204));
    g.setFont (labelFont());
    AxisLabels::draw (g, dbLabels());

    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (plot, radius);
        // Keeps the grid lines inside the plot's rounded corners. The labels are drawn before this
        // because they lie outside the plot.
        g.reduceClipRegion (clip);
        g.setColour (ThemeColours::graphGrid.withAlpha ((juce::uint8) 128));
        for (int d = 2; (float) d >= floorDb; d -= 2)
            g.fillRect (plotX, (int) dbToY ((float) d), pw, 1);
    }

    g.setGradientFill (
        ViewColours::cardBorderGradient ((float) plotX, (float) plotY, (float) (plotX + pw), (float) (plotY + ph)));
    g.drawRoundedRectangle ((float) plotX + 0.5f, (float) plotY + 0.5f, std::max ((float) pw - 1.0f, 0.0f),
                            std::max ((float) ph - 1.0f, 0.0f), radius, 1.4f);

    if (axisHovered)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 8));
        g.fillRect (0, 0, plotX, getHeight());
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 38));
        g.drawLine ((float) plotX, 0.0f, (float) plotX, (float) getHeight(), 0.5f);
    }
}

// Draws the columns `first` to `last` into their ring slots and records each slot's band of rows.
// Columns are absolute numbers, and column c goes to slot c mod width. The range must not be
// longer than the ring, and traceKey must already hold the plan's key.
void WaveformComponent::drawTraceColumns (const TracePlan& plan, juce::int64 first, juce::int64 last)
{
    const int w = plan.area.getWidth(), h = plan.area.getHeight();
    const float s = plan.scale;
    // Columns a stroke's joins reach past its vertices.
    const int reach = (int) std::ceil (2.0f * s) + 1;
    // The points whose lines can reach into the columns: from a few columns before the first and one more on.
    const auto lo =
        std::max ((juce::int64) std::floor ((double) (first - reach - 2) / plan.columnsPerPoint) - 1, plan.firstPoint);
    const auto hi = plan.newestPoint;
    std::array<std::vector<float>, 3> values;
    if (hi >= lo)
    {
        // The lock is held only while the points are copied; the drawing below works on the
        // copies.
        const std::lock_guard<std::mutex> lock (historyLock);
        for (size_t t = 0; t < 3; ++t)
        {
            values[t].resize ((size_t) (hi - lo + 1));
            for (auto i = lo; i <= hi; ++i)
                values[t][(size_t) (i - lo)] = histories[t].values[(size_t) (i % historySize)];
        }
    }

    const auto toY = [&] (float db) { return dbToY (db) * s - (float) plan.area.getY(); };
    const float top = (float) plotY * s - (float) plan.area.getY();
    const float bottom = (float) (plotY + plotHeight()) * s - (float) plan.area.getY();
    const float grBase = toY (0.0f);
    const bool showIn = (traceKey.toggles & 1) != 0, showOut = (traceKey.toggles & 2) != 0,
               showGr = (traceKey.toggles & 4) != 0;

    // The columns in the ring's slots, a run of slots between two wraps at a time.
    for (auto from = first; from <= last;)
    {
        // Rounds down for negative columns too, which occur until the history fills the plot.
        // Column 995 with width 600 gives 600, thus slot 395; column -1 gives -600, thus slot 599.
        const auto wrap = (from >= 0 ? from / w : -((-from + w - 1) / w)) * (juce::int64) w;
        const auto to = std::min (last, wrap + w - 1);
        const juce::Rectangle<int> slots ((int) (from - wrap), 0, (int) (to - from + 1), h);
        // Old columns in these slots must go first, as the traces are blended in.
        traceRing.clear (slots);
        // Each slot's band: rows above it stay clear, rows below it hold what every whole column under the
        // traces holds there (their areas' rows). It takes in the rows the lines, joins and bases can reach.
        std::fill (bandTop.begin() + slots.getX(), bandTop.begin() + slots.getRight(), h);
        std::fill (bandBottom.begin() + slots.getX(), bandBottom.begin() + slots.getRight(), 0);
        const auto widen = [&] (int c0, int c1, float y0, float y1)
        {
            const int r0 = juce::jlimit (0, h, (int) std::floor (y0)), r1 = juce::jlimit (0, h, (int) std::ceil (y1));
            for (int c = std::max (c0, slots.getX()); c <= std::min (c1, slots.getRight() - 1); ++c)
            {
                bandTop[(size_t) c] = std::min (bandTop[(size_t) c], r0);
                bandBottom[(size_t) c] = std::max (bandBottom[(size_t) c], r1);
            }
        };

        // Each column's points as their lowest and highest, in the order they came, at the column's middle.
        const auto vertices = [&] (const std::vector<float>& v)
        {
            std::vector<juce::Point<float>> out;
            // Positions are relative to this run's first slot. Points from neighbouring runs fall
            // outside it and serve only to join the lines; the clip cuts them off.
            for (const auto& p : columnExtremes (v, lo, plan.columnsPerPoint))
                out.push_back ({ (float) (p.column - wrap) + 0.5f, toY (p.value) });
            return out;
        };
        juce::Graphics rg (traceRing);
        rg.reduceClipRegion (slots);
        const auto trace = [&] (const std::vector<float>& v, float base, const juce::ColourGradient& fill,
                                float thickness, juce::Colour colour, TraceArea& area)
        {
            const auto points = vertices (v);
            if (points.empty())
                return;
            // Joins reach at most three widths past their vertices.
            const float margin = 4.0f * thickness * s + 2.0f;
            const int across = (int) std::ceil (margin);
            for (size_t j = 0; j < points.size(); ++j)
            {
                const auto& a = points[j];
                const auto& b = points[std::min (j + 1, points.size() - 1)];
                widen ((int) std::floor (std::min (a.x, b.x)) - across, (int) std::floor (std::max (a.x, b.x)) + across,
                       std::min (a.y, b.y) - margin, std::max (a.y, b.y) + margin);
            }
            // The area's end columns, covered in part, and the columns beyond them differ from a whole column from
            // the area's base or the trace down (the trace's rows are the lines').
            widen (slots.getX(), (int) std::floor (points.front().x), base - 1.0f, (float) h);
            widen ((int) std::floor (points.back().x), slots.getRight() - 1, base - 1.0f, (float) h);
            if (base < bottom) // an area down from its base to the trace
                widen (slots.getX(), slots.getRight() - 1, base - 1.0f, base + 2.0f);
            juce::Path line;
            line.preallocateSpace (3 * (int) points.size());
            line.startNewSubPath (points.front());
            for (const auto& p : points)
                line.lineTo (p);

            const int firstColumn = areaColumns (points, area.arrive, area.leave);
            const auto columns = area.arrive.size();
            // The row colours are kept for each trace and made again only when its gradient or the
            // height changes.
            if (area.rows.size() != (size_t) h || ! (area.gradient == fill))
            {
                area.gradient = fill;
                area.rows = pixels::rowColours (fill, h);
            }
            pixels::fillColumnArea (traceRing, slots,
                                    { firstColumn, (int) columns, area.arrive.data(), area.leave.data(),
                                      points.front().x, points.back().x },
                                    base, area.rows);
            rg.setColour (colour);
            rg.strokePath (
                line, juce::PathStrokeType (thickness * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        };
        // Later traces cover earlier ones: gain reduction, its 0 dB line, output, then input on
        // top. Gain reduction fills down from 0 dB, while the two levels fill up from the plot's
        // bottom.
        if (showGr && ! values[2].empty())
            trace (values[2], grBase,
                   { grFill().withAlpha ((juce::uint8) 102), 0.0f, grBase, grFill().withAlpha ((juce::uint8) 3), 0.0f,
                     bottom, false },
                   1.0f, grLine().withAlpha ((juce::uint8) 204), traceAreas[2]);
        if (showGr)
        {
            // The 0 dB line, on the logical pixel row it falls in.
            const auto row = (float) (int) dbToY (0.0f);
            // Both edges are rounded from the same logical row, so the line is one view unit
            // thick: two pixels at scale 2.
            const int y0 = juce::roundToInt (row * s) - plan.area.getY(),
                      y1 = juce::roundToInt ((row + 1.0f) * s) - plan.area.getY();
            rg.setColour (grLine().withAlpha ((juce::uint8) 153));
            rg.fillRect (slots.getX(), y0, slots.getWidth(), y1 - y0);
            widen (slots.getX(), slots.getRight() - 1, (float) y0 - 1.0f, (float) y1 + 1.0f);
        }
        if (showOut && ! values[1].empty())
            trace (values[1], bottom,
                   { outputFill().withAlpha ((juce::uint8) 178), 0.0f, top, outputFill().withAlpha ((juce::uint8) 3),
                     0.0f, bottom, false },
                   0.7f, outputLine().withAlpha ((juce::uint8) 230), traceAreas[1]);
        if (showIn && ! values[0].empty())
            trace (values[0], bottom,
                   { inputColour().withAlpha ((juce::uint8) 178), 0.0f, top,
                     inputLowerColour().withAlpha ((juce::uint8) 3), 0.0f, bottom, false },
                   0.35f, inputColour().withAlpha ((juce::uint8) 230), traceAreas[0]);
        from = to + 1;
    }
}

// Gives for each column the height at which the trace enters it and the height at which it leaves.
// The vertices must not be empty and must run from left to right. Returns the column of the first
// vertex, which is index 0 of both vectors.
int WaveformComponent::areaColumns (const std::vector<juce::Point<float>>& vertices, std::vector<float>& arrive,
                                    std::vector<float>& leave)
{
    const int firstColumn = (int) std::floor (vertices.front().x);
    const auto columns = (size_t) ((int) std::floor (vertices.back().x) - firstColumn + 1);
    arrive.resize (columns);
    leave.resize (columns);
    for (size_t j = 0; j < vertices.size(); ++j)
    {
        const auto column = (size_t) ((int) std::floor (vertices[j].x) - firstColumn);
        // Only the first vertex in a column sets the entry height, while the last one to come sets
        // the height it leaves at.
        if (j == 0 || (int) std::floor (vertices[j - 1].x) != (int) std::floor (vertices[j].x))
            arrive[column] = vertices[j].y;
        leave[column] = vertices[j].y;
        if (j > 0 && column > 0)
        {
            const auto previous = (size_t) ((int) std::floor (vertices[j - 1].x) - firstColumn);
            for (auto between = previous + 1; between < column; ++between)
            {
                // Columns without a vertex are interpolated. Between y 10 in column 2 and y 40 in
                // column 5, columns 3 and 4 get 20 and 30.
                const float t = (float) (between - previous) / (float) (column - previous);
                arrive[between] = leave[between] = vertices[j - 1].y + t * (vertices[j].y - vertices[j - 1].y);
            }
        }
    }
    return firstColumn;
}

// Works out where each active marker is drawn, without drawing it, so that updateMarkers can
// compare the result with what is shown.
std::vector<WaveformComponent::MarkerShape> WaveformComponent::markerShapes()
{
    std::vector<MarkerShape> shapes;
    const int pw = plotWidth(), ph = plotHeight();
    if (pw <= 0 || ph <= 0)
        return shapes;
    const double span = juce::jlimit (0.5, 60.0, visibleSeconds);
    const double pixelsPerSecond = (double) pw / span;
    const float rightX = (float) (getWidth() - 10);
    const auto font = makeFont (12.0f);
    const auto face = font.getTypefacePtr();
    const juce::Rectangle<int> plot (plotX, plotY, pw, ph);
    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto& marker = markers[i];
        if (! marker.active || marker.valueDb < -900.0f)
            continue;
        MarkerShape shape;
        shape.index = i;
        // Older markers lie further left. With 600 units for 10 s, a marker 2 s old is 120 units
        // left of the right end.
        shape.x = rightX - (float) (pixelsPerSecond * marker.ageSeconds);
        shape.y = dbToY (marker.valueDb);
        // A marker keeps its value while it moves: its text and width are made once.
        auto& label = markerLabels[i];
        // The typeface is compared too, because a new one changes the width measured for the same
        // text.
        if (label.text.isEmpty() || label.valueDb != marker.valueDb || label.face != face)
        {
            label.valueDb = marker.valueDb;
            label.face = face;
            label.text = juce::String (marker.valueDb, 1) + " dB";
            label.width = font.getStringWidthFloat (label.text);
        }
        const int boxW = (int) std::ceil (label.width) + 8;
        const int boxH = (int) std::ceil (font.getHeight()) + 4;
        shape.box = { juce::roundToInt (shape.x) - boxW / 2, juce::roundToInt (shape.y) + 10, boxW, boxH };

        const float rel = (shape.x - (float) plotX) / (float) pw;
        // Markers fade out near the left edge: full strength at 10 percent of the plot's width,
        // half at 7.5 percent, and none from 5 percent on, where the shape is left out.
        if (rel <= 0.1f)
        {
            shape.alpha = (rel - 0.05f) / 0.05f;
            if (shape.alpha <= 0.0f)
                continue;
            shape.alpha = std::min (shape.alpha, 1.0f);
        }
        // Its line and box, with their strokes, within the plot they are drawn in.
        shape.area = juce::Rectangle<float>::leftTopRightBottom (shape.x, shape.y, shape.x, (float) shape.box.getY())
                         .getSmallestIntegerContainer()
                         .getUnion (shape.box)
                         .expanded (2)
                         .getIntersection (plot);
        shapes.push_back (shape);
    }
    return shapes;
}

void WaveformComponent::drawPeakMarkers (juce::Graphics& g)
{
    if (shownMarkers.empty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plotX, plotY, plotWidth(), plotHeight());
    g.setFont (makeFont (12.0f));
    for (const auto& shape : shownMarkers)
    {
        const float a = shape.alpha, x = shape.x;
        const auto& box = shape.box;
        // Within what it covers: each of its draws meets only the few rectangles of the clip there.
        juce::Graphics::ScopedSaveState within (g);
        // The clip is the same area updateMarkers records as changed, so a marker never draws
        // outside what gets repainted when it moves.
        g.reduceClipRegion (shape.area);
        g.setColour (inputColour().withAlpha (a));
        g.drawLine (x, shape.y, x, (float) box.getY() - 1.0f, 1.0f);
        const float radius = std::min ((float) std::min (box.getWidth(), box.getHeight()) / 2.0f, 15.0f);
        // A box wholly outside the clip (below a short plot) draws nothing: its outline and text are not made.
        if (! g.getInternalContext().clipRegionIntersects (box.expanded (2)))
            continue;
        g.setColour (markerBoxFill().withAlpha (0.85f * a));
        g.fillRoundedRectangle (box.toFloat(), radius);
        g.setColour (juce::Colour (0xff650074).withAlpha (a));
        g.drawRoundedRectangle (box.toFloat(), radius, 1.4f);
        g.setColour (ThemeColours::primaryText.withAlpha (a)); // over the theme's deep background
        g.drawText (markerLabels[shape.index].text, box.reduced (4, 2), juce::Justification::centred, true);
    }
}
