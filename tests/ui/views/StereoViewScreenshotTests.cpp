/*
 * Feeds three synthetic stereo signals into two stereo field holders and saves one picture per
 * holder and signal. The shared template builds a fresh holder for each signal, calls its timer
 * callback by hand instead of waiting for the message loop, and paints the result. The test passes
 * in the parts that differ: how to switch the view on and how to hand over a pair. No pixels are
 * compared, so a changed drawing shows only in the saved pictures.
 */
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/VectorscopeComponent.h"

#include "PreparedProcessor.h"
#include "ui/views/StereoViewTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const char* const kindNames[] = { "mono", "left-only", "noise" };

/** Makes a fresh holder per signal kind, feeds it 4096 pairs with a holder tick every 512 (on a clock that
    moves 33 ms per tick) and saves the picture. */
template <typename Holder, typename Prepare, typename Feed>
void shootHolders (NEVOLimiterAudioProcessor& processor, const juce::String& name, Prepare prepare, Feed feed)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    juce::Random random (7);
    for (int kind = 0; kind < 3; ++kind)
    {
        Holder holder (processor);
        double now = 1000.0;
        // Both clocks share `now`, but only this one moves it on; the balance clock reads the time
        // that the latest polarity reading left.
        holder.getPolarityDisplay().clock = [&now] { return now += 33.0; };
        holder.getBalanceDisplay().clock = [&now] { return now; };
        prepare (holder);
        holder.setSize (600, 400);
        holder.setVisible (true);
        for (int i = 0; i < 4096; ++i)
        {
            const auto [l, r] = stereoviewtest::testPair (kind, i, random);
            feed (holder, l, r);
            if (i % 512 == 511)
                holder.timerCallback();
        }
        // The loop already ticks eight times, the last right after pair 4095, so this ninth tick
        // brings no new pairs.
        holder.timerCallback();
        const auto image = widgettest::paintOver (holder, juce::Colour (0xff101018));
        stereoviewtest::saveScreenshot (image, name + "-" + kindNames[kind]);
    }
}
} // namespace

TEST (StereoViewScreenshots, HoldersFedMonoLeftOnlyAndNoise)
{
    auto processor = testsupport::makeProcessor();
    shootHolders<SharedVectorscopeContainer> (
        *processor, "vectorscope", [] (auto& holder) { holder.getScope().setActive (true); },
        [] (auto& holder, float l, float r)
        {
            holder.getScope().pushSample (l, r);
            holder.getPolarityDisplay().pushSample (l, r);
            holder.getBalanceDisplay().pushSample (l, r);
        });

    PolarSampleComponent::seedSparkRandom (3);
    int pushes = 0;
    shootHolders<SharedPolarSampleContainer> (
        *processor, "polar-sample",
        [] (auto& holder)
        {
            holder.getView().getPartyButton().setToggleState (true, juce::sendNotificationSync);
            EXPECT_TRUE (holder.getView().isPartyMode());
        },
        [&pushes] (auto& holder, float l, float r)
        {
            holder.pushSample (l, r);
            // The count runs on across the three holders. As 4096 is a multiple of 256, each
            // holder still gets 16 view ticks, two for every holder tick.
            if (++pushes % 256 == 0)
                holder.getView().timerCallback();
        });
}
