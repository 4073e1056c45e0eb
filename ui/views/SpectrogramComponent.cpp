/*
 * Turns incoming stereo samples into a scrolling history of log-frequency spectra and draws it as
 * a stack of lines receding in depth. pushSamples fills overlapping frames, analyseFrame turns
 * each into smoothed decibel bands, and the selected channel's bands enter a ring of rows.
 * Painting copies that ring, projects a choice of its rows and lays them over a cached layer of
 * grid and labels. analysisLock covers the sample and band buffers and historyLock the ring; where
 * both are held, analysisLock is taken first. Keys compared at paint time decide what is drawn
 * again.
 */
#include "core/MainParameterTable.h"
#include "ui/views/SpectrogramComponent.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/ChannelRowFit.h"
#include "ui/views/CubicHermite.h"
#include "ui/views/SpectrumChoices.h"
#include "ui/views/SpectrumSmoothing.h"
#include "ui/pixels/ClearBounds.h"
#include "ui/pixels/CoverTint.h"
#include "ui/widgets/ControlFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace
{
constexpr float pi = 3.1415927f;

using SpectrumChoices::averagingTimes;
using SpectrumChoices::frameCoefficient;
using SpectrumChoices::releaseTimes;
// The parameters behind these four tables carry an index, not a quantity: choiceAt looks the index
// up. Reordering or inserting entries changes what a stored index means.
constexpr std::array<int, 14> historyChoices { 30, 45, 60, 75, 90, 120, 150, 180, 240, 300, 360, 420, 480, 540 };
constexpr std::array<int, 11> sliceChoices { 40, 60, 80, 100, 120, 160, 200, 240, 280, 320, 360 };
constexpr std::array<float, 16> fadeChoices { 0.05f, 0.1f,  0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.38f,
                                              0.4f,  0.45f, 0.5f,  0.6f, 0.7f,  0.8f, 0.9f,  1.0f };
constexpr std::array<float, 7> intensityChoices { 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f };

// The order is shared with getParameterIds, with the bits of pendingMask and with the switch in
// applyParameter. applySettingsFromParameters also counts on pHistory to pPlacement being
// consecutive, and on pYaw, pPitch, pRoll and pDepth following each other, since it reaches them
// as pYaw + i.
enum ParameterIndex
{
    pHistory = 0,
    pSlices,
    pFade,
    pIntensity,
    pProjection,
    pPlacement,
    pYaw,
    pPitch,
    pRoll,
    pDepth,
    pPerspective,
    pAveraging,
    pRelease
};

// Rounds the value to the nearest index and holds it inside the table, so a value off either end
// picks the end entry. With historyChoices, 9.6 rounds to 10 and gives 360, while 20 is held at 13
// and gives 540.
template <typename Array>
auto choiceAt (const Array& choices, float value)
{
    const auto index = juce::jlimit (0, (int) choices.size() - 1, juce::roundToInt (value));
    return choices[(size_t) index];
}

// Translation keys by channel index, in the same order as channelButtons. They serve until a
// parameter tree is attached; after that localeChanged takes its texts from channelTexts.
const char* const channelKeys[] = { "fft_stereo", "fft_left", "fft_right", "fft_mid", "fft_sides" };

const auto& channelTexts = SpectrumChoices::channelTexts;

// The setters pass their present value as the fallback, so a NaN or infinite input leaves the
// setting as it was instead of spreading through the projection.
float finiteOr (float value, float fallback) { return std::isfinite (value) ? value : fallback; }
} // namespace

//==============================================================================
const std::array<const char*, SpectrogramComponent::numParameters>& SpectrogramComponent::getParameterIds()
{
    // Must follow the order of ParameterIndex: parameterChanged turns a position in this array
    // straight into the index that applyParameter switches on.
    static const std::array<const char*, numParameters> ids {
        ParamId::spectrogramHistory.text(),     ParamId::spectrogramSlices.text(),
        ParamId::spectrogramFade.text(),        ParamId::spectrogramIntensity.text(),
        ParamId::spectrogramProjection.text(),  ParamId::spectrogramPlacement.text(),
        ParamId::spectrogramYaw.text(),         ParamId::spectrogramPitch.text(),
        ParamId::spectrogramRoll.text(),        ParamId::spectrogramDepth.text(),
        ParamId::spectrogramPerspective.text(), ParamId::spectrogramAveraging.text(),
        ParamId::spectrogramRelease.text()
    };
    return ids;
}

