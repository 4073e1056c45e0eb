/*
 * Drives the meter column, the meter row and their sections against a real processor, then checks
 * layout, typed values, data flow, language and drawn pixels. Readings reach a view either from
 * the published metering block or from the metering ring, and land in its 18 meterValues, where
 * input starts at index 0, output at 6 and gain reduction at 12. Levels rest at -100 and
 * reductions at 0. Processor resets are posted to the message thread, so tests pump messages
 * before they look for the result. Where a view is ticked, refreshIfEnabled stands in for its
 * timer.
 */
#include "MeterTestSupport.h"
#include "core/AnalysisTaps.h"
#include "core/AudioFlowWatch.h"
#include "core/ProcessingFigures.h"

#include "ui/DesktopTestSupport.h"
#include "ui/TooltipTestSupport.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"

#include <atomic>
#include <thread>

using metertest::amplitude;
using metertest::frame;

namespace
{
using Source = MeterContainerWithSliders::Source;

// Owns a fresh processor and gives access to its parameter tree. Views built on it keep references
// into the processor, so a test declares the fixture before its views, which are then destroyed
// first.
struct ProcessorFixture
{
    // Must stay declared before tree, because members are initialised in declaration order and
    // tree is bound through this pointer.
    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makeProcessor();
    juce::AudioProcessorValueTreeState& tree = processor->getMainParameters();

    // Slot 6 picks metering[1]; any other slot number picks metering[2]. The reference points into
    // the engine's own results, so it is valid only while the processor lives.
    MeteringResults& block (int slot)
    {
        // The engine hands out its results as const. The cast lets a test write them as the
        // metering side would, without running audio.
        auto* results =
            const_cast<VisualizationResults*> (processor->getAnalysisTaps().getVisualizationEngine()->getResults());
        return results->metering[slot == 6 ? 1u : 2u];
    }
};

// Builds a section without any of its six optional pointers. A null tree gives a section without a
// slider. The braces construct the section in the caller's variable, which matters because a JUCE
// component cannot be copied.
MeterSectionWithSlider makeColumnSection (juce::AudioProcessorValueTreeState* tree, const juce::String& id,
                                          const juce::String& badge = {})
{
    return { "INPUT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, tree, id, false, false, badge };
}
} // namespace

//==============================================================================
TEST (MeterContainerLayout, ColumnAndRowPlaceTheirSectionsAndLocks)
{
    ProcessorFixture f;
    struct Case
    {
        // Chooses the geometry: the main container starts at its edges, while the auxiliary one
        // keeps a 10 pixel margin.
        Source source;
        int width;
        std::array<int, 3> xs;
        int sectionWidth, y;
    };
    // Three sections of 101 with gaps of 6 make 3 * 101 + 2 * 6 = 315. The auxiliary case adds 10
    // on both sides, giving 335, so its last section ends at 224 + 101 = 325.
    for (const auto& c : { Case { Source::main, 315, { 0, 107, 214 }, 101, 0 },
                           Case { Source::auxiliary, 335, { 10, 117, 224 }, 101, 10 } })
    {
        MeterContainerWithSliders container ({}, *f.processor, f.tree, nullptr, c.source);
        container.setSize (c.width, 295);
        const std::array<juce::Component*, 3> sections { container.inputSection.get(), container.outputSection.get(),
                                                         container.reductionSection.get() };
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (sections[i]->getX(), c.xs[i]) << c.width;
            EXPECT_EQ (sections[i]->getWidth(), c.sectionWidth);
            EXPECT_EQ (sections[i]->getY(), c.y);
        }
        // Locks are positioned in container coordinates, so the section's own offset is part of
        // the expected bounds. They sit 3 right of and 2 below its corner.
        EXPECT_EQ (container.inputLock->getBounds(), juce::Rectangle<int> (c.xs[0] + 3, c.y + 2, 18, 18));
        EXPECT_EQ (container.outputLock->getBounds(), juce::Rectangle<int> (c.xs[1] + 3, c.y + 2, 18, 18));
    }

    MeterRowWithSliders row ({}, *f.processor, f.tree, nullptr, Source::main);
    // 612 is 3 * 200 + 2 * 6, so the sections divide the width without a remainder and the
    // expected bounds need no rounding. The lock sits 4 below the top here, not 2 as in the
    // column.
    row.setSize (612, 80);
    EXPECT_EQ (row.inputSection->getBounds(), juce::Rectangle<int> (0, 0, 200, 80));
    EXPECT_EQ (row.outputSection->getBounds(), juce::Rectangle<int> (206, 0, 200, 80));
    EXPECT_EQ (row.reductionSection->getBounds(), juce::Rectangle<int> (412, 0, 200, 80));
    EXPECT_EQ (row.outputLock->getBounds(), juce::Rectangle<int> (209, 4, 18, 18));
}

