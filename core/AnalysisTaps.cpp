/*
 * Copies each audio block, with the gains applied to it, into the rings and the hub that feed the
 * views. The hub reads the metering and waveform rings through pointers, so a new hub is attached
 * to them before it is prepared. pushFrames fills the rings first and wakes the hub's workers
 * last. After releaseHub the hub is null until the next prepare, while the rings live on, so the
 * code that may meet that state checks for it.
 */
#include "core/AnalysisTaps.h"

#include "dsp/CrossfeedProcessor.h"

AnalysisTaps::AnalysisTaps() : visualizationEngine (std::make_unique<VisualizationEngine>())
{
    visualizationEngine->setMeteringRing (&meteringRing);
    visualizationEngine->setWaveformRing (&waveformRing);
}

// The hub's threads must end before the rings they read are destroyed. A second release does
// nothing.
AnalysisTaps::~AnalysisTaps() { releaseHub(); }

void AnalysisTaps::releaseHub() noexcept { visualizationEngine.reset(); }

void AnalysisTaps::restartMetering() noexcept
{
    if (visualizationEngine != nullptr)
        visualizationEngine->restartMeasurement (VisualizationEngine::meteringResults);
}

void AnalysisTaps::prepare (double sampleRate)
{
    if (visualizationEngine == nullptr)
        visualizationEngine = std::make_unique<VisualizationEngine>();
    visualizationEngine->setMeteringRing (&meteringRing);
    visualizationEngine->setWaveformRing (&waveformRing);
    visualizationEngine->prepare (sampleRate);
}

void AnalysisTaps::pushFrames (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                               bool stereo, const CrossfeedProcessor* engine) noexcept
{
    const auto numSamples = output.getNumSamples();
    const auto rightChannel = stereo ? 1 : 0;
    const auto* inL = input.getReadPointer (0);
    const auto* inR = input.getReadPointer (rightChannel);
    const auto* outL = output.getReadPointer (0);
    const auto* outR = output.getReadPointer (rightChannel);
    auto* hub =
        (visualizationEngine != nullptr && visualizationEngine->isEnabled()) ? visualizationEngine.get() : nullptr;
    // fetch_add returns the old value, which is the index of this block's first frame: 0, then 512
    // after a block of 512. It advances even when no ring is written.
    const auto firstIndex = sampleCounter.fetch_add (numSamples);

    // Only the rings someone reads are written.
    const auto meters = meteringRing.readersWant (numSamples);
    const auto waveform = waveformRing.readersWant (numSamples);

    // In stretches, so the gains are read once per frame and each ring moves its index once.
    constexpr int stretch = 256;
    float gainsLeft[stretch], gainsRight[stretch];
    // A block of 600 frames runs as 256, 256 and 88. With no reader for either ring, the gain
    // trace is not read at all.
    for (int start = 0; (meters || waveform) && start < numSamples; start += stretch)
    {
        const auto count = juce::jmin (stretch, numSamples - start);
        for (int j = 0; j < count; ++j)
        {
            gainsLeft[j] = engine != nullptr ? engine->getGainTraceSample (0, start + j) : 1.0f;
            // Mono repeats the left gain, just as the right pointers above fall back to channel 0;
            // without an engine both gains are 1.
            gainsRight[j] = (engine != nullptr && stereo) ? engine->getGainTraceSample (1, start + j) : gainsLeft[j];
        }

        if (meters)
            meteringRing.pushEach (count,
                                   [&] (int j)
                                   {
                                       const auto i = start + j;
                                       return MeteringFrame { inL[i],  inR[i],       outL[i],
                                                              outR[i], gainsLeft[j], gainsRight[j] };
                                   });
        if (waveform)
            waveformRing.pushEach (count,
                                   [&] (int j)
                                   {
                                       const auto i = start + j;
                                       return WaveformFrame { inL[i],       inR[i],        outL[i],       outR[i],
                                                              gainsLeft[j], gainsRight[j], firstIndex + i };
                                   });
    }

    // The hub gets the input, and only while enabled; the four stereo rings below carry the
    // output.
    if (hub != nullptr)
        hub->pushPolarSamples (inL, inR, numSamples);

    const auto outputFrame = [outL, outR] (int i) { return StereoSample { outL[i], outR[i] }; };
    for (auto* ring : { &vectorscopeRing, &spectrumRing, &polarSampleRing, &polarLevelRing })
        if (ring->readersWant (numSamples))
            ring->pushEach (numSamples, outputFrame);

    if (visualizationEngine != nullptr)
        visualizationEngine->wakeWorkersWithWork();
}
