/*
 * Checks how a live theme change carries colours that components already hold over to the new
 * theme. The low-level tests hand-write value pairs or diff two lists of ARGB values, then apply
 * the pairs to a component's colour ids or to a whole tree. The fixture tests go through
 * applySeedsLive on registered roots, which has to remap ids, refresh components, save the seeds
 * and call the warm-up hook in one go. The theme manager and the ThemeColours slots are
 * process-wide, so a test that changes seeds must put the defaults back. Comparisons go through
 * hex so that a failure prints readable colours.
 */
#include "ThemeTestSupport.h"
#include "ui/foundation/LiveTextColourTarget.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/foundation/ThemeRemap.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using themetest::hex;

namespace
{

// The theme colours a live change never compares, as the design lists them.
const std::set<std::string> neverRemapped {
    "accentFuchsiaV4",
    "accentIndigoV3",
    "accentMagentaV3",
    "accentMagentaV4",
    "accentMagentaV5",
    "accentPrimaryA30",
    "accentPrimaryA85V5",
    "accentPrimaryA85V7",
    "accentPrimaryA90V2",
    "accentPrimaryA90V3",
    "accentPrimaryBrightA75V4",
    "accentPrimaryBrightA75V5",
    "accentPrimaryDeepA0V2",
    "accentPrimaryDeepA19V2",
    "accentPrimaryDeepV8",
    "accentPrimaryV5",
    "accentPrimaryV9",
    "accentSecondaryV2",
    "accentVioletV5",
    "accentVioletV6",
    "accentVioletV7",
    "backgroundTintedV3",
    "bg060010",
    "bg060010A88",
    "bg060010V7",
    "bg0a0a1a",
    "bg555555V2",
    "blackA56",
    "colour535353",
    "colourFf0000",
    "colourFf9800",
    "colourFfa500",
    "colourFfb84d",
    "greyMid",
    "neutral",
    "orange",
    "panel241031A80V2",
    "panel241031V3",
    "panel3f1e4fA48V2",
    "panel3f1e4fV2",
    "panelSurface",
    "panelTintA34V2",
    "panelTintV2",
    "primaryC315ff",
    "primaryC315ffV2",
    "primaryC315ffV3",
    "primaryDa70d6V3",
    "primaryF702f6",
    "primaryF702f6V3",
    "red",
    "secondary3a7ceaV2",
    "secondary3d0246",
    "secondary3d3d5c",
    "secondary4a0e5c",
    "secondary4caf50",
    "secondary5b15b6V3",
    "secondary5d0366",
    "secondary5d2ea9",
    "secondary5d2ea9V2",
    "secondary650074",
    "secondary650074V3",
    "secondary6b1ae5",
    "secondary7b2cbf",
    "secondary8b00ff",
    "secondary9611ff",
    "secondary9611ffV2",
    "secondary9611ffV4",
    "secondary9611ffV5",
    "secondary9611ffV6",
    "secondary9932ccV3",
    "secondary9d4edd",
    "success",
    "textOnThemeA12V6",
    "textOnThemeA15",
    "textOnThemeA19V5",
    "textOnThemeA25V2",
    "textOnThemeA31",
    "textOnThemeA38V2",
    "textOnThemeA50V2",
    "textOnThemeA70V3",
    "textOnThemeA95V2",
    "textOnThemeCopyV13",
    "textOnThemeCopyV14",
    "textOnThemeCopyV15",
    "textOnThemeCopyV22",
    "textOnThemeCopyV23",
    "textOnThemeCopyV3",
    "textOnThemeCopyV9",
};

// Changes only the background and keeps the other seeds at their defaults, so whatever moves under
// this theme moves because the background turned light.
ThemeSeeds lightSeeds()
{
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (0xfff3f4f6);
    return seeds;
}

// Replaces background, both accents and panel tint while the background stays dark, so colours
// derived from any of the four get a chance to differ from the defaults.
ThemeSeeds otherDarkSeeds()
{
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (0xff101820);
    seeds.accentPrimary = juce::Colour (0xff15c3ff);
    seeds.accentSecondary = juce::Colour (0xffe3511c);
    seeds.panelTint = juce::Colour (0xff198e4e);
    return seeds;
}

// Counts calls instead of setting a flag, so a component that the walk reaches twice shows up as
// 2.
struct Refreshable : juce::Component, Theme::ThemeRefreshable
{
    void refreshTheme() override { ++refreshes; }
    int refreshes = 0;
};

// A label with colour ids of its own that also wants refreshing. It doesn't derive from
// Refreshable, so countRefreshes leaves it out and a test must look at its counter directly.
struct RefreshableLabel : juce::Label, Theme::ThemeRefreshable
{
    void refreshTheme() override { ++refreshes; }
    int refreshes = 0;
};

// A widget that keeps its own text colour, as the theme-aware labels do.
struct FakeLiveText : juce::Component, Theme::LiveTextColourTarget
{
    // An empty result tells the remap that there is no own colour to compare, so the target must
    // be passed over even when its stored colour matches a pair.
    std::optional<juce::Colour> getRemappableTextColour() const override
    {
        // The explicit optional gives both branches one common type; a bare Colour beside nullopt
        // would not compile.
        return hasProvider ? std::nullopt : std::optional<juce::Colour> (colour);
    }
    // Counts as well as stores, so a test can tell an untouched target from one that was handed
    // the colour it already had.
    void applyRemappedTextColour (juce::Colour newColour) override
    {
        colour = newColour;
        ++applied;
    }
    juce::Colour colour;
    bool hasProvider = false;
    int applied = 0;
};

// Registers a root for one test and puts the theme back afterwards.
class ThemeRemapTest : public ::testing::Test
{
protected:
    // Starting from the default seeds lets the tests rely on literal start values such as
    // 0xff1a1a1a for backgroundElevated, whatever theme ran before.
    void SetUp() override { themetest::manager().setSeeds (ThemeSeeds()); }
    void TearDown() override
    {
        for (auto* root : registered)
            themetest::manager().unregisterRootComponent (root);
        // A failed ASSERT leaves a test body early, and an installed hook may then still refer to
        // one of its locals, such as the list of calls. It is cleared before the seeds change
        // again.
        Theme::setThemeWarmUpHook ({});
        themetest::manager().setSeeds (ThemeSeeds());
    }
    // Remembers the root so that TearDown can unregister it. Ownership stays with the test, and a
    // root that is deleted during the test must be taken out of the list by that test.
    void registerRoot (juce::Component& root)
    {
        themetest::manager().registerRootComponent (&root);
        registered.push_back (&root);
    }
    std::vector<juce::Component*> registered;
};

// Sums the counters of a component and all its descendants by recursion. A sum alone can't tell
// one component refreshed twice and another missed from two refreshed once, so the big tree test
// also checks each component.
int countRefreshes (juce::Component& c)
{
    int total = 0;
    if (auto* r = dynamic_cast<Refreshable*> (&c))
        total += r->refreshes;
    for (auto* child : c.getChildren())
        total += countRefreshes (*child);
    return total;
}
} // namespace