TEST (MeterSectionLayout, ColumnSectionWithAParameter)
{
    ProcessorFixture f;
    auto section = makeColumnSection (&f.tree, "input");
    section.setSize (101, 295);
    // The heights stack up to the full 295: the value label ends at 38, the bars run from 40 to
    // 270 and the readouts take the last 25. Across, 48 + 5 + 48 fills the 101.
    EXPECT_EQ (section.valueLabel.getBounds(), juce::Rectangle<int> (0, 20, 101, 18));
    EXPECT_EQ (section.meter.barArea[0], juce::Rectangle<int> (0, 40, 48, 230));
    EXPECT_EQ (section.meter.barArea[1], juce::Rectangle<int> (53, 40, 48, 230));
    EXPECT_EQ (section.meter.readoutArea[0].getY(), 270);
    EXPECT_EQ (section.meter.readoutArea[1], juce::Rectangle<int> (53, 270, 48, 25));
    ASSERT_NE (section.slider, nullptr);
    // Spans x 40 to 60, so the slider lies over the gap between the bars (48 to 53) and overlaps
    // both of them.
    EXPECT_EQ (section.slider->getBounds(), juce::Rectangle<int> (40, 55, 20, 190));
    EXPECT_TRUE (section.meter.showReadouts);
}

TEST (MeterSectionLayout, RowTitleGivesWayToTheValue)
{
    ProcessorFixture f;
    MeterRowSectionWithSlider section ("A VERY LONG TITLE THAT DOES NOT FIT AT ALL", nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, &f.tree, "input", false, false, true);
    // Set before setSize, since the resize is what lays out the labels and it has to find this
    // width already in place.
    section.valueTextWidth = 40;
    section.setSize (200, 80);
    EXPECT_LE (section.titleLabel.getWidth(), 113);
    // The title gets what the value leaves over: 200 - 32 - 50 - 5 = 113. The value label then
    // starts at 113 + 37 = 150 and has the last 50 pixels to itself.
    EXPECT_EQ (section.titleLabel.getWidth(), 200 - 32 - 50 - 5);
    EXPECT_EQ (section.valueLabel.getX(), 113 + 37);
}

TEST (MeterSectionLayout, TrackOnlyAndBadgeSections)
{
    ProcessorFixture f;
    MeterContainerWithSliders container ({}, *f.processor, f.tree, nullptr, Source::main);
    container.setSize (315, 295);
    // The gain reduction section has a slider without a parameter. It must not look or act like a
    // control, hence the hidden thumb and the clicks that pass through it.
    auto& gr = *container.reductionSection;
    ASSERT_NE (gr.slider, nullptr);
    EXPECT_TRUE ((bool) gr.slider->getProperties()["hideSliderThumb"]);
    EXPECT_FALSE (gr.valueLabel.isVisible());
    // Both start as true, so the checks pass only if the call really writes false into them.
    bool self = true, children = true;
    gr.slider->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (gr.meter.minDb, 0.0f);
    EXPECT_EQ (gr.meter.maxDb, 20.0f);
    // Reduction is shown as a positive amount from 0 to 20 dB on an inverted meter, unlike the
    // level meters.
    EXPECT_TRUE (gr.meter.inverted);
    EXPECT_EQ (gr.titleLabel.getText(), "GR");

    // Without a tree there is no slider, and the badge takes over the strip from 270 to 295 that
    // the readouts use in a section without a badge. That is why the readout area has to be empty.
    auto badge = makeColumnSection (nullptr, {}, "True Peak");
    badge.setSize (101, 295);
    EXPECT_TRUE (badge.badgeLabel.isVisible());
    EXPECT_EQ (badge.badgeLabel.getText(), "True Peak");
    EXPECT_EQ (badge.badgeLabel.getBounds(), juce::Rectangle<int> (0, 270, 101, 25));
    EXPECT_FALSE (badge.meter.showReadouts);
    EXPECT_TRUE (badge.meter.readoutArea[0].isEmpty());
    EXPECT_EQ (badge.slider, nullptr);
}