// The order of the steps matters. The buttons must exist before setSize, numBins must be set
// before the band buffers and the history are sized, and the look-and-feel must exist before
// rangeBox is given a pointer to it.
SpectrogramComponent::SpectrogramComponent()
{
    averagingCoeff = frameCoefficient (averagingTime);
    attackCoeff = frameCoefficient (attackTime);
    releaseCoeff = frameCoefficient (releaseTime);
    fft = std::make_unique<MagnitudeFft> (fftOrder);
    rebuildWindow();

    // Made this early because setSize below calls resized, which dereferences every channel
    // button.
    for (int i = 0; i < numChannels; ++i)
        channelButtons[(size_t) i] = std::make_unique<HorizontalButton> (juce::String());

    startTimer (55);

    titleLabel.setText (LocaleManager::getInstance().translate ("spectrogram_title"), juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFont (makeFont (12.0f, true));
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    const char* const englishTexts[] = { "Stereo", "L", "R", "Mid", "Sides" };
    for (int i = 0; i < numChannels; ++i)
    {
        auto& button = *channelButtons[(size_t) i];
        addAndMakeVisible (button);
        button.setStateTexts (englishTexts[i], englishTexts[i]);
        button.setColour (0x1000100, juce::Colours::transparentBlack);
        button.setColour (0x1000101, juce::Colours::transparentBlack);
        button.setColour (0x1000c00, ThemeColours::primaryText);
        button.setColour (0x1000102, ThemeColours::primaryText);
        button.setColour (0x1000103, ThemeColours::analysisTraceAlt);
        button.setToggleable (true);
        button.setClickingTogglesState (true);
        button.setFontHeight (12.0f);
    }

    // One band for every two samples of the frame. analyseFrame relies on this ratio to fit two
    // arrays of numBins behind the magnitudes in fftData.
    numBins = fftSize / 2;
    setSize (340, 250);

    for (int c = 0; c < numChannels; ++c)
    {
        // Room for several frames in a row, so that a finished hop can move fifoBase forward
        // instead of shifting the overlap down each time.
        fifo[(size_t) c].assign ((size_t) (fftSize * fifoFrames), 0.0f);
        // Twice the frame: the first half takes the samples and then the magnitudes, and the
        // second half is zeroed for the transform and reused for band magnitudes and targets.
        fftData[(size_t) c].assign ((size_t) fftSize * 2, 0.0f);
        // -100 dB is the lowest value the smoothing lets a band reach, so the traces start from
        // silence and rise with the first frames.
        spectrum[(size_t) c].assign ((size_t) numBins, -100.0f);
        smoothed[(size_t) c].assign ((size_t) numBins, -100.0f);
    }
    clearHistory();

    LocaleManager::getInstance().addListener (this);
    for (int i = 0; i < numChannels; ++i)
    {
        // These texts replace the English ones set above. No parameter tree is attached yet, so
        // they come from the plain translation keys.
        const auto text = LocaleManager::getInstance().translate (channelKeys[i]);
        channelButtons[(size_t) i]->setStateTexts (text, text);
        channelButtons[(size_t) i]->addListener (this);
    }

    addAndMakeVisible (rangeBox);
    // The item id carries the range: id n stands for a floor of -20 * n dB, so id 3 gives -60 dB.
    // onChange computes the floor from the id and not from the text.
    for (int i = 0; i < 5; ++i)
        rangeBox.addItem (juce::String (-20 * (i + 1)) + " dB", i + 1);
    rangeBox.setJustificationType (juce::Justification::centred);
    // The component owns the look-and-feel while the box holds a bare pointer to it, which is why
    // the destructor takes it off the box first.
    rangeBoxLookAndFeel = std::make_unique<ArrowOnlyComboBoxLookAndFeel>();
    rangeBox.setLookAndFeel (rangeBoxLookAndFeel.get());
    // The floor already is -100 dB, so the header's choice needs no notification: a late asynchronous
    // one would overwrite a floor restored from the settings in the meantime.
    rangeBox.setSelectedId (5, juce::dontSendNotification);
    // The safe pointer turns null when the component is deleted, so a callback that arrives late
    // does nothing.
    rangeBox.onChange = [safe = juce::Component::SafePointer<SpectrogramComponent> (this)]
    {
        if (safe == nullptr)
            return;
        // The selected id is 0 when nothing is selected, and the range check below keeps that from
        // becoming a floor of 0 dB.
        const auto id = safe->rangeBox.getSelectedId();
        if (id >= 1 && id <= 5)
            safe->setDbRange (-20.0f * (float) id, 0.0f);
        safe->repaintEverything();
    };

    // The slider is fully transparent and lets the mouse through. It holds the warp value and
    // links it to the parameter, while this component handles hover and wheel itself in mouseMove
    // and mouseWheelMove.
    warpSlider.setRange (-1.0, 1.0, 0.01);
    warpSlider.setValue (0.0, juce::dontSendNotification);
    warpSlider.setAlpha (0.0f);
    warpSlider.setInterceptsMouseClicks (false, false);
    warpSlider.onValueChange = [safe = juce::Component::SafePointer<SpectrogramComponent> (this)]
    {
        if (safe != nullptr)
            safe->setGridWarp ((float) safe->warpSlider.getValue());
    };
    addAndMakeVisible (warpSlider);

    // Matches the selection shown by the buttons to channel 0 without a notification, so no button
    // callback runs during construction.
    for (int i = 0; i < numChannels; ++i)
        channelButtons[(size_t) i]->setSelected (i == 0, juce::dontSendNotification);
    repaintEverything();
    applyThemeColours();
    // A hop is three quarters of the frame, so consecutive frames share a quarter: at 2048 samples
    // the hop is 1536 and the overlap 512.
    hopSize = juce::roundToInt ((1.0 - 0.25) * fftSize);
}

// Takes back every registration that points at this object and clears the callbacks before the
// members go. detachParameters uses the stored tree pointer, so an attached tree has to outlive
// this component.
SpectrogramComponent::~SpectrogramComponent()
{
    stopTimer();
    cancelPendingUpdate();
    detachParameters();
    LocaleManager::getInstance().removeListener (this);
    rangeBox.onChange = nullptr;
    warpSlider.onValueChange = nullptr;
    for (auto& button : channelButtons)
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
    // rangeBox must let go of the look-and-feel while rangeBoxLookAndFeel still owns a live one.
    rangeBox.setLookAndFeel (nullptr);
    warpAttachment.reset();
}

//==============================================================================
// Analysis

void SpectrogramComponent::rebuildWindow() { SpectrumChoices::fillWindowTable (window, fftSize, windowType); }

// Wraps a single pair for pushSamples. The lock is taken on each call, so a whole block costs less
// when passed to pushSamples directly.
void SpectrogramComponent::pushSample (float leftSample, float rightSample)
{
    const StereoSample pair { leftSample, rightSample };
    pushSamples (&pair, 1);
}

// The frame being filled starts at fifoBase: first the overlap kept from the frame before, then up
// to hopSize new samples. Each time the new part is full the frame is analysed on the calling
// thread, so one large block can produce several history rows.
void SpectrogramComponent::pushSamples (const StereoSample* pairs, int count)
{
    if (! active || count <= 0)
        return;

    // Held over the whole block so that setFftOrder cannot change sizes halfway through.
    // analyseFrame takes the same lock again, which works because juce::CriticalSection can be
    // entered repeatedly by one thread.
    const juce::ScopedLock sl (analysisLock);
    const int overlap = fftSize - hopSize;
    while (count > 0)
    {
        // Stops at the end of the hop so that a frame is analysed exactly when it is complete.
        // With a hop of 1536, 1500 samples waiting and 100 arriving, 36 are taken, the frame is
        // analysed, and the other 64 start the next hop.
        const int take = std::min (count, hopSize - fifoPosition);
        const auto start = (size_t) (fifoBase + overlap + fifoPosition);
        // Channel 3 carries the same samples as channel 0 and is analysed as it, so it is not written.
        SpectrumChoices::splitPairs (pairs, take, fifo[0].data() + start, fifo[1].data() + start,
                                     fifo[2].data() + start, fifo[4].data() + start);
        pairs += take;
        count -= take;
        fifoPosition += take;

        if (fifoPosition >= hopSize)
        {
            analyseFrame();
            fifoPosition = 0;
            // The frame moves on by a hop; the overlap goes back to the start when the next frame would
            // not fit. What lies past the samples written counts as zero from here on.
            fifoBase += hopSize;
            // At this point fifoBase already points at the overlap of the next frame. If a whole
            // frame no longer fits behind it, only the overlap has to move to the front, as the
            // rest of that frame is still to be written.
            if (fifoBase + fftSize > (int) fifo[0].size())
            {
                for (auto& f : fifo)
                    std::copy (f.begin() + fifoBase, f.begin() + fifoBase + overlap, f.begin());
                fifoBase = 0;
            }
            // Older samples may still lie behind the write position. The flag tells resetFifo to
            // leave them out instead of the code clearing them on every hop.
            fifoTailIsZero = true;
        }
    }
}

// Must run while fftSize, hopSize and fifoPosition still describe the old frame, and with
// analysisLock held, as setFftOrder does. The front of the frame is what survives: going from 2048
// to 1024 samples with 1512 written keeps the first 1024.
void SpectrogramComponent::resetFifo (int newFftSize)
{
    // The frame as one linear block, cut or padded with zeros to the new size.
    const int written = fftSize - hopSize + fifoPosition;
    for (auto& f : fifo)
    {
        std::vector<float> linear ((size_t) newFftSize, 0.0f);
        // With the flag set, just the samples written count: at 1024 samples with a hop of 768 and
        // 100 new samples, that is 256 + 100 = 356. Without it the frame counts in full, since
        // what lies behind the write position is then really meant.
        const int kept = std::min (newFftSize, fifoTailIsZero ? written : fftSize);
        if (! f.empty())
            std::copy (f.begin() + fifoBase, f.begin() + fifoBase + std::max (kept, 0), linear.begin());
        f.assign ((size_t) newFftSize * fifoFrames, 0.0f);
        std::copy (linear.begin(), linear.end(), f.begin());
    }
    fifoBase = 0;
    // The new block holds real zeros, and perhaps carried samples, behind the next write position.
    // Clearing the flag lets a second reset carry the whole frame over.
    fifoTailIsZero = false;
}

// Per channel: copy the frame, apply the window, transform it to magnitudes, read those off at
// log-spaced bands, then smooth in decibels. Only the selected channel's bands go into the
// history, though all channels are kept up to date for getSpectrum.
void SpectrogramComponent::analyseFrame()
{
    const juce::ScopedLock sl (analysisLock);
    const auto n = (size_t) fftSize;
    const auto half = n / 2;
    // Spacing of the transform's bins in Hz: 48000 / 2048 gives 23.4375.
    const float binWidth = (float) (sampleRate / (double) fftSize);
    const float nyquist = (float) (sampleRate * 0.5);
    // The table depends on the sample rate, the frame size and the band count alone, so the powers
    // are computed again just when one of these differs from the last frame.
    if (bandBinsRate != sampleRate || bandBinsFftSize != fftSize || (int) bandBins.size() != numBins)
    {
        // Each band's bin and the fraction towards the next; -1 where it reads none.
        bandBins.assign ((size_t) numBins, -1);
        bandFractions.assign ((size_t) numBins, 0.0f);
        for (int j = 0; j < numBins; ++j)
        {
            // Bands run from 20 Hz to just under 20 kHz in equal ratios. Band 512 of 1024 lies at
            // 20 * 1000^0.5, about 632.5 Hz; at 23.4375 Hz per bin that is position 26.98, stored
            // as bin 26 and fraction 0.98.
            const float f = 20.0f * std::pow (1000.0f, (float) j / (float) numBins);
            // Bands at or above half the sample rate have no bin to read. They keep -1 and give
            // magnitude zero further down, so a low sample rate leaves the right end of the trace
            // at the bottom.
            if (f >= 0.0f && f < nyquist && binWidth > 0.0f)
            {
                const float p = f / binWidth;
                const auto k = (size_t) p;
                // The interpolation also reads bin k + 1, and half is the last bin that holds a
                // magnitude.
                if (k + 1 <= half)
                {
                    bandBins[(size_t) j] = (int) k;
                    bandFractions[(size_t) j] = p - (float) k;
                }
            }
        }
        bandBinsRate = sampleRate;
        bandBinsFftSize = fftSize;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        // This relies on the loop having reached channel 0 first, so that its bands for the
        // present frame are already finished.
        if (c == sameAsMidChannel)
        {
            // Fed the same samples as the mid channel from the same start: the same bands.
            spectrum[(size_t) c] = spectrum[0];
            smoothed[(size_t) c] = smoothed[0];
            continue;
        }
        auto& data = fftData[(size_t) c];
        const auto* linear = fifo[(size_t) c].data() + fifoBase;
        // Works on a copy because the window is multiplied in place, while the end of this frame
        // must stay untouched in the fifo as the overlap of the next one.
        std::copy (linear, linear + n, data.begin());
        std::fill (data.begin() + (std::ptrdiff_t) n, data.end(), 0.0f);
        // Guards against a table shorter than the frame; samples beyond it would then pass without
        // a window.
        const auto windowLength = std::min (window.size(), n);
        for (size_t i = 0; i < windowLength; ++i)
            data[i] *= window[i];

        fft->performFrequencyOnlyForwardTransform (data.data());

        // Magnitudes relative to a full-scale sine: the window sums to N, so a bin-centred sine gives N / 2.
        for (size_t k = 0; k <= half && k < n; ++k)
            data[k] *= (k == 0 || k >= half - 1) ? 1.0f / (float) n : 2.0f / (float) n;

        // Past the magnitudes the data has room for the bands' magnitudes and their targets.
        float* const magnitudes = data.data() + n;
        // The layout is n magnitudes, numBins band magnitudes and numBins targets. With numBins =
        // n / 2 that fills the 2n entries exactly, and the bins read below stay under n, so
        // nothing is overwritten before it is used.
        float* const targets = magnitudes + numBins;
        for (int j = 0; j < numBins; ++j)
        {
            float r = 0.0f;
            if (const int k = bandBins[(size_t) j]; k >= 0)
            {
                const float t = bandFractions[(size_t) j];
                // Straight line between two neighbouring bins: at fraction 0.98 the result is 2 %
                // of bin k and 98 % of bin k + 1.
                r = (1.0f - t) * data[(size_t) k] + t * data[(size_t) k + 1];
            }
            magnitudes[j] = r;
        }

        auto& bands = spectrum[(size_t) c];
        auto& smooth = smoothed[(size_t) c];
        // bands still holds the result of the previous frame here. It is handed over as the past
        // value and overwritten in the loop below, so the call has to come first.
        SpectrumSmoothing::averagedTargetsWithLibrary (bands.data(), magnitudes, averagingCoeff, targets, numBins);
        for (int j = 0; j < numBins; ++j)
        {
            const float w = targets[j];
            auto& s = smooth[(size_t) j];
            // Moves towards the target by a share of the distance, with separate shares for rising
            // and falling. From -60 dB towards -20 dB, a coefficient of 0.5 gives -40 dB.
            s += (w - s) * (w > s ? attackCoeff : releaseCoeff);
            // A NaN would otherwise stay in the recursion for good. Replacing it with -100 lets
            // the band recover on the next frame.
            s = juce::jlimit (-100.0f, 0.0f, finiteOr (s, -100.0f));
            bands[(size_t) j] = s;
        }
    }

    // Rows already in the ring are not recomputed when another channel is chosen: they keep
    // scrolling back with the old channel's bands while new rows show the new one.
    pushHistoryRow (juce::jlimit (0, numChannels - 1, selectedChannel));
}

// Writes one row at historyWriteIndex and steps the index round the ring, so once the ring is full
// the oldest row is the one replaced. analyseFrame calls this with analysisLock held, so nothing
// that holds historyLock may go on to ask for analysisLock.
void SpectrogramComponent::pushHistoryRow (int channel)
{
    if (channel < 0 || channel >= numChannels || spectrum[(size_t) channel].empty())
        return;

    const juce::ScopedLock sl (historyLock);
    // A changed band count makes the old rows useless, so the whole ring is laid out again at the
    // floor level.
    if (history.empty() || (int) history.front().size() != numBins)
        history.assign ((size_t) historyCapacity, std::vector<float> ((size_t) numBins, floorDb));

    auto& row = history[(size_t) historyWriteIndex];
    const auto& bands = spectrum[(size_t) channel];
    for (int i = 0; i < numBins; ++i)
    {
        const float value = i < (int) bands.size() ? bands[(size_t) i] : floorDb;
        // Rows are stored already limited to the range in force. Lowering the floor later does not
        // bring back detail: -80 dB stored under a floor of -60 stays at -60 as the row scrolls
        // on.
        row[(size_t) i] = (! std::isfinite (value) || value < floorDb) ? floorDb : std::min (value, ceilingDb);
    }
    historyWriteIndex = (historyWriteIndex + 1) % historyCapacity;
    historyFilled = std::min (historyCapacity, historyFilled + 1);
    // Painting compares this count with the one last drawn, so every change to the ring has to
    // raise it or the picture stays as it was.
    ++historyGeneration;
}

// Sizes the ring from numBins, so numBins must be up to date before the call. Raising the
// generation makes the next paint remove the old lines although no new row has arrived.
void SpectrogramComponent::clearHistory()
{
    const juce::ScopedLock sl (historyLock);
    history.assign ((size_t) historyCapacity, std::vector<float> ((size_t) numBins, floorDb));
    historyWriteIndex = 0;
    historyFilled = 0;
    ++historyGeneration;
}

int SpectrogramComponent::getHistoryFilled() const
{
    const juce::ScopedLock sl (historyLock);
    return historyFilled;
}

// Returns a copy made under the lock, so the caller can read it while new frames are analysed. A
// channel out of range is moved to the nearest valid one.
std::vector<float> SpectrogramComponent::getSpectrum (int channel) const
{
    const juce::ScopedLock sl (analysisLock);
    return spectrum[(size_t) juce::jlimit (0, numChannels - 1, channel)];
}

// Returns the newest rows in order from oldest to newest, at most maxRows and at most as many as
// have been written. A negative maxRows gives an empty result.
std::vector<std::vector<float>> SpectrogramComponent::copyHistory (int maxRows) const
{
    const juce::ScopedLock sl (historyLock);
    const int n = std::min ({ maxRows, historyCapacity, historyFilled });
    std::vector<std::vector<float>> rows;
    rows.reserve ((size_t) std::max (n, 0));
    // Adding the capacity keeps the left side of the remainder from going negative. With capacity
    // 10, write index 3 and 5 rows wanted, the start is (3 - 5 + 10) % 10 = 8, and the rows read
    // are 8, 9, 0, 1, 2.
    const int start = (historyWriteIndex - n + historyCapacity) % historyCapacity;
    for (int i = 0; i < n; ++i)
        rows.push_back (history[(size_t) ((start + i) % historyCapacity)]);
    return rows;
}

// Clears samples, bands and history when switching either way, so that turning the view on again
// does not join new samples to old ones. While inactive, pushSamples drops its input.
void SpectrogramComponent::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    {
        const juce::ScopedLock sl (analysisLock);
        active = shouldBeActive;
        for (int c = 0; c < numChannels; ++c)
        {
            fifo[(size_t) c].assign ((size_t) (fftSize * fifoFrames), 0.0f);
            std::fill (fftData[(size_t) c].begin(), fftData[(size_t) c].end(), 0.0f);
            std::fill (spectrum[(size_t) c].begin(), spectrum[(size_t) c].end(), -100.0f);
            std::fill (smoothed[(size_t) c].begin(), smoothed[(size_t) c].end(), -100.0f);
        }
        fifoPosition = 0;
        fifoBase = 0;
        fifoTailIsZero = false;
        // Takes historyLock inside analysisLock, the same order as in analyseFrame. The repaint is
        // asked for after the block, with both released.
        clearHistory();
    }
    repaintEverything();
    if (active)
        startTimer (55);
    else
        stopTimer();
}

// Switches between frames of 1024 and 2048 samples, the two sizes that orders 10 and 11 give. All
// sizes that depend on the frame change under one hold of analysisLock, so a frame is never
// analysed with mixed sizes; the band table rebuilds itself at the next frame.
void SpectrogramComponent::setFftOrder (int order, int newWindowType)
{
    order = juce::jlimit (10, 11, order);
    if (order == fftOrder)
        return;

    {
        const juce::ScopedLock sl (analysisLock);
        // Comes first because it works out how much of the frame is filled from the old fftSize,
        // hopSize and fifoPosition.
        resetFifo (1 << order);
        fftOrder = order;
        fftSize = 1 << order;
        windowType = newWindowType;
        fft = std::make_unique<MagnitudeFft> (order);
        // Reads fftSize and windowType, so both must already hold their new values.
        rebuildWindow();
        for (int c = 0; c < numChannels; ++c)
        {
            fftData[(size_t) c].resize ((size_t) fftSize * 2, 0.0f);
        }
        // Set ahead of the band buffers and of clearHistory, which makes its rows numBins long.
        numBins = fftSize / 2;
        for (int c = 0; c < numChannels; ++c)
        {
            spectrum[(size_t) c].resize ((size_t) numBins, -100.0f);
            smoothed[(size_t) c].resize ((size_t) numBins, -100.0f);
        }
        clearHistory();
        // The samples carried over are treated as the start of a new frame: its first quarter
        // serves as the overlap, and writing goes on from there.
        fifoPosition = 0;
        hopSize = juce::roundToInt ((1.0 - 0.25) * fftSize);
    }
    startTimer (55);
}

