/*
 * Checks how analysis data gets from the processor's rings into the graph tiles. A test typically
 * pushes pairs into a ring, calls the panel's timerCallback by hand, and then looks at what the
 * pump handed out or at how much is left for a reader slot. A ring keeps a separate read position
 * per slot, so panels and windows can read the same data without taking it from one another.
 * Further tests cover which views are switched on and off with the panel, and when the sample rate
 * reaches them.
 */
#include "GraphPanelTestSupport.h"
#include "core/AnalysisTaps.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/graphs/GraphReaderSlots.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/VectorscopeComponent.h"

#include <numeric>
#include <set>

namespace
{
using graphpaneltest::GraphPanelTest;
using graphpaneltest::pushCounting;
using Mode = GraphLayout::PanelMode;

// The panel must have a spectrum tile, since neither the tile lookup nor the cast is checked.
SharedFftContainer& spectrumOf (GraphPanel& panel)
{
    return *dynamic_cast<SharedFftContainer*> (panel.findTile (GraphKind::spectrum)->getContent());
}

// Tells a freshly reset view from one that has received signal: a single level above the minimum
// on either channel is enough for false.
bool allAtFloor (const FFTComponent& view)
{
    for (int channel = 0; channel < FFTComponent::numChannels; ++channel)
        for (auto level : view.getLevels (channel))
            if (level > view.getMinDb())
                return false;
    return true;
}

/** Records what the pump hands to one kind of tile. */
struct PumpRecorder
{
    // Takes over the panel's onPairPumped hook with a lambda that points to this object, so the
    // recorder must stay alive and in place while the panel pumps. The left value is enough,
    // because pushCounting puts its negation on the right.
    PumpRecorder (GraphPanel& panel, GraphKind watched)
    {
        panel.onPairPumped = [this, watched] (GraphKind kind, float left, float)
        {
            if (kind == watched)
                values.push_back (left);
        };
    }
    std::vector<float> values;
};

// Expects exactly 0, 1, 2 and so on up to count - 1. The size check catches lost or repeated
// pairs, the loop catches a wrong order. Comparing floats for equality works here because whole
// numbers of this size are exact in a float.
bool counting (const std::vector<float>& values, int count)
{
    if ((int) values.size() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (values[(size_t) i] != (float) i)
            return false;
    return true;
}
} // namespace

TEST (GraphReaderSlots, EverySlotExistsOnItsRingAndBelongsToOneHost)
{
    auto processor = testsupport::makeProcessor();
    const auto slotsOf = [&processor] (GraphRing ring)
    {
        switch (ring)
        {
            case GraphRing::vectorscope: return processor->getAnalysisTaps().getVectorscopeRing().getNumReaderSlots();
            case GraphRing::polarSample: return processor->getAnalysisTaps().getPolarSampleRing().getNumReaderSlots();
            case GraphRing::polarLevel: return processor->getAnalysisTaps().getPolarLevelRing().getNumReaderSlots();
            case GraphRing::spectrum: return processor->getAnalysisTaps().getSpectrumRing().getNumReaderSlots();
            case GraphRing::waveform: return processor->getAnalysisTaps().getWaveformRing().getNumReaderSlots();
            // No ring means no slots. The loop below skips such kinds before it asks for a count.
            case GraphRing::none:
            default: return 0;
        }
    };

    // The spectrum ring's slot 1 is the background's.
    std::set<std::pair<GraphRing, int>> taken { { GraphRing::spectrum, 1 } };
    for (auto host : { GraphReaderHost::window, GraphReaderHost::graphPage, GraphReaderHost::inspector })
        for (int kind = 0; kind <= (int) GraphKind::mobile; ++kind)
        {
            const auto slot = getGraphReaderSlot (host, (GraphKind) kind);
            if (slot.ring == GraphRing::none)
            {
                EXPECT_TRUE (kind == 6 || kind == 7 || kind == 8) << kind;
                continue;
            }
            // A slot past the ring's count would silently read slot 0.
            EXPECT_GE (slot.slot, 0);
            EXPECT_LT (slot.slot, slotsOf (slot.ring)) << (int) host << " " << kind;
            // insert reports false if the pair is already in the set, so two readers sharing a
            // slot fail here. They would move the same read position, and each would miss what the
            // other had taken.
            EXPECT_TRUE (taken.insert ({ slot.ring, slot.slot }).second)
                << "slot " << slot.slot << " of ring " << (int) slot.ring << " read twice";
        }
    // One vectorscope slot for each of the three hosts. On the spectrum ring, spectrum and
    // spectrogram take one slot each per host, and the background takes one more: 3 x 2 + 1 = 7.
    EXPECT_EQ (processor->getAnalysisTaps().getVectorscopeRing().getNumReaderSlots(), 3);
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumReaderSlots(), 7);
}