TEST (MeterSectionEditing, TypedEntries)
{
    ProcessorFixture f;
    auto section = makeColumnSection (&f.tree, "input");
    section.setSize (101, 295);
    struct Case
    {
        const char* typed;
        double expected;
    };
    // The order matters, because an entry without a number keeps the value before it: "+" stays at
    // the 3.0 from "3dB", and "-" stays at the 20.0 that "99" was limited to. A comma counts as a
    // decimal point, and a unit or surrounding spaces are ignored.
    const Case cases[] = {
        { "-6,5", -6.5 }, { "3dB", 3.0 }, { "+", 3.0 }, { "99", 20.0 }, { "-", 20.0 }, { " -12.25 ", -12.3 },
    };
    for (const auto& c : cases)
    {
        // Puts a wrong text in the label first, so the check below proves that a commit rewrites
        // it even when the value does not change, as with "+".
        section.valueLabel.setText ("garbage", juce::dontSendNotification);
        section.commitTypedText (c.typed);
        // The tolerance is just over half of a 0.1 step, so a result one whole step away fails.
        EXPECT_NEAR (section.slider->getValue(), c.expected, 0.051) << c.typed;
        EXPECT_NEAR (f.tree.getRawParameterValue ("input")->load(), c.expected, 0.051) << c.typed;
        EXPECT_EQ (section.valueLabel.getText(), juce::String (section.slider->getValue(), 1)) << c.typed;
    }

    // The editor refuses a ninth character.
    section.valueLabel.showEditor();
    auto* editor = section.valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ({}, false);
    // Nine characters go in at once and the first eight stay, so a long insertion is cut short and
    // not refused as a whole.
    editor->insertTextAtCaret ("-12.34567");
    EXPECT_EQ (editor->getText(), "-12.3456");
    editor->insertTextAtCaret ("abc");
    EXPECT_EQ (editor->getText().length(), 8);
    // Passing true discards the editor's content, so the half-typed number is not committed.
    section.valueLabel.hideEditor (true);
}

//==============================================================================
TEST (MeterContainerData, APublishedBlockForSlotSixFeedsOnlyTheEditorContainer)
{
    ProcessorFixture f;
    // Twelve different values, -10 down to -21, so a reading taken from the wrong index cannot
    // match by chance. Whole numbers are exact in float, which allows EXPECT_EQ below.
    MeteringResults::Values published {};
    for (int i = 0; i < 12; ++i)
        published[(size_t) i] = (float) (-10 - i);
    f.block (6).storeAll (published);
    // Comes after storeAll, so the block is announced once its values are complete.
    f.block (6).markPublished (1);
    // The four arguments are the input pair and the output pair. Their levels differ from the
    // published ones, which shows which source a container used.
    f.processor->getAnalysisTaps().getMeteringRing().push (
        frame (amplitude (-20.0f), amplitude (-30.0f), amplitude (-40.0f), 0.0f));

    MeterContainerWithSliders main ({}, *f.processor, f.tree, nullptr, Source::main);
    MeterContainerWithSliders auxiliary ({}, *f.processor, f.tree, nullptr, Source::auxiliary);
    // Keeps the container's own timer out of the test, so the explicit update below is what reads
    // the ring.
    auxiliary.stopTimer();
    main.updateMeterValues();
    auxiliary.updateMeterValues();

    // Spreads 12 published values over 18 readings: in every group of six the second pair is used
    // twice. For example, meterValues[4] comes from published[2], which is -12, and
    // meterValues[16] from published[10], which is -20.
    const std::array<int, 18> from { 0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 10, 11, 10, 11 };
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ (main.meterValues[i], published[(size_t) from[i]]) << i;

    EXPECT_NEAR (auxiliary.meterValues[0], -20.0f, 1e-4f) << "ring slot 2";
    EXPECT_NEAR (auxiliary.meterValues[1], -30.0f, 1e-4f);
    EXPECT_NEAR (auxiliary.meterValues[6], -40.0f, 1e-4f);
    // An amplitude of 0 has no finite level in decibels, so it shows as the floor of -100.
    EXPECT_EQ (auxiliary.meterValues[7], -100.0f);
    EXPECT_EQ (auxiliary.meterValues[2], -100.0f) << "the ring only feeds peaks";
    EXPECT_EQ (auxiliary.meterValues[12], 0.0f);
    // The ring keeps a separate read position for each reader. Position 0 is the main container's,
    // and it still has its entry because the published block was used instead.
    EXPECT_EQ (f.processor->getAnalysisTaps().getMeteringRing().getNumAvailable (0), 1)
        << "the main container did not read the ring";
}

TEST (MeterContainerData, ABacklogDrainsOver5TicksEachShowingItsMaximum)
{
    ProcessorFixture f;
    MeterContainerWithSliders container ({}, *f.processor, f.tree, nullptr, Source::main);
    // refreshIfEnabled does nothing while the display is off, so this has to come before the
    // ticks.
    container.setDisplayEnabled (true);
    auto& ring = f.processor->getAnalysisTaps().getMeteringRing();
    // Entry i of tick t is loudest at its last entry: -60 + t dB.
    const int sizes[] = { 1024, 1024, 1024, 1024, 904 };
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < sizes[t]; ++i)
        {
            // With the loudest entry last, a tick that stopped one entry early would show -80
            // instead of, say, -60 for the first tick. It also shows that the maximum is kept, not
            // an average.
            const auto level = i == sizes[t] - 1 ? amplitude (-60.0f + (float) t) : amplitude (-80.0f);
            ring.push (frame (level, level, level * 0.5f, 0.0f));
        }
    // Confirms that the ring holds the whole backlog. Had entries been lost, the tick boundaries
    // below would no longer line up.
    ASSERT_EQ (ring.getNumAvailable (0), 5000);

    for (int t = 0; t < 5; ++t)
    {
        container.refreshIfEnabled();
        EXPECT_NEAR (container.meterValues[0], -60.0f + (float) t, 1e-3f) << t;
        // The output was pushed at half the input's amplitude, and 20 * log10(0.5) is -6.0206 dB.
        EXPECT_NEAR (container.meterValues[6], -60.0f + (float) t - 6.0206f, 1e-3f) << t;
        EXPECT_EQ (container.meterValues[7], -100.0f);
        // What remains is 5000 less the sizes read so far: 3976, 2952, 1928, 904 and finally 0.
        EXPECT_EQ (
            ring.getNumAvailable (0), 5000 -
                                          [&]
                                          {
                                              int s = 0;
                                              for (int k = 0; k <= t; ++k)
                                                  s += sizes[k];
                                              return s;
                                          }());
    }
    container.refreshIfEnabled();
    EXPECT_EQ (container.meterValues[0], -100.0f) << "nothing read gives the floor";
}

