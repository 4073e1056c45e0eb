/*
 * Shows the spectrum of five channels derived from a stereo signal as curves over a grid of
 * frequency and level. pushSamples splits the pairs into one buffer per channel, and each full hop
 * goes through processFftBlock, which turns it into smoothed levels in dB at logarithmically
 * spaced display points. updatePicture makes curves of those levels and lays them over the cached
 * layers from renderSpectrumImage; both updateFrame and paint go through it. The analysis buffers
 * change under analysisLock, while the smoothing coefficients are atomics that parameterChanged
 * stores. Two counters, levelGeneration and layerRenderCount, tell the drawing whether its input
 * has changed.
 */
#include "core/MainParameterTable.h"
#include "ui/views/FFTComponent.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/ChannelRowFit.h"
#include "ui/views/SpectrumChoices.h"
#include "ui/views/SpectrumSmoothing.h"
#include "ui/views/ViewColours.h"
#include "ui/widgets/ControlFit.h"

#include <algorithm>
#include <cmath>

namespace
{
// The frequency axis runs from 20 Hz to 20 kHz, a factor of 1000, so log10 (f / 20) / 3 is the
// share of the plot's width: 200 Hz sits at one third.
constexpr float log10Of1000 = 3.0f;
constexpr float frequencyLines[] = { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 5000.0f, 10000.0f, 20000.0f };
// The position in this list is the channel index used throughout: button i switches the curve
// drawn from levels[i]. A new order here needs the same order in the texts, colours and buffers.
const ParameterIdentifier buttonParameterIds[] = { ParamId::stereoButton, ParamId::leftButton, ParamId::rightButton,
                                                   ParamId::midButton, ParamId::sidesButton };
// parameterChanged tells the three apart by their position here: averaging, attack, release.
const ParameterIdentifier smoothingParameterIds[] = { ParamId::fftAveraging, ParamId::fftAttack, ParamId::fftRelease };

using ViewColours::movedLike;

juce::Colour plotBase() { return ThemeColours::analysisShade; }
juce::Colour gridGrey() { return ThemeColours::graphGrid; }
juce::Colour zeroDbGrey() { return ThemeColours::fixed888888; }

/** Copies the area's first row down over its other rows. */
void copyFirstRowDown (juce::Image& image, juce::Rectangle<int> area)
{
    // The finished part doubles with each pass, so a few block copies are enough: for 10 rows the
    // passes copy 1, 2, 4 and 2 rows. The last pass is cut to what is left, and an area of one row
    // or none is left as it is.
    for (int done = 1; done < area.getHeight(); done *= 2)
        image.moveImageSection (area.getX(), area.getY() + done, area.getX(), area.getY(), area.getWidth(),
                                std::min (done, area.getHeight() - done));
}

template <typename Array>
bool applyChoice (const Array& times, int index, std::atomic<float>& time, std::atomic<float>& coefficient)
{
    // An index outside the table changes nothing, so the last valid choice stays in force.
    if (index < 0 || index >= (int) times.size())
        return false;
    time.store (times[(size_t) index]);
    coefficient.store (SpectrumChoices::frameCoefficient (times[(size_t) index]));
    return true;
}
} // namespace

//==============================================================================
juce::Colour FFTComponent::curveColour (int channel)
{
    switch (channel)
    {
        case 0: return ThemeColours::analysisTrace;
        case 1: return movedLike (juce::Colour (0xff9932cc), ThemeColours::analysisTrace, juce::Colour (0xff5b15b6));
        case 2: return movedLike (juce::Colour (0xffda70d6), ThemeColours::accentPrimary, juce::Colour (0xffc315ff));
        case 3: return ThemeColours::accentPrimary;
        default: return ThemeColours::neonMagenta;
    }
}

int FFTComponent::hopSizeFor (int size)
{
    // The hop is the part of a block that is filled with new samples; the share from zeroTailFor
    // stays zero behind it. 2048 points give 1536 samples, 4096 give 1638 and 16384 give 2458.
    // Blocks do not overlap, so this also sets how often a new spectrum appears.
    return juce::roundToInt ((1.0 - (double) zeroTailFor (size)) * (double) size);
}

float FFTComponent::zeroTailFor (int size)
{
    // A larger share means a shorter wait for the next block at the same spacing of bins. Without
    // it 16384 points would need 16384 new samples per block instead of 2458.
    switch (size)
    {
        case 4096: return 0.6f;
        case 8192: return 0.65f;
        case 16384: return 0.85f;
        default: return 0.25f;
    }
}

int FFTComponent::timerPeriodFor (int size)
{
    // Milliseconds between timer ticks; the larger sizes are looked at less often.
    if (size >= 8192)
        return 83;
    return size >= 4096 ? 41 : 16;
}

FFTComponent::FFTComponent()
{
    attackCoef.store (SpectrumChoices::frameCoefficient (attackTime.load()));
    releaseCoef.store (SpectrumChoices::frameCoefficient (releaseTime.load()));
    fft = std::make_unique<MagnitudeFft> (fftOrder);
    // hopSize has to be known before the window table is built, because rebuildWindowTable sums
    // the window over the hop to find the scale.
    hopSize = hopSizeFor (fftSize);
    rebuildWindowTable();
    for (int c = 0; c < numChannels; ++c)
    {
        fifos[(size_t) c].assign ((size_t) fftSize, 0.0f);
        // Twice the transform's size: processFftBlock keeps the display points' magnitudes and
        // their targets in the upper half.
        fftData[(size_t) c].assign ((size_t) fftSize * 2, 0.0f);
        // -100 dB is the bottom of the widest range the box offers, so a channel without signal
        // starts on the plot's lower edge.
        levels[(size_t) c].assign ((size_t) halfSize, -100.0f);
    }

    startTimer (16);
    LocaleManager::getInstance().addListener (this);

    titleLabel.setText (LocaleManager::getInstance().translate ("fft_spectrum_title"), juce::dontSendNotification);
    titleLabel.setFont (makeFont (12.0f, true));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    for (int i = 0; i < numChannels; ++i)
    {
        auto& button = *(channelButtons[(size_t) i] = std::make_unique<HorizontalButton> (buttonParameterIds[i]));
        const juce::String text (SpectrumChoices::channelTexts[i][0]);
        button.setStateTexts (text, text);
        button.setToggleable (true);
        button.setClickingTogglesState (true);
        button.setFontHeight (12.0f);
        button.setColour (0x1000100, juce::Colours::transparentBlack);
        button.setColour (0x1000101, juce::Colours::transparentBlack);
        button.setColour (0x1000102, ThemeColours::primaryText);
        button.setColour (0x1000103, ThemeColours::accentPrimary);
        addAndMakeVisible (button);
        button.addListener (this);
    }

    for (int i = 0; i < 5; ++i)
        rangeBox.addItem (juce::String (-20 * (i + 1)) + " dB", i + 1);
    // Item ids 1 to 5 stand for -20 to -100 dB, so id 5 is the widest range. It is selected
    // without a notification, and at this point onChange is not set yet either.
    rangeBox.setSelectedId (5, juce::dontSendNotification);
    rangeBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    // The text is transparent because the box shows just its arrow; the chosen range can be read
    // from the level labels.
    rangeBox.setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    rangeBox.setColour (juce::ComboBox::arrowColourId, ThemeColours::primaryText);
    rangeBox.setJustificationType (juce::Justification::centred);
    rangeLookAndFeel = std::make_unique<ArrowOnlyComboBoxLookAndFeel>();
    rangeBox.setLookAndFeel (rangeLookAndFeel.get());
    rangeBox.onChange = [safe = juce::Component::SafePointer<FFTComponent> (this)]
    {
        if (safe == nullptr)
            return;
        // With nothing selected the id is 0, and minDb keeps its last value.
        const auto id = safe->rangeBox.getSelectedId();
        if (id >= 1 && id <= 5)
            safe->minDb = -20.0f * (float) id;
        safe->repaint();
    };
    addAndMakeVisible (rangeBox);
    // Setting the size calls resized at once, which reaches through channelButtons, so this has to
    // stay behind the loop that creates them.
    setSize (340, 250);
}

