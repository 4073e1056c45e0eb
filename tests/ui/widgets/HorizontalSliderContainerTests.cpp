/*
 * Drives a HorizontalSliderContainer without a window and checks its value text, track drawing,
 * icon and title layout, typed entry and its effect on a surrounding viewport. Values go in
 * through the inner slider with synchronous notification, so the label and the drawing can be read
 * on the next line. Mouse handlers are called directly with events built here, and the track is
 * painted into an image whose pixels are compared with blended theme colours. Tests that show text
 * or measure it hold a font scope for their whole length, declared before the container so that it
 * outlives it.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/VerticalOnlyViewport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/HorizontalSliderContainer.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

using namespace widgettest;

namespace
{
// Builds a mouse event without real input. The same position serves as current and mouse-down
// point and the drag flag is false, so handlers see a press that has not moved; pass 2 clicks for
// a double click. The component is both event target and originator, which lets a test pretend the
// event began on the inner slider while calling the container's handler.
juce::MouseEvent eventOn (juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    static auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time::getCurrentTime(), position,
                             juce::Time::getCurrentTime(), clicks, false);
}

/** The slider's own drawing at its size over black. */
juce::Image paintTrack (HorizontalSliderContainer& container)
{
    // Calls the look-and-feel directly, so the label, icon and title stay out of the image. The
    // three slider positions are passed as zero, so the drawing has to take the value from the
    // slider itself for the value-dependent pixel checks to hold.
    auto& slider = container.getSlider();
    auto image = backdropImage (slider.getWidth(), slider.getHeight());
    juce::Graphics g (image);
    container.getSliderLookAndFeel().drawLinearSlider (g, 0, 0, slider.getWidth(), slider.getHeight(), 0.0f, 0.0f, 0.0f,
                                                       juce::Slider::LinearHorizontal, slider);
    return image;
}
} // namespace

// The text is the distance from the middle, doubled and given as a percentage: (0.75 - 0.5) x 200
// = +50 and (0.49 - 0.5) x 200 = -2. Exactly 0.5 reads "0%" with no sign.
TEST (HorizontalSliderContainer, BipolarValuesReadAsSignedPercent)
{
    ScopedInterfaceFonts fonts;
    HorizontalSliderContainer container ("Balance");
    container.setBipolar (true);
    struct Case
    {
        double value;
        const char* text;
    };
    for (auto c : { Case { 0.75, "+50%" }, Case { 0.5, "0%" }, Case { 0.25, "-50%" }, Case { 0.51, "+2%" },
                    Case { 0.49, "-2%" } })
    {
        container.getSlider().setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (container.getValueLabel()->getText(), c.text) << c.value;
    }
    // Leaving bipolar mode must rewrite the label at once, since no value change follows. The last
    // case left the slider at 0.49, so the plain two-decimal text is expected.
    container.setBipolar (false);
    EXPECT_EQ (container.getValueLabel()->getText(), "0.49");
}

TEST (HorizontalSliderContainer, BipolarTrackDrawsCentreMarkAndSidedFill)
{
    ScopedInterfaceFonts fonts;
    HorizontalSliderContainer container;
    container.setBipolar (true);
    container.setBounds (0, 0, 200, 20);
    // The expected colours are stacked in painting order: the translucent pill over the black
    // backdrop, then the translucent mark over that result. Blending the mark straight onto black
    // would give a different colour.
    const auto pill = over (juce::Colours::black, ThemeColours::greyMidA30);
    const auto mark = over (pill, ThemeColours::textOnThemeA40V2);

    // At width 200 the centre is x = 100, and 0.503 lies only about 0.6 px right of it. The mark
    // must show at 99 while 97 and 102 are still bare pill, so a value this close to the middle
    // leaves no visible fill beside the mark.
    container.getSlider().setValue (0.503, juce::sendNotificationSync);
    auto image = paintTrack (container);
    EXPECT_TRUE (pixelNear (image, 99, 10, mark));
    EXPECT_TRUE (pixelNear (image, 102, 10, pill));
    EXPECT_TRUE (pixelNear (image, 97, 10, pill));

    // The fill runs from the centre towards the value, here roughly x = 100 to 150. Pixel 120 must
    // therefore differ from the pill and pixel 80 must match it; at 0.25 below the two swap roles.
    container.getSlider().setValue (0.75, juce::sendNotificationSync);
    image = paintTrack (container);
    EXPECT_FALSE (pixelNear (image, 120, 10, pill, 8));
    EXPECT_TRUE (pixelNear (image, 80, 10, pill));
    saveScreenshot (enlarged (paintOver (container, juce::Colour (0xff0c0213)), 3), "slider_bipolar_plus50");

    container.getSlider().setValue (0.25, juce::sendNotificationSync);
    image = paintTrack (container);
    EXPECT_FALSE (pixelNear (image, 80, 10, pill, 8));
    EXPECT_TRUE (pixelNear (image, 120, 10, pill));
    saveScreenshot (enlarged (paintOver (container, juce::Colour (0xff0c0213)), 3), "slider_bipolar_minus50");
}