TEST (MeterContainerData, DisplayOffReadsNothingAndPaintsNothing)
{
    ProcessorFixture f;
    MeterRowWithSliders row ({}, *f.processor, f.tree, nullptr, Source::main);
    row.setSize (766, 80);
    for (int i = 0; i < 10; ++i)
        f.processor->getAnalysisTaps().getMeteringRing().push (frame (0.5f, 0.5f, 0.5f, 0.5f));
    row.setDisplayEnabled (false);
    // The container hands its display state on to its sections.
    EXPECT_FALSE (row.inputSection->isDisplayEnabled());
    row.refreshIfEnabled();
    // The row reads at position 1, separate from the column's position 0. Entries stay queued
    // while the display is off and are read by the first tick after it is switched on.
    EXPECT_EQ (f.processor->getAnalysisTaps().getMeteringRing().getNumAvailable (1), 10);
    EXPECT_EQ (row.meterValues[0], -100.0f);
    row.setDisplayEnabled (true);
    row.refreshIfEnabled();
    EXPECT_EQ (f.processor->getAnalysisTaps().getMeteringRing().getNumAvailable (1), 0);
    EXPECT_NEAR (row.meterValues[0], -6.0206f, 1e-3f);
}

TEST (MeterContainerData, ResetNeedsAParentAndRestoresTheRestValues)
{
    ProcessorFixture f;
    MeterContainerWithSliders container ({}, *f.processor, f.tree, nullptr, Source::main);
    // 3.0 is neither of the two rest values, so both an ignored reset and a completed one can be
    // told apart from it.
    container.meterValues.fill (3.0f);
    container.resetMeterState();
    EXPECT_EQ (container.meterValues[0], 3.0f) << "no parent: nothing happens";

    metertest::Parent parent;
    parent.addAndMakeVisible (container);
    container.resetMeterState();
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ (container.meterValues[i], i < 12 ? -100.0f : 0.0f) << i;
}

TEST (MeterContainerData, ARegisteredViewResetsFromAWorkerThreadOnTheMessageThread)
{
    ProcessorFixture f;
    metertest::Parent parent;
    auto container = std::make_unique<MeterContainerWithSliders> ("", *f.processor, f.tree, nullptr, Source::main);
    auto row = std::make_unique<MeterRowWithSliders> ("", *f.processor, f.tree, nullptr, Source::main);
    parent.addAndMakeVisible (*container);
    parent.addAndMakeVisible (*row);
    container->meterValues.fill (1.0f);
    row->meterValues.fill (1.0f);

    // The thread is joined before the check, so the call has returned by then. The values still
    // being 1 proves that it writes nothing itself and leaves the work to the message thread.
    std::thread ([&] { f.processor->resetUIMeteringState(); }).join();
    EXPECT_EQ (container->meterValues[0], 1.0f) << "nothing before the posted call runs";
    testsupport::pumpMessages (30);
    EXPECT_EQ (container->meterValues[0], -100.0f);
    // Index 13 is a gain reduction, which rests at 0 and not at -100.
    EXPECT_EQ (row->meterValues[13], 0.0f);

    // An auxiliary container does not register.
    MeterContainerWithSliders auxiliary ("", *f.processor, f.tree, nullptr, Source::auxiliary);
    parent.addAndMakeVisible (auxiliary);
    // Rules out the container's timer as something that could change the filled values while
    // messages are pumped.
    auxiliary.stopTimer();
    auxiliary.meterValues.fill (1.0f);
    f.processor->resetUIMeteringState();
    testsupport::pumpMessages (30);
    EXPECT_EQ (auxiliary.meterValues[0], 1.0f);
    parent.removeAllChildren();
}

