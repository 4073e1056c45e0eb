/*
 * Checks the component that shows one background style, either live or as a still snapshot. A test
 * changes a parameter, the theme, the size or the parent, pumps the message loop so that posted
 * work runs, and then looks at the style and the snapshot. The still picture is used when the
 * owner or the animation parameter asks for it, and the style itself is then hidden. Some styles
 * do image work in shared worker threads, which end with the last processor, so the order in which
 * containers, workers and processor go matters.
 */
#include "PictureTestSupport.h"
#include "dsp/AnalysisRings.h"
#include "dsp/VisualizationEngine.h"
#include "platform/MessageLoop.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"

#include "services/TaskDispatcherServices.h"
#include "services/WorkerThreadOwner.h"
#include "ui/backgrounds/ClassicBackgrounds.h"
#include "ui/backgrounds/CrossfeedImageBackground.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/backgrounds/HeroBackground.h"
#include "ui/backgrounds/LabsBackgrounds.h"
#include "ui/foundation/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Style and animation changes reach the container through the message loop, so a check made before
// a pump still sees the old state.
void pump (int ms = 30) { platform::runMessageLoopFor (ms); }

/** A processor, a parent component and a container in it, sized 240 x 160. */
struct ContainerRig
{
    // The parameters are set and pumped before the container exists, so it starts from settled
    // values with no change of theirs still queued.
    explicit ContainerRig (bool pausedByOwner, int styleIndex = 1, bool animationPaused = true)
        : processor (testsupport::makeProcessor())
    {
        setStyle (styleIndex);
        setParameter ("bgAnimationPaused", animationPaused ? 1.0f : 0.0f);
        pump();
        container = std::make_unique<DynamicBackgroundContainer> (state(), pausedByOwner);
        parent.setSize (240, 160);
        parent.addAndMakeVisible (*container);
        container->setBounds (parent.getLocalBounds());
    }

    // The container goes first because it uses the processor's parameters. The workers are waited
    // for while the processor still lives, since the end of the last processor cancels them.
    ~ContainerRig()
    {
        container.reset();
        picturetest::waitForImageWorkers();
    }

    juce::AudioProcessorValueTreeState& state() { return processor->getMainParameters(); }

    void setParameter (const char* id, float normalised)
    {
        auto* parameter = state().getParameter (id);
        parameter->setValueNotifyingHost (normalised);
    }

    // Maps the index to the host's range of 0 to 1. The container hears of it on the calling
    // thread, which StyleSetFromAWorkerThreadOnlyPosts relies on.
    void setStyle (int index)
    {
        auto* parameter = state().getParameter ("backgroundStyle");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    }

    // Null when the background is not a BackgroundStyleBase, so check it before use.
    BackgroundStyleBase* style() const { return dynamic_cast<BackgroundStyleBase*> (container->getBackground()); }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    juce::Component parent;
    std::unique_ptr<DynamicBackgroundContainer> container;
};

// Compares the sizes, then every second pixel in both directions: 9'600 of the 38'400 pixels at
// 240 x 160. A difference that lies only in skipped pixels goes unseen, so true does not prove the
// images equal, while false does prove them different.
bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); y += 2)
        for (int x = 0; x < a.getWidth(); x += 2)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (DynamicBackgroundContainer, OwnerPausedContainerAlwaysShowsASnapshot)
{
    ContainerRig rig (true, 1, false); // the parameter says animate; the owner does not
    EXPECT_TRUE (rig.container->isShowingSnapshot());
    EXPECT_TRUE (rig.container->getSnapshot().isValid());
    EXPECT_EQ (rig.container->getSnapshot().getBounds(), juce::Rectangle<int> (0, 0, 240, 160));
    EXPECT_FALSE (rig.container->getBackground()->isVisible());
    ASSERT_NE (rig.style(), nullptr);
    EXPECT_TRUE (rig.style()->isForcePaused());

    // Each change gets its own pump, so the container meets both values; neither may bring the
    // live style out.
    rig.setParameter ("bgAnimationPaused", 1.0f);
    pump();
    rig.setParameter ("bgAnimationPaused", 0.0f);
    pump();
    EXPECT_TRUE (rig.container->isShowingSnapshot());
    EXPECT_FALSE (rig.container->getBackground()->isVisible());
}