// Can change the window between frames without touching the buffered samples, since the window is
// applied to a copy during analysis.
void SpectrogramComponent::setWindowType (int newWindowType)
{
    const juce::ScopedLock sl (analysisLock);
    windowType = newWindowType;
    rebuildWindow();
}

// The floor is kept at least 1 dB under the ceiling, because levelToY, getSliceAlpha and
// traceSlices divide by the distance between them. A request for 0 and 0 gives a floor of -1 dB.
void SpectrogramComponent::setDbRange (float newFloorDb, float newCeilingDb)
{
    ceilingDb = newCeilingDb;
    floorDb = std::min (newFloorDb, newCeilingDb - 1.0f);
    repaintEverything();
}

// An index outside the table is ignored and the present time stays. applyParameter uses that by
// passing -1 for a value that is not finite.
void SpectrogramComponent::setAveragingIndex (int index)
{
    if (index < 0 || index >= (int) averagingTimes.size())
        return;
    averagingTime = averagingTimes[(size_t) index];
    averagingCoeff = frameCoefficient (averagingTime);
}

void SpectrogramComponent::setReleaseIndex (int index)
{
    if (index < 0 || index >= (int) releaseTimes.size())
        return;
    releaseTime = releaseTimes[(size_t) index];
    releaseCoeff = frameCoefficient (releaseTime);
}

// The limits are the two ends of sliceChoices. The count is an upper limit for drawing:
// traceSlices takes no more slices than there are rows.
void SpectrogramComponent::setSliceCount (int count)
{
    sliceCount = juce::jlimit (40, 360, count);
    repaintEverything();
}

// The share of opacity left to a slice of age 1 or more; getSliceAlpha moves towards it from 0.85.
void SpectrogramComponent::setFade (float newFade)
{
    fade = juce::jlimit (0.05f, 1.0f, finiteOr (newFade, fade));
    repaintEverything();
}

void SpectrogramComponent::setIntensity (float newIntensity)
{
    intensity = juce::jlimit (0.0f, 1.0f, finiteOr (newIntensity, intensity));
    repaintEverything();
}

// Sets all four values together so that a change of view costs one repaint request. Angles are in
// degrees; depth is the factor that turns z into model units, and a value that is not finite
// leaves its own setting alone.
void SpectrogramComponent::setViewAngles (float newYaw, float newPitch, float newRoll, float newDepth)
{
    yaw = juce::jlimit (-180.0f, 180.0f, finiteOr (newYaw, yaw));
    pitch = juce::jlimit (-180.0f, 180.0f, finiteOr (newPitch, pitch));
    roll = juce::jlimit (0.0f, 360.0f, finiteOr (newRoll, roll));
    depth = juce::jlimit (0.0f, 540.0f, finiteOr (newDepth, depth));
    repaintEverything();
}

// A higher value brings the camera nearer and strengthens the foreshortening. The distance is size
// * 2.9 / perspective, so these limits give 5.8 down to 1.16 times the model size.
void SpectrogramComponent::setPerspective (float newPerspective)
{
    perspective = juce::jlimit (0.5f, 2.5f, finiteOr (newPerspective, perspective));
    repaintEverything();
}

void SpectrogramComponent::setGridWarp (float newWarp)
{
    const auto value = juce::jlimit (-1.0f, 1.0f, finiteOr (newWarp, gridWarp));
    // The value arrives both from the slider's callback and directly from attachParameters.
    // Comparing first avoids a full repaint when nothing has moved.
    if (value != gridWarp)
    {
        gridWarp = value;
        repaintEverything();
    }
}

// How many rows back the picture reaches. It also sets the depth of the box through getDepthUnits,
// so the grid and the slices stretch together.
void SpectrogramComponent::setHistoryRows (int rows)
{
    historyRows = rows < 8 ? 8 : std::min (rows, historyCapacity);
    repaintEverything();
}

void SpectrogramComponent::setProjection3D (bool use3D)
{
    projection3D = use3D ? 1 : 0;
    repaintEverything();
}

// Everything above 2 becomes 3, and zero or anything negative becomes 0, so a stray number still
// gives a known placement.
void SpectrogramComponent::setPlacement (int newPlacement)
{
    placement = (juce::uint8) (newPlacement == 1 ? 1 : newPlacement == 2 ? 2 : newPlacement > 2 ? 3 : 0);
    repaintEverything();
}

// Goes through buttonClicked so that the buttons' state and selectedChannel change together. A
// channel out of range is ignored.
void SpectrogramComponent::setSelectedChannel (int channel)
{
    if (channel >= 0 && channel < numChannels)
        buttonClicked (channelButtons[(size_t) channel].get());
}

//==============================================================================
// Parameters

void SpectrogramComponent::detachParameters()
{
    // Works before any tree has been attached and may be called repeatedly. Removing a listener
    // that was not registered does nothing in JUCE, so identifiers the tree lacks need no special
    // care.
    if (parameterTree != nullptr)
        for (auto* id : getParameterIds())
            parameterTree->removeParameterListener (id, this);
    warpAttachment.reset();
}

// Detaches first, so attaching again, to the same tree or another, does not leave a double
// registration. The current values are then read once by hand, because listeners hear about
// changes only.
void SpectrogramComponent::attachParameters (juce::AudioProcessorValueTreeState& tree)
{
    detachParameters();
    parameterTree = &tree;
    for (auto* id : getParameterIds())
        if (tree.getParameter (id) != nullptr)
            tree.addParameterListener (id, this);

    applySettingsFromParameters (tree);

    if (auto* warp = dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter ("gridWarp")))
    {
        // Slider and warp are set before the binding is made, and without a notification, so both
        // already agree with the parameter when it takes over.
        warpSlider.setValue (warp->get(), juce::dontSendNotification);
        setGridWarp (warp->get());
        warpAttachment = std::make_unique<SliderParameterBinding> (*warp, warpSlider, nullptr);
    }
    // With a tree attached the channel names come from another source, so they are fetched again.
    localeChanged();
}

// Reads all parameters in real units. Those the tree lacks get a default where one is listed,
// while the view angles, depth and perspective keep their present values.
void SpectrogramComponent::applySettingsFromParameters (juce::AudioProcessorValueTreeState& tree)
{
    const auto realValue = [&tree] (const char* id, bool& found) -> float
    {
        if (auto* parameter = tree.getParameter (id))
        {
            found = true;
            // getValue is normalised to 0..1, while applyParameter expects the same real units
            // that parameterChanged receives.
            return parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
        }
        found = false;
        return 0.0f;
    };

    // In the order pHistory to pPlacement, as indices where a table is used: 360 rows, 160 slices,
    // fade 1.0, intensity 1.0, then the 3D projection and placement 0.
    const float defaults[] = { 10.0f, 5.0f, 15.0f, 6.0f, 1.0f, 0.0f };
    for (int i = pHistory; i <= pPlacement; ++i)
    {
        bool found = false;
        const auto value = realValue (getParameterIds()[(size_t) i], found);
        applyParameter (i, found ? value : defaults[i]);
    }

    // Starts from the present view so that a missing parameter changes nothing, and applies all
    // four in one call.
    float angles[4] = { yaw, pitch, roll, depth };
    for (int i = 0; i < 4; ++i)
    {
        bool found = false;
        const auto value = realValue (getParameterIds()[(size_t) (pYaw + i)], found);
        if (found)
            angles[i] = value;
    }
    setViewAngles (angles[0], angles[1], angles[2], angles[3]);

    bool found = false;
    auto value = realValue (getParameterIds()[pPerspective], found);
    if (found)
        setPerspective (value);
    value = realValue (getParameterIds()[pAveraging], found);
    applyParameter (pAveraging, found ? value : 3.0f);
    value = realValue (getParameterIds()[pRelease], found);
    applyParameter (pRelease, found ? value : 1.0f);

    modelWidthFactor = 1.0f;
    modelHeightFactor = 1.0f;
    repaintEverything();
}

// The one place where an index and a real value become a setter call, used both for the first
// reading and for later changes. Each view angle is passed on with the other three as they stand.
void SpectrogramComponent::applyParameter (int index, float value)
{
    switch (index)
    {
        case pHistory: setHistoryRows (choiceAt (historyChoices, value)); break;
        case pSlices: setSliceCount (choiceAt (sliceChoices, value)); break;
        case pFade: setFade (choiceAt (fadeChoices, value)); break;
        case pIntensity: setIntensity (choiceAt (intensityChoices, value)); break;
        case pProjection: setProjection3D (value >= 0.5f); break;
        case pPlacement: setPlacement (juce::roundToInt (finiteOr (value, 0.0f))); break;
        case pYaw: setViewAngles (value, pitch, roll, depth); break;
        case pPitch: setViewAngles (yaw, value, roll, depth); break;
        case pRoll: setViewAngles (yaw, pitch, value, depth); break;
        case pDepth: setViewAngles (yaw, pitch, roll, value); break;
        case pPerspective: setPerspective (value); break;
        // The index is cut, not rounded as in choiceAt: 2.9 selects entry 2. A value that is not
        // finite becomes -1, which the setter ignores.
        case pAveraging: setAveragingIndex (std::isfinite (value) ? (int) value : -1); break;
        case pRelease: setReleaseIndex (std::isfinite (value) ? (int) value : -1); break;
        default: break;
    }
}

// May be called on whichever thread changes the parameter. Each parameter has one slot and one
// bit, so several changes before the message thread gets round to it collapse into the last value.
// Unknown identifiers are ignored.
void SpectrogramComponent::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto& ids = getParameterIds();
    const auto it = std::find_if (ids.begin(), ids.end(), [&] (const char* id) { return parameterID == id; });
    if (it == ids.end())
        return;
    const auto index = (int) std::distance (ids.begin(), it);

    // Off the message thread only atomics are touched; the message thread applies the change.
    pendingValues[(size_t) index].store (newValue, std::memory_order_relaxed);
    // The bit is set after the value is stored, and with release order. handleAsyncUpdate takes
    // the mask with acquire order, so when it sees a bit it also sees the value behind it.
    pendingMask.fetch_or (1u << index, std::memory_order_release);

    // On the message thread the change takes effect before this returns. An update still queued
    // from another thread then finds an empty mask and does nothing.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void SpectrogramComponent::handleAsyncUpdate()
{
    // Fetches and clears the mask in one step, so a change that arrives during the loop sets its
    // bit again and is handled by the next update.
    const auto mask = pendingMask.exchange (0, std::memory_order_acquire);
    for (int i = 0; i < numParameters; ++i)
        if ((mask & (1u << i)) != 0)
            applyParameter (i, pendingValues[(size_t) i].load (std::memory_order_relaxed));
    if (mask != 0)
        repaintEverything();
}

void SpectrogramComponent::timerCallback() { frames.tick(); }

//==============================================================================
// Geometry

float SpectrogramComponent::frequencyToX (float hz, float warp)
{
    // The logarithm needs a positive number, so zero, negative and non-finite frequencies all go
    // to the left edge.
    if (! std::isfinite (hz) || hz <= 0.0f)
        return 0.0f;

    const float f = juce::jlimit (20.0f, 20000.0f, hz);
    const float logSpan = std::log10 (20000.0f) - std::log10 (20.0f);
    const float t = (std::log10 (f) - std::log10 (20.0f)) / logSpan;
    // Where 1 kHz lies on a plain logarithmic axis from 20 Hz to 20 kHz: 1.699 of 3 decades, about
    // 0.566.
    const float p = (std::log10 (1000.0f) - std::log10 (20.0f)) / logSpan;
    // The place 1 kHz is moved to: 0.35 of the width without warp and 0.69 at warp -1. At warp 1
    // the formula gives 0.01, and the limit holds it at 0.05 so that the lower part keeps some
    // width.
    const float h = juce::jlimit (0.05f, 0.95f, 0.35f - warp * 0.34f);
    const float s0 = h / p;
    const float s1 = (1.0f - h) / (1.0f - p);
    // Common slope for both curve pieces at 1 kHz, so that they join without a kink. The harmonic
    // mean leans to the flatter side: without warp the slopes 0.618 and 1.499 give 0.875.
    const float m = (s0 > 0.0f && s1 > 0.0f) ? 2.0f * s0 * s1 / (s0 + s1) : 1.0f;
    const float x = t <= p ? cubicHermite (t / p, 0.0f, h, s0, m, p)
                           : cubicHermite ((t - p) / (1.0f - p), h, 1.0f, m, s1, 1.0f - p);
    return std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : 0.0f;
}

// Level to height, counted downwards: the floor lands at the given height and higher levels lie
// nearer 0. With a range of -100 to 0 dB, a levelScale of 1 and a height of 100, -25 dB gives 25.
// Infinite values and NaN count as the floor.
float SpectrogramComponent::levelToY (float level, int height) const
{
    if (! std::isfinite (level) || level < floorDb)
        level = floorDb;
    level = std::min (level, ceilingDb);
    const float t = juce::jlimit (0.0f, 1.0f, (level - floorDb) / (ceilingDb - floorDb) * levelScale);
    return (1.0f - t) * (float) height;
}