// Rebuilds the expected order from the table and compares slot addresses, not colours, because
// several slots can hold the same value. The order matters since the first matching pair wins a
// lookup.
TEST (ThemeRemapSet, BeginsWithTheFiveLeadingColoursThenFollowsTheTableWithoutTheExcludedNames)
{
    const auto& slots = Theme::collectThemeColourSlots();
    // Has to be fatal: the indexing and the begin() + 5 iterators below are only valid with at
    // least five slots.
    ASSERT_GE (slots.size(), 5u);
    EXPECT_EQ (slots[0], &ThemeColours::background);
    EXPECT_EQ (slots[1], &ThemeColours::backgroundElevatedV2);
    EXPECT_EQ (slots[2], &ThemeColours::backgroundTintedV4);
    EXPECT_EQ (slots[3], &ThemeColours::panelSurfaceV2);
    EXPECT_EQ (slots[4], &ThemeColours::bg060010V5);
    EXPECT_EQ (neverRemapped.size(), 88u) << "the design's list names 88 colours";

    // Table order without the five leading slots, which may have rows of their own in the table
    // and would otherwise be expected twice.
    std::vector<const juce::Colour*> expectedTail;
    for (const auto& row : ThemeColours::getRows())
    {
        // Rows of any other kind are expected to stay out of the remap set, whatever their name.
        const bool themeRow = row.kind == ThemeColours::RowKind::theme || row.kind == ThemeColours::RowKind::derived;
        const bool shouldRemap = themeRow && neverRemapped.count (row.name) == 0;
        // Checks the flag on each row, so a wrongly flagged colour is reported by name instead of
        // only as a mismatch of two pointer lists.
        EXPECT_EQ (row.inRemapSet, shouldRemap) << row.name;
        // std::find returns its end iterator, begin() + 5, when the slot is not among the leading
        // five; only then does the slot belong to the tail.
        if (shouldRemap && std::find (slots.begin(), slots.begin() + 5, row.slot) == slots.begin() + 5)
            expectedTail.push_back (row.slot);
    }
    EXPECT_EQ (std::vector<const juce::Colour*> (slots.begin() + 5, slots.end()), expectedTail);
    // A set drops duplicates, so equal sizes mean that each slot address occurs once.
    EXPECT_EQ (std::set<const juce::Colour*> (slots.begin(), slots.end()).size(), slots.size()) << "no slot twice";
}