TEST (DynamicBackgroundContainer, EditorContainerFollowsTheAnimationParameter)
{
    // The editor's container (not paused by its owner) with the parameter at its default (paused).
    auto processor = testsupport::makeProcessor();
    auto* paused = processor->getMainParameters().getParameter ("bgAnimationPaused");
    ASSERT_EQ (paused->getDefaultValue(), 1.0f);
    // Only the default value was needed from this processor; the rig makes its own.
    processor.reset();

    ContainerRig rig (false, 2, true);
    EXPECT_TRUE (rig.container->isShowingSnapshot()) << "default: a still picture";
    ASSERT_NE (rig.style(), nullptr);
    EXPECT_TRUE (rig.style()->isAnimationPaused());
    EXPECT_FALSE (rig.style()->isForcePaused());

    // Off: the live style, animating.
    rig.setParameter ("bgAnimationPaused", 0.0f);
    pump();
    EXPECT_FALSE (rig.container->isShowingSnapshot());
    // Live mode lets the snapshot go, so the next pause has to capture the frame of that moment.
    EXPECT_FALSE (rig.container->getSnapshot().isValid());
    EXPECT_TRUE (rig.container->getBackground()->isVisible());
    EXPECT_FALSE (rig.style()->isAnimationPaused());
    EXPECT_TRUE (rig.style()->isTimerRunning());

    // On again: a fresh snapshot of the current frame.
    rig.setParameter ("bgAnimationPaused", 1.0f);
    pump();
    EXPECT_TRUE (rig.container->isShowingSnapshot());
    EXPECT_TRUE (rig.container->getSnapshot().isValid());
    EXPECT_FALSE (rig.container->getBackground()->isVisible());
    EXPECT_TRUE (rig.style()->isAnimationPaused());
}

TEST (DynamicBackgroundContainer, ThemeChangeInSnapshotModeGivesANewPicture)
{
    // Declared before the rig, so the theme is restored after the container is gone.
    const themetest::DefaultThemeAfterTest restoreTheme;
    ContainerRig rig (true, 1);
    // Copies of a juce::Image share their pixels. The comparison works because a capture makes a
    // new image; drawing into the old one would change this copy too.
    const auto before = rig.container->getSnapshot();

    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (0xff102030);
    seeds.accentPrimary = juce::Colour (0xff20c0a0);
    seeds.accentSecondary = juce::Colour (0xff2060e0);
    Theme::ThemeManager::getInstance().setSeeds (seeds);
    rig.container->refreshTheme(); // as the theme walk calls it
    const auto after = rig.container->getSnapshot();

    ASSERT_TRUE (after.isValid());
    EXPECT_FALSE (sameBytes (before, after));
}

TEST (DynamicBackgroundContainer, RecolouredPictureReachesTheSnapshotThroughTheContentHook)
{
    const themetest::DefaultThemeAfterTest restoreTheme;
    ContainerRig rig (true, 22);
    auto* crossfeed = dynamic_cast<CrossfeedImageBackground*> (rig.container->getBackground());
    ASSERT_NE (crossfeed, nullptr);
    const auto before = rig.container->getSnapshot();

    ThemeSeeds seeds;
    seeds.accentPrimary = juce::Colour (0xffe0a020);
    seeds.accentSecondary = juce::Colour (0xffc02040);
    Theme::ThemeManager::getInstance().setSeeds (seeds);
    pump();
    rig.container->refreshTheme(); // the capture paints the hidden style: its recolouring starts
    // The recolouring finishes later, so the first capture still lacks it. Its result arrives
    // while the loop is pumped, and the snapshot is then taken again without another
    // refreshTheme(). The minute is only an upper limit.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return crossfeed->getNumResultsAccepted() == 1; }, 60000));

    EXPECT_FALSE (sameBytes (before, rig.container->getSnapshot()));
    picturetest::writeScreenshot (rig.container->getSnapshot(), "container-crossfeed-snapshot-amber");
}

TEST (DynamicBackgroundContainer, StyleIndicesOutsideTheListBuildDiamonds)
{
    ContainerRig rig (true, 5);
    ASSERT_NE (dynamic_cast<DotMatrixBackground*> (rig.container->getBackground()), nullptr);

    for (const auto index : { 27, 100, -1 })
    {
        // Called directly, so the index reaches the container without the parameter's conversion.
        // The container keeps the index as given, even though diamonds are built for it.
        rig.container->parameterChanged ("backgroundStyle", (float) index);
        pump();
        EXPECT_EQ (rig.container->getCurrentStyleIndex(), index);
        EXPECT_NE (dynamic_cast<DiamondFieldBackground*> (rig.container->getBackground()), nullptr) << index;
        // Back to the dot matrix, so that the diamonds found in the next round were built for that
        // index and are not left over from this one.
        rig.container->parameterChanged ("backgroundStyle", 5.0f);
        pump();
    }

    // The index already shown rebuilds nothing.
    auto* shown = rig.container->getBackground();
    rig.container->parameterChanged ("backgroundStyle", 5.0f);
    pump();
    EXPECT_EQ (rig.container->getBackground(), shown);
}

