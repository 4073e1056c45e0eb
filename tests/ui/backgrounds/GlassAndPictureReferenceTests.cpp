/*
 * Compares painted backgrounds with stored reference pictures at one and two times the scale. Each
 * test resets the theme seeds, sets up one component at a fixed size, renders it over grey through
 * a shared helper and passes the image to the comparison under a name built from the look and the
 * scale. The glass card first captures a drawn scene, while the hero has to wait for its wave
 * layer before its pictures count.
 */
#include "PictureTestSupport.h"
#include "ReferencePicture.h"
#include "TestSupport.h"

#include "ui/backgrounds/CrossfeedImageBackground.h"
#include "ui/backgrounds/FrostedGlassCard.h"
#include "ui/backgrounds/HeroBackground.h"
#include "ui/foundation/ThemeManager.h"

#include <gtest/gtest.h>

namespace glassreference
{
/** A backdrop with detail for the blur to soften: diagonal bands, a bright disc and a dark bar. */
struct Scene : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2050c0), 0.0f, 0.0f, juce::Colour (0xffc04020),
                                                 (float) getWidth(), (float) getHeight(), false));
        g.fillAll();
        g.setColour (juce::Colour (0xfff0e060));
        g.fillEllipse (40.0f, 20.0f, 70.0f, 70.0f);
        g.setColour (juce::Colour (0xff101010));
        g.fillRect (130, 10, 24, 110);
        g.setColour (juce::Colours::white);
        // The lines go on last, across the disc and the bar, each leaning 40 pixels to the right
        // from bottom to top. Their hard edges make a change in the blur easy to see.
        for (int x = 0; x < getWidth(); x += 16)
            g.drawLine ((float) x, (float) getHeight(), (float) x + 40.0f, 0.0f, 2.0f);
    }
};

/** The component painted over a grey backdrop at a display scale. */
juce::Image paintAt (juce::Component& component, float scale)
{
    // The image grows with the scale, so 220 by 140 at scale 2 gives 440 by 280. The software
    // image type keeps rendering off the platform's native image type, whose pixels could differ
    // between systems.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Opaque grey lets translucent parts and cut corners blend with a known colour. It is filled
    // before the scale is applied, so it covers the whole image.
    g.fillAll (juce::Colour (0xff808080));
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace glassreference

TEST (GlassAndPictureReferencePictures, FrostedGlassInItsDefaultAndDrawerLooksAtOneAndTwiceTheScale)
{
    // The theme manager is one instance shared by the process, so default seeds are set here to
    // keep colours left by an earlier test out of the pictures.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    glassreference::Scene scene;
    scene.setSize (220, 140);
    for (const bool drawer : { false, true })
    {
        // A fresh card for each look, so nothing from one carries into the other. The drawer
        // preset is applied before the capture, so both the capture and the painting run with it.
        FrostedGlassCard card;
        card.setSize (220, 140);
        if (drawer)
            card.applyDrawerPreset();
        auto area = scene.getLocalBounds();
        card.captureBackdrop (&scene, area);
        ASSERT_TRUE (card.hasBackdrop());
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto name =
                juce::String ("frosted-glass-") + (drawer ? "drawer" : "default") + "-x" + juce::String ((int) scale);
            // An expectation rather than an assertion, so one picture that differs does not stop
            // the remaining ones from being compared.
            EXPECT_EQ (testsupport::compareWithReferencePicture (glassreference::paintAt (card, scale), name), "")
                << name;
        }
    }
}

TEST (GlassAndPictureReferencePictures, CrossfeedPictureInItsOwnColoursAtOneAndTwiceTheScale)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    CrossfeedImageBackground background;
    background.setSize (380, 339);
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto name = "crossfeed-picture-x" + juce::String ((int) scale);
        EXPECT_EQ (testsupport::compareWithReferencePicture (glassreference::paintAt (background, scale), name), "")
            << name;
    }
    // Runs while the background still exists, so image work is waited for before the component is
    // destroyed.
    EXPECT_TRUE (picturetest::waitForImageWorkers());
}

TEST (GlassAndPictureReferencePictures, HeroSceneInTheDefaultLookAtOneAndTwiceTheScale)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    SondergapHeroBackground hero (HeroBackground::waveArtPreset (2));
    hero.setSize (480, 340);
    // The result of this paint is thrown away. The pictures that count are taken only after the
    // wave layer reports ready, otherwise they could be compared without it.
    glassreference::paintAt (hero, 1.0f);
    // Ends the test if the layer is not ready within the limit, since the comparisons below would
    // then say nothing useful.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return hero.getPainter().isWaveLayerReady(); }, 60000));
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto name = "hero-ripples-x" + juce::String ((int) scale);
        EXPECT_EQ (testsupport::compareWithReferencePicture (glassreference::paintAt (hero, scale), name), "") << name;
    }
    EXPECT_TRUE (picturetest::waitForImageWorkers());
}