TEST (ThemeRemapSet, TheTwoAddedRowsFollowTheirRoles)
{
    // These are plain tests without the fixture, so a guard object restores the default theme,
    // also when the test leaves early.
    themetest::DefaultThemeAfterTest restore;
    // The comparison with the palette is made under changed seeds first: a slot stuck at its
    // default literal would pass the checks under the default seeds further down.
    themetest::manager().setSeeds (otherDarkSeeds());
    EXPECT_EQ (hex (ThemeColours::backgroundElevatedV2), hex (themetest::manager().getPalette().backgroundElevated));
    EXPECT_EQ (hex (ThemeColours::panelSurfaceV2), hex (themetest::manager().getPalette().panelSurface));
    themetest::manager().setSeeds (ThemeSeeds());
    // The two literals are entries 1 and 4 of themetest::defaultRoles.
    EXPECT_EQ (hex (ThemeColours::backgroundElevatedV2), hex (0xff1a1a1au));
    EXPECT_EQ (hex (ThemeColours::panelSurfaceV2), hex (0xff1a1a2eu));
}

// Feeds plain ARGB lists to the diff, which compares them index by index, so no theme or component
// is involved.
TEST (ThemeRemapDiff, PairsDifferingOpaqueOrTranslucentValuesInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint32> before, after;
        Theme::RemapPairs expected;
    };
    // Values such as 1u << 24 have alpha 1, the lowest alpha that is still compared; a plain 1
    // would have alpha 0 and be skipped. In the third case 0x00123456 is dropped although its new
    // value differs, while 0x01123456 gives a pair. In the fourth, only index 0 exists in both
    // lists, so 2u << 24 and 3u << 24 give nothing. The last case shows that duplicates of an old
    // value are kept, which leaves the choice between them to the lookup.
    const Case cases[] {
        { "equal values give nothing", { 0xff000001, 0x80000002 }, { 0xff000001, 0x80000002 }, {} },
        { "a changed value gives a pair",
          { 0xff000001, 0x80000002 },
          { 0xff000001, 0x80000003 },
          { { 0x80000002, 0x80000003 } } },
        { "fully transparent old values are never remapped",
          { 0x00123456, 0x01123456 },
          { 0xff000000, 0xff000000 },
          { { 0x01123456, 0xff000000 } } },
        { "only the shorter length counts",
          { 1u << 24, 2u << 24, 3u << 24 },
          { 5u << 24 },
          { { 1u << 24, 5u << 24 } } },
        { "one old value may get several new values, in order",
          { 0xff111111, 0xff111111 },
          { 0xff222222, 0xff333333 },
          { { 0xff111111, 0xff222222 }, { 0xff111111, 0xff333333 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Theme::diffThemeColours (c.before, c.after), c.expected) << c.what;
}

// Three ids cover three outcomes: a match that changes nothing, a match with two candidates, and a
// colour that only the look-and-feel supplies.
TEST (ThemeRemapIds, OnlyExplicitIdsTakeTheFirstMatchingPair)
{
    juce::Label label;
    label.setColour (juce::Label::textColourId, juce::Colour (0xff111111));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0x80aaaaaa));
    // The default look-and-feel's background colour of labels is not set on the label: it stays unset.
    const auto lafBackground = label.findColour (juce::Label::backgroundColourId).getARGB();

    // The text colour stops at the first pair and stays 0xff111111, so 0xff999999 is not used. The
    // outline becomes 0x80bbbbbb, not 0x80cccccc. The last pair matches what findColour reports
    // for the background, so a remap that went by findColour alone would wrongly set that id on
    // the label.
    const Theme::RemapPairs pairs { { 0xff111111, 0xff111111 }, // same value: left alone, and it wins the lookup
                                    { 0xff111111, 0xff999999 },
                                    { 0x80aaaaaa, 0x80bbbbbb },
                                    { 0x80aaaaaa, 0x80cccccc },
                                    { lafBackground, 0xff123456 } };
    Theme::remapColourIds (label, Theme::labelColourIds(), pairs);

    EXPECT_EQ (hex (label.findColour (juce::Label::textColourId)), hex (0xff111111u));
    EXPECT_EQ (hex (label.findColour (juce::Label::outlineColourId)), hex (0x80bbbbbbu));
    // Asks whether the id is set on the label, since findColour also answers with the
    // look-and-feel's colour when it is not.
    EXPECT_FALSE (label.isColourSpecified (juce::Label::backgroundColourId));
}