TEST (HorizontalSliderContainer, IconRowLayout)
{
    ScopedInterfaceFonts fonts;
    HorizontalSliderContainer container ("Volume");
    container.setIconSvg (ToggleIconButtonComponent::defaultIconSvg);
    container.setIconPosition (HorizontalSliderContainer::iconLeft);
    container.setBounds (0, 0, 200, 24);
    // A 20 px icon in a 24 px high row leaves 2 px above and below, with 1 px at the outer side.
    // The slider starts at 25, which is 1 + 20 plus a 4 px gap, and takes the rest of the width.
    EXPECT_EQ (container.getIconBounds(), juce::Rectangle<int> (1, 2, 20, 20));
    EXPECT_EQ (container.getSlider().getX(), 25);
    EXPECT_EQ (container.getSlider().getRight(), 200);
    EXPECT_EQ (container.getValueLabel()->getBounds(), container.getSlider().getBounds());
    ASSERT_NE (container.getIcon(), nullptr);
    // The icon's circle is filled at its edge.
    const auto image = paintOver (container);
    EXPECT_TRUE (pixelNear (image, 11, 4, over (juce::Colours::black, ThemeColours::greyMidA30), 30));

    // The layout is mirrored without another setBounds, so changing the position must lay out
    // again by itself. The icon's x is 200 - 1 - 20 = 179 and the slider ends 4 px before it, at
    // 175.
    container.setIconPosition (HorizontalSliderContainer::iconRight);
    EXPECT_EQ (container.getIconBounds(), juce::Rectangle<int> (179, 2, 20, 20));
    EXPECT_EQ (container.getSlider().getBounds(), juce::Rectangle<int> (0, 0, 175, 24));

    // Text that does not parse as SVG clears the icon that was there instead of keeping the old
    // one.
    container.setIconSvg ("<not svg");
    EXPECT_EQ (container.getIcon(), nullptr);
}

// The title font scales as available width / text width x 14 and stops at 8. Half the width would
// give about 7, so 8 is used; 80 percent gives about 11.2. The wider bounds come second to show
// that the size is worked out from 14 again and not from the already shrunken font.
TEST (HorizontalSliderContainer, TitleFontShrinksButNotBelowEight)
{
    ScopedInterfaceFonts fonts;
    HorizontalSliderContainer container ("A long title for a narrow slider");
    container.setShowTitleLabel (true);
    const auto textWidth = std::ceil (makeFont (14.0f).getStringWidthFloat (container.getTitleLabel().getText()));
    container.setBounds (0, 0, (int) (textWidth / 2.0f), 40);
    EXPECT_FLOAT_EQ (container.getTitleLabel().getFont().getHeight(), 8.0f);
    EXPECT_EQ (container.getTitleLabel().getY(), 40 - 16);
    container.setBounds (0, 0, (int) (textWidth * 0.8f), 40);
    // The expected value repeats the cast to int because the component only gets whole pixels;
    // using 0.8 directly could miss the tolerance.
    EXPECT_NEAR (container.getTitleLabel().getFont().getHeight(), (float) (int) (textWidth * 0.8f) / textWidth * 14.0f,
                 1.0e-3f);
}

