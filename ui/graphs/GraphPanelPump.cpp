#include "core/NEVOLimiterAudioProcessor.h"
#include "dsp/AnalysisWorkerThread.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/GraphReaderSlots.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/VectorscopeComponent.h"

namespace
{
/** Hands a pair to a stereo-field view and to its holder's correlation and balance displays. */
template <typename Holder, typename View>
auto stereoFieldFeed (Holder& holder, View& view)
{
    return [&holder, &view] (float left, float right)
    {
        view.pushSample (left, right);
        holder.getPolarityDisplay().pushSample (left, right);
        holder.getBalanceDisplay().pushSample (left, right);
    };
}
} // namespace

void GraphPanel::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    if (active)
        startTimer (timerIntervalMs);
    else
        stopTimer();

    for (auto& tile : tiles)
        setTileViewActive (*tile, active);
}

void GraphPanel::setTileViewActive (GraphTile& tile, bool shouldBeActive)
{
    auto* content = tile.getContent();
    if (auto* scope = dynamic_cast<SharedVectorscopeContainer*> (content))
        scope->getScope().setActive (shouldBeActive);
    else if (auto* polarSample = dynamic_cast<SharedPolarSampleContainer*> (content))
        polarSample->getView().setActive (shouldBeActive);
    else if (auto* polarLevel = dynamic_cast<SharedPolarLevelContainer*> (content))
        polarLevel->getView().setActive (shouldBeActive);
    else if (auto* spectrum = dynamic_cast<SharedFftContainer*> (content))
        spectrum->fftComponent.setActive (shouldBeActive);
    else if (auto* spectrogram = dynamic_cast<SharedSpectrogramContainer*> (content))
        spectrogram->spectrogram.setActive (shouldBeActive);
    else if (auto* waveformHolder = dynamic_cast<SharedWaveformContainer*> (content))
        if (auto* waveform = waveformHolder->getWaveformComponent())
            waveform->setActive (shouldBeActive);
}

void GraphPanel::timerCallback()
{
    for (size_t i = 0; i < tiles.size(); ++i)
        pumpTileData (*tiles[i]);
}

template <typename Ring, typename Push>
void GraphPanel::drainPairs (Ring& ring, int readerSlot, GraphKind kind, Push&& push)
{
    // Everything waiting (at most a ring less one): at 192 kHz a tick brings about 3072 pairs, and a
    // reader that took less would be lapped by the writer.
    NEVOVisualization::drainRing (ring, readerSlot, ring.getNumAvailable (readerSlot),
                                  [this, kind, &push] (const StereoSample& pair)
                                  {
                                      push (pair.left, pair.right);
                                      if (onPairPumped)
                                          onPairPumped (kind, pair.left, pair.right);
                                  });
}

void GraphPanel::pumpTileData (GraphTile& tile)
{
    const auto kind = tile.getKind();
    const auto slot = getReaderSlot (kind);
    const auto rate = processor.getSampleRate();
    auto* content = tile.getContent();

    switch (kind)
    {
        case GraphKind::vectorscope:
            if (auto* holder = dynamic_cast<SharedVectorscopeContainer*> (content))
            {
                holder->getScope().setActive (true);
                drainPairs (processor.vectorscopeRing, slot, kind, stereoFieldFeed (*holder, holder->getScope()));
            }
            break;

        case GraphKind::polarSample:
            if (auto* holder = dynamic_cast<SharedPolarSampleContainer*> (content))
                drainPairs (processor.polarSampleRing, slot, kind,
                            [holder] (float left, float right) { holder->pushSample (left, right); });
            break;

        case GraphKind::polarLevel:
            if (auto* holder = dynamic_cast<SharedPolarLevelContainer*> (content))
                drainPairs (processor.polarLevelRing, slot, kind, stereoFieldFeed (*holder, holder->getView()));
            break;

        case GraphKind::spectrum:
            if (auto* holder = dynamic_cast<SharedFftContainer*> (content))
            {
                auto& spectrum = holder->fftComponent;
                spectrum.setActive (true);
                if (rate > 0.0)
                    spectrum.setSampleRate (rate);
                drainPairs (processor.spectrumRing, slot, kind,
                            [&spectrum] (float left, float right) { spectrum.pushSample (left, right); });
            }
            break;

        case GraphKind::spectrogram:
            if (auto* holder = dynamic_cast<SharedSpectrogramContainer*> (content))
            {
                holder->spectrogram.setActive (true);
                if (rate > 0.0)
                    holder->spectrogram.sampleRate = rate;
                holder->pumpSamples (processor.spectrumRing, slot);
            }
            break;

        case GraphKind::waveform:
            if (auto* holder = dynamic_cast<SharedWaveformContainer*> (content))
                if (auto* waveform = holder->getWaveformComponent())
                {
                    waveform->setActive (true);
                    if (rate > 0.0)
                        waveform->setSampleRate (rate);
                }
            break;

        case GraphKind::metering:
        case GraphKind::loudness:
        case GraphKind::mobile:
        default: break;
    }
}