// Maps a point of the model to unscaled picture coordinates, with y growing downwards, and reports
// its depth for sorting. computeViewGeometry later adds scale and offset. toScreenFast and
// traceSlices repeat this calculation, so a change here has to be made there as well.
juce::Point<float> SpectrogramComponent::projectPoint (float xFraction, float level, float z, int modelWidth,
                                                       int modelHeight, float floorLevel, float depthExtent,
                                                       float& projectedDepth) const
{
    const float v = juce::jlimit (0.0f, 1.0f, xFraction);
    if (projection3D == 0)
    {
        const float yawRad = yaw * pi / 180.0f;
        const float pitchRad = pitch * pi / 180.0f;
        projectedDepth = z;
        // The flat projection only slides each slice sideways and up in proportion to z. With yaw
        // 30 degrees and depth 100, a slice at z = 1 moves 50 units to the left. The floor of the
        // front slice lies at y = 0.
        return { (float) modelWidth * v - std::sin (yawRad) * depth * z,
                 levelToY (level, modelHeight) - levelToY (floorLevel, modelHeight) - std::sin (pitchRad) * depth * z };
    }

    const float a = (float) modelWidth * v;
    const float h = levelToY (floorLevel, modelHeight) - levelToY (level, modelHeight);
    // The depth of the whole box in model units. The minimum of 1 keeps the centre and the camera
    // distance meaningful when depth is zero.
    const float dz = std::max (depthExtent * depth, 1.0f);
    const float zp = z * depth;
    // The two front placements turn the model about the front corner where x, height and z are
    // zero; the others turn it about the middle of the box.
    const bool centred = placement != frontGrid && placement != frontAnchor;
    const float cx = centred ? (float) modelWidth / 2.0f : 0.0f;
    const float cy = centred ? (float) modelHeight / 2.0f : 0.0f;
    const float cz = centred ? dz / 2.0f : 0.0f;
    const float yawRad = yaw * pi / 180.0f, pitchRad = pitch * pi / 180.0f, rollRad = roll * pi / 180.0f;
    // Yaw first, turning x against z, then pitch, turning height against the new z. Swapping the
    // two would give another view for the same angles.
    const float x1 = (a - cx) * std::cos (yawRad) - (zp - cz) * std::sin (yawRad);
    const float z1 = (a - cx) * std::sin (yawRad) + (zp - cz) * std::cos (yawRad);
    const float y2 = z1 * std::sin (pitchRad) + (h - cy) * std::cos (pitchRad);
    const float z2 = z1 * std::cos (pitchRad) - (h - cy) * std::sin (pitchRad) + cz;
    const float size = std::max ((float) (modelWidth + modelHeight) / 2.0f, std::max (depthExtent * depth, 1.0f));
    const float camera = std::max (size * 2.9f / juce::jlimit (0.5f, 2.5f, perspective), size * 1.1f);
    // Shrinks with distance: a point as far behind the front as the camera is before it gets k =
    // 0.5. The lower limit on the divisor keeps k at 5 or less for points near or behind the
    // camera, where it would otherwise blow up or turn negative.
    const float k = camera / std::max (camera + z2, 0.2f * camera);
    projectedDepth = z2;
    // Roll is applied last, in the picture plane. The centre is added back before the
    // multiplication by k, so distant points draw together towards the model's origin and not
    // towards its middle.
    return { k * (x1 * std::cos (rollRad) - y2 * std::sin (rollRad) + cx),
             -k * (y2 * std::cos (rollRad) + x1 * std::sin (rollRad) + cy) };
}

// Size relative to 340 by 250, the size the constructor sets. The tighter direction decides, and a
// component without area counts as normal size.
float SpectrogramComponent::getLayoutScale() const
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return 1.0f;
    return juce::jlimit (0.8f, 1.5f, std::min ((float) getHeight() / 250.0f, (float) getWidth() / 340.0f));
}

float SpectrogramComponent::getLabelFontHeight() const { return juce::jlimit (10.0f, 16.0f, 12.0f * getLayoutScale()); }

// The model's width before fitting: 200 at a component width of 340. Never less than 1, so the
// projection has something to work with in a tiny component.
int SpectrogramComponent::getModelWidth() const
{
    return std::max (1, juce::roundToInt ((float) std::max (getWidth() - 140, 1) * modelWidthFactor));
}

int SpectrogramComponent::getModelHeight() const
{
    return std::max (1, juce::roundToInt ((float) std::max (getHeight() - 173, 1) * modelHeightFactor));
}

// The depth the chosen history takes up. One age unit is 179 row steps, so 180 rows fill exactly
// one depthPerAge. traceSlices divides by the same 179; if the two differed, the slices would no
// longer end at the back of the box.
float SpectrogramComponent::getDepthUnits() const
{
    return (historyRows > 1 ? (float) (historyRows - 1) / 179.0f : 0.0f) * depthPerAge;
}

// Leaves 35 pixels on top for the control row and 30 below for labels: 332 by 185 at 340 by 250.
// The inner limits keep both sides at 1 or more when the component is too small.
juce::Rectangle<float> SpectrogramComponent::getPlotArea() const
{
    return { 4.0f, 35.0f, (float) (std::max (getWidth() - 4, 5) - 4), (float) (std::max (getHeight() - 30, 36) - 35) };
}

// Projects the box that holds all slices, then finds the scale and offset that centre it in the
// plot area beside the level labels. It also stores the sines, cosines and camera distance, so
// that single points need no trigonometry later.
SpectrogramComponent::ViewGeometry SpectrogramComponent::computeViewGeometry (juce::Rectangle<float> plotArea,
                                                                              int modelWidth, int modelHeight,
                                                                              float depthUnits) const
{
    ViewGeometry g;
    g.plotArea = plotArea;
    g.modelWidth = modelWidth;
    g.modelHeight = modelHeight;
    g.use3D = projection3D;

    const float s = getLayoutScale();
    const float fontHeight = getLabelFontHeight();
    const float pad = juce::jlimit (2.0f, 6.0f, 4.0f * s);
    const float top = plotArea.getY() + pad;
    const float availableHeight = std::max (plotArea.getHeight() - 2.0f * pad, 0.0f);
    // Room at the left for the level labels, growing with the font. With a 12 pixel font it is 48,
    // which leaves 284 of a 332 pixel wide plot area.
    const float labelMargin = std::max (fontHeight / 12.0f * 48.0f, plotArea.getX() + pad);
    const float availableWidth =
        std::max (std::max (plotArea.getWidth() - 2.0f * pad, 0.0f) + plotArea.getX() + pad - labelMargin, 0.0f);

    g.floorLevel = std::max (floorDb, -100.0f);
    g.depthExtent = std::max (depthUnits, 1.0f);
    const float size = std::max ((float) (modelWidth + modelHeight) / 2.0f, std::max (g.depthExtent * depth, 1.0f));
    // Must stay the same formula as in projectPoint; otherwise the box is fitted with one camera
    // and drawn with another.
    g.cameraDistance = std::max (size * 2.9f / juce::jlimit (0.5f, 2.5f, perspective), size * 1.1f);

    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    // The three bits of corner choose the side, floor or ceiling, and front or back, which runs
    // through all eight corners.
    for (int corner = 0; corner < 8; ++corner)
    {
        float projected = 0;
        const auto p = projectPoint ((corner & 1) != 0 ? 1.0f : 0.0f, (corner & 2) != 0 ? ceilingDb : g.floorLevel,
                                     (corner & 4) != 0 ? g.depthExtent : 0.0f, modelWidth, modelHeight, g.floorLevel,
                                     g.depthExtent, projected);
        minX = std::min (minX, p.x);
        maxX = std::max (maxX, p.x);
        minY = std::min (minY, p.y);
        maxY = std::max (maxY, p.y);
    }
    g.bounds = { minX, minY, maxX - minX, maxY - minY };
    // Settings that drive a corner to infinity or NaN give an empty box, and the scale is then
    // computed from the minimum size of 1.
    if (! std::isfinite (g.bounds.getWidth()) || ! std::isfinite (g.bounds.getHeight()))
        g.bounds = {};

    // The smaller ratio wins, so the box fits both ways and keeps its proportions. A flat box,
    // with no height or width, would divide by zero without the inner limits.
    g.scale = juce::jlimit (0.05f, 18.0f,
                            std::min (availableWidth / std::max (g.bounds.getWidth(), 1.0f),
                                      availableHeight / std::max (g.bounds.getHeight(), 1.0f)));
    // Half of the space left over goes before the box, and the box's own left edge is taken off,
    // since toScreen multiplies and then adds.
    g.offsetX = (availableWidth - g.scale * g.bounds.getWidth()) / 2.0f + labelMargin - g.scale * g.bounds.getX();
    g.offsetY = (availableHeight - g.scale * g.bounds.getHeight()) / 2.0f + top - g.scale * g.bounds.getY();

    // The same choice of centre as in projectPoint. For the front placements the three values must
    // be zero, or the fast path would turn about another point.
    if (placement != frontGrid && placement != frontAnchor)
    {
        g.centreZ = std::max (g.depthExtent * depth, 1.0f) / 2.0f;
        g.centreX = (float) modelWidth / 2.0f;
        g.centreY = (float) modelHeight / 2.0f;
    }
    g.cosYaw = std::cos (yaw * pi / 180.0f);
    g.sinYaw = std::sin (yaw * pi / 180.0f);
    g.cosPitch = std::cos (pitch * pi / 180.0f);
    g.sinPitch = std::sin (pitch * pi / 180.0f);
    g.cosRoll = std::cos (roll * pi / 180.0f);
    g.sinRoll = std::sin (roll * pi / 180.0f);
    g.floorY = levelToY (g.floorLevel, modelHeight);
    return g;
}

// Goes through projectPoint and so repeats the trigonometry for every point. It gives the same
// result as toScreenFast, which the drawing code uses.
juce::Point<float> SpectrogramComponent::toScreen (float xFraction, float level, float z, const ViewGeometry& g) const
{
    float projected = 0;
    const auto p =
        projectPoint (xFraction, level, z, g.modelWidth, g.modelHeight, g.floorLevel, g.depthExtent, projected);
    return { g.scale * p.x + g.offsetX, g.scale * p.y + g.offsetY };
}

// The same mapping as toScreen with the stored values. depth and the level range still come from
// the component, so the geometry must have been computed with the settings now in force.
juce::Point<float> SpectrogramComponent::toScreenFast (float xFraction, float level, float z,
                                                       const ViewGeometry& g) const
{
    if (g.use3D == 0)
    {
        // The classic projection, from the stored sines.
        const float x = (float) g.modelWidth * juce::jlimit (0.0f, 1.0f, xFraction) - g.sinYaw * depth * z;
        const float y = levelToY (level, g.modelHeight) - g.floorY - g.sinPitch * depth * z;
        return { g.scale * x + g.offsetX, g.scale * y + g.offsetY };
    }

    const float a = (float) g.modelWidth * juce::jlimit (0.0f, 1.0f, xFraction);
    const float h = g.floorY - levelToY (level, g.modelHeight);
    const float zp = z * depth;
    const float x1 = (a - g.centreX) * g.cosYaw - (zp - g.centreZ) * g.sinYaw;
    const float z1 = (a - g.centreX) * g.sinYaw + (zp - g.centreZ) * g.cosYaw;
    const float y2 = z1 * g.sinPitch + (h - g.centreY) * g.cosPitch;
    const float z2 = z1 * g.cosPitch - (h - g.centreY) * g.sinPitch + g.centreZ;
    const float c = g.cameraDistance;
    const float k = c / std::max (c + z2, 0.2f * c);
    const float x = k * (x1 * g.cosRoll - y2 * g.sinRoll + g.centreX);
    const float y = -k * (y2 * g.cosRoll + x1 * g.sinRoll + g.centreY);
    return { g.scale * x + g.offsetX, g.scale * y + g.offsetY };
}

//==============================================================================
// Painting