FFTComponent::~FFTComponent()
{
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    // The tree outlives this component, so it must not keep a pointer to it. Without setupControls
    // parameters is null and there is nothing to take back.
    if (parameters != nullptr)
        for (const auto id : smoothingParameterIds)
            parameters->removeParameterListener (id, this);
    // The attachments refer to the box and the buttons, so they go while those controls still
    // exist.
    rangeAttachment.reset();
    for (auto& attachment : buttonAttachments)
        attachment.reset();
    for (auto& button : channelButtons)
        button->removeListener (this);
    rangeBox.onChange = nullptr;
    // The box must let go of the look-and-feel before rangeLookAndFeel, which this component owns,
    // is destroyed.
    rangeBox.setLookAndFeel (nullptr);
}

//==============================================================================
// Analysis

void FFTComponent::rebuildWindowTable()
{
    SpectrumChoices::fillWindowTable (windowTable, fftSize, windowType);

    // A steady sine of amplitude 1 gives |X| = (sum of the window over the filled part) / 2.
    double filledSum = 0.0;
    for (int n = 0; n < std::min (hopSize, fftSize); ++n)
        filledSum += (double) windowTable[(size_t) n];
    // With a window of ones and a hop of 1536 samples, a sine of amplitude 1 on a bin gives 768,
    // and the scale 2 / 1536 brings it back to 1. The sum stops at hopSize because the zeros
    // behind it add nothing. A window that sums to 0 gives a scale of 0 instead of a division by
    // zero.
    magnitudeScale = filledSum > 0.0 ? (float) (2.0 / filledSum) : 0.0f;
}

void FFTComponent::clearBuffers()
{
    // Puts the analysis back to silence at the present size; setActive calls it with analysisLock
    // held. updatedFlags stay as they are, so a channel that has had a block before is drawn at
    // the floor until the next one.
    for (int c = 0; c < numChannels; ++c)
    {
        fifos[(size_t) c].assign ((size_t) fftSize, 0.0f);
        std::fill (fftData[(size_t) c].begin(), fftData[(size_t) c].end(), 0.0f);
        std::fill (levels[(size_t) c].begin(), levels[(size_t) c].end(), -100.0f);
    }
    writeIndex = 0;
    fifoHeadStale = false;
    fifoTailDirty = false;
    // Counts as a new set of levels, since updatePicture would otherwise keep the curves it drew
    // from the old ones.
    ++levelGeneration;
}

void FFTComponent::setActive (bool shouldBeActive)
{
    // The buffers are emptied on a real change in either direction, so no samples from before a
    // pause join those that come after it. A repeated call with the same value just looks after
    // the timer.
    if (shouldBeActive != active)
    {
        const juce::ScopedLock sl (analysisLock);
        active = shouldBeActive;
        clearBuffers();
        repaint();
    }
    // Hosts call this on every pump tick, at the timer's own period: restarting a running timer there would
    // push its tick away each time, so only a stopped timer or another period is (re)started.
    if (active && (! isTimerRunning() || getTimerInterval() != 16))
        startTimer (16);
    else if (! active)
        stopTimer();
}

void FFTComponent::pushSample (float left, float right)
{
    // A batch of one: each call takes the lock, so callers with a whole buffer do better with
    // pushSamples.
    const StereoSample pair { left, right };
    pushSamples (&pair, 1);
}

void FFTComponent::pushSamples (const StereoSample* pairs, int count)
{
    if (! active || count <= 0)
        return;

    // Held for the whole batch, so that a size change cannot fall between two parts of it. The
    // lock can be taken again by the same thread, which processFftBlock does further down.
    const juce::ScopedLock sl (analysisLock);
    while (count > 0)
    {
        // No more than the rest of the hop at a time. With a hop of 1536, 1500 samples waiting and
        // 100 arriving, the first pass takes 36 and runs a block, and the second puts the other 64
        // at the start. writeIndex is below hopSize on each pass, so take is at least 1.
        const int take = std::min (count, hopSize - writeIndex);
        const auto start = (size_t) writeIndex;
        // Channel 3 carries the same samples as channel 0 and takes its levels, so it is not written.
        SpectrumChoices::splitPairs (pairs, take, fifos[0].data() + start, fifos[1].data() + start,
                                     fifos[2].data() + start, fifos[4].data() + start);
        pairs += take;
        count -= take;
        writeIndex += take;

        if (writeIndex >= hopSize)
        {
            processFftBlock();
            writeIndex = 0;
            // The hop is written over before the next block; only a tail left by a size change needs zeros.
            if (fifoTailDirty)
                for (auto& fifo : fifos)
                    std::fill (fifo.begin() + hopSize, fifo.end(), 0.0f);
            fifoTailDirty = false;
            // From here on the head holds samples that have been analysed already; setFftSettings
            // needs to know that they are not waiting input.
            fifoHeadStale = true;
        }
    }
}