TEST (MeterContainerData, ResetFromAWorkerThreadWhileEditorsComeAndGo)
{
    auto processor = testsupport::makeProcessor();
    // A painted background style: building the default picture would dominate each editor's life here.
    auto* style = processor->getMainParameters().getParameter ("backgroundStyle");
    ASSERT_NE (style, nullptr);
    // The host-facing setter takes a normalised value, hence the conversion of the plain value 1.
    style->setValueNotifyingHost (style->convertTo0to1 (1.0f));
    std::atomic<bool> running { true };
    std::atomic<int> calls { 0 };
    std::thread worker (
        [&]
        {
            while (running.load())
            {
                processor->resetUIMeteringState();
                calls.fetch_add (1);
                std::this_thread::yield();
            }
        });

    // The editor is destroyed while the worker keeps posting. The pump inside the scope runs calls
    // with the editor alive, and the one after it runs calls that arrive once it has gone.
    for (int i = 0; i < 50; ++i)
    {
        {
            NEVOLimiterAudioProcessorEditorV2 editor (*processor, processor->getMainParameters());
            testsupport::pumpMessages (2);
        }
        testsupport::pumpMessages (1);
    }
    // The flag has to be cleared before the join, or the worker would loop on and the join would
    // never return.
    running.store (false);
    worker.join();
    EXPECT_GT (calls.load(), 0);

    // Once more right before the processor goes, with the posted call still queued.
    {
        NEVOLimiterAudioProcessorEditorV2 editor (*processor, processor->getMainParameters());
        std::thread ([&] { processor->resetUIMeteringState(); }).join();
    }
    // No messages are pumped between the post and this line, so the pump below delivers the call
    // after both editor and processor are gone. There is no value to compare; the test passes by
    // getting through it.
    processor.reset();
    testsupport::pumpMessages (30);
}

namespace meterflowtest
{
/** Processes steady tone blocks of the amplitude and ticks the panel until its input peaks show the tone. */
bool playUntilShown (NEVOLimiterAudioProcessor& processor, MeterPanelBase& panel, float amplitudeToPlay)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto shownDb = 20.0f * std::log10 (amplitudeToPlay);
    // Gives up after 2000 blocks, about 21 s of audio at 48 kHz, so a meter that does not move
    // gives a failed check and not an endless loop.
    for (int n = 0; n < 2000; ++n)
    {
        // Refilled for each block because processBlock works in place. The sign flips at every
        // sample, so each one has the full magnitude and the peak is the requested amplitude
        // exactly.
        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel, i, (i & 1) != 0 ? amplitudeToPlay : -amplitudeToPlay);
        processor.processBlock (block, midi);
        testsupport::pumpMessages (1);
        panel.refreshIfEnabled();
        if (std::abs (panel.meterValues[0] - shownDb) < 0.1f && std::abs (panel.meterValues[1] - shownDb) < 0.1f)
            return true;
    }
    return false;
}
} // namespace meterflowtest

// In a plug-in the meters follow the host: its release clears them until audio comes again; blocks that merely
// stop coming (a stopped transport in some hosts) leave them showing what was measured last.
TEST (MeterContainerData, APlugInsMetersClearOnTheHostsReleaseAndNotWhenBlocksStopComing)
{
    auto processor = testsupport::makePreparedProcessor (48000.0, 512);
    metertest::Parent parent;
    MeterRowWithSliders row ({}, *processor, processor->getMainParameters(), nullptr, Source::main);
    parent.addAndMakeVisible (row);
    ASSERT_TRUE (meterflowtest::playUntilShown (*processor, row, 0.5f));

    auto& figures = processor->getProcessingFigures();
    // Replaces the clock with one that is 10000 ms past the last callback whenever it is asked,
    // which simulates a long pause without waiting. It stays in place for the rest of the test.
    processor->getAudioFlowWatch().nowMs = [&figures] { return (juce::uint32) figures.lastCallbackMs.load() + 10000; };
    const auto shownDb = 20.0f * std::log10 (0.5f);
    for (int tick = 0; tick < 20; ++tick)
    {
        testsupport::pumpMessages (1);
        row.refreshIfEnabled();
    }
    // Readings still on their way from the metering thread may land; the levels shown stay.
    EXPECT_NEAR (row.meterValues[0], shownDb, 0.1f) << "10 s without a block";
    EXPECT_NEAR (row.meterValues[1], shownDb, 0.1f) << "10 s without a block";

    processor->releaseResources();
    // Ticks on after the release, because a reading still under way could otherwise bring the old
    // levels back after a single check.
    for (int tick = 0; tick < 20; ++tick)
    {
        testsupport::pumpMessages (1);
        row.refreshIfEnabled();
    }
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ (row.meterValues[i], i < 12 ? -100.0f : 0.0f) << i << ": the release cleared them, for good";

    testsupport::prepare (*processor, 48000.0, 512);
    // Half the earlier amplitude, about -12 dB instead of -6, so a leftover of the first tone
    // cannot pass as new movement.
    EXPECT_TRUE (meterflowtest::playUntilShown (*processor, row, 0.25f)) << "they move again";
    parent.removeAllChildren();
}