namespace
{
constexpr float frequencyLines[] = { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 5000.0f, 10000.0f, 20000.0f };

juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::Colour withAlphaOf (juce::Colour colour, int alpha) { return colour.withAlpha ((juce::uint8) alpha); }

bool isFinite (juce::Point<float> p) { return std::isfinite (p.x) && std::isfinite (p.y); }

// Expects 0 to 1, since a larger fraction would wrap round in the byte. getSliceAlpha stays
// between 0.1 and 0.96, and 0.96 gives 245.
juce::uint8 toAlphaByte (float fraction) { return (juce::uint8) juce::roundToInt (fraction * 255.0f); }

/** Depth order key: NaN sorts as nearest, so the ordering stays strict. */
float sortableDepth (float depth) { return std::isnan (depth) ? -std::numeric_limits<float>::infinity() : depth; }

/** Thins a polyline in place to the points it does not pass within the tolerance of (upright, so no nearer
    across) and returns their count: a point is left out when the line from the last one kept to the next passes
    within the tolerance of it and of every point left out since. */
size_t thinLine (float* xs, float* ys, size_t count, float tolerance)
{
    if (count < 3)
        return count;
    // kept and out count places in the output, while last is a place in the input. The output
    // cannot overtake the input, which is what lets both share the arrays.
    size_t kept = 0, last = 0, out = 1;
    float low = -std::numeric_limits<float>::infinity(), high = std::numeric_limits<float>::infinity();
    const auto keep = [&] (size_t k)
    {
        xs[out] = xs[k];
        ys[out] = ys[k];
        kept = out++;
        low = -std::numeric_limits<float>::infinity();
        high = std::numeric_limits<float>::infinity();
    };
    for (size_t k = 1; k < count; ++k)
    {
        const float x = xs[k], y = ys[k]; // before a keep may write over them
        float dx = x - xs[kept];
        float slope = (y - ys[kept]) / dx;
        // When the line to this point would leave the range, the point before it becomes the new
        // corner, and the slope is measured again from there.
        if (! (dx > 0.0f && slope >= low && slope <= high) && last > kept)
        {
            keep (last);
            dx = x - xs[kept];
            slope = (y - ys[kept]) / dx;
        }
        last = k;
        if (! (dx > 0.0f))
        {
            keep (k); // a step back or straight up: no slope bounds it
            continue;
        }
        // Each point narrows the range. With a tolerance of 0.2, a point 4 to the right at slope
        // 0.5 allows 0.45 to 0.55; farther points allow less, so the error stays within the
        // tolerance anywhere along the line.
        low = std::max (low, slope - tolerance / dx);
        high = std::min (high, slope + tolerance / dx);
    }
    // The end point has not been written yet when the loop stops, and without this the line would
    // end short.
    if (last > kept)
        keep (last);
    return out;
}

// A software image keeps its pixels in main memory, and the true argument clears it, so a new
// layer starts fully transparent.
juce::Image makePixelImage (juce::Image::PixelFormat format, int width, int height)
{
    return { format, width, height, true, juce::SoftwareImageType() };
}
} // namespace

// Brings frame up to date with the settings and the history but draws nothing on screen. paint and
// drawFrame both call it, and when nothing has changed the two key comparisons make it cheap.
void SpectrogramComponent::updatePicture (float physicalScale)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const float pixelScale = juce::jlimit (0.25f, 8.0f, physicalScale);
    const auto geometry = computeViewGeometry (getPlotArea(), getModelWidth(), getModelHeight(), getDepthUnits());

    const auto key = makeLayerKey (pixelScale);
    // staticValid lets refreshTheme and localeChanged force a new layer even if the key is
    // unchanged.
    const bool staticLayerChanged = ! staticValid || ! (key == staticKey);
    // Must come before updateFrame, which reads the clip, the colours and the pixel scale stored
    // here, and whose frame image may just have been replaced.
    if (staticLayerChanged)
        renderStaticLayer (geometry, key);
    updateFrame (geometry, staticLayerChanged);
}

// Updates the picture outside a paint call and then asks for a repaint of just the areas that
// differ.
void SpectrogramComponent::drawFrame (float pixelScale)
{
    updatePicture (pixelScale);
    changes.repaint (*this);
}

// Marks the whole component but renders nothing itself. Several setters in a row therefore cost
// one rendering at the next paint.
void SpectrogramComponent::repaintEverything()
{
    changes.addEverything();
    changes.repaint (*this);
}

void SpectrogramComponent::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Runs before the clip is computed, because it adds the changed areas and sets pictureArea,
    // both of which decide what is drawn below.
    updatePicture (physical);
    frames.painted (physical);

    // The frame has the display's pixels: drawn unscaled, where it holds any. One clip for all the areas: at a
    // fractional scale their edges cut pixels, which a draw per area would blend twice.
    auto drawn = changes.toDraw (*this, g);
    drawn.clipTo (pictureArea);
    if (drawn.isEmpty())
        return;
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (drawn);
    g.setOpacity (1.0f);
    // At scale 1 the frame matches the component pixel for pixel. Otherwise its rounded size is
    // stretched to fit: 341 pixels at scale 1.25 need 426.25 and get 426, so a plain division by
    // the scale would leave a slight mismatch.
    if (frame.getBounds() == getLocalBounds())
        g.drawImageAt (frame, 0, 0);
    else
        g.drawImageTransformed (frame,
                                juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                    .getTransformToFit (frame.getBounds().toFloat(), getLocalBounds().toFloat()));
}

// Everything the static layer is drawn from has to appear here, in the same order on both sides. A
// new setting that affects the grid, the labels or the projection must be added to the struct, to
// makeLayerKey and to both lists, or its change will not show.
bool SpectrogramComponent::LayerKey::operator== (const LayerKey& o) const
{
    return std::tie (width, height, projection3D, placement, historyRows, pixelScale, yaw, pitch, roll, depth,
                     perspective, floorDb, ceilingDb, gridWarp, modelWidthFactor, modelHeightFactor, hover,
                     labelKeepOut, typeface, colours) ==
           std::tie (o.width, o.height, o.projection3D, o.placement, o.historyRows, o.pixelScale, o.yaw, o.pitch,
                     o.roll, o.depth, o.perspective, o.floorDb, o.ceilingDb, o.gridWarp, o.modelWidthFactor,
                     o.modelHeightFactor, o.hover, o.labelKeepOut, o.typeface, o.colours);
}

// Covers just what changes the slices alone. Range, view and size are in LayerKey, and a new
// static layer makes updateFrame redraw the slices in any case.
bool SpectrogramComponent::FrameKey::operator== (const FrameKey& o) const
{
    return std::tie (historyGeneration, sliceCount, fade, intensity) ==
           std::tie (o.historyGeneration, o.sliceCount, o.fade, o.intensity);
}

SpectrogramComponent::LayerKey SpectrogramComponent::makeLayerKey (float pixelScale) const
{
    LayerKey key;
    key.width = getWidth();
    key.height = getHeight();
    key.projection3D = projection3D;
    key.placement = placement;
    key.historyRows = historyRows;
    key.pixelScale = pixelScale;
    key.yaw = yaw;
    key.pitch = pitch;
    key.roll = roll;
    key.depth = depth;
    key.perspective = perspective;
    key.floorDb = floorDb;
    key.ceilingDb = ceilingDb;
    key.gridWarp = gridWarp;
    key.modelWidthFactor = modelWidthFactor;
    key.modelHeightFactor = modelHeightFactor;
    // The highlight of the warp handle is part of the static layer, so entering or leaving the
    // handle renders that layer again.
    key.hover = warpHandleHover;
    key.labelKeepOut = labelKeepOut;
    // Compared by address, so a change to another typeface object is enough to redraw the labels.
    key.typeface = ScopedInterfaceFonts::getTypeface (false).get();

    const juce::Colour themeColours[] = { ThemeColours::primaryText, ThemeColours::analysisShade,
                                          ThemeColours::analysisTrace, ThemeColours::graphGrid };
    const auto gradientColours = getSliceGradientColours();
    // One index runs through both loops: four theme colours, then eight gradient colours, so the
    // key needs room for twelve. The gradient belongs here because renderStaticLayer builds the
    // slice colours.
    size_t i = 0;
    for (auto colour : themeColours)
        key.colours[i++] = colour.getARGB();
    for (auto colour : gradientColours)
        key.colours[i++] = colour.getARGB();
    return key;
}

// Draws grid, axes and labels at display resolution and prepares what the slices need for this
// view: clip, gradient and colour table. The key is stored at the end, once everything matches it.
void SpectrogramComponent::renderStaticLayer (const ViewGeometry& geometry, const LayerKey& key)
{
    const float scale = key.pixelScale;
    const int width = std::max (1, juce::roundToInt ((float) key.width * scale));
    const int height = std::max (1, juce::roundToInt ((float) key.height * scale));
    // The three images are replaced together so that they have the same size, as the combining
    // step works on the same pixels in all of them.
    if (staticLayer.getWidth() != width || staticLayer.getHeight() != height)
    {
        staticLayer = makePixelImage (juce::Image::ARGB, width, height);
        frame = makePixelImage (juce::Image::ARGB, width, height);
        sliceCover = makePixelImage (juce::Image::SingleChannel, width, height);
        // The new cover is empty, so there is no earlier slice area to clear.
        slicesArea = {};
    }
    else
    {
        staticLayer.clear (staticLayer.getBounds());
    }

    {
        juce::Graphics layer (staticLayer);
        // Lets the drawing code work in component coordinates while the image has the display's
        // pixels.
        if (scale != 1.0f)
            layer.addTransform (juce::AffineTransform::scale (scale));
        drawStaticLayer (layer, geometry);
    }

    const auto plotClip = geometry.plotArea.getSmallestIntegerContainer().getIntersection (getLocalBounds());
    sliceClip = (plotClip.toFloat() * scale).getSmallestIntegerContainer().getIntersection (frame.getBounds());
    // Fully opaque, because the opacity of each slice goes into the cover. That way one colour
    // table serves all slices.
    sliceGradient = makeGradientWithAlpha (255, geometry, scale);
    sliceColours = pixels::GradientTable (sliceGradient);

    // The box of what the static layer holds.
    staticArea = {};
    for (const auto& row : pixels::nonClearBands (staticLayer, 1))
        staticArea = staticArea.isEmpty() ? row : staticArea.getUnion (row);

    staticKey = key;
    staticValid = true;
    ++staticLayerRenders;
}

void SpectrogramComponent::drawStaticLayer (juce::Graphics& g, const ViewGeometry& geometry)
{
    const auto plotArea = geometry.plotArea;
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (plotArea.getSmallestIntegerContainer().getIntersection (getLocalBounds()));
        // The other placements draw no grid or box here and show just the axes, the labels and the
        // slices.
        if (placement == envelopeGrid || placement == frontGrid)
        {
            drawGrid3D (g, geometry);
            drawBox (g, geometry);
        }
    }

    if (warpHandleHover)
    {
        g.setColour (withAlphaOf (ThemeColours::primaryText, 5));
        g.fillRoundedRectangle (getWarpHandleArea (getHeight()).toFloat(), 2.0f);
    }

    juce::Graphics::ScopedSaveState save (g);
    // Wider than the plot area by 72 on each side and 56 below, because axis labels lie outside
    // it. The component's own bounds still cut it off.
    g.reduceClipRegion (plotArea.withX (plotArea.getX() - 72.0f)
                            .withWidth (plotArea.getWidth() + 144.0f)
                            .withHeight (plotArea.getHeight() + 56.0f)
                            .getSmallestIntegerContainer()
                            .getIntersection (getLocalBounds()));
    drawAxesAndLabels (g, geometry);
}

// Redraws the slices if the history, the slice settings or the static layer changed, then
// refreshes just the pixels concerned. It relies on the cover still holding the previous slices
// inside slicesArea.
void SpectrogramComponent::updateFrame (const ViewGeometry& geometry, bool staticLayerChanged)
{
    FrameKey key;
    {
        // The generation is read before the rows are copied. A row that arrives in between is
        // drawn now and costs one extra redraw later; read the other way round, it could be
        // missed.
        const juce::ScopedLock sl (historyLock);
        key.historyGeneration = historyGeneration;
    }
    key.sliceCount = sliceCount;
    key.fade = fade;
    key.intensity = intensity;
    if (! staticLayerChanged && frameValid && key == frameKey)
        return;

    // The slices' cover is drawn anew where the last one lay; the frame shows the static layer there and where
    // the new one lies (all of it when the static layer changed), with the slice gradient through the cover.
    const auto lastSlicesArea = slicesArea;
    if (! slicesArea.isEmpty())
        sliceCover.clear (slicesArea); // at once: a clear sets up a context of its own
    copyRowsForPaint();
    drawSlices (sliceCover, geometry);
    // The old area is included so that pixels the slices have left show the static layer again.
    const auto changed = staticLayerChanged ? frame.getBounds() : lastSlicesArea.getUnion (slicesArea);
    pixels::tintThroughCover (staticLayer, sliceCover, sliceColours, frame, changed);
    // The box of everything visible in the frame. paint clips to it and so skips the empty
    // margins.
    pictureArea = ChangedAreas::viewArea (staticArea.getUnion (slicesArea), frame, getLocalBounds());
    if (staticLayerChanged)
        changes.addEverything();
    else
        changes.add (changed, frame);

    frameKey = key;
    frameValid = true;
    ++sliceRenders;
}

// Copies the newest rows into one flat array, oldest first, with row i starting at i * length. The
// lock is held for the copy alone, so the thread that adds rows does not have to wait for the
// drawing.
void SpectrogramComponent::copyRowsForPaint()
{
    const juce::ScopedLock sl (historyLock);
    const int n = std::max (0, std::min ({ historyRows, historyCapacity, historyFilled, (int) history.size() }));
    const int length = history.empty() ? 0 : (int) history.front().size();
    paintRows.resize ((size_t) n * (size_t) length);
    const int start = (historyWriteIndex - n + historyCapacity) % historyCapacity;
    for (int i = 0; i < n; ++i)
    {
        const auto& row = history[(size_t) ((start + i) % historyCapacity)];
        auto* out = paintRows.data() + (size_t) i * (size_t) length;
        const auto copied = std::min ((int) row.size(), length);
        std::copy_n (row.data(), copied, out);
        // Fills up a row shorter than the first one, so that every row in the array has the same
        // length.
        std::fill (out + copied, out + length, floorDb);
    }
    paintRowCount = n;
    paintRowLength = length;
}