// Gives every id in each list the old value, then lets the tree walk pick the right list for each
// component type.
TEST (ThemeRemapIds, TextEditorButtonAndComboListsIncludeTheCaretAndPopupIds)
{
    constexpr juce::uint32 oldValue = 0xff204060, newValue = 0xff604020;
    const Theme::RemapPairs pairs { { oldValue, newValue } };

    juce::TextEditor editor;
    juce::TextButton button;
    juce::ComboBox combo;
    for (auto id : Theme::textEditorColourIds())
        editor.setColour (id, juce::Colour (oldValue));
    for (auto id : Theme::textButtonColourIds())
        button.setColour (id, juce::Colour (oldValue));
    for (auto id : Theme::comboBoxColourIds())
        combo.setColour (id, juce::Colour (oldValue));

    // addChildComponent leaves the children invisible, so the test also shows that the walk
    // doesn't depend on visibility.
    juce::Component root;
    root.addChildComponent (editor);
    root.addChildComponent (button);
    root.addChildComponent (combo);
    Theme::remapComponentTree (&root, pairs);

    // The caret id is declared by CaretComponent and the header id below by PopupMenu, yet both
    // are set on the owning editor or combo box, so they are easily forgotten in the lists.
    EXPECT_EQ (hex (editor.findColour (juce::CaretComponent::caretColourId)), hex (newValue));
    EXPECT_EQ (hex (editor.findColour (juce::TextEditor::shadowColourId)), hex (newValue));
    EXPECT_EQ (hex (button.findColour (juce::TextButton::textColourOnId)), hex (newValue));
    EXPECT_EQ (hex (combo.findColour (juce::PopupMenu::headerTextColourId)), hex (newValue));
    EXPECT_EQ (hex (combo.findColour (juce::ComboBox::focusedOutlineColourId)), hex (newValue));
    // The setup loops use the same lists as the remap, so an id dropped from a list would go
    // unnoticed there. The fixed sizes catch it.
    EXPECT_EQ (Theme::textEditorColourIds().size(), 8u);
    EXPECT_EQ (Theme::comboBoxColourIds().size(), 11u);
}

// Both pairs share the old value 0xffabcdef, so the plain target must end at 0xff000001 with
// exactly one call; a second call would mean that the later pair was applied as well.
TEST (ThemeRemapTree, LiveTextTargetsTakeTheirNewColourUnlessTheyHaveAProvider)
{
    const Theme::RemapPairs pairs { { 0xffabcdef, 0xff000001 }, { 0xffabcdef, 0xff000002 } };
    FakeLiveText plain, provided, unmatched;
    plain.colour = provided.colour = juce::Colour (0xffabcdef);
    provided.hasProvider = true;
    unmatched.colour = juce::Colour (0xff00ff00);

    juce::Component root;
    for (auto* c : { &plain, &provided, &unmatched })
        root.addChildComponent (c);
    Theme::remapComponentTree (&root, pairs);

    EXPECT_EQ (hex (plain.colour), hex (0xff000001u));
    EXPECT_EQ (plain.applied, 1);
    EXPECT_EQ (provided.applied, 0);
    EXPECT_EQ (unmatched.applied, 0);
    // A null root must be accepted; reaching the end of the test is the whole check.
    Theme::remapComponentTree (nullptr, pairs);
}