void FFTComponent::setFftSettings (int order, int newWindowType)
{
    // Orders 10 to 14 are 1024 to 16384 points; anything else is brought to the nearer end.
    order = juce::jlimit (10, 14, order);
    if (order == fftOrder)
        return;

    {
        const juce::ScopedLock sl (analysisLock);
        // The part before writeIndex is new input. The part from there to hopSize is left over
        // from the block before, and hopSize is still the old one here.
        if (fifoHeadStale)
            for (auto& fifo : fifos) // what has not been written since the last block counts as zero
                std::fill (fifo.begin() + writeIndex, fifo.begin() + hopSize, 0.0f);
        fifoHeadStale = false;
        fifoTailDirty = true;
        fftOrder = order;
        // The order of these steps matters: hopSize follows from fftSize, the window table and its
        // scale need both, and the buffers are resized to fftSize and halfSize. The lock keeps a
        // block from running while they disagree.
        fftSize = 1 << order;
        windowType = newWindowType;
        fft = std::make_unique<MagnitudeFft> (order);
        hopSize = hopSizeFor (fftSize);
        rebuildWindowTable();
        halfSize = fftSize / 2;
        for (int c = 0; c < numChannels; ++c)
        {
            fifos[(size_t) c].resize ((size_t) fftSize, 0.0f);
            fftData[(size_t) c].resize ((size_t) fftSize * 2, 0.0f);
            levels[(size_t) c].resize ((size_t) halfSize, -100.0f);
        }
        writeIndex = 0;
        // The levels now have another length, so curves drawn from the old ones are out of date.
        // pointBins needs no reset here: processFftBlock notices that its size differs from
        // halfSize.
        ++levelGeneration;
    }
    startTimer (timerPeriodFor (fftSize));
}

void FFTComponent::setWindowType (int type)
{
    windowType = type;
    rebuildWindowTable();
}

void FFTComponent::setSampleRate (double newRate)
{
    // Zero, negative and non-finite rates are ignored, so the bin width worked out from the rate
    // stays above zero. The next block sees that the rate differs from pointBinsRate and maps the
    // points anew.
    if (newRate > 0.0 && std::isfinite (newRate))
        sampleRate = newRate;
}

void FFTComponent::applyAveragingChoice (int index)
{
    applyChoice (SpectrumChoices::averagingTimes, index, averagingTime, averagingCoef);
}

void FFTComponent::applyAttackChoice (int index)
{
    applyChoice (SpectrumChoices::attackTimes, index, attackTime, attackCoef);
}

void FFTComponent::applyReleaseChoice (int index)
{
    applyChoice (SpectrumChoices::releaseTimes, index, releaseTime, releaseCoef);
}

void FFTComponent::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Rounding NaN or infinity to an integer gives no usable index.
    if (! std::isfinite (newValue))
        return;
    // The value is the position in the choice list, not the normalised 0 to 1; setupControls
    // converts before it calls this. The results go into atomics, so no lock is needed here.
    const auto index = juce::roundToInt (newValue);
    if (parameterID == smoothingParameterIds[0])
        applyAveragingChoice (index);
    else if (parameterID == smoothingParameterIds[1])
        applyAttackChoice (index);
    else if (parameterID == smoothingParameterIds[2])
        applyReleaseChoice (index);
}

// Equal steps of j are equal ratios: j = 0 is 20 Hz and j = halfSize / 2 about 632 Hz, while 20
// kHz belongs to j = halfSize, one past the last point.
float FFTComponent::displayFrequency (int j) const { return 20.0f * std::pow (1000.0f, (float) j / (float) halfSize); }

void FFTComponent::processFftBlock()
{
    const juce::ScopedLock sl (analysisLock);
    const auto n = (size_t) fftSize;
    const int scaledBins = halfSize; // magnitudes 0 .. N / 2 - 1 are scaled and read
    // The mapping from display points to bins depends on rate and size alone, so it is kept until
    // one of them changes, which saves a power per point in each block.
    if (pointBinsRate != sampleRate || (int) pointBins.size() != halfSize)
    {
        // Each display point's position in bins; -1 at or above the Nyquist frequency.
        pointBins.resize ((size_t) halfSize);
        const double binWidth = sampleRate / (double) fftSize;
        for (int j = 0; j < halfSize; ++j)
        {
            const double f = 20.0 * std::pow (1000.0, (double) j / (double) halfSize);
            // At 48000 Hz and 2048 points a bin is 23.4375 Hz wide, so 20 Hz lies at 0.853 and
            // 1000 Hz at 42.67. At a rate of 32000 Hz the points from 16 kHz up get -1 and later a
            // magnitude of 0.
            pointBins[(size_t) j] = (f >= 0.0 && f < sampleRate * 0.5) ? f / binWidth : -1.0;
        }
        pointBinsRate = sampleRate;
    }
    // Read once per block, so that a parameter moving meanwhile cannot give the channels different
    // smoothing.
    const float a = averagingCoef.load (std::memory_order_relaxed);
    const float up = attackCoef.load (std::memory_order_relaxed);
    const float down = releaseCoef.load (std::memory_order_relaxed);

    for (int c = 0; c < numChannels; ++c)
    {
        if (c == sameAsMidChannel)
        {
            // Fed the same samples as the mid channel from the same start: the same levels.
            levels[(size_t) c] = levels[0];
            updatedFlags[(size_t) c] = true;
            continue;
        }
        auto& data = fftData[(size_t) c];
        const auto& fifo = fifos[(size_t) c];
        // Fills the lower half of data afresh, since the transform below overwrites its input with
        // the magnitudes.
        for (size_t i = 0; i < n; ++i)
            data[i] = fifo[i] * windowTable[i];

        fft->performFrequencyOnlyForwardTransform (data.data());

        for (int k = 0; k < scaledBins; ++k)
            data[(size_t) k] *= (k == 0 || k == scaledBins - 1) ? magnitudeScale * 0.5f : magnitudeScale;

        // Past the magnitudes the data has room for the points' magnitudes and their targets.
        float* const magnitudes = data.data() + n;
        float* const targets = magnitudes + halfSize;
        for (int j = 0; j < halfSize; ++j)
        {
            // A position of 42.67 mixes 0.33 of bin 42 with 0.67 of bin 43. At low frequencies
            // several points fall between the same two bins, and the mix keeps the curve from
            // turning into steps.
            const double q = pointBins[(size_t) j];
            float o = 0.0f;
            if (q >= 0.0)
            {
                const auto i = (int) q;
                const auto t = (float) (q - (double) i);
                if (i + 1 < scaledBins)
                    o = (1.0f - t) * data[(size_t) i] + t * data[(size_t) i + 1];
                else if (i < scaledBins)
                    o = data[(size_t) i];
            }
            magnitudes[j] = o;
        }

        auto& level = levels[(size_t) c];
        // The targets are worked out from the levels of the block before, so this has to run
        // before the loop below changes them.
        SpectrumSmoothing::averagedTargets (level.data(), magnitudes, a, targets, halfSize);
        for (int j = 0; j < halfSize; ++j)
        {
            const float prev = level[(size_t) j], u = targets[j];
            // Moves part of the way to the target, with one coefficient for rising and another for
            // falling. From -60 towards -20 with an attack coefficient of 0.5 the level reaches
            // -40; a coefficient of 1 would land on the target at once.
            level[(size_t) j] = prev + (u - prev) * (u > prev ? up : down);
        }
        updatedFlags[(size_t) c] = true;
    }
    // Once per block, after the last channel, as the sign for updatePicture that the curves need
    // drawing again.
    ++levelGeneration;
}

