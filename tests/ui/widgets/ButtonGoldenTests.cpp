#include "ButtonTestSupport.h"

#include "ui/foundation/FrameBlitCache.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWDualToggle.h"
#include "ui/widgets/HorizontalButtonWToggle.h"
#include "ui/widgets/LabelComponent.h"
#include "ui/widgets/LockButtonComponent.h"
#include "ui/widgets/RotaryKnobContainer.h"
#include "ui/widgets/SegmentedPillControl.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace widgettest;

namespace
{
struct Probe
{
    const char* name;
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
/** Gives every component in the tree that keeps its picture in the direct-blit cache the framework's buffered
    image instead; returns how many it changed. */
int useFrameworkBuffers (juce::Component& component)
{
    int changed = 0;
    if (dynamic_cast<FrameBlit::CachedImage*> (component.getCachedComponentImage()) != nullptr)
    {
        component.setCachedComponentImage (nullptr);
        component.setBufferedToImage (true);
        ++changed;
    }
    for (auto* child : component.getChildren())
        changed += useFrameworkBuffers (*child);
    return changed;
}

/** The widget at a fractional place over a gradient, painted through its parent as a window paints it. */
juce::Image paintInParent (juce::Component& widget, float scale)
{
    struct Parent : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::darkred, 0.0f, 0.0f, juce::Colours::teal,
                                                     (float) getWidth(), (float) getHeight(), false));
            g.fillAll();
        }
    } parent;
    parent.setSize (widget.getWidth() + 14, widget.getHeight() + 10);
    parent.addAndMakeVisible (widget);
    widget.setTopLeftPosition (7, 5);
    auto image = parent.createComponentSnapshot (parent.getLocalBounds(), true, scale);
    parent.removeChildComponent (&widget);
    return image;
}
} // namespace

TEST (ButtonGoldens, BufferedWidgetsDrawAsTheFrameworksBufferedImageDoes)
{
    ScopedInterfaceFonts fonts;
    using Make = std::function<std::unique_ptr<juce::Component>()>;
    const std::vector<std::pair<const char*, Make>> widgets {
        { "pill",
          []
          {
              auto b = std::make_unique<HorizontalButton> ("IIII");
              b->setSize (120, 30);
              b->setToggleState (true, juce::dontSendNotification);
              return b;
          } },
        { "switch",
          []
          {
              auto b = std::make_unique<HorizontalButtonWToggle> ("Graph");
              b->switchVisible = true;
              b->setSize (200, 40);
              return b;
          } },
        { "preset pill",
          []
          {
              auto b = std::make_unique<HorizontalButtonWDualToggle> ("Flat");
              b->chevronVisible = true;
              b->setSize (400, 40);
              return b;
          } },
        { "icon",
          []
          {
              auto b = std::make_unique<ToggleIconButtonComponent>();
              b->setSize (60, 60);
              return b;
          } },
        { "lock",
          []
          {
              auto b = std::make_unique<LockButtonComponent>();
              b->setSize (18, 18);
              return b;
          } },
        { "label",
          []
          {
              auto b = std::make_unique<LabelComponent> ("Crossfeed");
              b->setSize (120, 20);
              return b;
          } },
        { "knob",
          []
          {
              auto b = std::make_unique<RotaryKnobContainer> ("Cutoff");
              b->setSize (90, 110);
              return b;
          } },
    };
    for (const auto& [name, make] : widgets)
        for (auto scale : { 1.0f, 2.0f })
        {
            auto widget = make();
            const auto direct = paintInParent (*widget, scale);
            ASSERT_GT (useFrameworkBuffers (*widget), 0) << name;
            const auto framework = paintInParent (*widget, scale);
            ASSERT_EQ (direct.getBounds(), framework.getBounds());
            int largest = 0;
            for (int y = 0; y < direct.getHeight(); ++y)
                for (int x = 0; x < direct.getWidth(); ++x)
                {
                    const auto p = direct.getPixelAt (x, y), q = framework.getPixelAt (x, y);
                    largest =
                        std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                    std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
                }
            EXPECT_EQ (largest, 0) << name << " at " << scale;
        }
}

TEST (ButtonGoldens, OffFacesShowBackgroundTintedV5)
{
    ScopedInterfaceFonts fonts;
    ASSERT_EQ (ThemeColours::backgroundTintedV5, juce::Colour (0xff0c0213));
    for (const auto& probe : offFaces())
        EXPECT_EQ (hex (probe.paint().getPixelAt (probe.at.x, probe.at.y)), "0xff0c0213") << probe.name;
}

TEST (ButtonGoldens, OffFacesFollowBuiltInThemeNine)
{
    ScopedInterfaceFonts fonts;
    const DefaultThemeAfterTest restore;
    Theme::ThemeManager::getInstance().setSeeds (Theme::getBuiltInThemeSeeds (9));
    const auto face = over (juce::Colours::black, ThemeColours::backgroundTintedV5);
    ASSERT_NE (face, juce::Colour (0xff0c0213));

    for (const auto& probe : offFaces())
    {
        const auto image = probe.paint();
        EXPECT_TRUE (near (image.getPixelAt (probe.at.x, probe.at.y), face, 1)) << probe.name;
        saveScreenshot (enlarged (image, 2),
                        "theme9_" + juce::String (probe.name).replaceCharacter (' ', '_').removeCharacters ("'"));
    }
}