TEST (DynamicBackgroundContainer, StyleSetFromAWorkerThreadOnlyPosts)
{
    ContainerRig rig (true, 1);
    auto* before = rig.container->getBackground();

    std::thread automation ([&rig] { rig.setStyle (8); });
    // Joined before the checks: the change has been made in full, but this thread has run no
    // message yet, so only the requested index may differ.
    automation.join();

    EXPECT_EQ (rig.container->getRequestedStyleIndex(), 8);
    EXPECT_EQ (rig.container->getCurrentStyleIndex(), 1) << "nothing is built on the automation thread";
    EXPECT_EQ (rig.container->getBackground(), before);

    pump();
    EXPECT_EQ (rig.container->getCurrentStyleIndex(), 8);
    EXPECT_NE (dynamic_cast<DiagonalStripesBackground*> (rig.container->getBackground()), nullptr);
    EXPECT_TRUE (rig.container->getSnapshot().isValid());
}

TEST (DynamicBackgroundContainer, StyleChangedWhileDetachedIsBuiltWhenReattached)
{
    ContainerRig rig (true, 1);
    rig.parent.removeChildComponent (rig.container.get());

    rig.setStyle (6);
    pump();
    EXPECT_EQ (rig.container->getCurrentStyleIndex(), 1) << "no parent: nothing built yet";
    EXPECT_EQ (rig.container->getRequestedStyleIndex(), 6);

    // Getting a parent builds the requested style at once, with no pump in between.
    rig.parent.addAndMakeVisible (*rig.container);
    EXPECT_EQ (rig.container->getCurrentStyleIndex(), 6);
    EXPECT_NE (dynamic_cast<ConcentricRingsBackground*> (rig.container->getBackground()), nullptr);
    EXPECT_TRUE (rig.container->getSnapshot().isValid());
}

TEST (DynamicBackgroundContainer, FeedsSetEarlierReachTheLaterLabsStyles)
{
    ContainerRig rig (true, 1);
    StereoSampleRing ring (5);
    auto results = std::make_unique<VisualizationResults>();
    // The container keeps both pointers and hands them to the styles it builds later. With a ring
    // set, the grain style also gets an intensity of 0.38 instead of 1.0.
    rig.container->setSampleRing (&ring);
    rig.container->setAnalysisResults (results.get());

    rig.setStyle (21);
    pump();
    auto* grain = dynamic_cast<NoiseGrainBackgroundLabs*> (rig.container->getBackground());
    ASSERT_NE (grain, nullptr);
    EXPECT_EQ (grain->sampleRing, &ring);
    EXPECT_FLOAT_EQ (grain->intensity, 0.38f);

    rig.setStyle (18);
    pump();
    auto* hexagons = dynamic_cast<HexagonalGridBackgroundLabs*> (rig.container->getBackground());
    ASSERT_NE (hexagons, nullptr);
    EXPECT_EQ (hexagons->analysisResults, results.get());

    // Without a metering feed the grain style keeps its full intensity.
    ContainerRig plain (true, 21);
    auto* fullGrain = dynamic_cast<NoiseGrainBackgroundLabs*> (plain.container->getBackground());
    ASSERT_NE (fullGrain, nullptr);
    EXPECT_FLOAT_EQ (fullGrain->intensity, 1.0f);
    EXPECT_EQ (fullGrain->sampleRing, nullptr);
}

TEST (DynamicBackgroundContainer, RoundedClipReachesTheStyleAndZeroSizeCapturesNothing)
{
    ContainerRig rig (true, 3);
    rig.container->roundedClip = true;
    rig.container->cornerRadius = 12.0f;
    // The two fields are plain values; this call passes them on to the style. The snapshot is then
    // captured again, because the one taken earlier has square corners.
    rig.container->applyRoundedClip();
    ASSERT_NE (rig.style(), nullptr);
    EXPECT_TRUE (rig.style()->roundedClip);
    EXPECT_FLOAT_EQ (rig.style()->cornerRadius, 12.0f);

    rig.container->captureSnapshot();
    EXPECT_EQ (rig.container->getSnapshot().getPixelAt (0, 0).getAlpha(), 0) << "the corner lies outside the clip";
    EXPECT_EQ (rig.container->getSnapshot().getPixelAt (120, 80).getAlpha(), 255);

    rig.container->setSize (0, 0);
    EXPECT_FALSE (rig.container->getBackground()->isVisible());
}

TEST (DynamicBackgroundContainer, DestroyedWithAStyleChangeQueuedIsHarmless)
{
    ContainerRig rig (true, 1);
    rig.setStyle (9);
    // The container goes while the style change is still queued, so what runs in the pump must not
    // touch it.
    rig.container.reset();
    pump();
    SUCCEED();
}

