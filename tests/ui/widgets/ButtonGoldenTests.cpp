/*
 * Checks that the switched-off faces of several button widgets all show one theme colour, first in
 * the default theme and then in built-in theme nine. A shared table pairs each widget's paint
 * function with one pixel inside its face, and both tests walk through it. The widgets are built
 * anew at every paint, so they are created under the theme in force at that moment.
 */
#include "ButtonTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWDualToggle.h"
#include "ui/widgets/HorizontalButtonWToggle.h"
#include "ui/widgets/SegmentedPillControl.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <functional>

using namespace widgettest;

namespace
{
struct Probe
{
    const char* name;
    // Builds, sizes and paints its own widget and returns just the image, so nothing has to
    // outlive the call.
    std::function<juce::Image()> paint;
    juce::Point<int> at; // inside the face, away from text, icon and outline
};

std::vector<Probe> offFaces()
{
    return {
        { "pill button",
          []
          {
              HorizontalButton button ("IIII");
              button.setSize (120, 30);
              return paintButtonOver (button, false, false);
          },
          { 20, 15 } },
        { "switch button's pill",
          []
          {
              HorizontalButtonWToggle button ("Graph");
              button.switchVisible = true;
              button.setSize (200, 40);
              return paintButtonOver (button, false, false);
          },
          { 20, 20 } },
        { "switch",
          []
          {
              // The same button as in the entry before, sampled further right at x = 176 to reach
              // the switch instead of the pill.
              HorizontalButtonWToggle button ("Graph");
              button.switchVisible = true;
              button.setSize (200, 40);
              return paintButtonOver (button, false, false);
          },
          { 176, 20 } },
        { "preset pill",
          []
          {
              HorizontalButtonWDualToggle pill ("Flat");
              pill.chevronVisible = true;
              pill.showActionRow();
              pill.setSize (400, 40);
              return paintButtonOver (pill, false, false);
          },
          { 200, 20 } },
        { "segment",
          []
          {
              SegmentedPillControl pill;
              pill.setSegments ({ "Frequency", "Phase", "Group delay" });
              pill.setSize (300, 28);
              // This control is painted as a whole component, not through paintButton as the other
              // entries are.
              return paintOver (pill);
          },
          { 292, 12 } },
        { "round icon button",
          []
          {
              ToggleIconButtonComponent button;
              button.setSize (60, 60);
              return paintButtonOver (button, false, false);
          },
          { 8, 30 } },
    };
}
} // namespace

TEST (ButtonGoldens, OffFacesShowBackgroundTintedV5)
{
    ScopedInterfaceFonts fonts;
    // Pins the theme value itself first, so a changed default stops the test here instead of
    // failing for every widget.
    ASSERT_EQ (ThemeColours::backgroundTintedV5, juce::Colour (0xff0c0213));
    for (const auto& probe : offFaces())
        EXPECT_EQ (hex (probe.paint().getPixelAt (probe.at.x, probe.at.y)), "0xff0c0213") << probe.name;
}

TEST (ButtonGoldens, OffFacesFollowBuiltInThemeNine)
{
    ScopedInterfaceFonts fonts;
    // Declared before the seeds change, so its destructor also runs when the ASSERT below returns
    // early. The theme manager is a shared instance that outlives this test.
    const DefaultThemeAfterTest restore;
    Theme::ThemeManager::getInstance().setSeeds (Theme::getBuiltInThemeSeeds (9));
    const auto face = over (juce::Colours::black, ThemeColours::backgroundTintedV5);
    // If theme nine had the default's face colour, widgets that ignored the theme change would
    // pass unnoticed.
    ASSERT_NE (face, juce::Colour (0xff0c0213));

    for (const auto& probe : offFaces())
    {
        const auto image = probe.paint();
        EXPECT_TRUE (near (image.getPixelAt (probe.at.x, probe.at.y), face, 1)) << probe.name;
        // Makes a file name of the label: "switch button's pill" becomes
        // "theme9_switch_buttons_pill".
        saveScreenshot (enlarged (image, 2),
                        "theme9_" + juce::String (probe.name).replaceCharacter (' ', '_').removeCharacters ("'"));
    }
}