// Picks the slices, sorts them by depth, projects each as a polyline in frame pixels and hands it
// to line with width and opacity. It works on the rows last copied by copyRowsForPaint. The arrays
// passed to line are reused for the next slice, so they hold good just during the call.
template <typename Line>
void SpectrogramComponent::traceSlices (const ViewGeometry& geometry, Line&& line)
{
    const int rowCount = paintRowCount;
    if (rowCount == 0)
        return;

    // No more slices than rows, so that no row is drawn twice.
    const int count = std::min (sliceCount, rowCount);
    paintSlices.resize ((size_t) count);
    const float midLevel = (geometry.floorLevel + ceilingDb) / 2.0f;
    for (int i = 0; i < count; ++i)
    {
        // Spreads the slices evenly from the oldest row to the newest. With 300 rows and 160
        // slices, slice 1 lies at 299 / 159 = 1.88 and reads row 2; a single slice shows the
        // newest row.
        const float position =
            count > 1 ? (float) i * (float) (rowCount - 1) / (float) (count - 1) : (float) (rowCount - 1);
        auto& slice = paintSlices[(size_t) i];
        slice.rowIndex = juce::jlimit (0, rowCount - 1, juce::roundToInt (position));
        // Zero for the newest row and 1 for one 179 steps older. It uses the position before
        // rounding, so the spacing stays even although whole rows are read. In the example above,
        // slice 1 has age 297.12 / 179 = 1.66.
        slice.age = rowCount > 1 ? std::max (((float) (rowCount - 1) - position) / 179.0f, 0.0f) : 0.0f;
        slice.depthCoordinate = slice.age * depthPerAge;
        const auto anchor = toScreenFast (0.5f, midLevel, slice.depthCoordinate, geometry);
        slice.anchorX = anchor.x;
        slice.anchorY = anchor.y;
        // Called for the depth it reports, which toScreenFast does not return.
        projectPoint (0.5f, midLevel, slice.depthCoordinate, geometry.modelWidth, geometry.modelHeight,
                      geometry.floorLevel, geometry.depthExtent, slice.projectedDepth);
    }
    // Farthest first; equal depths keep their order (older first), as a stable sort would.
    std::sort (paintSlices.begin(), paintSlices.end(),
               [] (const SliceInfo& a, const SliceInfo& b)
               {
                   const auto da = sortableDepth (a.projectedDepth), db = sortableDepth (b.projectedDepth);
                   return da != db ? da > db : a.age > b.age;
               });

    const int bins = paintRowLength;
    // A line needs two points, and the fraction below divides by bins - 1.
    if (bins < 2)
        return;

    // One point per pixel column of the front edge: each the highest level of the bins it covers.
    const auto frontFloorLength = toScreenFast (0.0f, geometry.floorLevel, 0.0f, geometry)
                                      .getDistanceFrom (toScreenFast (1.0f, geometry.floorLevel, 0.0f, geometry));
    const auto frontCeilingLength =
        toScreenFast (0.0f, ceilingDb, 0.0f, geometry).getDistanceFrom (toScreenFast (1.0f, ceilingDb, 0.0f, geometry));
    // The longer of the two front edges sets the resolution, so that neither loses detail.
    const float longest = std::max (frontFloorLength, frontCeilingLength);
    int columns = 2;
    if (! std::isfinite (longest))
        columns = bins;
    else if (juce::roundToInt (longest) >= 1)
        columns = std::min (bins, juce::roundToInt (longest) + 1);
    // Rounded down, so there may be more columns than asked for but not fewer: 1024 bins and 285
    // columns give a stride of 3 and 342 columns. It is at least 1, or the loop below would not
    // advance.
    const int stride = std::max (bins / columns, 1);

    columnStarts.clear();
    columnX.clear();
    for (int start = 0; start < bins; start += stride)
    {
        columnStarts.push_back (start);
        const float fraction = juce::jlimit (0.0f, 1.0f, (float) start / (float) (bins - 1));
        // The same mapping that places the grid's frequency lines, so peaks line up with them.
        columnX.push_back (frequencyToX (20.0f * std::pow (1000.0f, fraction)));
    }

    // toScreenFast per column and level in frame pixels, with what is fixed per paint or per slice taken out of
    // the loop (into locals, as the point stores could otherwise alias them).
    const float pixelScale = staticKey.pixelScale;
    const auto& g = geometry;
    const bool use3D = g.use3D != 0;
    const float height = (float) g.modelHeight, floorY = g.floorY;
    // levelFactor puts the division and the scale of levelToY into one number. setDbRange keeps
    // the divisor at 1 or more.
    const float levelFloor = floorDb, levelCeiling = ceilingDb, levelFactor = levelScale / (ceilingDb - floorDb);
    const float camera = g.cameraDistance, nearest = 0.2f * g.cameraDistance;
    const float centreX = g.centreX, centreY = g.centreY, centreZ = g.centreZ;
    const float cosYaw = g.cosYaw, sinYaw = g.sinYaw, cosPitch = g.cosPitch, sinPitch = g.sinPitch;
    const float cosRoll = g.cosRoll, sinRoll = g.sinRoll, unitsDepth = depth;
    // scaleX serves both directions, as the picture is scaled evenly; just the offsets differ.
    const float scaleX = g.scale * pixelScale, offsetX = g.offsetX * pixelScale, offsetY = g.offsetY * pixelScale;
    const size_t numColumns = columnStarts.size();
    columnModelX.resize (numColumns);
    columnAcrossCos.resize (numColumns);
    columnAcrossSin.resize (numColumns);
    for (size_t k = 0; k < numColumns; ++k)
    {
        columnModelX[k] = (float) g.modelWidth * juce::jlimit (0.0f, 1.0f, columnX[k]);
        // The part of the yaw rotation that depends on the column alone. It is the same for every
        // slice, so each slice only adds its own depth part.
        columnAcrossCos[k] = (columnModelX[k] - centreX) * cosYaw;
        columnAcrossSin[k] = (columnModelX[k] - centreX) * sinYaw;
    }
    columnLevels.resize (numColumns);
    columnScreenX.resize (numColumns);
    columnScreenY.resize (numColumns);

    // The slices share the gradient, so their picture is that gradient through the cover they build up
    // together: each is drawn in white at its opacity.
    constexpr float thinningPixels = 0.2f;
    const float lineWidth = strokeWidth * pixelScale;
    bool drawnAny = false;
    juce::Point<float> lastAnchor;
    for (size_t s = 0; s < paintSlices.size(); ++s)
    {
        const auto& slice = paintSlices[s];
        const juce::Point<float> anchor { slice.anchorX, slice.anchorY };
        // Leaves out a slice whose middle lies less than a pixel from the last one drawn. The
        // distance is measured to the last drawn slice, so skipped steps add up until one is
        // drawn. The first and the last in depth order are not skipped here.
        if (drawnAny && s + 1 < paintSlices.size() && isFinite (anchor) && anchor.getDistanceFrom (lastAnchor) < 1.0f)
            continue;

        const float* const row = paintRows.data() + (size_t) slice.rowIndex * (size_t) bins;
        const int* const starts = columnStarts.data();
        const float* const modelX = columnModelX.data();
        const float* const acrossCos = columnAcrossCos.data();
        const float* const acrossSin = columnAcrossSin.data();
        float* const levels = columnLevels.data();
        float* const xs = columnScreenX.data();
        float* const ys = columnScreenY.data();
        const float z = slice.depthCoordinate, zp = z * unitsDepth;

        // Column levels (with one bin per column the row holds them) and the highest.
        float highest = levelFloor;
        // With a stride of 1 the row itself serves as the column levels, and no copy is needed.
        const bool binPerColumn = numColumns == (size_t) bins;
        const float* const columnLevel = binPerColumn ? row : levels;
        if (binPerColumn)
        {
            for (size_t k = 0; k < numColumns; ++k)
                highest = highest < row[k] ? row[k] : highest;
        }
        else
        {
            for (size_t k = 0; k < numColumns; ++k)
            {
                // The last column runs to the end of the row, so leftover bins are not lost.
                // Taking the highest level keeps a narrow peak visible when several bins share a
                // column.
                const int end = k + 1 < numColumns ? starts[k + 1] : bins;
                float level = row[starts[k]];
                for (int i = starts[k] + 1; i < end; ++i)
                    level = level < row[i] ? row[i] : level;
                levels[k] = level;
                highest = highest < level ? level : highest;
            }
        }
        const float peak = juce::jlimit (levelFloor, levelCeiling, highest);

        // levelToY: the floor maps to the model height, the ceiling to 0 (not finite counts as the floor). Loops
        // free of branches, each with its one select last, so that each vectorises: the clamped level into ys, the
        // camera distance into xs, then the points over both.
        for (size_t k = 0; k < numColumns; ++k)
        {
            const float t = (columnLevel[k] - levelFloor) * levelFactor;
            // Written as comparisons that are false for NaN, so a level that is not a number ends
            // at 0, the floor.
            ys[k] = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
        }
        if (use3D)
        {
            const float depthCos = (zp - centreZ) * cosYaw, depthSin = (zp - centreZ) * sinYaw;
            for (size_t k = 0; k < numColumns; ++k)
            {
                const float h = floorY - (1.0f - ys[k]) * height;
                const float z1 = acrossSin[k] + depthCos;
                // The z2 of toScreenFast, measured from the camera. It is stored in xs for a
                // moment so that the next loop can divide by it.
                const float distance = camera + (z1 * cosPitch - (h - centreY) * sinPitch + centreZ);
                xs[k] = distance > nearest ? distance : nearest;
            }
            for (size_t k = 0; k < numColumns; ++k)
            {
                const float h = floorY - (1.0f - ys[k]) * height;
                const float x1 = acrossCos[k] - depthSin;
                const float z1 = acrossSin[k] + depthCos;
                const float y2 = z1 * sinPitch + (h - centreY) * cosPitch;
                // Reads the stored distance before the next line overwrites it with the finished
                // x. In the same way h is taken from ys[k] before the finished y replaces it.
                const float kk = camera / xs[k];
                xs[k] = scaleX * (kk * (x1 * cosRoll - y2 * sinRoll + centreX)) + offsetX;
                ys[k] = scaleX * (-kk * (y2 * cosRoll + x1 * sinRoll + centreY)) + offsetY;
            }
        }
        else
        {
            // In the flat projection the shift is the same for all columns of a slice, so it is
            // worked out once.
            const float shiftX = sinYaw * unitsDepth * z, shiftY = sinPitch * unitsDepth * z;
            for (size_t k = 0; k < numColumns; ++k)
            {
                const float levelY = (1.0f - ys[k]) * height;
                xs[k] = scaleX * (modelX[k] - shiftX) + offsetX;
                ys[k] = scaleX * (levelY - floorY - shiftY) + offsetY;
            }
        }

        // The finite points as one line, without the points it passes within a fraction of a pixel of. Whether all
        // are finite is found first, in a loop that vectorises.
        int notFinite = 0;
        // Infinity and NaN both fail the comparison with the largest float. The results are
        // gathered without leaving the loop early, since an early exit would prevent vectorising.
        for (size_t k = 0; k < numColumns; ++k)
            notFinite |= std::abs (xs[k]) <= std::numeric_limits<float>::max() &&
                                 std::abs (ys[k]) <= std::numeric_limits<float>::max()
                             ? 0
                             : 1;
        size_t numPoints = notFinite == 0 ? numColumns : 0;
        // Runs only if something was not finite, and moves the good points together. The line then
        // bridges the gap instead of ending there.
        for (size_t k = 0; notFinite != 0 && k < numColumns; ++k)
            if (std::isfinite (xs[k]) && std::isfinite (ys[k]))
            {
                xs[numPoints] = xs[k];
                ys[numPoints++] = ys[k];
            }
        if (numPoints == 0)
            continue;
        numPoints = thinLine (xs, ys, numPoints, thinningPixels);

        // The opacity is rounded to one of 256 steps, as in makeSliceGradient, so both describe a
        // slice with the same strength: 0.96 becomes 245 / 255.
        line (xs, ys, numPoints, lineWidth, (float) toAlphaByte (getSliceAlpha (peak, slice.age)) / 255.0f);
        drawnAny = true;
        lastAnchor = anchor;
    }
}

