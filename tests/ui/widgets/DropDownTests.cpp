/*
 * Checks a rounded drop-down in three ways: through its selection state and listener calls,
 * through the options its look-and-feel hands to a popup, and through pixels painted into
 * off-screen images. No popup is opened. Menu items are drawn by calling the look-and-feel
 * directly, and user choices are imitated by synchronous changes on the inner combo box, so each
 * result can be read on the next line. The last tests tie the widget to a parameter tree and to
 * the shared theme, whose colours it copies and must be told to copy again.
 */
#include "ParameterHostProcessor.h"
#include "ButtonTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/RoundedDropDownContainer.h"

using namespace widgettest;

namespace
{
/** The least processor that can own a parameter tree. */
struct TreeOwner : public testsupport::ParameterHostProcessor
{
    const juce::String getName() const override { return "tree owner"; }
};

// Keeps the calls in the order they arrive, so a test can check their number as well as their
// content. The container pointers are only compared and are not owned.
struct RecordingListener : RoundedDropDownContainer::Listener
{
    void dropDownSelectionChanged (RoundedDropDownContainer* container, int index) override
    {
        calls.add ({ container, index });
    }
    juce::Array<std::pair<RoundedDropDownContainer*, int>> calls;
};

// A juce::ComboBox shows its text in a child Label that it does not expose, so the label is
// searched for among the children. The result belongs to the box and is null if there is no label,
// which callers assert against before using it.
juce::Label* boxLabel (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// Draws one 200 by 30 item without a menu, so two calls that differ in one argument give pictures
// that differ only by what that argument changes.
juce::Image paintItem (RoundedDropDownContainer& dropDown, const juce::String& text, bool active, bool highlighted,
                       bool ticked = false, bool subMenu = false, const juce::String& shortcut = {})
{
    auto image = backdropImage (200, 30);
    juce::Graphics g (image);
    // The first false says the item is no separator. The two null pointers at the end leave out
    // the icon and a text colour of the item's own.
    dropDown.getDropDownLookAndFeel().drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, active, highlighted, ticked,
                                                         subMenu, text, shortcut, nullptr, nullptr);
    return image;
}
} // namespace

TEST (RoundedDropDown, ItemsSkipEmptyTextsButKeepTheirIds)
{
    ScopedInterfaceFonts fonts;
    RoundedDropDownContainer dropDown;
    EXPECT_EQ (dropDown.getWidth(), 200);
    EXPECT_EQ (dropDown.getHeight(), 30);

    dropDown.setItems ({ "a", "", "c" });
    auto& box = dropDown.getComboBox();
    // Ids are the position in the given list plus one, and an empty text uses up its number
    // without getting a row: "a" has id 1, the gap would be 2, "c" has id 3.
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemId (1), 3);
    // Filling the list selects its first item without a further call.
    EXPECT_EQ (dropDown.getSelectedItemIndex(), 0);
    EXPECT_EQ (dropDown.getItemText (0), "a");
    EXPECT_EQ (dropDown.getItemText (1), "");
    // The index counts positions in the list as given, not rows of the box: "c" is in row 1 but is
    // asked for with 2. The gap and indices outside the list, 3 and -1 here, give an empty text.
    EXPECT_EQ (dropDown.getItemText (2), "c");
    EXPECT_EQ (dropDown.getItemText (3), "");
    EXPECT_EQ (dropDown.getItemText (-1), "");

    dropDown.setItems ({});
    // The reference was taken before the second setItems, so this also relies on the same box
    // being refilled rather than replaced.
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (dropDown.getSelectedItemIndex(), -1);
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (dropDown.getSelectedItemText(), "");
}

TEST (RoundedDropDown, ListenersHearUserChoicesOnlyInsideAParent)
{
    ScopedInterfaceFonts fonts;
    RoundedDropDownContainer dropDown;
    RecordingListener listener;
    dropDown.addListener (&listener);
    dropDown.setItems ({ "Low", "Mid", "High" });
    EXPECT_TRUE (listener.calls.isEmpty()); // setItems tells nobody

    // An index past the end clears the selection silently.
    dropDown.setSelectedItemIndex (5);
    EXPECT_EQ (dropDown.getSelectedItemIndex(), -1);
    EXPECT_TRUE (listener.calls.isEmpty());

    // A choice without a parent reaches nobody.
    dropDown.getComboBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (listener.calls.isEmpty());

    juce::Component parent;
    parent.addAndMakeVisible (dropDown);
    // Id 3 rather than 2 again, because a combo box reports only a real change and 2 is already
    // selected. The listener gets the index, so id 3 arrives as 2.
    dropDown.getComboBox().setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (listener.calls.size(), 1);
    EXPECT_EQ (listener.calls[0].first, &dropDown);
    EXPECT_EQ (listener.calls[0].second, 2);
    EXPECT_EQ (dropDown.getSelectedItemText(), "High");

    dropDown.removeListener (&listener);
    // Moves from id 3 to id 1, so the box does change, and the count stays at one only because the
    // listener has been removed.
    dropDown.getComboBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (listener.calls.size(), 1);
    // The parent is declared after the drop-down and so is destroyed first. The child is taken out
    // by hand before that.
    parent.removeChildComponent (&dropDown);
}