// The page and the inspector's panel give their waveform views different readers, 2 and 0. The
// views are created directly, without adding tiles, as the index is already set when
// createGraphComponent returns.
TEST_F (GraphPanelTest, WaveformTilesReadTheirPanelsReader)
{
    auto& page = makePanel();
    GraphInspectorPanel inspector (processor->getMainParameters(), *processor);
    auto pageView = page.createGraphComponent (GraphKind::waveform);
    auto splitView = inspector.getGraphPanel()->createGraphComponent (GraphKind::waveform);
    EXPECT_EQ (dynamic_cast<SharedWaveformContainer*> (pageView.get())->getWaveformComponent()->getReaderIndex(), 2);
    EXPECT_EQ (dynamic_cast<SharedWaveformContainer*> (splitView.get())->getWaveformComponent()->getReaderIndex(), 0);
}

// 5000 pairs fit the 8192-entry ring, so nothing is overwritten before the tick. A single
// timerCallback has to hand out the whole backlog, not just a portion of it.
TEST_F (GraphPanelTest, ABacklogDrainsInOneTick)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    PumpRecorder recorder (p, GraphKind::spectrum);
    pushCounting (processor->getAnalysisTaps().getSpectrumRing(), 5000, 0);
    p.timerCallback();
    EXPECT_TRUE (counting (recorder.values, 5000));
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (p.getReaderSlot (GraphKind::spectrum)),
               0);
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (0), 5000)
        << "the window's slot is untouched";
}

TEST_F (GraphPanelTest, AtHighRatesEveryValueArrivesInOrderOnBothPanels)
{
    auto& page = makePanel();
    GraphInspectorPanel inspector (processor->getMainParameters(), *processor);
    // The inspector is attached and sized before graphs are added, so that its panel has room to
    // place the tile.
    parent.addAndMakeVisible (inspector);
    inspector.setBounds (0, 0, 430, 910);
    auto& split = *inspector.getGraphPanel();
    page.addGraph (GraphKind::spectrum);
    split.addGraph (GraphKind::spectrum);
    ASSERT_NE (split.findTile (GraphKind::spectrum), nullptr);

    PumpRecorder onPage (page, GraphKind::spectrum), onSplit (split, GraphKind::spectrum);
    constexpr int perTick = 3072; // 192 kHz for 16 ms
    constexpr int ticks = 12;     // several laps of the 8192-entry ring
    // A round pushes 3072 pairs, less than the ring holds, and both panels drain them before the
    // next. Starting at t * perTick continues the count, so after 12 rounds both recorders should
    // hold 0 to 36863 without a gap, which is 4.5 laps.
    for (int t = 0; t < ticks; ++t)
    {
        pushCounting (processor->getAnalysisTaps().getSpectrumRing(), perTick, t * perTick);
        page.timerCallback();
        split.timerCallback();
    }
    EXPECT_TRUE (counting (onPage.values, perTick * ticks));
    EXPECT_TRUE (counting (onSplit.values, perTick * ticks));
}

TEST_F (GraphPanelTest, TheActiveParameterStartsAndStopsThePump)
{
    auto* nav = processor->getMainParameters().getParameter ("nav1_button");
    // Set to 0 before the panel exists, so that the panel and its tiles start out inactive.
    nav->setValueNotifyingHost (0.0f);
    auto& p = makePanel (Mode::full, 1200, 820, "nav1_button");
    p.addGraph (GraphKind::spectrum);
    EXPECT_FALSE (p.isActive());
    EXPECT_FALSE (p.isTimerRunning());
    EXPECT_FALSE (spectrumOf (p).fftComponent.isActive()) << "tiles made while inactive start switched off";

    nav->setValueNotifyingHost (1.0f);
    EXPECT_FALSE (p.isTimerRunning()) << "posted";
    testsupport::pumpMessages (10);
    EXPECT_TRUE (p.isTimerRunning());
    EXPECT_EQ (p.getTimerInterval(), 16);
    EXPECT_TRUE (spectrumOf (p).fftComponent.isActive());

    // Ticks come after 3000 and 6000 samples, and the one after the loop takes the remaining 2192.
    // Draining on the way also keeps the backlog small.
    for (int i = 0; i < 8192; ++i)
    {
        const auto v = 0.5f * std::sin (0.13f * (float) i);
        processor->getAnalysisTaps().getSpectrumRing().push ({ v, v });
        if (i % 3000 == 2999)
            p.timerCallback();
    }
    p.timerCallback();
    EXPECT_FALSE (allAtFloor (spectrumOf (p).fftComponent));

    nav->setValueNotifyingHost (0.0f);
    testsupport::pumpMessages (10);
    EXPECT_FALSE (p.isTimerRunning());
    EXPECT_FALSE (spectrumOf (p).fftComponent.isActive());

    // No new signal is pushed while the panel is off, so levels above the floor could only be left
    // over from the sine.
    nav->setValueNotifyingHost (1.0f);
    testsupport::pumpMessages (10);
    EXPECT_TRUE (p.isTimerRunning());
    EXPECT_TRUE (spectrumOf (p).fftComponent.isActive());
    EXPECT_TRUE (allAtFloor (spectrumOf (p).fftComponent)) << "the view starts again from -100 dB";
}