TEST_F (ThemeRemapTest, ALabelWithDarkTextTurnsTextOnThemeEvenWithoutPairs)
{
    juce::Component root;
    juce::Label dark, translucentDark, grey;
    dark.setColour (juce::Label::textColourId, juce::Colour (0xff111111));
    translucentDark.setColour (juce::Label::textColourId, juce::Colour (0x7f111111)); // alpha below one half
    grey.setColour (juce::Label::textColourId, juce::Colour (0xff404040));            // brightness 0.25
    for (auto* l : { &dark, &translucentDark, &grey })
        root.addChildComponent (l);
    registerRoot (root);

    // The empty braces make an invalid ValueTree, so nothing is saved. With no pairs to apply, a
    // changed text colour can only come from the dark-text rule.
    themetest::manager().applySeedsLive ({}, themetest::manager().getSeeds()); // the current seeds: no pairs
    EXPECT_EQ (hex (dark.findColour (juce::Label::textColourId)), hex (ThemeColours::textOnTheme));
    EXPECT_EQ (hex (translucentDark.findColour (juce::Label::textColourId)), hex (0x7f111111u));
    EXPECT_EQ (hex (grey.findColour (juce::Label::textColourId)), hex (0xff404040u));
}

// The ids hold copies of theme colours taken under the default seeds, so they follow the theme
// only if the remap finds their old value.
TEST_F (ThemeRemapTest, IdsHoldingThemeColoursFollowALightThemeAndTransparentOnesStay)
{
    juce::Component root;
    juce::Label label;
    juce::TextButton button;
    label.setColour (juce::Label::backgroundColourId, ThemeColours::backgroundElevated);
    // Alpha 0 before the change, so the diff gives no pair for it and the id has to keep
    // 0x00000000.
    label.setColour (juce::Label::outlineColourId, ThemeColours::fixedTransparentV6);
    button.setColour (juce::TextButton::buttonColourId, ThemeColours::accentSecondaryA26);
    // An excluded colour with its own value nobody else holds: never compared, never changed.
    button.setColour (juce::TextButton::textColourOffId, ThemeColours::secondary4caf50);
    root.addChildComponent (label);
    root.addChildComponent (button);
    registerRoot (root);

    // Makes sure that the excluded colour starts at the literal used in the last check; otherwise
    // that check would say nothing about exclusion.
    ASSERT_EQ (ThemeColours::secondary4caf50.getARGB(), 0xff4caf50u);
    themetest::manager().applySeedsLive ({}, lightSeeds());

    // The slot already holds its new value here, so the id is compared with the colour of the
    // light theme.
    EXPECT_EQ (hex (label.findColour (juce::Label::backgroundColourId)), hex (ThemeColours::backgroundElevated));
    // Without a real change of the slot, the check above would pass even if no id had been
    // remapped.
    EXPECT_NE (hex (ThemeColours::backgroundElevated), hex (0xff1a1a1au));
    EXPECT_EQ (hex (label.findColour (juce::Label::outlineColourId)), hex (0x00000000u));
    EXPECT_EQ (hex (button.findColour (juce::TextButton::buttonColourId)), hex (ThemeColours::accentSecondaryA26));
    EXPECT_EQ (hex (button.findColour (juce::TextButton::textColourOffId)), hex (0xff4caf50u));
}

TEST_F (ThemeRemapTest, ATransparentThemeColourKeepsItsValueInTheId)
{
    // A theme colour that is fully transparent before the change (fed through a snapshot pair list).
    const std::vector<juce::uint32> before { 0x00c315ff, 0xffc315ff };
    // Only the second entry gives a pair: the first old value has alpha 0 and is skipped although
    // its new value differs.
    const std::vector<juce::uint32> after { 0x00ff0000, 0xff00ff00 };
    juce::Label label;
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00c315ff));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0xffc315ff));
    // The label is itself the root of the walk and has no children, so the root's own ids must be
    // remapped too.
    Theme::remapComponentTree (&label, Theme::diffThemeColours (before, after));
    EXPECT_EQ (hex (label.findColour (juce::Label::backgroundColourId)), hex (0x00c315ffu));
    EXPECT_EQ (hex (label.findColour (juce::Label::outlineColourId)), hex (0xff00ff00u));
}