//==============================================================================
// Controls

void FFTComponent::setupControls (juce::AudioProcessorValueTreeState& tree)
{
    for (int i = 0; i < numChannels; ++i)
    {
        auto* parameter = tree.getParameter (buttonParameterIds[i]);
        // A tree that lacks a parameter leaves that button unbound but usable.
        if (parameter == nullptr)
            continue;
        buttonAttachments[(size_t) i] = bindParameter (tree, buttonParameterIds[i], *channelButtons[(size_t) i]);
        channelButtons[(size_t) i]->setToggleState (parameter->getValue() > 0.5f, juce::sendNotification);
    }
    if (tree.getParameter (ParamId::yAxisRange) != nullptr)
        rangeAttachment = bindParameter (tree, ParamId::yAxisRange, rangeBox);

    // Kept for the destructor and for localeChanged, which picks the button texts by it and
    // therefore runs after this line. The tree must live longer than this component.
    parameters = &tree;
    localeChanged();

    for (int i = 0; i < 3; ++i)
    {
        auto* parameter = tree.getParameter (smoothingParameterIds[i]);
        if (parameter == nullptr)
            continue;
        // A listener hears about later changes, not about the present value, so that value is
        // applied by hand first.
        parameterChanged (smoothingParameterIds[i], parameter->convertFrom0to1 (parameter->getValue()));
        tree.addParameterListener (smoothingParameterIds[i], this);
    }
}

void FFTComponent::localeChanged()
{
    for (int i = 0; i < numChannels; ++i)
    {
        // Before setupControls there is no tree to choose a language by, so the first text of each
        // entry is used.
        const auto text = parameters != nullptr ? localizedText (SpectrumChoices::channelTexts[i], *parameters)
                                                : juce::String (SpectrumChoices::channelTexts[i][0]);
        channelButtons[(size_t) i]->setStateTexts (text, text);
    }
    titleLabel.setText (LocaleManager::getInstance().translate ("fft_spectrum_title"), juce::dontSendNotification);
    repaint();
}

void FFTComponent::buttonClicked (juce::Button*) { repaint(); }

void FFTComponent::timerCallback()
{
    // Until a first block has been analysed there is no curve to show, and the tick is not passed
    // on.
    if (! std::any_of (updatedFlags.begin(), updatedFlags.end(), [] (bool f) { return f; }))
        return;
    frames.tick();
}

FftLayoutMetrics FFTComponent::computeLayoutMetrics() const
{
    const int w = getWidth(), h = getHeight();
    FftLayoutMetrics m;
    // The scale is 1 at the default 340 x 250 and follows the tighter side: 680 x 500 would give 2
    // and is held at 1.5. A view without a size counts as 1, so the metrics stay usable before the
    // first layout.
    const float c =
        (w <= 0 || h <= 0) ? 1.0f : juce::jlimit (0.8f, 1.5f, std::min ((float) h / 250.0f, (float) w / 340.0f));
    m.scale = c;
    m.topMargin = juce::jlimit (6, 10, juce::roundToInt (6.0f * c));
    m.rowHeight = juce::jlimit (20, 28, juce::roundToInt (22.0f * c));
    // Button and axis sizes follow the row as it came out after limiting. At a scale of 1.5 the
    // row is 28 high instead of 33, so they grow by 1.27, not by 1.5.
    m.rowScale = (float) m.rowHeight / 22.0f;
    m.buttonFontHeight = juce::jlimit (10.0f, 13.0f, 11.0f * m.rowScale);
    m.axisFontHeight = juce::jlimit (9.0f, 10.75f, 9.5f * m.rowScale);
    m.buttonGap = juce::jlimit (5, 8, juce::roundToInt (6.0f * m.rowScale));
    m.edgeInset = juce::jlimit (8, 12, juce::roundToInt (8.0f * c));
    m.rowGap = juce::jlimit (9, 14, juce::roundToInt (10.0f * c));
    m.plotLeft = 50;
    m.plotRight = std::max ({ 50, m.edgeInset, 10 });
    m.plotBottom = 30;
    m.plotTop = m.topMargin + m.rowGap + m.rowHeight;
    // Where the plot would be lower than the smallest height, the gap under the row narrows to plotGap first;
    // the row is left out where the plot would still be lower and it has room without the row.
    const int lowestTop = h - m.plotBottom - ControlFit::smallestPlotSide;
    if (h > 0 && m.plotTop > lowestTop)
    {
        const int underRow = m.topMargin + m.rowHeight + ControlFit::plotGap;
        m.controlRowShown = underRow <= lowestTop || h - m.plotBottom <= m.topMargin;
        // The plot starts as low as the smallest height permits, but not above the row or the top
        // margin. If smallestPlotSide were 60 and plotGap 4, a height of 120 would give a normal
        // top of 35 and a lowest top of 30; the row needs 6 + 20 + 4 = 30, so it stays and the
        // plot starts at 30.
        m.plotTop = std::max (m.controlRowShown ? underRow : m.topMargin, lowestTop);
    }
    m.wideButtonWidth = juce::roundToInt (44.0f * m.rowScale);
    m.narrowButtonWidth = juce::roundToInt (22.0f * m.rowScale);
    m.cornerRadius = juce::jlimit (4.0f, 7.0f, 4.0f * c);
    m.settingsSize = juce::jlimit (24, 30, juce::roundToInt (28.0f * m.rowScale));
    return m;
}

