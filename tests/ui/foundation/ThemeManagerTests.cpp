/*
 * Covers what the theme manager does around a change of seeds: when it ignores one, when colours
 * are updated, when listeners hear of it, and how it tracks root components. Palette and colours
 * change inside setSeeds, whereas the change message waits for the message loop, so the tests pump
 * messages before they count callbacks. The manager is shared between tests, and the fixture puts
 * the default seeds back on both sides of each one.
 */
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "ui/foundation/ThemePersistence.h"

#include <gtest/gtest.h>

#include <memory>

using themetest::hex;

namespace
{

// Registers itself for its own lifetime, so the broadcaster has to outlive it.
struct CountingListener : juce::ChangeListener
{
    explicit CountingListener (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~CountingListener() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }

    juce::ChangeBroadcaster& broadcaster;
    int calls = 0;
};

class ThemeManagerTest : public ::testing::Test
{
protected:
    // Going back to the defaults may itself queue a change message. It is delivered here, before a
    // test adds its listener, or it would be counted there.
    void SetUp() override
    {
        themetest::manager().setSeeds (ThemeSeeds());
        testsupport::pumpMessages (10);
    }
    void TearDown() override
    {
        themetest::manager().setSeeds (ThemeSeeds());
        testsupport::pumpMessages (10);
    }
};
} // namespace

TEST_F (ThemeManagerTest, EqualSeedsChangeNothingAndSendNothing)
{
    CountingListener listener (themetest::manager());
    // A copy, not a reference: the slot itself could change under the test.
    const auto before = ThemeColours::accentPrimaryV11;

    auto nearlyEqual = themetest::manager().getSeeds();
    nearlyEqual.sunlightBasePastel += 0.00005f;
    themetest::manager().setSeeds (ThemeSeeds());
    themetest::manager().setSeeds (nearlyEqual);
    // Gives a wrongly sent message time to arrive; without it the count would be zero in any case.
    testsupport::pumpMessages (50);

    EXPECT_EQ (listener.calls, 0);
    // The stored value stays at exactly zero, so the ignored step is not kept for a later
    // comparison.
    EXPECT_EQ (themetest::manager().getSeeds().sunlightBasePastel, 0.0f) << "a step below 0.0001 is not taken";
    EXPECT_EQ (hex (ThemeColours::accentPrimaryV11), hex (before));
}

TEST_F (ThemeManagerTest, TheFlagAloneIsAChangeAndRebuildsThePalette)
{
    CountingListener listener (themetest::manager());
    themetest::manager().setSeeds (themetest::flagOnlySeeds());

    EXPECT_EQ (listener.calls, 0) << "listeners hear of it later, on the message thread";
    EXPECT_EQ (hex (themetest::manager().getPalette()[2]), hex (0xff131313u));
    EXPECT_TRUE (ThemeColours::sunlightPanelBackingEnabled);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return listener.calls > 0; }));
    EXPECT_EQ (listener.calls, 1);
}

TEST_F (ThemeManagerTest, TwoChangesBeforeTheMessageLoopReachEachListenerOnce)
{
    CountingListener first (themetest::manager()), second (themetest::manager());
    // Both messages are pending at once and merge into one callback, by which time the manager
    // already holds the second theme.
    themetest::manager().setSeeds (Theme::getBuiltInThemeSeeds (1));
    themetest::manager().setSeeds (Theme::getBuiltInThemeSeeds (2));
    testsupport::pumpMessages (100);

    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    EXPECT_EQ (hex (themetest::manager().getSeeds().accentPrimary), hex (0xff2563ebu));
}

TEST_F (ThemeManagerTest, RootsAreListedOnceAndDeadOnesDropOut)
{
    auto a = std::make_unique<juce::Component>();
    auto b = std::make_unique<juce::Component>();
    auto c = std::make_unique<juce::Component>();

    themetest::manager().registerRootComponent (a.get());
    themetest::manager().registerRootComponent (b.get());
    // Registering again neither adds an entry nor moves the component behind the others.
    themetest::manager().registerRootComponent (a.get());
    themetest::manager().registerRootComponent (c.get());
    themetest::manager().registerRootComponent (nullptr);
    EXPECT_EQ (themetest::manager().getRootComponents(), (std::vector<juce::Component*> { a.get(), b.get(), c.get() }));

    // Deleted without being unregistered, so the manager has to notice the deletion by itself and
    // must not hand out the old pointer.
    a.reset();
    EXPECT_EQ (themetest::manager().getRootComponents(), (std::vector<juce::Component*> { b.get(), c.get() }));

    auto d = std::make_unique<juce::Component>();
    themetest::manager().registerRootComponent (d.get());
    b.reset();
    themetest::manager().unregisterRootComponent (d.get());
    EXPECT_EQ (themetest::manager().getRootComponents(), (std::vector<juce::Component*> { c.get() }))
        << "unregistering drops the component and the dead entries, keeping the order";

    themetest::manager().unregisterRootComponent (c.get());
    EXPECT_TRUE (themetest::manager().getRootComponents().empty());
}
