/*
 * Checks how an InnerColumnComponent places knobs, toggles and foreign rows, by comparing exact
 * rectangles after a resize or a change of order. Knobs and toggles are handed over and owned by
 * the column, while rows stay with the test and are only parented. Without an order the groups
 * stack up from the bottom; with one, the listed ids are placed from the top or the bottom. The
 * last test renders a column with captions in three languages to images for viewing and compares
 * no rectangles.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/InnerColumnComponent.h"
#include "ui/widgets/ToggleButtonContainer.h"

#include <memory>

namespace
{
// Non-owning pointers to components the column owns after fill. They are valid only while the
// column lives and its items have not been cleared.
struct Items
{
    RotaryKnobContainer* knob1 = nullptr;
    RotaryKnobContainer* knob2 = nullptr;
    juce::Component* toggle = nullptr;
};

Items fill (InnerColumnComponent& column, juce::Component& row)
{
    Items items;
    auto knob1 = std::make_unique<RotaryKnobContainer> ("Cutoff");
    auto knob2 = std::make_unique<RotaryKnobContainer> ("Mix");
    auto toggle = std::make_unique<ToggleButtonContainer> ("Regulate");
    // The raw pointers must be taken before the moves below, which leave the unique_ptrs empty.
    items.knob1 = knob1.get();
    items.knob2 = knob2.get();
    items.toggle = toggle.get();
    column.addKnob (std::move (knob1), "cf_cutoff");
    column.addKnob (std::move (knob2), "cf_wetdry");
    column.addToggle (std::move (toggle), "cf_Regulate");
    // The row is passed by address and stays the caller's. Null comes back because a plain
    // component is not a captioned button; the last part of the clear test shows the other result.
    EXPECT_EQ (column.addRowComponent (&row, "row", 30), nullptr);
    return items;
}
} // namespace

TEST (InnerColumnComponent, GroupLayoutStacksFromTheBottom)
{
    ScopedInterfaceFonts fonts;
    InnerColumnComponent column;
    juce::Component row;
    const auto items = fill (column, row);
    column.setBounds (0, 0, 120, 400);

    // m = 5, gap 6: the row's bottom 2m above the card's bottom, then toggle, knob 2, knob 1 above.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (5, 360, 110, 30));
    // Working up from the row's top at 360: 360 - 6 - 40 = 314 for the toggle, 314 - 6 - 100 = 208
    // for knob 2 and 208 - 6 - 100 = 102 for knob 1. Toggles and rows fill the inner width of 120
    // - 2 x 5 = 110, while knobs are 70 wide and sit at the left margin.
    EXPECT_EQ (items.toggle->getBounds(), juce::Rectangle<int> (5, 314, 110, 40));
    EXPECT_EQ (items.knob2->getBounds(), juce::Rectangle<int> (5, 208, 70, 100));
    EXPECT_EQ (items.knob1->getBounds(), juce::Rectangle<int> (5, 102, 70, 100));
    EXPECT_EQ (items.knob1->knobSize, 70);
    EXPECT_EQ (items.knob1->titleHeight, 25);
}

TEST (InnerColumnComponent, OrderedLayoutTopDownLeavesUnnamedItems)
{
    ScopedInterfaceFonts fonts;
    InnerColumnComponent column;
    juce::Component row;
    const auto items = fill (column, row);
    column.setBounds (0, 0, 120, 400);
    // Taken after the first layout, because an item left out of the order is expected to keep
    // whatever bounds it had.
    const auto knob2Before = items.knob2->getBounds();

    column.setTopDown (true);
    // The unknown id is skipped and costs no gap: the toggle spans 10 to 50, knob 1 starts at 56
    // and ends at 156, and the row starts at 162. No resize follows, so setting the order has to
    // lay out at once.
    column.setLayoutOrder ({ "cf_Regulate", "missing", "cf_cutoff", "row" });
    EXPECT_EQ (items.toggle->getBounds(), juce::Rectangle<int> (5, 10, 110, 40));
    EXPECT_EQ (items.knob1->getBounds(), juce::Rectangle<int> (5, 56, 70, 100));
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (5, 162, 110, 30));
    EXPECT_EQ (items.knob2->getBounds(), knob2Before);
}

// The id "global_label" itself triggers the wider gap of 2 x 6 = 12, so renaming it would change
// the spacing. Top down, the label ends at 30 and the row starts at 42. Bottom up, the label's top
// is 170 and the row ends at 158, which puts its top at 128.
TEST (InnerColumnComponent, GlobalLabelRowGetsADoubleGap)
{
    InnerColumnComponent column;
    juce::Component label, row;
    column.addRowComponent (&label, "global_label", 20);
    column.addRowComponent (&row, "row", 30);
    column.setTopDown (true);
    column.setLayoutOrder ({ "global_label", "row" });
    column.setBounds (0, 0, 100, 200);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 10, 90, 20));
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (5, 42, 90, 30));

    // Bottom-up with an order: the first id sits lowest.
    column.setTopDown (false);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 170, 90, 20));
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (5, 128, 90, 30));
}

// The step is the 30 px row height plus the gap of 8. No height is passed with the rows, and they
// come out as high as the toggle height set here.
TEST (InnerColumnComponent, PostDspHostRowsStepBy38)
{
    InnerColumnComponent column;
    column.setMargin (5);
    column.setGap (8);
    column.setToggleHeight (30);
    column.setTopDown (true);
    juce::Component rows[6];
    const char* ids[] = { "vectorscope", "polarSample", "polarLevel", "fft", "spectrogram", "loudness" };
    for (int i = 0; i < 6; ++i)
        column.addRowComponent (&rows[i], ids[i]);
    // The two pointers form a range over the six ids, so the order matches the order of adding.
    column.setLayoutOrder ({ ids, ids + 6 });
    column.setBounds (0, 0, 100, 300);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (rows[i].getBounds(), juce::Rectangle<int> (5, 10 + 38 * i, 90, 30)) << ids[i];
}

TEST (InnerColumnComponent, ClearItemsKeepsRowsAndNullsChangeNothing)
{
    ScopedInterfaceFonts fonts;
    InnerColumnComponent column;
    juce::Component row;
    fill (column, row);
    column.setBounds (0, 0, 120, 400);
    // Two knobs, one toggle and the row.
    EXPECT_EQ (column.getNumChildComponents(), 4);

    // A null component must add neither a child nor a layout entry.
    column.addKnob (nullptr, "none");
    column.addRowComponent (nullptr, "none");
    EXPECT_EQ (column.getNumChildComponents(), 4);

    // Clearing destroys the owned knobs and the toggle but leaves the row parented, as the column
    // does not own it. The row was the lowest item, so its place does not depend on what was above
    // it and stays the same.
    column.clearItems();
    EXPECT_EQ (column.getNumChildComponents(), 1);
    EXPECT_EQ (row.getParentComponent(), &column);
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (5, 360, 110, 30));
    EXPECT_TRUE (column.getKnobs().empty());

    // A row that is a captioned button comes back as one.
    ButtonLabelContainer captioned ("FFT", "View");
    // The returned pointer lets the caller reach the row as a captioned button without a cast of
    // its own.
    EXPECT_EQ (column.addRowComponent (&captioned, "fft"), &captioned);
    column.removeChildComponent (&captioned);
    column.removeChildComponent (&row);
}

TEST (InnerColumnComponent, OverflowKeepsKnobAndToggleHeights)
{
    ScopedInterfaceFonts fonts;
    InnerColumnComponent column;
    juce::Component row;
    const auto items = fill (column, row);
    // The items need 270 px plus three gaps of 6 and 10 px below, 298 in total, but get 150.
    // Heights are not squeezed to fit, so content may run past the column's edge.
    column.setBounds (0, 0, 120, 150);
    EXPECT_EQ (items.knob1->getHeight(), 100);
    EXPECT_EQ (items.toggle->getHeight(), 40);
}

TEST (InnerColumnComponent, ScreenshotCrossfeedColumnInThreeLanguages)
{
    ScopedInterfaceFonts fonts;
    struct Language
    {
        const char* name;
        const char* regulate;
        const char* filter;
        const char* cutoff;
        const char* mix;
    };
    // The captions are UTF-8 bytes written as hex escapes, which is why they go through fromUTF8
    // later. One literal is split in two because a hex escape takes in as many hex digits as
    // follow, and the "b" and "e" of the next letters would be read as part of it.
    const Language languages[] = {
        { "en", "Regulate", "Filter enable", "Cutoff", "Crossfeed" },
        { "de", "Regulierung", "Filter aktivieren", "Grenzfrequenz",
          "\xc3\x9c"
          "bersprechen" },
        { "ru", "\xd0\xa0\xd0\xb5\xd0\xb3\xd1\x83\xd0\xbb\xd0\xb8\xd1\x80\xd0\xbe\xd0\xb2\xd0\xba\xd0\xb0",
          "\xd0\xa4\xd0\xb8\xd0\xbb\xd1\x8c\xd1\x82\xd1\x80",
          "\xd0\xa7\xd0\xb0\xd1\x81\xd1\x82\xd0\xbe\xd1\x82\xd0\xb0 \xd1\x81\xd1\x80\xd0\xb5\xd0\xb7\xd0\xb0",
          "\xd0\xa1\xd0\xbc\xd0\xb5\xd1\x88\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xb8\xd0\xb5" },
    };
    for (const auto& language : languages)
    {
        InnerColumnComponent column;
        auto regulate = std::make_unique<ToggleButtonContainer> (juce::String::fromUTF8 (language.regulate));
        auto filter = std::make_unique<ToggleButtonContainer> (juce::String::fromUTF8 (language.filter));
        regulate->setLayoutStyle (8);
        filter->setLayoutStyle (8);
        regulate->setToggleState (true);
        auto cutoff = std::make_unique<RotaryKnobContainer> (juce::String::fromUTF8 (language.cutoff));
        // The range is set before the value, since a slider clamps a new value to the range it has
        // at that moment.
        cutoff->setRange (300.0, 1200.0, 1.0);
        cutoff->setNumDecimalPlaces (0);
        cutoff->slider.setValue (700.0, juce::sendNotificationSync);
        auto mix = std::make_unique<RotaryKnobContainer> (juce::String::fromUTF8 (language.mix));
        mix->slider.setValue (0.35, juce::sendNotificationSync);
        column.addToggle (std::move (regulate), "cf_Regulate");
        column.addToggle (std::move (filter), "cf_enable_fc");
        column.addKnob (std::move (cutoff), "cf_cutoff");
        column.addKnob (std::move (mix), "cf_wetdry");
        column.setTopDown (true);
        column.setLayoutOrder ({ "cf_Regulate", "cf_enable_fc", "cf_cutoff", "cf_wetdry" });
        column.setBounds (0, 0, 140, 330);
        widgettest::saveScreenshot (widgettest::enlarged (widgettest::paintOver (column, juce::Colour (0xff0c0213)), 2),
                                    juce::String ("column_") + language.name);
    }
}