juce::Rectangle<float> FFTComponent::plotArea (const FftLayoutMetrics& m) const
{
    // Width and height can come out at zero or below in a small view, so callers test them before
    // they divide or draw.
    return { (float) m.plotLeft, (float) m.plotTop, (float) (getWidth() - m.plotLeft - m.plotRight),
             (float) (getHeight() - m.plotTop - m.plotBottom) };
}

AxisLabels::Label FFTComponent::makeLabel (const juce::Font& font, const juce::String& text,
                                           juce::Rectangle<float> area, juce::Justification justification) const
{
    // As AxisLabels::make, with the widths of the few texts kept for the font: measuring one costs more than
    // drawing it.
    const auto* typeface = font.getTypefacePtr().get();
    // Height and typeface are the whole key. A font that differed in some other way, such as its
    // horizontal scale, would be given the widths of the one before.
    if (labelWidthsHeight != font.getHeight() || labelWidthsTypeface != typeface)
    {
        labelWidths.clear();
        labelWidthsHeight = font.getHeight();
        labelWidthsTypeface = typeface;
    }
    auto known = std::find_if (labelWidths.begin(), labelWidths.end(), [&] (const auto& w) { return w.first == text; });
    if (known == labelWidths.end())
        known = labelWidths.insert (labelWidths.end(), { text, font.getStringWidthFloat (text) });
    const auto size = juce::Rectangle<float> (known->second, font.getHeight());
    return { text, area, justification, justification.appliedToRectangle (size, area) };
}

std::vector<AxisLabels::Label> FFTComponent::frequencyLabels() const
{
    const auto m = computeLayoutMetrics();
    const auto plot = plotArea (m);
    const int w = getWidth(), h = getHeight();
    std::vector<AxisLabels::Label> labels;
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return labels;
    const auto font = makeFont (m.axisFontHeight, true);
    for (auto f : frequencyLines)
    {
        // The same formula as for the grid lines in renderSpectrumImage; the two must change
        // together, or the labels leave their lines. 1000 Hz lies at 0.566 of the width.
        const float x = plot.getX() + plot.getWidth() * std::log10 (f / 20.0f) / log10Of1000;
        const auto text = f < 1000.0f ? juce::String ((int) f) : juce::String ((int) (f / 1000.0f)) + "k";
        // The box is 34 wide and centred on the line, then pushed back inside the view. The inner
        // max keeps the upper limit from falling below 0 in a view narrower than a label.
        const int bx = juce::jlimit (0, std::max (0, w - 34), juce::roundToInt (x) - 17);
        labels.push_back (makeLabel (font, text, juce::Rectangle<int> (bx, h - m.plotBottom + 5, 34, 16).toFloat(),
                                     juce::Justification::centred));
    }
    AxisLabels::thin (labels, 0, 4.0f, labelKeepOut.toFloat());
    return labels;
}

std::vector<AxisLabels::Label> FFTComponent::levelLabels() const
{
    const auto m = computeLayoutMetrics();
    const auto plot = plotArea (m);
    std::vector<AxisLabels::Label> labels;
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f || minDb > 0.0f)
        return labels;
    const auto font = makeFont (m.axisFontHeight, true);
    const float top = plot.getY(), ph = plot.getHeight(), bottom = top + ph;
    for (float d = 0.0f; d >= minDb; d -= 20.0f)
    {
        // Level to height: 0 dB is the plot's top and minDb its bottom, so with minDb = -100 the
        // label for -20 sits a fifth of the way down.
        const float y = top + ph - ph * (d - minDb) / (0.0f - minDb);
        // Each box is 16 high and centred on its line, but held inside the plot: the 0 dB label
        // hangs below the top edge and the lowest one stands on the bottom edge.
        const int by = juce::jlimit (juce::roundToInt (top), juce::roundToInt (bottom) - 16, juce::roundToInt (y) - 8);
        labels.push_back (makeLabel (font, juce::String ((int) d),
                                     juce::Rectangle<int> (std::max (0, m.plotLeft - 44), by, 38, 16).toFloat(),
                                     juce::Justification::centredRight));
    }
    AxisLabels::thin (labels, 0, 2.0f, labelKeepOut.toFloat());
    return labels;
}

void FFTComponent::setLabelKeepOut (juce::Rectangle<int> area)
{
    if (area == labelKeepOut)
        return;
    labelKeepOut = area;
    // The labels are drawn into the background, and the area to keep free is not among the things
    // renderSpectrumImage compares. Dropping the image is what makes it draw again.
    backgroundLayer = {};
    repaint();
}

void FFTComponent::resized()
{
    const auto m = computeLayoutMetrics();
    const int w = getWidth();
    // Centred on the plot's left edge, whatever the row's height.
    rangeBox.setBounds (m.plotLeft - m.rowHeight / 2, m.topMargin, m.rowHeight, m.rowHeight);

    const int x0 = rangeBox.getRight() + m.buttonGap;
    channelButtons[0]->setBounds (x0, m.topMargin, m.wideButtonWidth, m.rowHeight);
    channelButtons[1]->setBounds (channelButtons[0]->getRight() + m.buttonGap, m.topMargin, m.narrowButtonWidth,
                                  m.rowHeight);
    channelButtons[2]->setBounds (channelButtons[1]->getRight() + m.buttonGap, m.topMargin, m.narrowButtonWidth,
                                  m.rowHeight);
    // The last two buttons are placed from the right edge inwards, hence 4 before 3. At 340 wide
    // they lie at 246 and 196, while the three on the left end at 167.
    channelButtons[4]->setBounds (w - m.plotRight - m.wideButtonWidth, m.topMargin, m.wideButtonWidth, m.rowHeight);
    channelButtons[3]->setBounds (channelButtons[4]->getX() - m.buttonGap - m.wideButtonWidth, m.topMargin,
                                  m.wideButtonWidth, m.rowHeight);
    // Where the row runs out, its last buttons are left out first, before they would reach the settings button.
    const std::array<juce::Component*, 5> row { channelButtons[0].get(), channelButtons[1].get(),
                                                channelButtons[2].get(), channelButtons[3].get(),
                                                channelButtons[4].get() };
    ChannelRowFit::fit (row, rangeBox.getRight(), w - m.edgeInset - m.settingsSize - ControlFit::controlGap,
                        m.controlRowShown);
    rangeBox.setVisible (m.controlRowShown);
    const auto font = makeFont (m.buttonFontHeight, true);
    if (titleLabel.getFont() != font)
        titleLabel.setFont (font);
    ChannelRowFit::placeTitle (titleLabel, row, m.controlRowShown);

    for (auto& button : channelButtons)
    {
        button->setFontHeight (m.buttonFontHeight);
        button->repaint();
    }
}