TEST (DynamicBackgroundContainer, LastProcessorDestroyedDuringARecolourLeavesNoThread)
{
    const themetest::DefaultThemeAfterTest restoreTheme;
    auto& owner = WorkerThreadOwner::getInstance();
    // Workers left by earlier tests would upset the counts and the thread names checked below.
    ASSERT_TRUE (picturetest::waitForImageWorkers());

    auto processor = testsupport::makeProcessor();
    ASSERT_EQ (TaskDispatcherServices::getInstance().getUseCount(), 1) << "this must be the only processor";

    // A hero layer held in its worker until asked to stop, and a crossfeed recolouring.
    std::atomic<bool> holding { false };
    // Runs in the worker before a layer is rendered, and returns only when the thread is asked to
    // exit. A worker is therefore sure to be busy when the processor goes, and a join without that
    // request would not come back.
    HeroBackground::WaveLayerCache::getInstance().setBeforeRenderHook (
        [&holding]
        {
            holding = true;
            while (! juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (1);
        });

    {
        // Built by hand and not with ContainerRig, which would bring a second processor and whose
        // destructor would wait for the held worker.
        juce::Component parent;
        parent.setSize (200, 140);
        DynamicBackgroundContainer heroContainer (processor->getMainParameters(), true);
        // There is no parent yet, so the index is only noted; the style is built when the
        // container is added below.
        heroContainer.parameterChanged ("backgroundStyle", 25.0f);
        DynamicBackgroundContainer crossfeedContainer (processor->getMainParameters(), true);
        crossfeedContainer.parameterChanged ("backgroundStyle", 22.0f);
        for (auto* container : { &heroContainer, &crossfeedContainer })
        {
            parent.addAndMakeVisible (container);
            container->setBounds (parent.getLocalBounds());
        }

        // A theme change: the crossfeed image recolours when captured, the hero asks for a new layer.
        ThemeSeeds seeds;
        seeds.accentPrimary = juce::Colour (0xff30f0a0);
        seeds.accentSecondary = juce::Colour (0xff3050f0);
        Theme::ThemeManager::getInstance().setSeeds (seeds);
        pump();
        crossfeedContainer.refreshTheme();
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return holding.load(); }));
        EXPECT_GE (owner.getNumRunning(), 1);
    }

    processor.reset(); // the last release cancels and joins every image worker
    // Cleared after the join, when no image worker can still be inside it; the hook refers to the
    // local flag.
    HeroBackground::WaveLayerCache::getInstance().setBeforeRenderHook (nullptr);

    EXPECT_EQ (owner.getNumRunning(), 0);
    // The framework's threads are detached: a joined one may still be listed until the system has reaped it.
    const auto workerListed = []
    {
        for (const auto& name : testsupport::listProcessThreads())
            if (name.startsWith ("Hero wave") || name.startsWith ("Crossfeed image"))
                return true;
        return false;
    };
    // The result is not checked here: the loop below reports by name any worker still listed after
    // 2 seconds.
    testsupport::pumpUntil ([&] { return ! workerListed(); }, 2000);
    for (const auto& name : testsupport::listProcessThreads())
    {
        EXPECT_FALSE (name.startsWith ("Hero wave")) << name;
        EXPECT_FALSE (name.startsWith ("Crossfeed image")) << name;
    }
    // Whatever is still queued runs now, with the containers and the processor gone.
    pump();
}

// The owner hears of every new picture (text over the background follows it), but not of the frames of a live
// style or of a resize that keeps the live style.
TEST (DynamicBackgroundContainer, ThePictureHookReportsNewPicturesOnly)
{
    ContainerRig rig (false, 2, false);
    ASSERT_FALSE (rig.container->isInSnapshotMode());
    int reports = 0;
    rig.container->onPictureChanged = [&reports] { ++reports; };
    // The steps depend on their order, as each starts from the state the one before it left: live,
    // paused, resized while paused, live again, another style. The two resizes use different sizes
    // because setSize() with an unchanged size does nothing.
    const struct
    {
        const char* what;
        std::function<void()> act;
        bool reported;
    } steps[] = {
        { "a resize of the live style", [&] { rig.container->setSize (200, 150); }, false },
        { "frames of the live style", [] { pump (250); }, false },
        { "paused: a snapshot",
          [&]
          {
              rig.setParameter ("bgAnimationPaused", 1.0f);
              pump();
          },
          true },
        { "a resize of the still picture: a new snapshot", [&] { rig.container->setSize (240, 160); }, true },
        { "live again",
          [&]
          {
              rig.setParameter ("bgAnimationPaused", 0.0f);
              pump();
          },
          true },
        { "another style",
          [&]
          {
              rig.setStyle (3);
              pump();
          },
          true },
    };
    for (const auto& step : steps)
    {
        reports = 0;
        step.act();
        // Asks only whether there was a report, since one step may cause several.
        EXPECT_EQ (reports > 0, step.reported) << step.what << ": " << reports;
    }
    // The hook refers to the local counter, which is destroyed before the rig and its container.
    rig.container->onPictureChanged = nullptr;
}