TEST_F (GraphPanelTest, ARateOfZeroIsNotPassedOn)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    p.addGraph (GraphKind::spectrogram);
    p.addGraph (GraphKind::waveform);
    // The processor has not been prepared yet and reports 0. A tick in this state must leave the
    // views on the rates they already had, which are recorded below.
    ASSERT_EQ (processor->getSampleRate(), 0.0);
    auto& spectrum = spectrumOf (p).fftComponent;
    auto& spectrogram =
        dynamic_cast<SharedSpectrogramContainer*> (p.findTile (GraphKind::spectrogram)->getContent())->spectrogram;
    auto* waveform =
        dynamic_cast<SharedWaveformContainer*> (p.findTile (GraphKind::waveform)->getContent())->getWaveformComponent();
    const auto before = std::make_tuple (spectrum.getSampleRate(), spectrogram.sampleRate, waveform->getSampleRate());
    p.timerCallback();
    EXPECT_EQ (std::make_tuple (spectrum.getSampleRate(), spectrogram.sampleRate, waveform->getSampleRate()), before);

    // Once there is a real rate, one tick brings it to the three views.
    testsupport::prepare (*processor, 96000.0, 512);
    p.timerCallback();
    EXPECT_EQ (spectrum.getSampleRate(), 96000.0);
    EXPECT_EQ (spectrogram.sampleRate, 96000.0);
    EXPECT_EQ (waveform->getSampleRate(), 96000.0);
}

// setActive switches the vectorscope's view but leaves the metering tile's own timer alone. That
// timer is therefore compared with its state before the call, not with a fixed value.
TEST_F (GraphPanelTest, MeteringAndLoudnessTilesAreNotSwitched)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::metering);
    p.addGraph (GraphKind::loudness);
    p.addGraph (GraphKind::vectorscope);
    ASSERT_EQ (p.getNumTiles(), 3);
    // Casts the content across to its timer base, which gives null for a content that has none.
    const auto timerOf = [&p] (GraphKind kind)
    { return dynamic_cast<platform::MessageTimer*> (p.findTile (kind)->getContent()); };
    ASSERT_NE (timerOf (GraphKind::metering), nullptr);
    const auto meteringBefore = timerOf (GraphKind::metering)->isTimerRunning();

    p.setActive (false);
    EXPECT_EQ (timerOf (GraphKind::metering)->isTimerRunning(), meteringBefore);
    auto* scope = dynamic_cast<SharedVectorscopeContainer*> (p.findTile (GraphKind::vectorscope)->getContent());
    EXPECT_FALSE (scope->getScope().isActive());
    p.setActive (true);
    EXPECT_TRUE (scope->getScope().isActive());
}

// Three of these kinds have a ring to themselves, while the spectrogram reads the spectrum ring
// through its own slot.
TEST_F (GraphPanelTest, EveryStereoKindDrainsItsOwnRing)
{
    auto& p = makePanel();
    for (auto kind : { GraphKind::vectorscope, GraphKind::polarSample, GraphKind::polarLevel, GraphKind::spectrogram })
        p.addGraph (kind);
    ASSERT_EQ (p.getNumTiles(), 4);
    for (auto* ring :
         { &processor->getAnalysisTaps().getVectorscopeRing(), &processor->getAnalysisTaps().getPolarSampleRing(),
           &processor->getAnalysisTaps().getPolarLevelRing(), &processor->getAnalysisTaps().getSpectrumRing() })
        pushCounting (*ring, 700, 0);
    p.timerCallback();
    EXPECT_EQ (
        processor->getAnalysisTaps().getVectorscopeRing().getNumAvailable (p.getReaderSlot (GraphKind::vectorscope)),
        0);
    EXPECT_EQ (
        processor->getAnalysisTaps().getPolarSampleRing().getNumAvailable (p.getReaderSlot (GraphKind::polarSample)),
        0);
    EXPECT_EQ (
        processor->getAnalysisTaps().getPolarLevelRing().getNumAvailable (p.getReaderSlot (GraphKind::polarLevel)), 0);
    EXPECT_EQ (
        processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (p.getReaderSlot (GraphKind::spectrogram)), 0);
    // The pump reads for kinds that have a tile. The spectrum's slot still holds the 700 pairs
    // although the spectrogram has emptied its slot on the same ring.
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (p.getReaderSlot (GraphKind::spectrum)),
               700)
        << "no spectrum tile";
}