// Works out the expected colour from two snapshots instead of a literal, so it holds whatever
// values the light theme gives.
TEST_F (ThemeRemapTest, OneOldValueWithSeveralNewValuesTakesTheFirstInRemapOrder)
{
    // Several remap colours start at the accent 0xffc315ff and part ways on a light theme.
    constexpr juce::uint32 shared = 0xffc315ff;
    // The snapshots are read with the same index as the slots, so index order is the remap order.
    const auto& slots = Theme::collectThemeColourSlots();
    const auto before = Theme::snapshotThemeColours();

    juce::Label label;
    label.setColour (juce::Label::backgroundColourId, juce::Colour (shared));
    registerRoot (label);
    themetest::manager().applySeedsLive ({}, lightSeeds());
    const auto after = Theme::snapshotThemeColours();

    std::optional<juce::uint32> first;
    std::set<juce::uint32> newValues;
    // Repeats the lookup by hand: the first slot that held the shared value and changed gives the
    // expected colour. Slots that kept the value are passed over, as equal values give no pair.
    for (size_t i = 0; i < slots.size(); ++i)
        if (before[i] == shared && after[i] != shared)
        {
            if (! first)
                first = after[i];
            newValues.insert (after[i]);
        }
    ASSERT_TRUE (first.has_value());
    // With a single new value, taking the first or the last pair would look the same and the test
    // would prove nothing.
    ASSERT_GE (newValues.size(), 2u) << "the case needs two different new values";
    EXPECT_EQ (hex (label.findColour (juce::Label::backgroundColourId)), hex (*first));
}

// The refreshables are nested, a over b over label, so the walk must go on below a component after
// refreshing it. Refreshing doesn't depend on there being any pairs.
TEST_F (ThemeRemapTest, TheCurrentSeedsChangeNoIdButRefreshEveryRefreshableOnce)
{
    juce::Component root;
    Refreshable a, b;
    RefreshableLabel label;
    juce::TextButton button;
    label.setColour (juce::Label::backgroundColourId, ThemeColours::backgroundElevated);
    button.setColour (juce::TextButton::buttonColourId, ThemeColours::accentPrimaryV8);
    root.addChildComponent (a);
    a.addChildComponent (b);
    b.addChildComponent (label);
    root.addChildComponent (button);
    registerRoot (root);

    themetest::manager().applySeedsLive ({}, themetest::manager().getSeeds());
    EXPECT_EQ (a.refreshes, 1);
    EXPECT_EQ (b.refreshes, 1);
    EXPECT_EQ (label.refreshes, 1);
    EXPECT_EQ (hex (label.findColour (juce::Label::backgroundColourId)), hex (0xff1a1a1au));
    EXPECT_EQ (hex (button.findColour (juce::TextButton::buttonColourId)), hex (0xffc315ffu));
}

// 1999 children plus the root make two thousand components, split evenly into refreshables, labels
// and plain components, apart from one extra refreshable: 667, 666 and 666.
TEST_F (ThemeRemapTest, ATreeOfTwoThousandComponentsRefreshesEachRefreshableOnce)
{
    juce::Component root;
    std::vector<std::unique_ptr<juce::Component>> owned;
    juce::Component* parent = &root;
    int refreshables = 0;
    for (int i = 0; i < 1999; ++i)
    {
        std::unique_ptr<juce::Component> c;
        if (i % 3 == 0)
        {
            c = std::make_unique<Refreshable>();
            ++refreshables;
        }
        else if (i % 3 == 1)
        {
            auto label = std::make_unique<juce::Label>();
            label->setColour (juce::Label::backgroundColourId, ThemeColours::backgroundElevated);
            c = std::move (label);
        }
        else
        {
            c = std::make_unique<juce::Component>();
        }
        parent->addChildComponent (*c);
        // Happens for i = 0, 50 and so on up to 1950, so 40 components form a chain below the
        // root. The chain passes through all three kinds: 0 is a refreshable, 50 a plain component
        // and 100 a label.
        if (i % 50 == 0) // some depth as well as width
            parent = c.get();
        // Comes last because the move empties c, which is still needed above as a child and
        // perhaps as the next parent.
        owned.push_back (std::move (c));
    }
    registerRoot (root);

    themetest::manager().applySeedsLive ({}, otherDarkSeeds());

    EXPECT_EQ (countRefreshes (root), refreshables);
    for (auto& c : owned)
    {
        // Fatal checks stop at the first wrong component instead of printing hundreds of failures.
        if (auto* r = dynamic_cast<Refreshable*> (c.get()))
        {
            ASSERT_EQ (r->refreshes, 1);
        }
        else if (auto* l = dynamic_cast<juce::Label*> (c.get()))
        {
            ASSERT_EQ (hex (l->findColour (juce::Label::backgroundColourId)), hex (ThemeColours::backgroundElevated));
        }
    }
}

