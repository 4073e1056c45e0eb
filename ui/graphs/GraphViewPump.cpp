/*
 * Moves waiting stereo pairs from the analysis rings into the view that shows them. pumpGraphView
 * picks the ring and the container type by graph kind, and drainPairs does the moving for all
 * kinds that report to the observer. The feed helpers wrap a view as a function taking chunks, so
 * the ring code knows nothing of the views. No state is kept here between calls: the read position
 * belongs to the reader slot in the ring.
 */
#include "ui/graphs/GraphViewPump.h"

#include "core/AnalysisTaps.h"
#include "dsp/AnalysisWorkerThread.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/VectorscopeComponent.h"

namespace
{
/** Hands each pair to a stereo-field view and to its holder's correlation and balance displays. */
template <typename Holder, typename View>
auto stereoFieldFeed (Holder& holder, View& view)
{
    // Holder and view are captured by reference, so the returned function must be used while both
    // exist; here it lives only for one drain. The view takes single pairs, the two displays the
    // whole chunk.
    return [&holder, &view] (const StereoSample* pairs, int count)
    {
        for (int i = 0; i < count; ++i)
            view.pushSample (pairs[i].left, pairs[i].right);
        holder.getPolarityDisplay().pushSamples (pairs, count);
        holder.getBalanceDisplay().pushSamples (pairs, count);
    };
}

/** As stereoFieldFeed with the vectorscope taking each chunk at once. */
auto vectorscopeFeed (SharedVectorscopeContainer& holder)
{
    return [&holder] (const StereoSample* pairs, int count)
    {
        holder.getScope().pushSamples (pairs, count);
        holder.getPolarityDisplay().pushSamples (pairs, count);
        holder.getBalanceDisplay().pushSamples (pairs, count);
    };
}

template <typename Ring, typename Push>
void drainPairs (Ring& ring, int readerSlot, GraphKind kind, const GraphPairObserver& onPair, Push&& push)
{
    // Everything waiting (at most a ring less one): at 192 kHz a tick brings about 3072 pairs, and a
    // reader that took less would be lapped by the writer.
    const bool observed = static_cast<bool> (onPair);
    // The amount is read once, before the drain begins. The 3072 pairs named above match a tick of
    // 16 ms, which at 48 kHz brings 768.
    NEVOVisualization::drainRingChunks (ring, readerSlot, ring.getNumAvailable (readerSlot),
                                        [kind, observed, &onPair, &push] (const StereoSample* pairs, int count)
                                        {
                                            // The view gets the whole chunk before the observer
                                            // sees its pairs, so an observer that looks at the
                                            // view finds them already pushed.
                                            push (pairs, count);
                                            if (observed)
                                                for (int i = 0; i < count; ++i)
                                                    onPair (kind, pairs[i].left, pairs[i].right);
                                        });
}
} // namespace

void pumpGraphView (AnalysisTaps& taps, double sampleRate, GraphKind kind, int readerSlot, juce::Component* content,
                    const GraphPairObserver& onPair)
{

    // Each case tests the type of content first. Null or a different container fails the cast, and
    // the ring is then not read for this slot.
    switch (kind)
    {
        case GraphKind::vectorscope:
            if (auto* holder = dynamic_cast<SharedVectorscopeContainer*> (content))
            {
                holder->getScope().setActive (true);
                drainPairs (taps.getVectorscopeRing(), readerSlot, kind, onPair, vectorscopeFeed (*holder));
            }
            break;

        // The two polar kinds get only their pairs; neither an active switch nor a sample rate is
        // set for them here.
        case GraphKind::polarSample:
            if (auto* holder = dynamic_cast<SharedPolarSampleContainer*> (content))
                drainPairs (taps.getPolarSampleRing(), readerSlot, kind, onPair,
                            [holder] (const StereoSample* pairs, int count)
                            {
                                for (int i = 0; i < count; ++i)
                                    holder->pushSample (pairs[i].left, pairs[i].right);
                            });
            break;

        case GraphKind::polarLevel:
            if (auto* holder = dynamic_cast<SharedPolarLevelContainer*> (content))
                drainPairs (taps.getPolarLevelRing(), readerSlot, kind, onPair,
                            stereoFieldFeed (*holder, holder->getView()));
            break;

        case GraphKind::spectrum:
            if (auto* holder = dynamic_cast<SharedFftContainer*> (content))
            {
                auto& spectrum = holder->fftComponent;
                spectrum.setActive (true);
                // A rate of 0 or below leaves the view with the one it has. It is set before the
                // drain, so the pairs of this tick arrive after the new rate.
                if (sampleRate > 0.0)
                    spectrum.setSampleRate (sampleRate);
                drainPairs (taps.getSpectrumRing(), readerSlot, kind, onPair,
                            [&spectrum] (const StereoSample* pairs, int count)
                            { spectrum.pushSamples (pairs, count); });
            }
            break;

        case GraphKind::spectrogram:
            if (auto* holder = dynamic_cast<SharedSpectrogramContainer*> (content))
            {
                holder->spectrogram.setActive (true);
                if (sampleRate > 0.0)
                    holder->spectrogram.sampleRate = sampleRate;
                // The spectrogram reads the same ring as the spectrum, told apart only by the
                // reader slot. Its holder does the draining, so these pairs do not pass through
                // drainPairs and onPair is not called for them.
                holder->pumpSamples (taps.getSpectrumRing(), readerSlot);
            }
            break;

        case GraphKind::waveform:
            if (auto* holder = dynamic_cast<SharedWaveformContainer*> (content))
                if (auto* waveform = holder->getWaveformComponent())
                {
                    waveform->setActive (true);
                    if (sampleRate > 0.0)
                        waveform->setSampleRate (sampleRate);
                }
            break;

        case GraphKind::metering:
        case GraphKind::loudness:
        case GraphKind::mobile:
        default: break;
    }
}