TEST (RoundedDropDown, PopupOpensInsideTheTopLevelComponent)
{
    RoundedDropDownContainer dropDown;
    // Two levels of nesting, so that the immediate parent and the top-level component differ and
    // the parent check below can tell them apart.
    juce::Component window, panel;
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (dropDown);
    auto& box = dropDown.getComboBox();
    auto* label = boxLabel (box);
    ASSERT_NE (label, nullptr);

    const auto options = dropDown.getDropDownLookAndFeel().getOptionsForComboBoxPopupMenu (box, *label);
    EXPECT_EQ (options.getParentComponent(), &window);
    EXPECT_EQ (options.getTargetComponent(), &box);
    // The popup is at least as wide as the box, and its rows are as high as the box's label, so
    // changing the layout of the closed box changes the menu too.
    EXPECT_EQ (options.getMinimumWidth(), box.getWidth());
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), label->getHeight());
    panel.removeChildComponent (&dropDown);
}

TEST (RoundedDropDown, CaptionsInCapitalsStoredTextsAsGiven)
{
    ScopedInterfaceFonts fonts;
    RoundedDropDownContainer dropDown;
    juce::Component parent;
    parent.setSize (240, 60);
    parent.addAndMakeVisible (dropDown);
    dropDown.setBounds (20, 15, 200, 30);

    // The text is given as UTF-8 bytes and needs CharPointer_UTF8, since juce::String reads a
    // plain char pointer as ASCII.
    const juce::String mixedRussian (
        juce::CharPointer_UTF8 ("\xd0\xa1\xd0\xbc\xd0\xb5\xd1\x88\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb9"));
    const juce::String upperRussian (
        juce::CharPointer_UTF8 ("\xd0\xa1\xd0\x9c\xd0\x95\xd0\xa8\xd0\x90\xd0\x9d\xd0\x9d\xd0\xab\xd0\x99"));
    dropDown.setItems ({ "Mixed", "Other", mixedRussian });
    auto* label = boxLabel (dropDown.getComboBox());
    ASSERT_NE (label, nullptr);
    // In a box of 200 by 30 this leaves 8 pixels on the left, 200 - 8 - 172 = 20 on the right, and
    // 1 above and below.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 1, 172, 28));
    EXPECT_EQ (dropDown.getItemText (0), "Mixed");
    EXPECT_EQ (dropDown.getSelectedItemText(), "Mixed");
    EXPECT_EQ (dropDown.getSelectedItemIndex(), 0);

    // The closed box shows capitals: it paints like a box whose item is written in capitals.
    RoundedDropDownContainer capitals;
    // The second tree repeats the sizes and positions of the first, because the two pictures are
    // compared whole and any offset would count as a difference.
    juce::Component capitalsParent;
    capitalsParent.setSize (240, 60);
    capitalsParent.addAndMakeVisible (capitals);
    capitals.setBounds (20, 15, 200, 30);
    capitals.setItems ({ "MIXED", "OTHER", upperRussian });
    EXPECT_TRUE (sameImage (paintOver (parent), paintOver (capitalsParent)));

    // Every later selection too, Cyrillic included, and the selection is still known.
    for (const auto index : { 2, 1 })
    {
        dropDown.setSelectedItemIndex (index);
        capitals.setSelectedItemIndex (index);
        EXPECT_EQ (dropDown.getSelectedItemIndex(), index);
        EXPECT_TRUE (sameImage (paintOver (parent), paintOver (capitalsParent)));
    }
    // The loop ended on index 1. The stored text comes back in its own case although capitals are
    // painted.
    EXPECT_EQ (dropDown.getSelectedItemText(), "Other");
    dropDown.setSelectedItemIndex (2);
    EXPECT_EQ (dropDown.getSelectedItemText(), mixedRussian);
    capitalsParent.removeChildComponent (&capitals);

    // The three pictures are for looking at. Style and enabled state change only now, after the
    // comparisons with the second drop-down, which does not get these changes.
    saveScreenshot (enlarged (paintOver (parent), 2), "drop_down_card");
    dropDown.setPillStyle();
    saveScreenshot (enlarged (paintOver (parent), 2), "drop_down_pill");
    dropDown.setEnabled (false);
    saveScreenshot (enlarged (paintOver (parent), 2), "drop_down_disabled");

    // Popup items: mixed case paints the same as capitals, shortcuts too.
    EXPECT_TRUE (sameImage (paintItem (dropDown, "Mixed", true, false), paintItem (dropDown, "MIXED", true, false)));
    EXPECT_TRUE (sameImage (paintItem (dropDown, "Mixed", true, true, true, true, "Ctrl+m"),
                            paintItem (dropDown, "MIXED", true, true, true, true, "CTRL+M")));
    // Guards the two comparisons above: if no text were drawn at all, they would pass as well.
    EXPECT_FALSE (sameImage (paintItem (dropDown, "Mixed", true, false), paintItem (dropDown, "Other", true, false)));
    parent.removeChildComponent (&dropDown);
}