TEST (MeterContainerLanguage, GermanTitlesAndTooltips)
{
    ProcessorFixture f;
    metertest::Parent parent;
    MeterContainerWithSliders container ({}, *f.processor, f.tree, nullptr, Source::main);
    MeterRowWithSliders row ({}, *f.processor, f.tree, nullptr, Source::main);
    parent.addAndMakeVisible (container);
    parent.addAndMakeVisible (row);
    row.setSize (766, 80);
    EXPECT_EQ (container.inputSection->titleLabel.getText(), "INPUT");
    EXPECT_EQ (row.reductionSection->titleLabel.getText(), "GAIN REDUCTION");

    // Index 4 is German. Storing the index does not update these views here, so localeChanged is
    // called on each of them.
    setCurrentLanguageIndex (f.tree, 4);
    container.localeChanged();
    row.localeChanged();
    EXPECT_EQ (container.inputSection->titleLabel.getText(), "EINGANG");
    EXPECT_EQ (container.outputSection->titleLabel.getText(), "AUSGANG");
    EXPECT_EQ (container.reductionSection->titleLabel.getText(), "GR");
    EXPECT_EQ (row.reductionSection->titleLabel.getText(), juce::String::fromUTF8 ("VERSTÄRKUNGSREDUKTION"));
    const auto& rowTitle = row.reductionSection->titleLabel;
    // The width is the new text's own plus 10. A title that was replaced without a new layout
    // would still have the width of the English one.
    EXPECT_EQ (rowTitle.getWidth(),
               MeterSectionBase::textWidth (MeterSectionBase::titleFont(), rowTitle.getText()) + 10)
        << "the row section is laid out again for its new title";
    EXPECT_TRUE (container.inputSection->slider->getTooltip().startsWith ("Eingangs"));
    EXPECT_TRUE (row.outputSection->slider->getTooltip().startsWith ("Ausgangs"));
    EXPECT_EQ (container.reductionSection->slider->getTooltip(), juce::String()) << "no tooltip without a parameter";
    parent.removeAllChildren();
}

// The INPUT and OUTPUT sliders set the gains: their tooltips say so in every language, the same in the column, the
// row and the METERING tile's container, with the range the parameters have, and fit the tooltip window.
TEST (MeterContainerLanguage, SliderTooltipsNameTheGainTheySetInEveryLanguage)
{
    ProcessorFixture f;
    metertest::Parent parent;
    MeterContainerWithSliders column ({}, *f.processor, f.tree, nullptr, Source::main);
    MeterRowWithSliders row ({}, *f.processor, f.tree, nullptr, Source::main);
    MeterContainerWithSliders tile ("METERS", *f.processor, f.tree, nullptr, Source::auxiliary);
    for (auto* c : std::initializer_list<juce::Component*> { &column, &row, &tile })
        parent.addAndMakeVisible (c);
    row.setSize (766, 80);

    // Filled in language order, so a position in either list is also the language index used by
    // the drawing checks below.
    juce::StringArray inputs, outputs;
    for (int language = 0; language < 7; ++language)
    {
        setCurrentLanguageIndex (f.tree, language);
        column.localeChanged();
        row.localeChanged();
        tile.localeChanged();
        const auto input = column.inputSection->slider->getTooltip();
        const auto output = column.outputSection->slider->getTooltip();
        EXPECT_EQ (row.inputSection->slider->getTooltip(), input) << language;
        EXPECT_EQ (tile.inputSection->slider->getTooltip(), input) << language;
        EXPECT_EQ (row.outputSection->slider->getTooltip(), output) << language;
        EXPECT_EQ (tile.outputSection->slider->getTooltip(), output) << language;
        EXPECT_NE (input, output) << language;
        inputs.add (input);
        outputs.add (output);
    }
    setCurrentLanguageIndex (f.tree, 0);
    EXPECT_TRUE (tooltiptest::translatedInEveryLanguage (inputs));
    EXPECT_TRUE (tooltiptest::translatedInEveryLanguage (outputs));

    for (const auto* id : { "input", "output" })
    {
        const auto range = f.tree.getParameterRange (id);
        // Built from the parameter's real range, so the text fails if the limits change without
        // it. With an upper limit of 20 it ends in "to +20", a no-break space and "dB"; a plain
        // space would not match.
        const auto span = juce::String ((int) range.start) + " to +" + juce::String ((int) range.end) +
                          juce::String::charToString (0x00a0) + "dB";
        const auto& english = juce::String (id) == "input" ? inputs[0] : outputs[0];
        EXPECT_TRUE (english.startsWith (juce::String (id) == "input" ? "Input gain" : "Output gain")) << english;
        EXPECT_TRUE (english.contains (span)) << english << " / " << span;
        EXPECT_TRUE (english.contains ("The meter shows") && english.contains ("after this gain")) << english;
        EXPECT_FALSE (english.containsIgnoreCase ("metering")) << english;
    }
    parent.removeAllChildren();

    // Comes after the text checks, so those still run on a machine without a usable desktop. The
    // skip leaves the test at this point.
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "the tooltip is a window of its own";
    ScopedInterfaceFonts fonts;
    tooltiptest::TooltipWindowCheck window;
    for (int language = 0; language < 7; ++language)
    {
        EXPECT_TRUE (window.drawsWhole (inputs[language])) << language;
        EXPECT_TRUE (window.drawsWhole (outputs[language])) << language;
    }
    for (const auto& [language, code] : { std::pair { 0, "en" }, { 4, "de" }, { 2, "jp" } })
    {
        window.savePicture (inputs[language], "meters", juce::String ("tooltip-input-gain-") + code);
        window.savePicture (outputs[language], "meters", juce::String ("tooltip-output-gain-") + code);
    }
}

