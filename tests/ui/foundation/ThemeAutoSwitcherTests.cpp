/*
 * Checks how the theme switcher binds to a state tree and counts theme changes while bound.
 * Switcher and theme manager are single shared instances, so the fixture sets the seeds before
 * each test and undoes binding and seeds afterwards. Theme changes are awaited by pumping messages
 * before the counter is read.
 */
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "ui/foundation/ThemeAutoSwitcher.h"
#include "ui/foundation/ThemePersistence.h"

#include <gtest/gtest.h>

using themetest::hex;

namespace
{
Theme::ThemeManager& manager() { return Theme::ThemeManager::getInstance(); }
ThemeAutoSwitcher& switcher() { return ThemeAutoSwitcher::getInstance(); }

class ThemeAutoSwitcherTest : public ::testing::Test
{
protected:
    void SetUp() override { manager().setSeeds (Theme::getBuiltInThemeSeeds (2)); }
    void TearDown() override
    {
        // Detaching comes first, so the seed reset below is not delivered to a switcher still
        // bound to this test's tree. It must also be harmless when state is no longer bound, as
        // after the last two tests.
        switcher().detachFromState (state);
        manager().setSeeds (ThemeSeeds());
        testsupport::pumpMessages (20);
    }

    juce::ValueTree state { "Parameters" };
};
} // namespace

TEST_F (ThemeAutoSwitcherTest, TheAutoModePropertyNeverChangesTheTheme)
{
    switcher().attachToState (state);
    ASSERT_TRUE (switcher().isAttachedTo (state));
    testsupport::pumpMessages (20);

    const auto seeds = manager().getSeeds();
    const auto accent = ThemeColours::accentPrimaryV11, background = ThemeColours::backgroundTintedV4;
    for (const auto& value : { juce::var (1), juce::var ("night"), juce::var (true) })
    {
        state.setProperty ("theme_auto_mode", value, nullptr);
        // Pumping after each value gives a delayed reaction time to show before the next value
        // replaces it.
        testsupport::pumpMessages (20);
    }
    state.setProperty ("some_other_property", 3, nullptr);
    testsupport::pumpMessages (20);

    EXPECT_TRUE (manager().getSeeds() == seeds);
    EXPECT_EQ (hex (ThemeColours::accentPrimaryV11), hex (accent));
    EXPECT_EQ (hex (ThemeColours::backgroundTintedV4), hex (background));
}

TEST_F (ThemeAutoSwitcherTest, AfterDetachingThemeChangesReachItNoMore)
{
    switcher().attachToState (state);
    // The checks are relative to this reading because the counter belongs to the shared instance.
    const auto seenBefore = switcher().getThemeChangesSeen();
    manager().setSeeds (Theme::getBuiltInThemeSeeds (3));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return switcher().getThemeChangesSeen() == seenBefore + 1; }));

    // Same type name but a separate tree: the binding follows the tree object, not its name.
    juce::ValueTree other ("Parameters");
    switcher().detachFromState (other);
    EXPECT_TRUE (switcher().isAttachedTo (state)) << "detaching another tree leaves the binding";

    switcher().detachFromState (state);
    EXPECT_FALSE (switcher().isAttachedTo (state));
    manager().setSeeds (Theme::getBuiltInThemeSeeds (4));
    // No event marks the absence of a notification, so the test pumps for a fixed time; a late one
    // would make the count seenBefore + 2.
    testsupport::pumpMessages (100);
    EXPECT_EQ (switcher().getThemeChangesSeen(), seenBefore + 1);
}

TEST_F (ThemeAutoSwitcherTest, AttachingAgainMovesTheBindingToTheNewTree)
{
    juce::ValueTree newer ("Parameters");
    switcher().attachToState (state);
    switcher().attachToState (newer);
    EXPECT_FALSE (switcher().isAttachedTo (state));
    EXPECT_TRUE (switcher().isAttachedTo (newer));

    const auto seenBefore = switcher().getThemeChangesSeen();
    manager().setSeeds (Theme::getBuiltInThemeSeeds (5));
    // Waiting for "greater than" lets a double notification through to the exact check below,
    // after a further pump for stragglers.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return switcher().getThemeChangesSeen() > seenBefore; }));
    testsupport::pumpMessages (50);
    EXPECT_EQ (switcher().getThemeChangesSeen(), seenBefore + 1) << "listening once, not once per binding";
    // TearDown detaches only state, so this local tree has to be released here.
    switcher().detachFromState (newer);
}
