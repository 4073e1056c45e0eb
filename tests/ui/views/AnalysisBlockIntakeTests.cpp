#include "ui/views/FFTComponent.h"
#include "ui/views/SpectrogramComponent.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
/** Two tones with noise, the right a little apart from the left so that every channel differs. */
std::vector<StereoSample> makeIntakeSignal (int count)
{
    std::vector<StereoSample> pairs ((size_t) count);
    juce::Random random (1234);
    for (int i = 0; i < count; ++i)
    {
        const auto t = (double) i / 48000.0;
        const auto noise = random.nextFloat() * 0.2f - 0.1f;
        pairs[(size_t) i].left = (float) (0.5 * std::sin (6.283185307179586 * 997.0 * t)) + noise;
        pairs[(size_t) i].right = (float) (0.3 * std::sin (6.283185307179586 * 3163.0 * t)) - 0.5f * noise;
    }
    return pairs;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0);
}

/** A change made to both views at the same sample. */
struct IntakeEvent
{
    int atSample;
    int order; // 0: switch off and on again
};

/** Block sizes cycled through: single pairs, short runs, about a hop, and runs over several hops. */
std::vector<int> blockSizesFor (int hop) { return { 1, 7, hop - 1, hop, hop + 1, 4096, 3 * hop + 5, 2, 64 }; }

/** Feeds one view pair by pair and the other in blocks, with the same events at the same samples. */
template <typename View, typename Apply, typename Compare>
void feedBothWays (View& single, View& blocks, const std::vector<StereoSample>& signal,
                   const std::vector<IntakeEvent>& events, int hop, Apply&& apply, Compare&& compare)
{
    const auto sizes = blockSizesFor (hop);
    size_t nextSize = 0, nextEvent = 0;
    int position = 0;
    const int total = (int) signal.size();

    while (position < total)
    {
        const int eventAt = nextEvent < events.size() ? events[nextEvent].atSample : total;
        if (position == eventAt)
        {
            apply (single, events[nextEvent]);
            apply (blocks, events[nextEvent]);
            ++nextEvent;
            compare ("after event at " + std::to_string (position));
            continue;
        }
        const int count = std::min ({ sizes[nextSize++ % sizes.size()], total - position, eventAt - position });
        for (int i = 0; i < count; ++i)
            single.pushSample (signal[(size_t) (position + i)].left, signal[(size_t) (position + i)].right);
        blocks.pushSamples (signal.data() + position, count);
        position += count;
        compare ("after sample " + std::to_string (position));
    }
}
} // namespace

TEST (AnalysisBlockIntake, SpectrogramBlocksGiveTheSameHistoryAsSinglePairs)
{
    SpectrogramComponent single, blocks;
    single.sampleRate = blocks.sampleRate = 48000.0;
    for (auto* view : { &single, &blocks })
    {
        view->setAveragingIndex (2);
        view->setReleaseIndex (3);
    }
    const auto signal = makeIntakeSignal (60000);
    // Changes mid-hop and right after a hop, growing and shrinking, and a switch off and on.
    const std::vector<IntakeEvent> events { { 5000, 11 }, { 5001, 10 },  { 9000, 11 },  { 9768, 10 },
                                            { 20011, 0 }, { 26000, 11 }, { 33333, 10 }, { 33334, 11 } };
    int compared = 0;
    feedBothWays (
        single, blocks, signal, events, 768,
        [] (SpectrogramComponent& view, const IntakeEvent& event)
        {
            if (event.order == 0)
            {
                view.setActive (false);
                view.setActive (true);
            }
            else
                view.setFftOrder (event.order, 2);
        },
        [&] (const std::string& where)
        {
            ASSERT_EQ (single.getHistoryFilled(), blocks.getHistoryFilled()) << where;
            for (int c = 0; c < SpectrogramComponent::numChannels; ++c)
                ASSERT_TRUE (sameBits (single.getSpectrum (c), blocks.getSpectrum (c))) << where << " channel " << c;
            const auto a = single.copyHistory (100000), b = blocks.copyHistory (100000);
            ASSERT_EQ (a.size(), b.size()) << where;
            for (size_t r = 0; r < a.size(); ++r)
                ASSERT_TRUE (sameBits (a[r], b[r])) << where << " row " << r;
            ++compared;
        });
    EXPECT_GT (compared, 0);
    EXPECT_GT (single.getHistoryFilled(), 10); // the frames were analysed, not skipped
}

TEST (AnalysisBlockIntake, SpectrumBlocksGiveTheSameLevelsAsSinglePairs)
{
    FFTComponent single, blocks;
    single.setSampleRate (48000.0);
    blocks.setSampleRate (48000.0);
    const auto signal = makeIntakeSignal (120000);
    // Every size, shrinking from the largest mid-hop (a tail left by the cut), and a switch off and on.
    const std::vector<IntakeEvent> events { { 3000, 14 },  { 10000, 10 }, { 10500, 12 }, { 19000, 11 },
                                            { 19001, 13 }, { 40000, 0 },  { 47000, 14 }, { 60001, 10 },
                                            { 61000, 13 }, { 80000, 12 }, { 90000, 10 } };
    std::vector<float> lastLevels;
    int levelChanges = 0;
    feedBothWays (
        single, blocks, signal, events, 768,
        [] (FFTComponent& view, const IntakeEvent& event)
        {
            if (event.order == 0)
            {
                view.setActive (false);
                view.setActive (true);
            }
            else
                view.setFftSettings (event.order, 2);
        },
        [&] (const std::string& where)
        {
            ASSERT_EQ (single.getWriteIndex(), blocks.getWriteIndex()) << where;
            for (int c = 0; c < FFTComponent::numChannels; ++c)
                ASSERT_TRUE (sameBits (single.getLevels (c), blocks.getLevels (c))) << where << " channel " << c;
            if (! sameBits (single.getLevels (1), lastLevels))
                ++levelChanges;
            lastLevels = single.getLevels (1);
        });
    EXPECT_GT (levelChanges, 20);
}