//==============================================================================
namespace
{
// Follows the order of meterValues: six input readings, six output readings and six reductions,
// the peaks coming first in both level groups.
void feedFixedReadings (std::array<float, 18>& v)
{
    // input -12 peak / -18 RMS, output -6 / -9, gain reduction 3 dB.
    v = { -12, -12, -18, -18, -18, -18, -6, -6, -9, -9, -9, -9, 3, 3, 3, 3, 3, 3 };
}

/** Enough paints for the smoothing to settle and the held numbers to update. */
juce::Image settle (juce::Component& component)
{
    juce::Image image;
    for (int i = 0; i < 60; ++i)
        image = widgettest::paintOver (component, juce::Colour (0xff101018));
    return image;
}
} // namespace

TEST (MeterContainerScreens, ColumnAndRowWithFixedReadings)
{
    ProcessorFixture f;
    MeterContainerWithSliders container ({}, *f.processor, f.tree, nullptr, Source::main);
    container.setSize (315, 295);
    container.setRowToggleCallback ([] {});
    // Written straight into the readings, so the picture depends on neither audio nor the ring.
    feedFixedReadings (container.meterValues);
    const auto column = settle (container);
    metertest::saveScreenshot (column, "column-container");

    // Probe each input bar top at its computed y, and the low end of the gradient near the bottom.
    auto& input = *container.inputSection;
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto area = input.meter.barArea[(size_t) channel];
        const auto bar = input.meter.barRectangle (area, input.meter.channels[(size_t) channel].ballistics[0].current);
        // The scale runs from -100 to +6, a span of 106. A peak of -12 lies 18 below the top, and
        // the bar has 230 - 4 = 226 pixels, so its top is at 42 + 38.4 = 80.4.
        EXPECT_NEAR (bar.getY(), 2.0f + 40.0f + 226.0f * (18.0f / 106.0f), 0.5f);
        // The bar area is in section coordinates and the picture in container coordinates, so the
        // section's x is added. Its y is 0 and needs no such step.
        const auto x = input.getX() + area.getCentreX();
        const auto topY = (int) std::ceil (bar.getY()) + 24; // below the peak number
        EXPECT_NE (column.getPixelAt (x, topY), juce::Colour (0xff101018)) << channel;
        // About y 50, above the bar yet still inside the bar area, so this proves that the unlit
        // part stays background.
        EXPECT_EQ (column.getPixelAt (x, (int) bar.getY() - 30), juce::Colour (0xff101018)) << channel;
        const auto low = column.getPixelAt (x, (int) area.getBottom() - 4);
        EXPECT_GT (low.getBlue(), low.getGreen()) << "the violet low end of the gradient";
    }

    MeterRowWithSliders row ({}, *f.processor, f.tree, nullptr, Source::main);
    row.setSize (766, 80);
    row.setRowDismissCallback ([] {});
    feedFixedReadings (row.meterValues);
    const auto rowImage = settle (row);
    metertest::saveScreenshot (rowImage, "row");
    auto& rowInput = *row.inputSection;
    const auto area = rowInput.meter.barArea[0];
    const auto bar = rowInput.meter.barRectangle (area, rowInput.meter.channels[0].ballistics[0].current);
    // The row fills from the left, so the same -12 is measured from the low end: -12 + 100 = 88 of
    // 106. The probes 3 pixels either side of this edge show where the fill stops.
    EXPECT_NEAR (bar.getRight(), (float) area.getX() + 2.0f + (float) (area.getWidth() - 4) * (88.0f / 106.0f), 0.5f);
    EXPECT_NE (rowImage.getPixelAt ((int) bar.getRight() - 3, area.getCentreY()), juce::Colour (0xff101018));
    EXPECT_EQ (rowImage.getPixelAt ((int) bar.getRight() + 3, area.getCentreY()), juce::Colour (0xff101018));
}

