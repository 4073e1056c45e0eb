// What lies under a part of a component, and the text colour that reads over it.
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeRemap.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/widgets/InkLabel.h"
#include "ui/widgets/ReadableTextColour.h"

#include <gtest/gtest.h>

namespace whatliesunder
{
// Checks that a text colour is chosen from what is painted beneath a component, and that a label
// given such a colour keeps it. The first two tests build a small component tree with known
// colours and ask about areas of its strip, once through the chosen text colour and once through
// the painted pixels themselves. The last test needs no tree: it sets an ink on a label, runs the
// theme remap over it and reads the label's text colour back.
constexpr juce::uint32 darkText = 0xff111827, whiteText = 0xffffffff;

struct Filled : juce::Component
{
    explicit Filled (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

/**
    A 100 x 40 root, white with black over its right half (its own paint); inside it, in child order:
    an earlier sibling, black, over (0, 20)-(40, 40); the strip (0, 0)-(100, 40), which paints light grey itself;
    a later sibling, white, over (60, 0)-(100, 40).
*/
struct Tree
{
    struct Root : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            // White has to go first: fillAll covers the whole component and would wipe out a black
            // half painted before it.
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            g.fillRect (50, 0, 50, 40);
        }
    };

    Tree()
    {
        root.setSize (100, 40);
        // The order added is the order painted, back to front, so "earlier" lies beneath the strip
        // and "later" in front of it.
        for (auto* c : { (juce::Component*) &earlier, (juce::Component*) &strip, (juce::Component*) &later })
            root.addAndMakeVisible (c);
        earlier.setBounds (0, 20, 40, 20);
        strip.setBounds (0, 0, 100, 40);
        later.setBounds (60, 0, 40, 40);
    }

    Root root;
    Filled earlier { juce::Colours::black }, strip { juce::Colour (0xffdddddd) }, later { juce::Colours::white };
};
} // namespace whatliesunder

TEST (ReadableTextColour, ReadsWhatTheAncestorsAndEarlierSiblingsPaintUnderTheArea)
{
    using namespace whatliesunder;
    Tree tree;
    // Green is neither of the two text colours, so a fallback can't pass for a real choice.
    const juce::Colour fallback (0xff00ff00);
    struct Case
    {
        const char* what;
        juce::Rectangle<int> area;
        juce::uint32 text;
    };
    // The strip sits at the root's origin, so its coordinates are also the root's. In the last
    // area the earlier sibling blackens 40 x 20 = 800 of 2000 pixels, leaving 1200 white, hence
    // dark text. In the third, counting either the strip's grey or the later sibling's white would
    // lighten a black area.
    const Case cases[] = {
        { "the root's white", { 0, 0, 40, 20 }, darkText },
        { "the earlier sibling's black", { 0, 20, 40, 20 }, whiteText },
        { "the root's black, the later sibling and the strip's own grey left out", { 60, 0, 40, 40 }, whiteText },
        { "white and black, more white than black", { 0, 0, 50, 40 }, darkText },
    };
    for (const auto& c : cases)
        EXPECT_EQ (themetest::hex (readableTextColourOver (tree.strip, c.area, fallback)), themetest::hex (c.text))
            << c.what;

    // The image starts at the area's corner, so its pixel (x, y) shows the root's (30 + x, 10 +
    // y).
    const auto under = paintWhatLiesUnder (tree.strip, { 30, 10, 30, 20 });
    ASSERT_EQ (under.getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
    EXPECT_EQ (themetest::hex (under.getPixelAt (5, 2)), themetest::hex (juce::Colours::white)) << "root at (35, 12)";
    EXPECT_EQ (themetest::hex (under.getPixelAt (5, 15)), themetest::hex (juce::Colours::black))
        << "earlier sibling at (35, 25)";
    EXPECT_EQ (themetest::hex (under.getPixelAt (25, 2)), themetest::hex (juce::Colours::black)) << "root at (55, 12)";
}

TEST (ReadableTextColour, FallsBackWhereTooLittleLiesUnder)
{
    using namespace whatliesunder;
    Tree tree;
    const juce::Colour fallback (0xff00ff00);
    juce::Component parentless;
    // A real size and a non-empty area leave the missing parent as the only reason to fall back.
    parentless.setSize (50, 20);
    EXPECT_EQ (readableTextColourOver (parentless, { 0, 0, 50, 20 }, fallback), fallback) << "no parent";
    EXPECT_EQ (readableTextColourOver (tree.strip, {}, fallback), fallback) << "an empty area";
    EXPECT_EQ (readableTextColourOver (tree.strip, { 100, 0, 50, 40 }, fallback), fallback) << "outside the root";
    // The area spans x 90 to 110 and the root ends at 100, so 10 of 20 columns have something
    // under them; that half is enough to decide.
    EXPECT_EQ (themetest::hex (readableTextColourOver (tree.strip, { 90, 0, 20, 40 }, fallback)),
               themetest::hex (whiteText))
        << "half of it over the root's black";

    // The same area gives white text while this sibling shows; hidden, it uncovers the root's
    // white.
    tree.earlier.setVisible (false);
    EXPECT_EQ (themetest::hex (readableTextColourOver (tree.strip, { 0, 20, 40, 20 }, fallback)),
               themetest::hex (darkText))
        << "a hidden sibling is not under";
}

// A label coloured for what lies under it keeps that colour through the live theme remap, which sets every dark
// label text to the theme's text colour and swaps colour ids that hold an old theme colour.
TEST (InkLabel, KeepsItsInkThroughTheThemeRemap)
{
    using namespace whatliesunder;
    const struct
    {
        const char* what;
        juce::uint32 ink;
    } cases[] = { { "white, an old theme colour", whiteText }, { "dark, below the remap's dark text", 0xff111111 } };
    for (const auto& c : cases)
    {
        InkLabel label;
        label.setInk (juce::Colour (c.ink));
        // Each pair is an old colour and its replacement. Both inks appear as old colours, so an
        // unprotected label would change in either case.
        const Theme::RemapPairs pairs { { whiteText, darkText }, { 0xff111111, whiteText } };
        Theme::remapComponentTree (&label, pairs);
        EXPECT_EQ (themetest::hex (label.findColour (juce::Label::textColourId)), themetest::hex (c.ink)) << c.what;
        // Even with the colour id removed the lookup must still give the ink, not a default.
        label.removeColour (juce::Label::textColourId);
        EXPECT_EQ (themetest::hex (label.findColour (juce::Label::textColourId)), themetest::hex (c.ink)) << c.what;
    }

    InkLabel plain;
    plain.setColour (juce::Label::textColourId, juce::Colour (0xff123456));
    EXPECT_EQ (plain.findColour (juce::Label::textColourId), juce::Colour (0xff123456)) << "no ink: a plain label";
}