//==============================================================================
// Drawing

void FFTComponent::renderSpectrumImage (float pixelScale)
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    const int pixelW = std::max (1, juce::roundToInt ((float) w * pixelScale));
    const int pixelH = std::max (1, juce::roundToInt ((float) h * pixelScale));

    // The multiplication makes the order count, so two colours that swap places give another
    // value. A colour newly used in these layers belongs in this list too, or a change of it would
    // leave the old picture up.
    juce::uint64 hash = 17;
    for (auto colour :
         { curveColour (0), curveColour (4), gridGrey(), zeroDbGrey(), ThemeColours::primaryText, plotBase() })
        hash = hash * 1000003u + (juce::uint64) colour.getARGB();

    // The layers are drawn anew when size, scale, range or a colour differs, and reused for the
    // many frames in which just the curves move.
    if (backgroundLayer.isValid() && pixelW == layerWidth && pixelH == layerHeight && minDb == layerMinDb &&
        hash == layerColourHash && pixelScale == layerScale)
        return;

    const auto m = computeLayoutMetrics();
    const auto plot = plotArea (m);
    const float left = plot.getX(), top = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float right = left + pw, bottom = top + ph, cx = left + pw / 2.0f;
    const auto base = plotBase();
    const auto stereo = curveColour (0);

    // Whether the view and the plot lie on whole pixels: then the fills that change colour only along one axis
    // are drawn by the framework in one row or column and copied across.
    const auto transform = juce::AffineTransform::scale (pixelScale);
    const auto isWhole = [] (float v) { return v == std::round (v); };
    const auto plotF = plot * pixelScale;
    // At a scale of 1.5 a left edge of 50 becomes 75 and lies on a pixel; at 1.25 it becomes 62.5,
    // whose edge pixels are partly covered, and the copying shortcuts are off.
    const bool wholeView = (float) w * pixelScale == (float) pixelW && (float) h * pixelScale == (float) pixelH;
    const bool wholePlot = wholeView && isWhole (plotF.getX()) && isWhole (plotF.getY()) &&
                           isWhole (plotF.getRight()) && isWhole (plotF.getBottom());
    const auto plotPixels = plotF.getSmallestIntegerContainer();

    backgroundLayer = CurveFrame::imageIn (backgroundStorage, pixelW, pixelH);
    // The overlay: the side shades and the frame, in an image of the pixels within a few of the plot's (the frame's
    // stroke, 0.7 either side of 0.5 in).
    const int reach = (int) std::ceil (1.2f * pixelScale) + 1;
    const auto overlayBounds = plotPixels.expanded (reach).getIntersection ({ pixelW, pixelH });
    overlayLayer = CurveFrame::imageIn (overlayStorage, overlayBounds.getWidth(), overlayBounds.getHeight());
    // Shades and frame are translucent and blended over what is there, so the overlay has to start
    // fully transparent.
    overlayLayer.clear (overlayLayer.getBounds().withHeight (1));
    copyFirstRowDown (overlayLayer, overlayLayer.getBounds());
    overlayPosition = overlayBounds.getPosition();
    layerWidth = pixelW;
    layerHeight = pixelH;
    layerScale = pixelScale;
    layerMinDb = minDb;
    layerColourHash = hash;
    // updatePicture compares this count with pictureLayers to hand the new layers to the picture.
    ++layerRenderCount;

    // Upright fills keep a colour along each row: on whole pixels only the plot's rounded corners and one column
    // beside them are filled, and that column is copied across (and to the sides between the corners).
    const int side = (int) std::ceil (m.cornerRadius * pixelScale) + 2;
    // column is the first one past the rounded corner, with two pixels to spare. At scale 1, a
    // plot from 50 to 290 with a radius of 4 gives a side of 6, column 56 and end 284.
    const int column = plotPixels.getX() + side, end = plotPixels.getRight() - side;
    // The strips at the sides are filled from side columns starting at column, so at least that
    // many must lie before end.
    const bool copyColumn = wholePlot && pw > 0.0f && ph > 0.0f && end - column >= side + 2;
    const auto across =
        juce::Rectangle<int>::leftTopRightBottom (column + 1, plotPixels.getY(), end, plotPixels.getBottom());
    const auto middle = plotPixels.reduced (0, side);
    juce::RectangleList<int> copied (across);
    copied.add (middle.withRight (column));
    copied.add (middle.withLeft (end));

    // The tint over the whole view (but where the column is copied to): the colour itself, as a fill over cleared
    // pixels leaves it, set on each rectangle's first row and copied down.
    const auto tint = base.withAlpha (0.08f);
    juce::RectangleList<int> tinted (backgroundLayer.getBounds());
    if (copyColumn)
        tinted.subtract (copied);
    for (const auto& r : tinted)
    {
        // clear sets pixels instead of blending. With edges off the pixel grid the view is made
        // transparent here, and the fill below blends the tint in.
        backgroundLayer.clear (r.withHeight (1), wholeView ? tint : juce::Colours::transparentBlack);
        copyFirstRowDown (backgroundLayer, r);
    }
    if (! wholeView)
    {
        juce::Graphics g (backgroundLayer);
        g.addTransform (transform);
        g.setColour (tint);
        g.fillRect (0, 0, w, h);
    }
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    {
        // The plot's backdrop: a vertical fill from a shade through the trace's tint, and the sides' tint on top.
        juce::Graphics g (backgroundLayer);
        if (copyColumn)
        {
            // Keeps the corners and the one source column. That column was tinted above, so its
            // copies carry tint and backdrop together.
            juce::RectangleList<int> filled (plotPixels);
            filled.subtract (copied);
            g.reduceClipRegion (filled);
        }
        g.addTransform (transform);
        juce::ColourGradient fill (base.withAlpha (0.34f), cx, top, base.withAlpha (0.08f), cx, bottom, false);
        fill.addColour (0.42, stereo.withAlpha (0.08f));
        fill.addColour (1.0, base.withAlpha (0.18f));
        g.setGradientFill (fill);
        g.fillRoundedRectangle (plot, m.cornerRadius);
        {
            // Below its end the tint is transparent: only the rows above it are filled.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (plot.withHeight (std::ceil (0.36f * ph) + 1.0f).getSmallestIntegerContainer());
            g.setGradientFill (juce::ColourGradient (curveColour (4).withAlpha (0.07f), cx, top,
                                                     stereo.withAlpha (0.0f), cx, top + 0.36f * ph, false));
            g.fillRoundedRectangle (plot, m.cornerRadius);
        }
        if (copyColumn)
        {
            // Waits until both gradients are in the column. The copied width doubles, so the 228
            // columns from 56 to 284 take 8 copies.
            for (int done = 1; column + done < end; done *= 2)
                backgroundLayer.moveImageSection (column + done, across.getY(), column, across.getY(),
                                                  std::min (done, end - column - done), across.getHeight());
            // Between the corners the plot's sides are straight, so these rows look like the
            // middle; the corner rows keep their own rounded fill.
            for (const int x : { plotPixels.getX(), end })
                backgroundLayer.moveImageSection (x, middle.getY(), column, middle.getY(), side, middle.getHeight());
        }
    }

    {
        // The grid follows the copying, which would otherwise overwrite the lines inside the plot.
        juce::Graphics g (backgroundLayer);
        g.addTransform (transform);
        {
            // The grid within the rounded plot. On whole pixels only the lines' pieces in its corner squares go
            // through the outline (a clip the framework lays over every row a fill spans), the rest through the
            // plot's rectangle.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (plot, m.cornerRadius);
            const auto square = plot.withSize (std::ceil (m.cornerRadius) + 1.0f, std::ceil (m.cornerRadius) + 1.0f);
            juce::RectangleList<float> corners;
            for (const auto& r : { square, square.withRightX (right), square.withBottomY (bottom),
                                   square.withBottomY (bottom).withRightX (right) })
                corners.add (r);
            if (wholePlot)
                g.reduceClipRegion (plot.toNearestInt());
            else
                g.reduceClipRegion (clip);
            const auto fillLine = [&] (juce::Rectangle<float> line)
            {
                // The line is split so that its parts in the corners are filled through the
                // outline and the rest is not. Taking the corners out first matters, because the
                // colour is translucent and a pixel filled twice would come out stronger.
                juce::RectangleList<float> rest (line);
                if (wholePlot)
                    rest.subtract (corners);
                for (const auto& r : rest)
                    g.fillRect (r);
                for (const auto& r : corners)
                    if (const auto part = line.getIntersection (r); wholePlot && ! part.isEmpty())
                    {
                        juce::Graphics::ScopedSaveState inCorner (g);
                        g.reduceClipRegion (r.toNearestInt());
                        g.reduceClipRegion (clip);
                        g.fillRect (part);
                    }
            };
            for (auto f : frequencyLines)
            {
                const float x = left + pw * std::log10 (f / 20.0f) / log10Of1000;
                const bool major = f == 20.0f || f == 100.0f || f == 1000.0f || f == 10000.0f || f == 20000.0f;
                g.setColour (gridGrey().withAlpha (major ? 0.32f : 0.16f));
                fillLine ({ (float) juce::roundToInt (x), top, 1.0f, ph });
            }
            if (minDb <= 0.0f)
                for (float d = 0.0f; d >= minDb; d -= 20.0f)
                {
                    const float y = top + ph - ph * (d - minDb) / (0.0f - minDb);
                    g.setColour (std::abs (d) < 0.001f ? zeroDbGrey().withAlpha ((juce::uint8) 0x61)
                                                       : gridGrey().withAlpha ((juce::uint8) 0x3d));
                    fillLine ({ left, (float) juce::roundToInt (y), pw, 1.0f });
                }
        }

        // The saved state has ended, so the plot's clip is gone and the labels can be drawn
        // outside it.
        g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 0x99));
        g.setFont (makeFont (m.axisFontHeight, true));
        AxisLabels::draw (g, frequencyLabels());
        AxisLabels::draw (g, levelLabels());
    }

    {
        // The side shades keep a colour down each column: on whole pixels the framework fills their first row,
        // which is copied down.
        juce::Graphics g (overlayLayer);
        // The shift is in pixels, so it is set before the scale is added.
        g.setOrigin (-overlayPosition);
        if (wholePlot)
            g.reduceClipRegion (plotPixels.withHeight (1));
        g.addTransform (transform);
        const float cy = top + ph / 2.0f;
        g.setGradientFill (juce::ColourGradient (base.withAlpha ((juce::uint8) 0x4c), left, cy, base.withAlpha (0.0f),
                                                 left + 0.08f * pw, cy, false));
        g.fillRect (left, top, 0.1f * pw, ph);
        g.setGradientFill (juce::ColourGradient (base.withAlpha (0.0f), right - 0.1f * pw, cy,
                                                 base.withAlpha ((juce::uint8) 0x3d), right, cy, false));
        g.fillRect (right - 0.1f * pw, top, 0.1f * pw, ph);
    }
    if (wholePlot)
    {
        // Down the plot's rows the shades keep their colour (where the frame is drawn over them at the sides, too).
        const auto plotInOverlay = plotPixels - overlayPosition;
        // Past these columns the shades are fully transparent and need no copying. With a plot
        // from 50 to 290 at scale 1 the left part ends at 75 and the right one begins at 265, both
        // before the overlay's own position is taken off.
        const int leftShade = (int) std::ceil ((left + 0.1f * pw) * pixelScale) + 1 - overlayPosition.x;
        const int rightShade = (int) std::floor ((right - 0.1f * pw) * pixelScale) - 1 - overlayPosition.x;
        copyFirstRowDown (overlayLayer, plotInOverlay.withRight (std::min (leftShade, plotInOverlay.getRight())));
        copyFirstRowDown (overlayLayer, plotInOverlay.withLeft (std::max (rightShade, plotInOverlay.getX())));
    }
    // The frame comes after the copying: its top edge would otherwise be drawn out down the plot.
    juce::Graphics g (overlayLayer);
    g.setOrigin (-overlayPosition);
    g.addTransform (transform);
    g.setGradientFill (ViewColours::cardBorderGradient (left, top, right, bottom));
    g.drawRoundedRectangle (left + 0.5f, top + 0.5f, std::max (pw - 1.0f, 0.0f), std::max (ph - 1.0f, 0.0f),
                            m.cornerRadius, 1.4f);
}