TEST (RoundedDropDown, PopupItemLooks)
{
    ScopedInterfaceFonts fonts;
    using namespace ThemeColours;
    RoundedDropDownContainer dropDown;

    const auto normal = paintItem (dropDown, "Item", true, false);
    const auto highlighted = paintItem (dropDown, "Item", true, true);
    const auto inactive = paintItem (dropDown, "Item", false, false);
    const auto inactiveHighlighted = paintItem (dropDown, "Item", false, true);

    // Background: x from 1, away from the text at the right end.
    EXPECT_TRUE (near (normal.getPixelAt (190, 15), over (juce::Colours::black, bg060010A55V2)));
    EXPECT_TRUE (near (highlighted.getPixelAt (190, 15), accentPrimaryV19));
    // The leftmost column stays as the backdrop was, so the item's background must not reach x =
    // 0.
    EXPECT_EQ (normal.getPixelAt (0, 15), juce::Colours::black);

    // A highlighted inactive item keeps the normal background and half-alpha text.
    EXPECT_TRUE (sameImage (inactiveHighlighted, inactive));
    EXPECT_FALSE (sameImage (inactive, normal));
    // Glyph edges are blended with the background, so the brightest pixel in the text area is
    // taken as the full text colour. One channel is enough for white text.
    int brightestNormal = 0, brightestInactive = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 10; x < 60; ++x)
        {
            brightestNormal = juce::jmax (brightestNormal, (int) normal.getPixelAt (x, y).getGreen());
            brightestInactive = juce::jmax (brightestInactive, (int) inactive.getPixelAt (x, y).getGreen());
        }
    // Feeds the half-alpha formula below. A background green of 10, for example, would give (255 *
    // 128 + 10 * 127) / 255 = 132 after integer division.
    const auto backgroundGreen = (int) over (juce::Colours::black, bg060010A55V2).getGreen();
    EXPECT_NEAR (brightestNormal, 255, 2);
    // Half alpha of white over the item background: half way between the two, rounded either way.
    EXPECT_NEAR (brightestInactive, (255 * 128 + backgroundGreen * 127) / 255, 2);

    // Separator: the dark row, then the light one, at the middle.
    auto separator = backdropImage (200, 10, juce::Colours::grey);
    {
        juce::Graphics g (separator);
        dropDown.getDropDownLookAndFeel().drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {},
                                                             {}, nullptr, nullptr);
    }
    // In a height of 10 the middle falls between rows 4 and 5. The grey backdrop lets both a
    // darkening and a lightening row show, and at x = 2 it must still be bare, as the line stops
    // short of the edge.
    EXPECT_TRUE (near (separator.getPixelAt (100, 4), over (juce::Colours::grey, fixedBlackA20V5Copy)));
    EXPECT_TRUE (near (separator.getPixelAt (100, 5), over (juce::Colours::grey, fixedWhiteA40V6Copy)));
    EXPECT_EQ (separator.getPixelAt (2, 4), juce::Colours::grey);

    // The menu's surface.
    auto menu = backdropImage (220, 130);
    {
        juce::Graphics g (menu);
        auto& lf = dropDown.getDropDownLookAndFeel();
        // The background goes first because the items are painted over it. They fill y from 10 to
        // 110, so the pixel checked later at y = 120 shows the background alone.
        lf.drawPopupMenuBackground (g, 220, 130);
        lf.drawPopupMenuItem (g, { 4, 10, 212, 30 }, false, true, false, true, false, "Ticked", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 4, 40, 212, 30 }, false, true, true, false, true, "Highlighted", "Ctrl+h", nullptr,
                              nullptr);
        lf.drawPopupMenuItem (g, { 4, 70, 212, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 4, 80, 212, 30 }, false, false, true, false, false, "Inactive", {}, nullptr,
                              nullptr);
    }
    EXPECT_TRUE (
        near (menu.getPixelAt (110, 120), over (juce::Colours::black, bg060010V10.withAlpha ((juce::uint8) 0xd9))));
    saveScreenshot (enlarged (menu, 2), "drop_down_popup");
}