TEST (MeterOutlineClip, CoversEveryPixelTheOutlineDraws)
{
    struct Case
    {
        int width, height;
        float radius, thickness;
    };
    // Includes cards where the radius exceeds half the height, such as 30 x 20 with 15, and one of
    // 12 x 7 whose 3 pixel outline covers much of it.
    for (const auto& c : { Case { 101, 300, 15.0f, 1.4f }, Case { 766, 80, 15.0f, 1.4f }, Case { 30, 20, 15.0f, 1.4f },
                           Case { 12, 7, 15.0f, 3.0f }, Case { 200, 90, 4.0f, 2.5f } })
        for (const auto scale : { 1.0f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " at " + juce::String (scale));
            RoundedPanelBase card (c.radius);
            card.setFillTransparent (true);
            card.setOutlineThickness (c.thickness);
            card.setSurfaceCached (true);
            card.setSize (c.width, c.height);
            MeterOutlineCoverage coverage;

            const auto paint = [&] (bool clipped)
            {
                // Rounded up so that a fractional size keeps its last partly covered pixel: 101 *
                // 1.5 = 151.5 becomes 152.
                juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) c.width * scale),
                                   (int) std::ceil ((float) c.height * scale), true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                // Set after the scale and before the paint, so the clip is given in the card's own
                // coordinates and limits what paint draws.
                if (clipped)
                    coverage.clip (g, card, c.radius, c.thickness);
                card.paint (g);
                return image;
            };
            const auto full = paint (false), clipped = paint (true);
            int differing = 0;
            for (int y = 0; y < full.getHeight(); ++y)
                for (int x = 0; x < full.getWidth(); ++x)
                    differing += full.getPixelAt (x, y) != clipped.getPixelAt (x, y) ? 1 : 0;
            // Any pixel lost to the clip counts here. A clip larger than the outline needs would
            // give the same picture, so this test does not limit its size.
            EXPECT_EQ (differing, 0);
        }
}

TEST (MeterOutlineClip, StripsDrawWhatTheWholeSurfaceImageDraws)
{
    struct Case
    {
        int width, height;
        float radius, thickness;
    };
    for (const auto& c : { Case { 101, 300, 15.0f, 1.4f }, Case { 766, 80, 15.0f, 1.4f }, Case { 30, 20, 15.0f, 1.4f },
                           Case { 200, 90, 4.0f, 2.5f } })
        for (const auto& [scale, opacity] : { std::pair<int, juce::uint8> { 1, 0xff }, { 2, 0xff }, { 2, 0xd9 } })
        {
            SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " at " + juce::String (scale) +
                          " opacity " + juce::String (opacity));
            RoundedPanelBase card (c.radius);
            card.setFillTransparent (true);
            card.setOutlineThickness (c.thickness);
            card.setSize (c.width, c.height);
            // Holds the card at device resolution, for example 202 x 600 for a 101 x 300 card at
            // scale 2, so drawing it under the same scale maps pixel to pixel.
            juce::Image surface (juce::Image::ARGB, c.width * scale, c.height * scale, true);
            {
                // The inner scope ends this graphics context before the image is used as a source.
                juce::Graphics g (surface);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                card.paint (g);
            }

            MeterOutlineCoverage coverage;
            const auto paint = [&] (bool strips)
            {
                juce::Image image (juce::Image::ARGB, c.width * scale, c.height * scale, true);
                juce::Graphics g (image);
                // An opaque colour underneath makes blending visible: at an opacity of 0xd9, which
                // is 217 of 255 or about 85 %, it shows through the outline.
                g.fillAll (juce::Colour (0xff203040));
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                g.setColour (juce::Colours::black.withAlpha (opacity)); // as a panel's paint leaves it
                // The strips take the opacity as an argument, while drawImage uses the context's
                // current one, set through the colour above. Both ways therefore blend equally.
                if (strips)
                    EXPECT_TRUE (coverage.drawSurfaceImage (g, card, surface, (float) scale, true, c.radius,
                                                            c.thickness, opacity));
                else
                    g.drawImage (surface, card.getLocalBounds().toFloat());
                return image;
            };
            const auto whole = paint (false);
            // Both passes share one coverage object, so the second one checks what it kept from
            // the first.
            for (int pass = 0; pass < 2; ++pass) // the strips cut on the first draw, and kept
            {
                const auto cut = paint (true);
                // Below full opacity the framework weighs the first pixel of a row's run a level apart.
                const auto tolerance = opacity == 0xff ? 0 : 1;
                int differing = 0;
                for (int y = 0; y < whole.getHeight(); ++y)
                    for (int x = 0; x < whole.getWidth(); ++x)
                    {
                        const auto a = whole.getPixelAt (x, y), b = cut.getPixelAt (x, y);
                        // The channel values are bytes but are subtracted as int, so a negative
                        // difference does not wrap before std::abs.
                        differing += std::abs (a.getRed() - b.getRed()) > tolerance ||
                                             std::abs (a.getGreen() - b.getGreen()) > tolerance ||
                                             std::abs (a.getBlue() - b.getBlue()) > tolerance ||
                                             std::abs (a.getAlpha() - b.getAlpha()) > tolerance
                                         ? 1
                                         : 0;
                    }
                EXPECT_EQ (differing, 0);
            }
        }
}