bool FFTComponent::updatePicture (float scale)
{
    changes.setBounds (getLocalBounds());
    bool on[numChannels];
    int onCount = 0;
    for (int c = 0; c < numChannels; ++c)
        onCount += (on[c] = channelButtons[(size_t) c]->getToggleState()) ? 1 : 0;

    const auto m = computeLayoutMetrics();
    const auto plot = plotArea (m);
    // False means there is nothing to show, and neither updateFrame nor paint goes on from there.
    if (plot.getWidth() < 1.0f || plot.getHeight() < 1.0f)
        return false;

    renderSpectrumImage (scale);
    bool wholePlot = false;
    // New layers replace the whole picture, so the entire view counts as changed and the curves
    // are laid in again even if the levels are the same.
    if (pictureLayers != layerRenderCount)
    {
        picture.setLayers (backgroundLayer, overlayLayer, overlayPosition, plot * scale, m.cornerRadius * scale);
        pictureLayers = layerRenderCount;
        changes.addEverything();
        wholePlot = true;
    }

    const float left = plot.getX(), top = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float bottom = top + ph, cx = left + pw / 2.0f;
    // With several curves on, the areas are made fainter so that those behind can still be seen.
    const float a = onCount > 1 ? 0.72f : 1.0f;

    // The areas' vertical gradients, in the picture's pixels, set again when a colour, a or the layers change.
    std::array<juce::uint32, numChannels + 2> key {};
    for (int c = 0; c < numChannels; ++c)
        key[(size_t) c] = curveColour (c).getARGB();
    key[numChannels] = (juce::uint32) juce::roundToInt (a * 1000.0f);
    // The gradients' ends are the plot's top and bottom in pixels, which can move with size or
    // scale; the layer count stands in for both.
    key[numChannels + 1] = (juce::uint32) layerRenderCount;
    if (key != areaKey)
    {
        wholePlot = true;
        for (int c = 0; c < numChannels; ++c)
        {
            const auto colour = curveColour (c);
            auto& fill = areaFills[(size_t) c];
            fill = juce::ColourGradient (colour.withAlpha (0.34f * a), cx * scale, top * scale,
                                         colour.withAlpha ((juce::uint8) 5), cx * scale, bottom * scale, false);
            fill.addColour (0.38, colour.withAlpha (0.20f * a));
            fill.addColour (0.78, colour.withAlpha (0.07f * a));
        }
        areaKey = key;
    }

    // The curves are drawn again only when something they show changed.
    std::array<juce::uint32, 5> drawnKey { levelGeneration, (juce::uint32) layerRenderCount,
                                           (juce::uint32) juce::roundToInt (minDb * 16.0f), (juce::uint32) halfSize,
                                           0 };
    for (int c = 0; c < numChannels; ++c)
        drawnKey[4] |= (on[c] && updatedFlags[(size_t) c] ? 1u : 0u) << c;
    // Nothing visible has changed, so the picture is good as it stands. This early exit is what
    // makes the call from paint cheap after updateFrame has done the work.
    if (drawnKey == pictureKey && ! wholePlot)
        return true;
    // A curve that comes or goes takes its area down to the plot's bottom with it: all of the plot is drawn again.
    wholePlot = wholePlot || drawnKey[4] != pictureKey[4];
    pictureKey = drawnKey;

    // Each curve: one point per column of the plot (the column's highest level), its area down to the plot's
    // bottom, a shadow 0.9 below, a glow and the line.
    curves = {};
    for (int c = 0; c < numChannels; ++c)
    {
        const auto& level = levels[(size_t) c];
        const int n = std::min ((int) level.size(), halfSize);
        if (! on[c] || ! updatedFlags[(size_t) c] || n <= 1)
            continue;

        // About one point per logical pixel of width, but no more than there are levels. A plot
        // 240 wide with 1024 levels gets 241 points.
        const int points = juce::jlimit (2, n, juce::roundToInt (pw) + 1);
        auto& xy = curvePoints[(size_t) c];
        xy.resize ((size_t) points);
        for (int i = 0; i < points; ++i)
        {
            const int lo = (int) ((juce::int64) i * n / points);
            const int hi = (int) ((juce::int64) (i + 1) * n / points);
            // Each point covers a run of levels: of 1024 levels and 241 points, point 0 takes 0 to
            // 3 and point 240 takes 1019 to 1023. The end is at least lo + 1, so max_element has
            // something to look at. Taking the highest keeps a narrow peak from vanishing between
            // two columns.
            const int end = std::max (lo + 1, std::min (hi, n));
            const float v = *std::max_element (level.begin() + lo, level.begin() + end);
            // Divided by points - 1, so that the first point lies on the plot's left edge and the
            // last on its right edge.
            const float x = left + pw * (float) i / (float) (points - 1);
            // Levels above 0 dB or below minDb are held at the plot's edge. With minDb = -60 a
            // level of -30 lies halfway up.
            const float y = juce::jlimit (top, bottom, top + ph - ph * (v - minDb) / (0.0f - minDb));
            xy[(size_t) i] = { x * scale, y * scale };
        }

        const auto colour = curveColour (c);
        const bool isStereo = c == 0;
        auto& curve = curves[(size_t) c];
        // The curve borrows the points and the gradient. Both belong to members, so they are still
        // there when drawCurves reads them after the loop.
        curve.points = xy.data();
        curve.numPoints = points;
        curve.area = &areaFills[(size_t) c];
        curve.baseY = bottom * scale;
        curve.strokes = { { { 2.4f * scale, 0.9f * scale, plotBase().withAlpha ((juce::uint8) 0x6b) },
                            { (isStereo ? 2.1f : 1.7f) * scale, 0.0f, colour.withAlpha (isStereo ? 0.18f : 0.14f) },
                            { (isStereo ? 0.85f : 0.72f) * scale, 0.0f,
                              colour.withAlpha (isStereo ? 0.88f : 0.74f) } } };
        curve.numStrokes = 3;
    }

    // The picture draws them where they changed and tells the changes where that is.
    picture.drawCurves (curves.data(), numChannels, changes, wholePlot);
    return true;
}

void FFTComponent::updateFrame (float scale)
{
    // Asks for a repaint of the changed areas instead of the whole view.
    if (updatePicture (scale))
        changes.repaint (*this);
}

void FFTComponent::paint (juce::Graphics& g)
{
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Physical pixels per logical one, so the layers are made at the display's resolution; a
    // context that reports none is drawn at 1.
    const float scale = physical > 0.0f ? physical : 1.0f;
    // Brings the picture up to date here too, because a paint can come without updateFrame before
    // it or at another scale.
    if (! updatePicture (scale))
        return;
    for (const auto& area : changes.toDraw (*this, g))
        picture.drawTo (g, getLocalBounds(), area);
    frames.painted (scale);
}