// Adds each line to the cover and afterwards notes the area touched, widened by a pixel and kept
// inside the clip. The next updateFrame clears exactly that area, so it must not be smaller than
// what was drawn.
void SpectrogramComponent::drawSlices (juce::Image& cover, const ViewGeometry& geometry)
{
    lastPaintedSlices = 0;
    sliceLines.touched = {};
    traceSlices (geometry,
                 [&] (const float* xs, const float* ys, size_t count, float width, float opacity)
                 {
                     sliceLines.addPolyline (cover, xs, ys, count, width, opacity, sliceClip);
                     ++lastPaintedSlices;
                 });
    slicesArea = sliceLines.touched.isEmpty() ? juce::Rectangle<int>()
                                              : sliceLines.touched.expanded (1).getIntersection (sliceClip);
}

// Hands out the slices as geometry instead of pixels. Rows and pixel scale are those of the last
// picture, while the view is computed afresh.
void SpectrogramComponent::forEachSliceLine (const SliceLine& line)
{
    traceSlices (computeViewGeometry (getPlotArea(), getModelWidth(), getModelHeight(), getDepthUnits()), line);
}

// A copied juce::Image refers to the same pixels, so these images change with the next rendering
// unless the caller duplicates them.
SpectrogramComponent::FrameParts SpectrogramComponent::getFrameParts() const
{
    return { staticLayer, sliceCover, sliceGradient, sliceClip };
}

void SpectrogramComponent::drawGrid3D (juce::Graphics& g, const ViewGeometry& geometry)
{
    std::vector<float> levels;
    // Starts at 0 dB and goes down in steps of 20: a floor of -100 gives six levels. The limit of
    // 64 bounds the work for a very low floor.
    for (float level = 0.0f; level >= floorDb && levels.size() < 64; level -= 20.0f)
        levels.push_back (level);

    const auto floorLevel = geometry.floorLevel;
    const auto extent = geometry.depthExtent;

    if (geometry.use3D != 0)
    {
        juce::ColourGradient gradientA (ThemeColours::analysisShade.withAlpha (0.3f), 0, 0,
                                        ThemeColours::analysisShade.withAlpha (0.08f), 1, 0, false);
        gradientA.addColour (0.4, ThemeColours::analysisTrace.withAlpha (0.07f));
        gradientA.addColour (1.0, withAlphaOf (ThemeColours::analysisShade, 46));
        juce::ColourGradient gradientB (ThemeColours::analysisShade.withAlpha (0.0f), 0, 0,
                                        ThemeColours::analysisShade.withAlpha (0.22f), 1, 0, false);
        gradientB.addColour (0.41, ThemeColours::analysisShade.withAlpha (0.0f));

        // The floor is painted as 24 strips along the depth, each in one colour, because a flat
        // gradient would not follow the perspective. The colour is taken at the middle of a strip,
        // from 1 at the front to 0 at the back: the first strip gets 47 / 48.
        for (int i = 0; i < 24; ++i)
        {
            const float z0 = (float) i / 24.0f * extent;
            const float z1 = (float) (i + 1) / 24.0f * extent;
            juce::Path strip;
            strip.startNewSubPath (toScreenFast (0.0f, floorLevel, z0, geometry));
            strip.lineTo (toScreenFast (1.0f, floorLevel, z0, geometry));
            strip.lineTo (toScreenFast (1.0f, floorLevel, z1, geometry));
            strip.lineTo (toScreenFast (0.0f, floorLevel, z1, geometry));
            strip.closeSubPath();
            const double position = 1.0 - (2.0 * i + 1.0) / 48.0;
            g.setColour (gradientA.getColourAtPosition (position));
            g.fillPath (strip);
            g.setColour (gradientB.getColourAtPosition (position));
            g.fillPath (strip);
        }

        juce::Path outline;
        outline.startNewSubPath (toScreenFast (0.0f, floorLevel, 0.0f, geometry));
        outline.lineTo (toScreenFast (1.0f, floorLevel, 0.0f, geometry));
        outline.lineTo (toScreenFast (1.0f, floorLevel, extent, geometry));
        outline.lineTo (toScreenFast (0.0f, floorLevel, extent, geometry));
        outline.closeSubPath();
        g.setColour (withAlphaOf (ThemeColours::graphGrid, 66));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    // Five upright planes from front to back at quarters of the depth. Their opacity falls from
    // 0.42 to 0.14, so the front one stands out.
    for (int m = 0; m <= 4; ++m)
    {
        const float z = (float) m * extent / 4.0f;
        juce::Path plane;
        // Each pair of points is a subpath of its own, so a whole plane is stroked in one call.
        for (auto level : levels)
        {
            plane.startNewSubPath (toScreenFast (0.0f, level, z, geometry));
            plane.lineTo (toScreenFast (1.0f, level, z, geometry));
        }
        for (auto hz : frequencyLines)
        {
            const float x = frequencyToX (hz);
            plane.startNewSubPath (toScreenFast (x, floorDb, z, geometry));
            plane.lineTo (toScreenFast (x, ceilingDb, z, geometry));
        }
        g.setColour (ThemeColours::graphGrid.withAlpha (0.42f - 0.07f * (float) m));
        g.strokePath (plane, juce::PathStrokeType (0.8f));
    }

    juce::Path depthLines;
    for (auto hz : frequencyLines)
    {
        const float x = frequencyToX (hz);
        for (auto level : levels)
        {
            depthLines.startNewSubPath (toScreenFast (x, level, 0.0f, geometry));
            depthLines.lineTo (toScreenFast (x, level, extent, geometry));
        }
    }
    g.setColour (withAlphaOf (ThemeColours::graphGrid, 82));
    g.strokePath (depthLines, juce::PathStrokeType (0.65f));
}

void SpectrogramComponent::drawBox (juce::Graphics& g, const ViewGeometry& geometry)
{
    const auto face = [&] (float z)
    {
        juce::Path p;
        p.startNewSubPath (toScreenFast (0.0f, geometry.floorLevel, z, geometry));
        p.lineTo (toScreenFast (1.0f, geometry.floorLevel, z, geometry));
        p.lineTo (toScreenFast (1.0f, ceilingDb, z, geometry));
        p.lineTo (toScreenFast (0.0f, ceilingDb, z, geometry));
        p.closeSubPath();
        return p;
    };
    const auto front = face (0.0f);
    const auto back = face (geometry.depthExtent);
    juce::Path edges;
    for (auto x : { 0.0f, 1.0f })
        for (auto level : { geometry.floorLevel, ceilingDb })
        {
            edges.startNewSubPath (toScreenFast (x, level, 0.0f, geometry));
            edges.lineTo (toScreenFast (x, level, geometry.depthExtent, geometry));
        }

    // Back to front: a slightly lowered wide stroke as a shadow, the far face, the connecting
    // edges, and at last the front face, so that its lines stay unbroken.
    g.setColour (withAlphaOf (ThemeColours::analysisShade, 107));
    g.strokePath (front, roundStroke (2.6f), juce::AffineTransform::translation (0.0f, 0.9f));
    g.setColour (withAlphaOf (ThemeColours::graphGrid, 76));
    g.strokePath (back, roundStroke (0.9f));
    g.setColour (withAlphaOf (ThemeColours::graphGrid, 102));
    g.strokePath (edges, roundStroke (0.95f));
    g.setColour (withAlphaOf (ThemeColours::graphGrid, 153));
    g.strokePath (front, roundStroke (1.2f));
}

void SpectrogramComponent::drawAxesAndLabels (juce::Graphics& g, const ViewGeometry& geometry)
{
    const auto floorLevel = geometry.floorLevel;
    const auto extent = geometry.depthExtent;
    // With a positive yaw the level axis stands at the back of the box. computeAxisLabels makes
    // the same choice, and the two must agree for the numbers to stand at their axis.
    const float labelDepth = yaw > 0.0f ? extent : 0.0f;

    juce::Path axis;
    axis.startNewSubPath (toScreenFast (0.0f, floorLevel, 0.0f, geometry));
    axis.lineTo (toScreenFast (1.0f, floorLevel, 0.0f, geometry));
    axis.startNewSubPath (toScreenFast (0.0f, floorLevel, labelDepth, geometry));
    axis.lineTo (toScreenFast (0.0f, ceilingDb, labelDepth, geometry));
    for (auto x : { 0.0f, 1.0f })
    {
        axis.startNewSubPath (toScreenFast (x, floorLevel, 0.0f, geometry));
        axis.lineTo (toScreenFast (x, floorLevel, extent, geometry));
    }
    g.setColour (withAlphaOf (ThemeColours::analysisShade, 107));
    g.strokePath (axis, roundStroke (2.35f), juce::AffineTransform::translation (0.0f, 0.8f));
    g.setColour (withAlphaOf (ThemeColours::primaryText, 117));
    g.strokePath (axis, roundStroke (1.25f));

    g.setColour (withAlphaOf (ThemeColours::primaryText, 158));
    g.setFont (makeFont (getLabelFontHeight()));
    const auto labels = computeAxisLabels (geometry);
    AxisLabels::draw (g, labels.levels);
    AxisLabels::draw (g, labels.depths);
    AxisLabels::draw (g, labels.frequencies);
}

// Places the three groups of labels in component coordinates. The levels come first and are
// thinned before the depth labels are placed, as those move aside for the levels that remain.
SpectrogramComponent::AxisLabelSet SpectrogramComponent::computeAxisLabels (const ViewGeometry& geometry) const
{
    const auto floorLevel = geometry.floorLevel;
    const auto extent = geometry.depthExtent;
    const float labelDepth = yaw > 0.0f ? extent : 0.0f;

    std::vector<float> levels;
    for (float level = ceilingDb; level >= floorLevel && levels.size() < 64; level -= 20.0f)
        levels.push_back (level);
    // Adds the floor itself when the steps of 20 do not reach it: a range of 0 to -50 gives 0,
    // -20, -40 and -50.
    if (levels.empty() || floorLevel < levels.back())
        levels.push_back (floorLevel);

    const float fontHeight = getLabelFontHeight();
    const auto font = makeFont (fontHeight);
    const float w = fontHeight / 12.0f;
    // Sizes at a 12 pixel font, scaled with the font: a label is 40 by 16 and starts 48 left of
    // its anchor, so its right edge ends 8 pixels before the axis.
    const int lh = juce::roundToInt (16.0f * w), lw = juce::roundToInt (40.0f * w);
    const int e = juce::roundToInt (48.0f * w), g6 = juce::roundToInt (6.0f * w), g4 = juce::roundToInt (4.0f * w);
    const auto label = [&font] (const juce::String& text, juce::Rectangle<int> area, juce::Justification j)
    { return AxisLabels::make (font, text, area.toFloat(), j); };
    const auto keepOut = labelKeepOut.toFloat();

    AxisLabelSet set;
    for (auto level : levels)
    {
        if (level < floorLevel || level > ceilingDb)
            continue;
        const auto anchor = toScreenFast (0.0f, level, labelDepth, geometry);
        if (! isFinite (anchor))
            continue;
        const juce::Rectangle<int> r (juce::roundToInt (anchor.x) - e, juce::roundToInt (anchor.y) - lh / 2, lw, lh);
        set.levels.push_back (label (juce::String (juce::roundToInt (level)), r, juce::Justification::centredRight));
    }
    AxisLabels::thin (set.levels, 0, 2.0f, keepOut);

    // With a positive yaw the 100% label and the lowest level share the same anchor at the back
    // corner, so the depth labels move down by one label height and a gap.
    const int dy = yaw > 0.0f ? lh + g4 : 0;
    const juce::Point<float> anchors[2] = { toScreenFast (0.0f, floorLevel, extent * 0.5f, geometry),
                                            toScreenFast (0.0f, floorLevel, extent, geometry) };
    const char* const depthTexts[2] = { "50%", "100%" };
    juce::Rectangle<int> defaults[2];
    bool overlaps = false;
    for (int i = 0; i < 2; ++i)
    {
        defaults[i] = { juce::roundToInt (anchors[i].x) - e, juce::roundToInt (anchors[i].y) - lh / 2 + dy, lw, lh };
        // Tests the usual place of the depth labels against each level label, widened by 2 at the
        // sides and 1 above and below. One hit moves both depth labels, so the pair stays on the
        // same side.
        for (const auto& level : set.levels)
            if (defaults[i].toFloat().intersects (
                    level.area.withTrimmedLeft (-2.0f).withTrimmedRight (-2.0f).expanded (0.0f, 1.0f)))
                overlaps = true;
    }
    for (int i = 0; i < 2; ++i)
    {
        if (! isFinite (anchors[i]))
            continue;
        const int ax = juce::roundToInt (anchors[i].x), ay = juce::roundToInt (anchors[i].y);
        // The way out is to the right of the anchor with a gap of 6, aligned left, where no level
        // label stands by default.
        if (overlaps)
            set.depths.push_back (
                label (depthTexts[i], { ax + g6, ay - lh / 2 + dy, lw, lh }, juce::Justification::centredLeft));
        else if (i == 1 && yaw > 0.0f)
            set.depths.push_back (
                label (depthTexts[i], { ax - lw / 2, ay - lh / 2 + dy, lw, lh }, juce::Justification::centred));
        else
            set.depths.push_back (label (depthTexts[i], defaults[i], juce::Justification::centredRight));
    }
    AxisLabels::thin (set.depths, 1, 2.0f, keepOut);

    for (auto hz : frequencyLines)
    {
        const auto anchor = toScreenFast (std::max (frequencyToX (hz), 0.0f), floorLevel, 0.0f, geometry);
        if (! isFinite (anchor))
            continue;
        // Frequencies from 1000 Hz are written in thousands: 5000 becomes 5k.
        const auto text = hz < 1000.0f ? juce::String ((int) hz) : juce::String ((int) (hz / 1000.0f)) + "k";
        set.frequencies.push_back (
            label (text, { juce::roundToInt (anchor.x) - lw / 2, juce::roundToInt (anchor.y) + g4, lw, lh },
                   juce::Justification::centred));
    }
    AxisLabels::thin (set.frequencies, 0, 2.0f, keepOut);
    return set;
}

SpectrogramComponent::AxisLabelSet SpectrogramComponent::getAxisLabels() const
{
    return computeAxisLabels (computeViewGeometry (getPlotArea(), getModelWidth(), getModelHeight(), getDepthUnits()));
}

// The area is part of LayerKey, so a new one renders the labels again. Returning early for the
// same area makes it cheap to call this on every layout.
void SpectrogramComponent::setLabelKeepOut (juce::Rectangle<int> area)
{
    if (area == labelKeepOut)
        return;
    labelKeepOut = area;
    repaintEverything();
}

float SpectrogramComponent::getSliceAlpha (float peak, float age) const
{
    // Louder slices are more opaque. With a range of -100 to 0, a peak of -20 gives 0.8, and at
    // intensity 1 the base value is 0.96.
    const float t = juce::jlimit (0.0f, 1.0f, (peak - floorDb) / (ceilingDb - floorDb));
    float ageFactor = 1.0f;
    if (age >= 0.0f)
    {
        const float a = std::min (age, 1.0f);
        // Falls quickly to 0.85 within the first 0.08 of age, then in a straight line to fade at
        // age 1. Both pieces give 0.85 where they meet. With fade 0.4, an age of 0.54 gives 0.85 -
        // 0.45 * 0.5 = 0.625.
        ageFactor = a <= 0.08f ? 1.0f - a * 0.15f / 0.08f : (fade - 0.85f) * (a - 0.08f) / 0.92f + 0.85f;
    }
    // The lower limit keeps even quiet, old slices faintly visible, and the upper one lets what
    // lies behind a loud slice show through.
    return juce::jlimit (0.1f, 0.96f, (t * intensity + 0.16f) * ageFactor);
}

// Eight colours in the order of the stops in makeGradientWithAlpha. makeLayerKey copies them too,
// so a change in number affects all three places.
std::array<juce::Colour, 8> SpectrogramComponent::getSliceGradientColours() const
{
    const auto& palette = Theme::ThemeManager::getInstance().getPalette();
    return { palette[12], ThemeColours::secondary5c1ce3, palette[20], palette[14], palette[10], palette[21],
             palette[11], ThemeColours::primaryD835ffV2 };
}

// The gradient of one slice in component coordinates with its opacity already applied, unlike the
// opaque one used with the cover.
juce::ColourGradient SpectrogramComponent::makeSliceGradient (float peak, float age, const ViewGeometry& g) const
{
    return makeGradientWithAlpha (toAlphaByte (getSliceAlpha (peak, age)), g, 1.0f);
}

juce::ColourGradient SpectrogramComponent::makeGradientWithAlpha (juce::uint8 alpha, const ViewGeometry& g,
                                                                  float pixelScale) const
{
    const auto colours = getSliceGradientColours();
    const float stops[8] = { 0.0f, 0.16f, 0.33f, 0.5f, 0.67f, 0.8f, 0.9f, 1.0f };
    const auto k = pixelScale;
    // Runs from the top left to the bottom right corner of the projected box, so it belongs to the
    // view and not to a single slice. The constructor sets the two end colours and the loop adds
    // the six between.
    juce::ColourGradient gradient (colours[0].withAlpha (alpha), k * (g.scale * g.bounds.getX() + g.offsetX),
                                   k * (g.scale * g.bounds.getY() + g.offsetY), colours[7].withAlpha (alpha),
                                   k * (g.scale * g.bounds.getRight() + g.offsetX),
                                   k * (g.scale * g.bounds.getBottom() + g.offsetY), false);
    for (int i = 1; i < 7; ++i)
        gradient.addColour (stops[i], colours[(size_t) i].withAlpha (alpha));
    return gradient;
}

//==============================================================================
// Controls

void SpectrogramComponent::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numChannels; ++i)
    {
        if (channelButtons[(size_t) i].get() != button)
            continue;
        // Sets all buttons, including the clicked one. A click toggles the button by itself, so
        // without this a click on the selected channel would switch it off and leave none
        // selected.
        for (int j = 0; j < numChannels; ++j)
            channelButtons[(size_t) j]->setSelected (j == i, juce::dontSendNotification);
        selectedChannel = i;
        break;
    }
    repaintEverything();
}