// The extra component may be inside a registered root, outside all of them, or a root itself. It
// must be walked once in each case.
TEST_F (ThemeRemapTest, TheExtraComponentIsWalkedOnlyWhenOutsideEveryRoot)
{
    juce::Component root;
    Refreshable inside, outside;
    root.addChildComponent (inside);
    registerRoot (root);

    // A count of 2 would mean that the component was walked with its root and then again as the
    // extra one.
    themetest::manager().applySeedsLive ({}, otherDarkSeeds(), &inside);
    EXPECT_EQ (inside.refreshes, 1);

    themetest::manager().applySeedsLive ({}, ThemeSeeds(), &outside);
    EXPECT_EQ (outside.refreshes, 1);
    EXPECT_EQ (inside.refreshes, 2);

    // Now the extra component is a registered root, so its count rises from 1 to 2 and not to 3.
    registerRoot (outside);
    themetest::manager().applySeedsLive ({}, otherDarkSeeds(), &outside);
    EXPECT_EQ (outside.refreshes, 2);
}

TEST_F (ThemeRemapTest, SavesIntoAValidTreeAndCallsTheWarmUpHookOnce)
{
    std::vector<std::tuple<ThemeSeeds, bool, float>> calls;
    Theme::setThemeWarmUpHook ([&calls] (const ThemeSeeds& s, bool themed, float intensity)
                               { calls.emplace_back (s, themed, intensity); });

    // A tree with a type name is valid, so the seeds are written into it; the later call passes a
    // default-constructed tree, which is not.
    juce::ValueTree state ("STATE");
    const auto seeds = otherDarkSeeds();
    themetest::manager().applySeedsLive (state, seeds);

    // Has to be fatal, as the lines below index the first call.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_TRUE (std::get<0> (calls[0]) == seeds);
    EXPECT_TRUE (std::get<1> (calls[0]));
    EXPECT_FLOAT_EQ (std::get<2> (calls[0]), 1.15f);
    EXPECT_TRUE (themetest::manager().getSeeds() == seeds);
    // Reads the seeds back out of the tree, which covers saving and loading together.
    EXPECT_TRUE (Theme::seedsFromSettings (state) == seeds);

    // An invalid tree is left alone; without a hook nothing is called.
    Theme::setThemeWarmUpHook ({});
    themetest::manager().applySeedsLive (juce::ValueTree(), ThemeSeeds());
    EXPECT_EQ (calls.size(), 1u);
    // The theme itself still changes when there is nowhere to save and no hook to call.
    EXPECT_TRUE (themetest::manager().getSeeds() == ThemeSeeds());
}

// A refresh may destroy components that the walk has yet to visit: children of the current
// component in the first case, another registered root in the second.
TEST_F (ThemeRemapTest, ARefreshThatDeletesChildrenOrRootsEndsTheWalkSafely)
{
    struct Deleting : juce::Component, Theme::ThemeRefreshable
    {
        // Destroying a child detaches it from its parent, so the child list shrinks to zero while
        // the walk is at this component.
        void refreshTheme() override { children.clear(); }
        std::vector<std::unique_ptr<Refreshable>> children;
    };

    auto first = std::make_unique<Deleting>();
    for (int i = 0; i < 3; ++i)
    {
        first->children.push_back (std::make_unique<Refreshable>());
        first->addChildComponent (*first->children.back());
    }
    registerRoot (*first);

    struct ClosingRoot : juce::Component, Theme::ThemeRefreshable
    {
        void refreshTheme() override { other.reset(); }
        // Refers to the test's own pointer, so the reset in refreshTheme deletes the root and the
        // test can see the null afterwards.
        std::unique_ptr<juce::Component>& other;
        explicit ClosingRoot (std::unique_ptr<juce::Component>& o) : other (o) {}
    };
    std::unique_ptr<juce::Component> second = std::make_unique<Refreshable>();
    ClosingRoot closer (second);
    // The closing root is registered before the one it deletes, so a walk in registration order
    // still has the deleted root ahead of it.
    registerRoot (closer);
    registerRoot (*second);

    themetest::manager().applySeedsLive ({}, otherDarkSeeds());
    EXPECT_EQ (first->getNumChildComponents(), 0);
    EXPECT_EQ (second, nullptr);
    // The deleted root was registered last, so its pointer is the back entry; another registerRoot
    // after it would make this line drop the wrong one.
    registered.pop_back(); // the deleted root is pruned by the manager
}
