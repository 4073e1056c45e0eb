// The stereo-field views paint the same picture as their checked-in references: fixed input, size and theme,
// at 1x and 2x display scale.
#include "ReferencePicture.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/StereoFieldImages.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace stereopictures
{
/** The first built-in theme with a light background. */
int firstLightTheme()
{
    // Trying a theme makes it the active one, since the luminance is read from the shared palette.
    // The last theme tried stays active afterwards, so callers have to set the seeds they want.
    // Without a light theme the answer is 0.
    for (int i = 0; i < Theme::numBuiltInThemes; ++i)
    {
        Theme::ThemeManager::getInstance().setSeeds (Theme::getBuiltInThemeSeeds (i));
        if (StereoFieldImages::relativeLuminance (ThemeColours::background) > 0.5f)
            return i;
    }
    return 0;
}

/** The component's paint over the theme background, into an image of its size times the scale. */
juce::Image paintAtScale (juce::Component& view, int scale)
{
    // The image is in display pixels: a 400 x 260 view at scale 2 gives 800 x 520. The ground is
    // filled opaque so that translucent parts of the view blend onto a defined colour. Calling
    // paint directly draws the view itself without its child components.
    juce::Image image (juce::Image::ARGB, view.getWidth() * scale, view.getHeight() * scale, true);
    juce::Graphics g (image);
    g.fillAll (ThemeColours::background.withAlpha (1.0f));
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    view.paint (g);
    return image;
}

/** Pairs from a fixed seed, a few of them beyond full scale (clamped onto the plot's edge). */
template <typename Push>
void pushPairs (juce::int64 seed, int count, float spread, Push&& push)
{
    // A generator of its own for each call makes the pairs depend on the seed alone, so two views
    // given the same seed get the same pairs.
    juce::Random random (seed);
    for (int i = 0; i < count; ++i)
    {
        // The first pair and every 97th after it are 1.6 times as loud, 43 of 4096. They can pass
        // full scale when the spread is above 0.625; with 0.56 they stay below 0.9.
        const auto loud = i % 97 == 0 ? 1.6f : 1.0f;
        push ((random.nextFloat() * 2.0f - 1.0f) * spread * loud, (random.nextFloat() * 2.0f - 1.0f) * spread * loud);
    }
}

juce::Image vectorscope (int scale)
{
    VectorscopeComponent scope;
    scope.setSize (300, 300);
    // Activated before the pairs go in, the same order as in the repaint test below.
    scope.setActive (true);
    pushPairs (11, 4096, 1.0f, [&] (float l, float r) { scope.pushSample (l, r); });
    auto image = paintAtScale (scope, scale);
    scope.setActive (false);
    return image;
}

// The same steps as the filled picture but without pairs, so it shows the plot's ground alone.
juce::Image emptyVectorscope (int scale)
{
    VectorscopeComponent scope;
    scope.setSize (300, 300);
    scope.setActive (true);
    auto image = paintAtScale (scope, scale);
    scope.setActive (false);
    return image;
}

/** The polar sample view in one of its forms; without pairs it shows its empty plot. */
juce::Image polarSample (int scale, bool party, bool perspective = false, bool withPairs = true)
{
    // The spark generator belongs to the class and not to one view. Without seeding it here, the
    // sparks would depend on which pictures were painted before.
    PolarSampleComponent::seedSparkRandom (7);
    juce::Component parent;
    PolarSampleComponent view;
    parent.setSize (400, 260);
    parent.addAndMakeVisible (view);
    parent.setVisible (true);
    view.setBounds (0, 0, 400, 260);
    if (party)
        view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
    if (perspective)
        view.set3DMode (1);
    // Quiet pairs, then per tick a few loud ones that throw sparks.
    if (withPairs)
        pushPairs (12, 2048, 0.56f, [&] (float l, float r) { view.pushSample (l, r, -1.0f); });
    // The ticks are called by hand, so a fixed number of steps lies behind the picture instead of
    // however many a running timer would manage. Without pairs they still run, so the empty plot
    // has gone through the same twelve steps.
    for (int tick = 0; tick < 12; ++tick)
    {
        // A seed per tick gives each tick different pairs while the whole sequence stays
        // repeatable.
        if (withPairs)
            pushPairs (100 + tick, 24, 0.9f, [&] (float l, float r) { view.pushSample (l, r, -1.0f); });
        view.timerCallback();
    }
    auto image = paintAtScale (view, scale);
    view.stopTimer();
    return image;
}

// Painting advances the envelopes here, so the number of paints is part of the picture: another
// paint before the last would give a different result from the reference.
juce::Image polarLevel (int scale, bool withPairs = true)
{
    PolarLevelComponent view;
    view.setSize (400, 220);
    if (withPairs)
        pushPairs (13, 1024, 1.0f, [&] (float l, float r) { view.pushSample (l, r); });
    // Two paints: the second shows the envelopes decayed once.
    paintAtScale (view, scale);
    auto image = paintAtScale (view, scale);
    view.stopTimer();
    return image;
}

// The name identifies both the reference picture and the test, so renaming a case means renaming
// its picture too. The function gets the scale and returns the finished image.
struct PictureCase
{
    const char* name;
    bool lightTheme;
    int scale;
    std::function<juce::Image (int)> paint;
};

class StereoViewPicture : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P (StereoViewPicture, MatchesTheReference)
{
    // Puts the default theme back when the test ends, also after a failure, since the theme is
    // shared by the tests of the process.
    const widgettest::DefaultThemeAfterTest restore;
    const auto& c = GetParam();
    // Looking for the light theme sets the palettes anew, also over colours a test before set by hand.
    const auto light = Theme::getBuiltInThemeSeeds (firstLightTheme());
    // The search above has left some theme active, so the wanted seeds are set after it, for the
    // dark cases as well. These take the default seeds.
    Theme::ThemeManager::getInstance().setSeeds (c.lightTheme ? light : ThemeSeeds());
    const auto image = c.paint (c.scale);
    // The comparison answers with a text, so a failed expectation prints what it has to say.
    EXPECT_EQ (testsupport::compareWithReferencePicture (image, c.name), juce::String());
}

// Cases with the same view and theme but different scales paint the same input, so a 2x picture
// differs from its 1x partner through the scale alone.
INSTANTIATE_TEST_SUITE_P (
    Views, StereoViewPicture,
    ::testing::Values (
        PictureCase { "vectorscope-dark-1x", false, 1, vectorscope },
        PictureCase { "vectorscope-dark-2x", false, 2, vectorscope },
        PictureCase { "vectorscope-light-1x", true, 1, vectorscope },
        PictureCase { "vectorscope-light-2x", true, 2, vectorscope },
        PictureCase { "vectorscope-empty-dark-1x", false, 1, emptyVectorscope },
        PictureCase { "vectorscope-empty-dark-2x", false, 2, emptyVectorscope },
        PictureCase { "vectorscope-empty-light-1x", true, 1, emptyVectorscope },
        PictureCase { "polar-sample-dark-1x", false, 1, [] (int s) { return polarSample (s, false); } },
        PictureCase { "polar-sample-dark-2x", false, 2, [] (int s) { return polarSample (s, false); } },
        PictureCase { "polar-sample-light-1x", true, 1, [] (int s) { return polarSample (s, false); } },
        PictureCase { "polar-sample-party-dark-1x", false, 1, [] (int s) { return polarSample (s, true); } },
        PictureCase { "polar-sample-party-dark-2x", false, 2, [] (int s) { return polarSample (s, true); } },
        PictureCase { "polar-sample-party-light-1x", true, 1, [] (int s) { return polarSample (s, true); } },
        PictureCase { "polar-sample-empty-dark-1x", false, 1,
                      [] (int s) { return polarSample (s, false, false, false); } },
        PictureCase { "polar-sample-party-empty-dark-2x", false, 2,
                      [] (int s) { return polarSample (s, true, false, false); } },
        PictureCase { "polar-sample-3d-dark-1x", false, 1, [] (int s) { return polarSample (s, false, true); } },
        PictureCase { "polar-sample-3d-dark-2x", false, 2, [] (int s) { return polarSample (s, false, true); } },
        PictureCase { "polar-sample-3d-light-1x", true, 1, [] (int s) { return polarSample (s, false, true); } },
        PictureCase { "polar-level-dark-1x", false, 1, [] (int s) { return polarLevel (s); } },
        PictureCase { "polar-level-dark-2x", false, 2, [] (int s) { return polarLevel (s); } },
        PictureCase { "polar-level-light-1x", true, 1, [] (int s) { return polarLevel (s); } },
        PictureCase { "polar-level-light-2x", true, 2, [] (int s) { return polarLevel (s); } },
        PictureCase { "polar-level-empty-dark-1x", false, 1, [] (int s) { return polarLevel (s, false); } }),
    [] (const ::testing::TestParamInfo<PictureCase>& param)
    {
        // GoogleTest doesn't accept a dash in a test name. Names must still differ after the
        // dashes have become underscores.
        auto name = juce::String (param.param.name).replaceCharacter ('-', '_');
        return name.toStdString();
    });
/** Pixels of two images of one size that are not the same. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes give -1, which fails a comparison with 0 instead of passing on the
    // part they share.
    if (a.getBounds() != b.getBounds())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}

// The frame keeps its pixels between paints: after other dots, another size or another scale a view paints what a
// new one paints.
TEST (StereoViewRepaint, TheVectorscopeShowsOnlyTheLastDotsAfterOtherDotsAndSizes)
{
    const widgettest::DefaultThemeAfterTest restore;
    VectorscopeComponent used, fresh;
    used.setSize (200, 200);
    used.setActive (true);
    pushPairs (11, 4096, 1.0f, [&] (float l, float r) { used.pushSample (l, r); });
    // The results of these paints are dropped; they fill the view's kept pixels at one size and
    // scale, then at another.
    paintAtScale (used, 1);
    used.setSize (300, 300);
    paintAtScale (used, 2);
    // Switching off and on again has to drop the first batch of pairs. The fresh view never
    // received seed 11, so a dot left over from it would count as a difference.
    used.setActive (false);
    used.setActive (true);
    pushPairs (21, 1024, 0.5f, [&] (float l, float r) { used.pushSample (l, r); });
    fresh.setSize (300, 300);
    fresh.setActive (true);
    pushPairs (21, 1024, 0.5f, [&] (float l, float r) { fresh.pushSample (l, r); });
    // The used view was last painted at 2x, so the first round repeats that scale and the second
    // changes it.
    for (const auto scale : { 2, 1 })
        EXPECT_EQ (differingPixels (paintAtScale (used, scale), paintAtScale (fresh, scale)), 0) << scale;
    used.setActive (false);
    fresh.setActive (false);
}

TEST (StereoViewRepaint, ThePolarSampleShowsOnlyTheLastDotsOfBothKinds)
{
    const widgettest::DefaultThemeAfterTest restore;
    juce::Component parent;
    PolarSampleComponent used, fresh;
    parent.setSize (400, 260);
    parent.addAndMakeVisible (used);
    parent.addAndMakeVisible (fresh);
    parent.setVisible (true);
    // The views start with different sizes; the used one is painted small first and then grown to
    // the size of the fresh one.
    used.setBounds (0, 0, 300, 200);
    fresh.setBounds (0, 0, 400, 260);
    pushPairs (12, 4096, 0.9f, [&] (float l, float r) { used.pushSample (l, r, -1.0f); });
    used.timerCallback();
    paintAtScale (used, 2);
    used.setBounds (0, 0, 400, 260);
    used.timerCallback();
    paintAtScale (used, 2);
    // Ends in the same state as the single call on the fresh view, but with a switch-off between
    // that has to clear the earlier dots.
    used.setActive (true);
    used.setActive (false);
    used.setActive (true);
    fresh.setActive (true);
    // Both views get equal pairs and one tick each, so what remains to differ is the used view's
    // past.
    for (auto* view : { &used, &fresh })
    {
        // Dots on both sides of the baseline's direction: normal and reflected.
        pushPairs (22, 1024, 0.7f, [&] (float l, float r) { view->pushSample (l, r, -1.0f); });
        view->timerCallback();
    }
    EXPECT_EQ (differingPixels (paintAtScale (used, 2), paintAtScale (fresh, 2)), 0);
    used.stopTimer();
    fresh.stopTimer();
}

// The pairs are pushed before the resize and are not pushed again, so this also requires the
// stored levels to be independent of the view's size.
TEST (StereoViewRepaint, ThePolarLevelDrawsItsImagesWholeAfterAResize)
{
    const widgettest::DefaultThemeAfterTest restore;
    PolarLevelComponent used, fresh;
    used.setSize (200, 120);
    fresh.setSize (400, 220);
    for (auto* view : { &used, &fresh })
        pushPairs (13, 1024, 1.0f, [&] (float l, float r) { view->pushSample (l, r); });
    // One paint each keeps the views in step: paints let the envelopes decay, and a missing one
    // would show as a difference that has nothing to do with the resize.
    paintAtScale (used, 2);
    paintAtScale (fresh, 2);
    used.setSize (400, 220);
    EXPECT_EQ (differingPixels (paintAtScale (used, 2), paintAtScale (fresh, 2)), 0);
    used.stopTimer();
    fresh.stopTimer();
}
} // namespace stereopictures