// Everything in the header row scales with the button height. At 340 by 250 the buttons are 22
// high, the range box spans 30 to 52, and stereo, left and right start at 52, 101 and 128. The row
// is fitted before the title is placed, since the title depends on it.
void SpectrogramComponent::resized()
{
    changes.setBounds (getLocalBounds());
    const float s = getLayoutScale();
    const int bh = juce::jlimit (18, 30, juce::roundToInt (22.0f * s));
    const float d = (float) bh / 22.0f;
    const int ww = juce::roundToInt (44.0f * d), nw = juce::roundToInt (22.0f * d);
    const int gap = std::max (juce::roundToInt (5.0f * d), 4);
    const float fh = juce::jlimit (10.0f, 14.0f, 12.0f * d);

    rangeBox.setBounds (juce::roundToInt (65.0f * s) - juce::roundToInt (35.0f * s), 3, ww / 2, bh);
    // Starts at the right edge of the range box at the least, so rounding cannot make the two
    // overlap.
    const int x0 = std::max (juce::roundToInt (65.0f * s) - juce::roundToInt (15.0f * s) + 2, rangeBox.getRight());
    channelButtons[stereo]->setBounds (x0, 3, ww, bh);
    channelButtons[left]->setBounds (x0 + ww + gap, 3, nw, bh);
    channelButtons[right]->setBounds (x0 + ww + gap + nw + gap, 3, nw, bh);

    // The settings button's place, as its holder puts it.
    const int settingsX =
        getWidth() - juce::roundToInt (10.0f * s) - juce::jlimit (24, 30, juce::roundToInt (30.0f * s));
    // The right-hand group is laid out from the settings button leftwards: at 340 wide that button
    // starts at 300, sides spans 246 to 290 and mid 197 to 241.
    const int a = settingsX - juce::jlimit (4, 8, juce::roundToInt (5.0f * s)) - gap;
    channelButtons[sides]->setBounds (a - ww, 3, ww, bh);
    channelButtons[mid]->setBounds (a - 2 * ww - gap, 3, ww, bh);
    // Where the row runs out, its last buttons are left out first, before they would reach the settings button.
    const std::array<juce::Component*, 5> row { channelButtons[0].get(), channelButtons[1].get(),
                                                channelButtons[2].get(), channelButtons[3].get(),
                                                channelButtons[4].get() };
    ChannelRowFit::fit (row, rangeBox.getRight(), settingsX - ControlFit::controlGap, true);
    titleLabel.setFont (makeFont (fh, true));
    ChannelRowFit::placeTitle (titleLabel, row, true);

    // The invisible slider lies exactly on the area that mouseMove and mouseWheelMove test.
    warpSlider.setBounds (getWarpHandleArea (getHeight()));
    for (auto& button : channelButtons)
    {
        button->setFontHeight (fh);
        button->repaint();
    }
}

void SpectrogramComponent::mouseMove (const juce::MouseEvent& event)
{
    const bool over = getWarpHandleArea (getHeight()).contains (event.getPosition());
    setMouseCursor (over ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    // Repaints on entering and leaving only, because each change of hover renders the whole static
    // layer again.
    if (over != warpHandleHover)
    {
        warpHandleHover = over;
        repaintEverything();
    }
}

void SpectrogramComponent::mouseExit (const juce::MouseEvent&)
{
    if (warpHandleHover)
    {
        warpHandleHover = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaintEverything();
    }
}

void SpectrogramComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (getWarpHandleArea (getHeight()).contains (event.getPosition()))
    {
        // Turning the wheel up lowers the warp, which moves 1 kHz to the right. A deltaY of 0.2
        // changes it by 0.05.
        const auto value = juce::jlimit (-1.0, 1.0, warpSlider.getValue() - (double) wheel.deltaY * 0.25);
        // The notification brings the value back through onValueChange to setGridWarp, so the warp
        // is not set here directly.
        warpSlider.setValue (value, juce::sendNotificationAsync);
        return;
    }
    juce::Component::mouseWheelMove (event, wheel);
}

void SpectrogramComponent::applyThemeColours()
{
    for (auto& button : channelButtons)
        button->refreshTheme();
    // The label is touched just when its colour really differs, which saves a repaint when the
    // theme is applied again unchanged.
    if (titleLabel.findColour (juce::Label::textColourId) != ThemeColours::primaryText)
    {
        titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
        titleLabel.repaint();
    }
    rangeBox.setColour (0x1000b00, juce::Colours::transparentBlack);
    rangeBox.setColour (0x1000a00, juce::Colours::transparentBlack);
    rangeBox.setColour (0x1000e00, ThemeColours::primaryText);
}

void SpectrogramComponent::refreshTheme()
{
    // Forces a new static layer even if none of the colours held in the key has changed.
    staticValid = false;
    applyThemeColours();
    repaintEverything();
}

void SpectrogramComponent::localeChanged()
{
    for (int i = 0; i < numChannels; ++i)
    {
        // Without a tree the names come from the language in use alone; with one, localizedText is
        // given the tree as well. The constructor phase and a later language change both have to
        // work.
        const auto text = parameterTree != nullptr ? localizedText (channelTexts[i], *parameterTree)
                                                   : LocaleManager::getInstance().translate (channelKeys[i]);
        channelButtons[(size_t) i]->setStateTexts (text, text);
    }
    titleLabel.setText (LocaleManager::getInstance().translate ("spectrogram_title"), juce::dontSendNotification);
    staticValid = false;
    repaintEverything();
}

//==============================================================================

void SpectrogramComponent::ArrowOnlyComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                                                       int, int, int, int, juce::ComboBox&)
{
    const float w = std::max ((float) width - 2.4f, 0.0f);
    const float h = std::max ((float) height - 2.4f, 0.0f);
    const float top = std::min (h, 2.0f);
    // Takes 2 pixels off above and below inside the 1.2 margin: a height of 22 gives 19.6, then
    // 15.6. The nested minimums keep the result from going below zero in a very low box.
    const float pillHeight = h - top - std::min (h - top, 2.0f);
    const juce::Rectangle<float> pill (1.2f, 1.2f + top, w, pillHeight);
    g.setColour (juce::Colours::transparentBlack);
    // A corner radius of half the height gives fully round ends.
    g.fillRoundedRectangle (pill, pillHeight / 2.0f);
    g.setColour (ThemeColours::pillBorder);
    g.drawRoundedRectangle (pill, pillHeight / 2.0f, 1.1f);

    const float cx = (float) width / 2.0f;
    g.setColour (ThemeColours::primaryText);
    // Two strokes that meet at the middle, 65 % of the way down, form an arrow pointing downwards.
    // It scales with the box and so fits the half-width button in the header.
    g.drawLine (cx - 0.32f * (float) width, 0.35f * (float) height, cx, 0.65f * (float) height, 2.0f);
    g.drawLine (cx + 0.32f * (float) width, 0.35f * (float) height, cx, 0.65f * (float) height, 2.0f);
}

void SpectrogramComponent::ArrowOnlyComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width,
                                                                                  int height)
{
    g.fillAll (ThemeColours::menuBackground);
    g.setColour (ThemeColours::pillBorder);
    g.drawRect (0, 0, width, height, 1);
}

// Draws the separator, highlight and text alone. The unnamed arguments are ignored, so disabled,
// ticked and submenu entries look like the others.
void SpectrogramComponent::ArrowOnlyComboBoxLookAndFeel::drawPopupMenuItem (
    juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool, bool isHighlighted, bool, bool,
    const juce::String& text, const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour (ThemeColours::pillBorder);
        g.fillRect (area.getX() + 5, area.getCentreY(), std::max (area.getWidth() - 10, 0), 1);
        return;
    }
    if (isHighlighted)
    {
        g.setColour (ThemeColours::menuHighlight);
        g.fillRect (area);
    }
    g.setColour (ThemeColours::primaryText);
    g.setFont (makeFont (14.0f));
    g.drawText (text, area.reduced (10, 0), juce::Justification::centredLeft, true);
}

// JUCE measures the menu entries with this font, so it has to match the size used in
// drawPopupMenuItem or the texts could be cut short.
juce::Font SpectrogramComponent::ArrowOnlyComboBoxLookAndFeel::getPopupMenuFont() { return makeFont (14.0f); }