TEST (HorizontalSliderContainer, DirectEntryClampsAndEscapeKeeps)
{
    ScopedInterfaceFonts fonts;
    HorizontalSliderContainer container;
    container.setBounds (0, 0, 200, 24);
    auto& slider = container.getSlider();
    slider.setValue (0.4, juce::sendNotificationSync);

    struct Case
    {
        const char* typed;
        double value;
    };
    // Typed numbers are clamped to 0..1, so "1e9" becomes 1 and "-7" becomes 0. Text without a
    // number counts as 0 and does not keep the former value: "abc" follows 0.25 and still has to
    // give 0.
    for (auto c : { Case { "1e9", 1.0 }, Case { "0.25", 0.25 }, Case { "abc", 0.0 }, Case { "-7", 0.0 } })
    {
        container.mouseDoubleClick (eventOn (slider, { 20.0f, 10.0f }, 2));
        auto* editor = container.getDirectEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getName(), "SliderDirectEditor");
        EXPECT_FALSE (container.getValueLabel()->isVisible());
        editor->setText (c.typed);
        // The callback is invoked directly, as no keyboard focus exists here. The editor pointer
        // is read again afterwards, so committing may detach the editor from its parent but must
        // not destroy it inside the callback.
        editor->onReturnKey();
        EXPECT_DOUBLE_EQ (slider.getValue(), c.value) << c.typed;
        EXPECT_EQ (editor->getParentComponent(), nullptr);
        EXPECT_TRUE (container.getValueLabel()->isVisible());
    }

    slider.setValue (0.6, juce::sendNotificationSync);
    // This time the event comes from the container itself, which must open the editor just as one
    // from the slider does. The editor starts with the two-decimal text of the current value.
    container.mouseDoubleClick (eventOn (container, { 20.0f, 10.0f }, 2));
    auto* editor = container.getDirectEditor();
    EXPECT_EQ (editor->getText(), "0.60");
    editor->setText ("0.1");
    editor->onEscapeKey();
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.6);
    EXPECT_EQ (editor->getParentComponent(), nullptr);
    EXPECT_TRUE (container.getValueLabel()->isVisible());

    // The slider's text conversion: two decimals out, clamped in.
    EXPECT_EQ (slider.getTextFromValue (0.5), "0.50");
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("5"), 1.0);
}

// A press must stop the viewport from scrolling on drag, or moving the slider would also move the
// page. The container has to find the viewport through its parents, so it is nested in the content
// before the first event.
TEST (HorizontalSliderContainer, PressInsideAViewportSuspendsDragScrolling)
{
    VerticalOnlyViewport viewport;
    EXPECT_EQ (viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);
    EXPECT_FALSE (viewport.dragScrollSuspended);
    EXPECT_EQ (viewport.savedScrollOnDragMode, juce::Viewport::ScrollOnDragMode::all);

    juce::Component content;
    HorizontalSliderContainer container;
    content.setBounds (0, 0, 200, 600);
    container.setBounds (0, 100, 200, 24);
    content.addAndMakeVisible (container);
    // Passing false leaves ownership with the test, because the content lives on the stack. It is
    // detached again at the end, before the locals are destroyed.
    viewport.setViewedComponent (&content, false);
    viewport.setBounds (0, 0, 200, 200);

    // The slider's own mouse events reach the container.
    container.mouseDown (eventOn (container.getSlider(), { 50.0f, 10.0f }));
    EXPECT_TRUE (viewport.dragScrollSuspended);
    EXPECT_EQ (viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never);

    // Release must bring back the mode saved at the press, which was "all", and not merely clear
    // the flag.
    container.mouseUp (eventOn (container.getSlider(), { 50.0f, 10.0f }));
    EXPECT_FALSE (viewport.dragScrollSuspended);
    EXPECT_EQ (viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);

    // Outside a viewport nothing happens.
    HorizontalSliderContainer loose;
    loose.setDragScrollSuspended (true);
    viewport.setViewedComponent (nullptr, false);
}