TEST (RoundedDropDown, SurfacesAndColourIds)
{
    ScopedInterfaceFonts fonts;
    using namespace ThemeColours;
    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "One" });
    auto& box = dropDown.getComboBox();
    // The box's own background is fully transparent, which leaves the surface to the container's
    // paint, checked further down.
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), textOnThemeCopyV18);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), textOnThemeCopyV20);
    EXPECT_EQ (dropDown.getDropDownLookAndFeel().findColour (juce::PopupMenu::highlightedBackgroundColourId),
               accentPrimaryV19);

    // Card: both panel fills over the tint gradient at the centre; pill: one fill.
    auto card = backdropImage (200, 30);
    {
        juce::Graphics g (card);
        dropDown.paint (g);
    }
    const auto centre = card.getPixelAt (100, 15);
    // The point checked is the middle of the 200 by 30 area, hence half way between the gradient's
    // two colours. The wider tolerance of 3 leaves room for the rounding of the gradient and of
    // two blends.
    const auto tint = panelTintA34.interpolatedWith (panel3f1e4fA48, 0.5f);
    EXPECT_TRUE (near (centre, over (over (juce::Colours::black, tint), panel241031A40), 3));

    dropDown.setPillStyle();
    EXPECT_EQ (dropDown.getSurfaceStyle(), 2);
    // A fresh backdrop, since the expected colour is a single fill over black and not over what
    // the card painted.
    auto pill = backdropImage (200, 30);
    {
        juce::Graphics g (pill);
        dropDown.paint (g);
    }
    EXPECT_TRUE (near (pill.getPixelAt (100, 15), over (juce::Colours::black, panel241031A40)));
}

TEST (RoundedDropDown, AttachesToAChoiceParameter)
{
    // Declared before the tree, which keeps a reference to its processor, so that the processor is
    // destroyed after it.
    TreeOwner owner;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "backgroundStyle", 1 }, "Background",
                                                              juce::StringArray { "Plain", "Waves", "Stars" }, 0));
    juce::AudioProcessorValueTreeState state (owner, nullptr, "state", std::move (layout));

    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "Plain", "Waves", "Stars" });
    dropDown.attachToParameter (state, "backgroundStyle");
    EXPECT_TRUE (dropDown.isAttached());
    auto* parameter = state.getParameter ("backgroundStyle");
    // Hosts deal in values from 0 to 1. With three choices, index 2 becomes 2 / 2 = 1.0, and index
    // 1 below is stored as 0.5.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
    EXPECT_EQ (dropDown.getSelectedItemIndex(), 2);

    // The drop-down has no parent here, yet the parameter must follow: the attachment does not
    // depend on a parent as the listener calls do.
    dropDown.getComboBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())), 1);

    dropDown.detachFromParameter();
    EXPECT_FALSE (dropDown.isAttached());
    // Index 0 differs from the parameter's 1, so a connection left over after detaching would show
    // in the value.
    dropDown.getComboBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())), 1);
}

TEST (RoundedDropDown, RefreshThemeCopiesTheNewColours)
{
    // The theme manager is one shared instance that outlives the test. Being declared first, this
    // object is destroyed last, after the drop-down.
    const DefaultThemeAfterTest restore;
    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "One" });
    auto seeds = Theme::ThemeManager::getInstance().getSeeds();
    seeds.backgroundBase = juce::Colour (0xfff4f4f6);
    Theme::ThemeManager::getInstance().setSeeds (seeds);
    // Without a real change of the text colour, the checks after the refresh would pass even if
    // nothing had been copied.
    ASSERT_NE (ThemeColours::textOnThemeCopyV18, juce::Colours::white);

    // Copied colour ids keep their values until the refresh.
    auto& box = dropDown.getComboBox();
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::white);
    dropDown.refreshTheme();
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), ThemeColours::textOnThemeCopyV18);
    EXPECT_EQ (dropDown.getDropDownLookAndFeel().findColour (juce::PopupMenu::textColourId),
               ThemeColours::textOnThemeCopyV18);
    // The label has a colour id of its own, so the box's new colour alone does not prove that the
    // visible text changed.
    auto* label = boxLabel (box);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), ThemeColours::textOnThemeCopyV18);
}
