/*
 * Checks that the shortcuts which write straight into a background frame's pixels give the same
 * bytes as the JUCE renderer. One helper paints a callback through a frame cache and returns the
 * target's bytes; another runs the same painter through a frame cache and into a plain image,
 * where the shortcuts have no frame to write to. Most tests repeat this at scales 1, 2 and 1.5,
 * since a fractional scale puts edges between device pixels. Colours, times and random seeds are
 * fixed, so a failure can be repeated.
 */
#include "ui/backgrounds/BackgroundFrameCache.h"
#include "ui/backgrounds/BackgroundPainters.h"
#include "ui/backgrounds/FramePixels.h"
#include "ui/foundation/ThemeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
// In logical units. The device frame is 150 x 110, 300 x 220 or 225 x 165 pixels at the three
// scales, and none of these heights is a multiple of 16, so loops over bands of 16 rows end in a
// short band.
constexpr int finishWidth = 150, finishHeight = 110;

/** The bytes a frame cache draws onto a target of the format at the scale, its frame rendered by render. */
std::vector<juce::uint8> paintThroughCache (const std::function<void (juce::Graphics&)>& render, float scale,
                                            bool opaque, juce::Image::PixelFormat target, int paints = 1,
                                            int width = finishWidth, int height = finishHeight)
{
    // A new cache for each call, so the frame is rendered afresh here and kept just between the
    // paints of this one call.
    BackgroundFrameCache cache;
    juce::Image image (target, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale),
                       true, juce::SoftwareImageType());
    // The target isn't cleared between paints. A translucent frame therefore builds up on it, and
    // two results can be compared only if they were painted the same number of times.
    for (int n = 0; n < paints; ++n)
    {
        // The graphics context ends with each round, so drawing is finished before the pixels are
        // read below.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        cache.paint (g, width, height, 0.25f, opaque, render);
    }

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<juce::uint8> bytes;
    // Copies width times pixel stride from each row and leaves out the padding a row may have at
    // its end, whose bytes are not part of the picture.
    for (int y = 0; y < data.height; ++y)
        bytes.insert (bytes.end(), data.getLinePointer (y), data.getLinePointer (y) + data.width * data.pixelStride);
    return bytes;
}

/** A picture with colour in every row, translucent in the lower half when not opaque. */
void paintPicture (juce::Graphics& g, bool opaque)
{
    // The gradient runs from the top left to the bottom right corner. When not opaque its alpha
    // falls from 0xff to 0x60 along the way, so the shapes laid over it meet many different alphas
    // as well as colours.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f,
                                             opaque ? juce::Colour (0xffc0a0e0) : juce::Colour (0x60c0a0e0),
                                             (float) finishWidth, (float) finishHeight, false));
    g.fillRect (0, 0, finishWidth, finishHeight);
    g.setColour (juce::Colour (0x80ff8040));
    // The fractional position gives the ellipse partly covered edge pixels.
    g.fillEllipse (20.5f, 10.25f, 90.0f, 70.0f);
}

/** The shapes the painters fill straight into the frame: small and large, rounded, a ring and a rotated bar. */
struct ShapeCase
{
    juce::Path path;
    juce::AffineTransform transform;
};

std::vector<ShapeCase> shapeCases()
{
    std::vector<ShapeCase> cases;
    juce::Path dot;
    // Under four pixels wide at scale 1 and off the pixel grid, so nearly every pixel it touches
    // is an edge.
    dot.addEllipse (40.3f, 20.7f, 3.4f, 3.4f);
    cases.push_back ({ dot, {} });
    juce::Path big;
    // Reaches from -30 to 140.25 across and from -12.5 to 127.5 down, so it is clipped at the
    // left, the top and the bottom of the frame.
    big.addEllipse (-30.0f, -12.5f, 170.25f, 140.0f);
    cases.push_back ({ big, {} });
    juce::Path cell;
    // Its top and bottom lie at 41.5 and 51.5, which covers those two rows by half at scale 1 and
    // falls on whole rows at scale 2.
    cell.addRoundedRectangle (juce::Rectangle<float> (64.0f, 41.5f, 28.0f, 10.0f), 2.0f);
    cases.push_back ({ cell, {} });
    juce::Path ring;
    ring.addEllipse (juce::Rectangle<float> (30.0f, 15.0f, 80.0f, 80.0f).expanded (1.75f));
    ring.addEllipse (juce::Rectangle<float> (30.0f, 15.0f, 80.0f, 80.0f).reduced (1.75f));
    // Both ellipses are added in the same direction, so the non-zero rule would fill a disc; the
    // even-odd rule leaves the inner one open. The ring is 3.5 wide, between radii 38.25 and
    // 41.75.
    ring.setUsingNonZeroWinding (false);
    cases.push_back ({ ring, {} });
    juce::Path bar;
    bar.addRectangle (72.0f, -100.0f, 3.0f, 400.0f);
    // The bar is far longer than the frame and turns about the frame's centre, so it crosses from
    // edge to edge as a slanted strip.
    cases.push_back ({ bar, juce::AffineTransform::rotation (0.8126f, 75.0f, 55.0f) });
    return cases;
}

/** The largest difference of two pictures' bytes, or -1 when their sizes differ. */
int largestByteDifference (const std::vector<juce::uint8>& actual, const std::vector<juce::uint8>& expected)
{
    // The callers expect 0, so the -1 for a size mismatch fails them just as a differing byte
    // does.
    if (actual.size() != expected.size())
        return -1;
    int largest = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        largest = juce::jmax (largest, std::abs ((int) actual[i] - (int) expected[i]));
    return largest;
}

/** The bytes of render's picture painted through a frame cache, and drawn by the renderer into a plain image. */
std::pair<std::vector<juce::uint8>, std::vector<juce::uint8>>
paintedBothWays (const std::function<void (juce::Graphics&, BackgroundLayerCache&)>& render, float scale, bool opaque,
                 int width = finishWidth, int height = finishHeight)
{
    // Each way gets a layer cache of its own. With a shared one, a sprite or layer made for the
    // first way could be reused in the second, and the comparison would no longer be between two
    // independent results.
    BackgroundLayerCache direct;
    // The result of the frame cache comes first in the returned pair, the renderer's second; the
    // tests unpack them as actual and expected.
    auto actual = paintThroughCache ([&] (juce::Graphics& g) { render (g, direct); }, scale, opaque, juce::Image::ARGB,
                                     1, width, height);

    BackgroundLayerCache drawn;
    // Same device size, format and clear start as the target inside paintThroughCache, so the two
    // byte vectors line up one to one.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        render (g, drawn);
    }
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<juce::uint8> expected;
    for (int y = 0; y < data.height; ++y)
        expected.insert (expected.end(), data.getLinePointer (y),
                         data.getLinePointer (y) + data.width * data.pixelStride);
    return { std::move (actual), std::move (expected) };
}
} // namespace

TEST (FrameFinishing, SolidShapesStraightIntoTheFrameMatchTheRendererByteForByte)
{
    // The theme manager is a single shared instance, so seeds set by an earlier test would still
    // hold here. The default seeds give every test in this file the same start.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // Five shapes, three scales, two kinds of frame and three colours make 90 comparisons. The
    // colours' alphas are 0x20, 0x9a and 0xff, a faint, a strong and a fully opaque fill.
    for (const auto& shape : shapeCases())
        for (const float scale : { 1.0f, 2.0f, 1.5f })
            for (const bool opaque : { true, false })
                for (const juce::uint32 colour : { 0x20ff40a0u, 0x9a10c0ffu, 0xff336699u })
                {
                    // The reference goes through a frame cache too, over the same picture, so the
                    // way the path is filled is the one thing that differs.
                    const auto expected = paintThroughCache (
                        [&] (juce::Graphics& g)
                        {
                            paintPicture (g, opaque);
                            g.setColour (juce::Colour (colour));
                            g.fillPath (shape.path, shape.transform);
                        },
                        scale, opaque, juce::Image::ARGB);
                    // Starts as false and is set inside the callback, so the check below fails
                    // both when the direct fill is refused and when the cache doesn't run the
                    // callback.
                    bool direct = false;
                    const auto actual = paintThroughCache (
                        [&] (juce::Graphics& g)
                        {
                            paintPicture (g, opaque);
                            direct = FramePixels::fillSolid (g, shape.path, juce::Colour (colour), shape.transform);
                        },
                        scale, opaque, juce::Image::ARGB);
                    EXPECT_TRUE (direct);
                    EXPECT_EQ (actual, expected) << "scale " << scale << " opaque " << opaque;
                }
}

TEST (FrameFinishing, TheDimRunBandByBandMatchesTheRenderersDimOnEveryTarget)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    for (const float scale : { 1.0f, 2.0f, 1.5f })
        for (const bool opaque : { true, false })
            for (const auto target : { juce::Image::ARGB, juce::Image::RGB })
            {
                // Black at alpha 0x40 takes away about a quarter: a channel of 200 on an opaque
                // pixel ends near 150.
                const auto dimmedByRenderer = [&] (juce::Graphics& g)
                {
                    paintPicture (g, opaque);
                    g.setColour (juce::Colour (0x40000000));
                    g.fillRect (0, 0, finishWidth, finishHeight);
                };
                const auto dimmed = [&] (juce::Graphics& g)
                {
                    paintPicture (g, opaque);
                    // Without a direct frame the dim could fall back to the renderer, and the
                    // comparison would then set the renderer against itself.
                    EXPECT_NE (BackgroundFrameCache::getDirectFrame (g, finishWidth, finishHeight), nullptr);
                    BackgroundPainters::paintDim (g, finishWidth, finishHeight);
                };
                // Run for an RGB target as well as an ARGB one, so the finished frame also has to
                // arrive unchanged on a target that has no alpha.
                EXPECT_EQ (paintThroughCache (dimmed, scale, opaque, target),
                           paintThroughCache (dimmedByRenderer, scale, opaque, target))
                    << "scale " << scale << " opaque " << opaque;
                // Later paints draw the kept frame: it was dimmed once.
                EXPECT_EQ (paintThroughCache (dimmed, scale, opaque, target, 3),
                           paintThroughCache (dimmedByRenderer, scale, opaque, target, 3))
                    << "scale " << scale << " opaque " << opaque << ", painted three times";
            }
}

TEST (FrameFinishing, ASecondLastPassRunsAfterTheFirst)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    for (const float scale : { 1.0f, 2.0f })
    {
        // Two fills in a row, so white goes from 255 to about 191 and then to about 143.
        const auto expected = paintThroughCache (
            [&] (juce::Graphics& g)
            {
                paintPicture (g, true);
                g.setColour (juce::Colour (0x40000000));
                g.fillRect (0, 0, finishWidth, finishHeight);
                g.fillRect (0, 0, finishWidth, finishHeight);
            },
            scale, true, juce::Image::ARGB);
        // Both passes are the same dim, so their order can't show here; what shows is a pass that
        // is lost, merged into the other or run on pixels the first has not dimmed yet.
        const auto actual = paintThroughCache (
            [&] (juce::Graphics& g)
            {
                paintPicture (g, true);
                BackgroundPainters::paintDim (g, finishWidth, finishHeight);
                BackgroundPainters::paintDim (g, finishWidth, finishHeight);
            },
            scale, true, juce::Image::ARGB);
        EXPECT_EQ (actual, expected) << "scale " << scale;
    }
}

// At full opacity: below it the frame's blend of the sprite's scaled planes and the renderer's draw at an opacity
// may round a channel differently by one.
TEST (FrameFinishing, SpritesBlendedStraightIntoTheFrameMatchTheirDrawnImage)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // Draws at whatever origin it is given, so the same outline can go into a sprite's own image
    // or be placed elsewhere.
    const auto outline = [] (juce::Graphics& g, juce::Point<float> origin) {
        g.drawRoundedRectangle ({ origin.x, origin.y, 28.0f, 10.0f }, 3.0f, 1.0f);
    };
    for (const float scale : { 1.0f, 2.0f })
        for (const bool opaque : { true, false })
            for (const juce::uint32 argb : { 0xff9ca3afu, 0xff4c1d95u })
            {
                const auto colour = juce::Colour (argb);
                const auto sprites = [&] (juce::Graphics& g, BackgroundLayerCache& layers)
                {
                    // All four share one slot, one colour and one size, so a sprite made for the
                    // first can serve the rest. The steps are whole numbers, 32 across and 13
                    // down, so the fractions .25 and .5 of the first origin stay the same for the
                    // others.
                    for (int k = 0; k < 4; ++k)
                        layers.drawSprite (g, BackgroundLayerCache::firstFreeSlot, colour,
                                           { 3.25f + 32.0f * (float) k, 20.5f + 13.0f * (float) k }, { 28.0f, 10.0f },
                                           outline);
                };

                // Drawn into a plain image, the sprite's image is drawn by the renderer.
                const auto [actual, expected] = paintedBothWays (
                    [&] (juce::Graphics& g, BackgroundLayerCache& layers)
                    {
                        paintPicture (g, opaque);
                        sprites (g, layers);
                    },
                    scale, opaque);
                // The colour is part of the message, as the two outlines differ in nothing else.
                EXPECT_EQ (actual, expected) << "scale " << scale << " opaque " << opaque << " colour "
                                             << juce::String::toHexString ((int) argb);
            }
}

TEST (FrameFinishing, BaseAndGlowsInOnePassMatchTheRendererByteForByte)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // Glows inside, across the edges and far outside the frame, one larger than the frame.
    const BackgroundLayerCache::Glow glows[] = {
        { BackgroundLayerCache::firstFreeSlot, juce::Colour (0x30c040ff), 40.3f, 30.6f, 50.0f },
        { BackgroundLayerCache::firstFreeSlot + 1, juce::Colour (0x5520ff80), 140.0f, 100.2f, 35.5f },
        { BackgroundLayerCache::firstFreeSlot + 2, juce::Colour (0x18ffffff), 75.0f, 55.0f, 160.0f },
        { BackgroundLayerCache::firstFreeSlot + 3, juce::Colour (0x80ff2020), -60.0f, 20.0f, 30.0f },
        { BackgroundLayerCache::firstFreeSlot + 4, juce::Colour (0xff4080ff), 10.0f, 120.0f, 12.25f },
    };
    // The second base, a default juce::Colour, is transparent black, which leaves the picture
    // below visible. The glow centred at -60 with radius 30 ends at -30, so it must leave no trace
    // on the frame.
    for (const float scale : { 1.0f, 2.0f, 1.5f })
        for (const bool opaque : { true, false })
            for (const auto base : { juce::Colour (0xff102030), juce::Colour() })
            {
                const auto render = [&] (juce::Graphics& g, BackgroundLayerCache& layers)
                {
                    // An opaque base would cover the picture, so the picture is painted just when
                    // the base is clear and the glows need something to blend with.
                    if (base.getAlpha() == 0)
                        paintPicture (g, opaque);
                    // The glows sit in slots of their own, one after another from the first free
                    // one, so none replaces another's sprite within a pass.
                    layers.drawGlows (g, finishWidth, finishHeight, base, glows, std::size (glows));
                };

                // Drawn into a plain image, the base is a fill and each glow's sprite is drawn by the renderer.
                const auto [actual, expected] = paintedBothWays (render, scale, opaque);
                EXPECT_EQ (actual, expected)
                    << "scale " << scale << " opaque " << opaque << " base " << base.toString();
            }
}

TEST (FrameFinishing, BokehBaseAndCirclesBandByBandMatchTheRendererByteForByte)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    BackgroundPainters::BokehColours colours {
        juce::Colour (0xff101828), juce::Colour (0xff301040), {}, juce::Colour (0x00101828), juce::Colour (0xff000000)
    };
    // Gives neighbouring circles clearly different colours, (40, 200, 90) and then (60, 185, 103),
    // so circles drawn in another order would change the pixels where they overlap.
    for (size_t k = 0; k < colours.circles.size(); ++k)
        colours.circles[k] =
            juce::Colour ((juce::uint8) (40 + 20 * k), (juce::uint8) (200 - 15 * k), (juce::uint8) (90 + 13 * k));
    // Phases where circles cross the edges, grow past the frame and overlap; the frame keeps alpha.
    for (const float t : { 0.0f, 1.7f, 12.9f, 40.25f })
        for (const float scale : { 1.0f, 2.0f, 1.5f })
            for (const bool opaque : { false })
            {
                const auto [actual, expected] = paintedBothWays (
                    [&] (juce::Graphics& g, BackgroundLayerCache& layers)
                    { BackgroundPainters::paintBokeh (g, finishWidth, finishHeight, t, colours, layers); },
                    scale, opaque);
                // Compares through the largest difference rather than the vectors, so a failure
                // prints a single number that says how far off the bytes are. At scale 2 each
                // vector holds 264000 bytes.
                EXPECT_EQ (largestByteDifference (actual, expected), 0)
                    << "t " << t << " scale " << scale << " opaque " << opaque;
            }
}

TEST (FrameFinishing, TallShapesFilledBandByBandMatchTheRendererByteForByte)
{
    // Rings, discs, a star with crossing edges and rotated bars over most rows: their tables go a band at a time.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // The fixed seed gives the same 18 shapes on every run. The branches below draw different
    // numbers of values, so a draw added to one of them changes the shapes of the rounds after it.
    juce::Random random (5);
    for (int round = 0; round < 18; ++round)
    {
        // The scale repeats every three rounds and the kind of shape every four, so the first
        // twelve rounds meet each pairing once. Round 5, for example, is a disc at scale 1.5.
        const float scale = round % 3 == 0 ? 1.0f : (round % 3 == 1 ? 2.0f : 1.5f);
        const float cx = random.nextFloat() * 150.0f, cy = random.nextFloat() * 110.0f;
        // Between 40 and 160, so the shapes reach over most of the 110 rows wherever their centre
        // falls.
        const float r = 40.0f + random.nextFloat() * 120.0f;
        juce::Path path;
        juce::AffineTransform transform;
        if (round % 4 == 0)
        {
            // Between 1 and 4. Half of it goes outwards and half inwards, so r stays the middle
            // line of the ring.
            const float thickness = 1.0f + random.nextFloat() * 3.0f;
            path.addEllipse (juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r).expanded (thickness * 0.5f));
            path.addEllipse (juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r).reduced (thickness * 0.5f));
            path.setUsingNonZeroWinding (false);
        }
        else if (round % 4 == 1)
            path.addEllipse (cx - r, cy - 0.7f * r, 2.0f * r, 1.4f * r);
        else if (round % 4 == 2)
            path.addStar ({ cx, cy }, 7, 0.3f * r, r, 0.4f);
        else
        {
            // A bar 3.5 wide and 300 long, turned about the random centre, so its angle differs
            // from round to round.
            path.addRectangle (cx - 2.0f, -80.0f, 3.5f, 300.0f);
            transform = juce::AffineTransform::rotation (random.nextFloat() * 3.0f, cx, cy);
        }
        for (const bool opaque : { true, false })
        {
            // Follows the parity of the round, and so the kind of shape: rings and stars get the
            // fainter colour, discs and bars the stronger one.
            const juce::uint32 colour = round % 2 == 0 ? 0x5530c0ffu : 0xe0ff8020u;
            const auto expected = paintThroughCache (
                [&] (juce::Graphics& g)
                {
                    paintPicture (g, opaque);
                    g.setColour (juce::Colour (colour));
                    g.fillPath (path, transform);
                },
                scale, opaque, juce::Image::ARGB);
            // Declared inside the loop, so a fill that succeeded for the opaque frame can't hide a
            // refusal for the translucent one.
            bool direct = false;
            const auto actual = paintThroughCache (
                [&] (juce::Graphics& g)
                {
                    paintPicture (g, opaque);
                    direct = FramePixels::fillSolid (g, path, juce::Colour (colour), transform);
                },
                scale, opaque, juce::Image::ARGB);
            EXPECT_TRUE (direct);
            EXPECT_EQ (actual, expected) << "round " << round << " scale " << scale << " opaque " << opaque;
        }
    }
}

TEST (FrameFinishing, OrbsOverTheBaseBandByBandMatchTheRendererByteForByte)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // The colours are opaque and all differ, so mixing up two of them on one of the two ways would
    // change the bytes.
    const BackgroundPainters::AtmosphericColours colours {
        juce::Colour (0xff0c0818),
        { juce::Colour (0xff6a2c91), juce::Colour (0xff2a1040), juce::Colour (0xffb0306a), juce::Colour (0xff7048e8),
          juce::Colour (0xff501830), juce::Colour (0xff9a60d0), juce::Colour (0xffc0a0ff) },
        { juce::Colour (0xffff40c0), juce::Colour (0xffe070ff) },
        juce::Colour (0xff8040ff),
        juce::Colour (0xffff60d0),
        { juce::Colour (0xff9050ff), juce::Colour (0xffff50b0), juce::Colour (0xff4050e0) }
    };
    // Phases where orbs cross the edges and overlap; an opaque frame and one that keeps alpha.
    for (const float phase : { 0.0f, 0.137f, 0.5f, 0.871f })
        for (const float scale : { 1.0f, 2.0f, 1.5f })
            for (const bool opaque : { true, false })
            {
                // The layer cache passed in is new for each phase and scale, so the result can't
                // rest on sprites left over from an earlier phase.
                const auto [actual, expected] = paintedBothWays (
                    [&] (juce::Graphics& g, BackgroundLayerCache& layers)
                    { BackgroundPainters::paintAtmospheric (g, finishWidth, finishHeight, phase, colours, layers); },
                    scale, opaque);
                EXPECT_EQ (largestByteDifference (actual, expected), 0)
                    << "phase " << phase << " scale " << scale << " opaque " << opaque;
            }
}

TEST (FrameFinishing, SparseStaticLayersBlendedStraightIntoTheFrameMatchTheWholeImageBlend)
{
    // A grain-like layer of scattered cells and specks, resampled above scale 1: drawn as a static layer at full
    // and partial opacity, as the blend of the whole image.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // Used for both sides of the comparison, once by the layer cache and once by hand, so it has
    // to draw the same thing on every call.
    const auto renderSparse = [] (juce::Graphics& g)
    {
        // Created inside the callback with a fixed seed; a generator kept outside would go on from
        // where the last call stopped and give the second side a different layer.
        juce::Random random (9);
        for (int k = 0; k < 160; ++k)
        {
            g.setColour (juce::Colour ((juce::uint32) random.nextInt()).withAlpha (0.05f + 0.3f * random.nextFloat()));
            // Every third speck is an ellipse 2 to 6 wide at a free position, the others are 3 x 3
            // cells on a grid of three. The lowest cells start at row 108 and reach past the
            // frame's end at 110.
            if (k % 3 == 0)
                g.fillEllipse (random.nextFloat() * 150.0f, random.nextFloat() * 110.0f,
                               2.0f + 4.0f * random.nextFloat(), 2.0f + 4.0f * random.nextFloat());
            else
                g.fillRect (3 * random.nextInt (50), 3 * random.nextInt (37), 3, 3);
        }
        g.setColour (juce::Colour (0x30ffffff));
        g.fillRect (0, 60, 150, 2); // a row coloured from edge to edge
    };
    // The smallest opacity, 0.004, is about one step of 255, so most of the layer's translucent
    // pixels round to almost nothing. That is where two ways of scaling a pixel would be most
    // likely to part.
    for (const float scale : { 1.0f, 2.0f, 1.5f })
        for (const bool opaque : { true, false })
            for (const float opacity : { 1.0f, 0.37f, 0.8f, 0.004f })
            {
                BackgroundLayerCache layers;
                // Painted twice, here and in the reference, so the frame kept after the first
                // paint is covered and both targets receive the same number of blends.
                const auto actual = paintThroughCache (
                    [&] (juce::Graphics& g)
                    {
                        paintPicture (g, opaque);
                        layers.drawStatic (g, BackgroundLayerCache::baseSlot, finishWidth, finishHeight, renderSparse,
                                           opacity);
                    },
                    scale, opaque, juce::Image::ARGB, 2);

                // The layer is made at the frame's device size and drawn under the same scale, so
                // its pixels lie one to one on those of the frame and the blend needs no
                // resampling.
                juce::Image layer (juce::Image::ARGB, juce::roundToInt ((float) finishWidth * scale),
                                   juce::roundToInt ((float) finishHeight * scale), true, juce::SoftwareImageType());
                {
                    juce::Graphics g (layer);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    renderSparse (g);
                }
                // Reports whether the blend was done in the frame itself. It stays false if the
                // callback isn't run, so the check below covers that as well.
                bool blended = false;
                const auto expected = paintThroughCache (
                    [&] (juce::Graphics& g)
                    {
                        paintPicture (g, opaque);
                        blended =
                            BackgroundLayerCache::blendOntoFrame (g, layer, 0, 0, finishWidth, finishHeight, opacity);
                    },
                    scale, opaque, juce::Image::ARGB, 2);
                EXPECT_TRUE (blended);
                EXPECT_EQ (actual, expected) << "scale " << scale << " opaque " << opaque << " opacity " << opacity;
            }
}

namespace
{
/** Aurora colours whose bands all differ, under the default theme seeds. */
BackgroundPainters::AuroraColours finishingAuroraColours()
{
    // Set here on behalf of the two aurora tests, which take their colours from this function
    // before they paint and don't set the seeds themselves.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    BackgroundPainters::AuroraColours colours {
        juce::Colour (0xff0c0818), juce::Colour (0xff401a50), {}, {}, juce::Colour (0xffb070ff)
    };
    // The first band pair gets (60, 20, 200) and (230, 50, 180), the second (90, 60, 200) and
    // (230, 75, 150), so bands drawn in another order or with a neighbour's colour would show.
    for (size_t k = 0; k < colours.bandA.size(); ++k)
    {
        colours.bandA[k] = juce::Colour ((juce::uint8) (60 + 30 * k), (juce::uint8) (20 + 40 * k), 200);
        colours.bandB[k] = juce::Colour (230, (juce::uint8) (50 + 25 * k), (juce::uint8) (180 - 30 * k));
    }
    return colours;
}
} // namespace

TEST (FrameFinishing, AuroraBaseAndBandsBandByBandMatchTheRendererByteForByte)
{
    const auto colours = finishingAuroraColours();
    // Phases where the bands wave across each other and the top glow is at its strongest and weakest.
    for (const float t : { 0.0f, 2.3f, 5.2f, 31.7f })
        for (const float scale : { 1.0f, 2.0f, 1.5f })
        {
            // The dim follows the aurora in the same callback, so this also covers a last pass
            // that comes after the painter's own work by bands. The frame is one that keeps its
            // alpha.
            const auto [actual, expected] = paintedBothWays (
                [&] (juce::Graphics& g, BackgroundLayerCache& layers)
                {
                    BackgroundPainters::paintAurora (g, finishWidth, finishHeight, t, colours, layers);
                    BackgroundPainters::paintDim (g, finishWidth, finishHeight);
                },
                scale, false);
            EXPECT_EQ (largestByteDifference (actual, expected), 0) << "t " << t << " scale " << scale;
        }
}

TEST (FrameFinishing, TallAuroraBandsBandByBandMatchTheRendererByteForByte)
{
    // A frame tall enough that the bands' quads are filled from their lines rather than tables; the frame keeps
    // alpha.
    const auto colours = finishingAuroraColours();
    for (const float t : { 0.0f, 5.2f, 31.7f })
        for (const float scale : { 1.0f, 2.0f, 1.5f })
            for (const bool opaque : { false })
            {
                // The size appears in three places, in both painter calls and as the last
                // arguments here, and they must agree, or the painters would work on another area
                // than the frame's. At scale 2 the frame is 960 x 780 pixels.
                const auto [actual, expected] = paintedBothWays (
                    [&] (juce::Graphics& g, BackgroundLayerCache& layers)
                    {
                        BackgroundPainters::paintAurora (g, 480, 390, t, colours, layers);
                        BackgroundPainters::paintDim (g, 480, 390);
                    },
                    scale, opaque, 480, 390);
                EXPECT_EQ (largestByteDifference (actual, expected), 0)
                    << "t " << t << " scale " << scale << " opaque " << opaque;
            }
}

TEST (FrameFinishing, RingsBandByBandMatchTheRendererByteForByte)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    const BackgroundPainters::RingColours colours { juce::Colour (0xff7048e8),
                                                    juce::Colour (0xffff40c0),
                                                    { juce::Colour (0xff9050ff), juce::Colour (0xffff50b0),
                                                      juce::Colour (0xff4050e0) } };
    // Phases where rings of three sources cross each other and the edges; an opaque frame and one with alpha.
    for (const float t : { 0.0f, 1.3f, 7.7f, 22.1f })
        for (const float scale : { 1.0f, 2.0f, 1.5f })
            for (const bool opaque : { true, false })
            {
                // The painter and then the dim run in one callback, so the dim has to find the
                // rings complete whichever way they were drawn.
                const auto [actual, expected] = paintedBothWays (
                    [&] (juce::Graphics& g, BackgroundLayerCache& layers)
                    {
                        BackgroundPainters::paintRings (g, finishWidth, finishHeight, t, colours, layers,
                                                        juce::Colour (0xff0c0818));
                        BackgroundPainters::paintDim (g, finishWidth, finishHeight);
                    },
                    scale, opaque);
                EXPECT_EQ (largestByteDifference (actual, expected), 0)
                    << "t " << t << " scale " << scale << " opaque " << opaque;
            }
}

namespace
{
/** A clear layer of the finishing frame's size at the scale with some translucent 3 x 3 squares on it. */
juce::Image sparseSquares (float scale, int seed, int squares)
{
    // Clear at first, and the squares cover little of it: 200 of them take up at most 1800 of the
    // 16500 pixels at scale 1. Most of the layer must therefore leave the frame as it is.
    juce::Image layer (juce::Image::ARGB, juce::roundToInt ((float) finishWidth * scale),
                       juce::roundToInt ((float) finishHeight * scale), true, juce::SoftwareImageType());
    juce::Graphics g (layer);
    // The squares are placed in logical units, so a seed gives the same pattern at each scale. At
    // 1.5 a side of 3 becomes 4.5 device pixels and leaves partly covered edges.
    g.addTransform (juce::AffineTransform::scale (scale));
    juce::Random random (seed);
    for (int k = 0; k < squares; ++k)
    {
        // Alpha lies between 0.05 and 0.45, so no square hides what is under it and the order of
        // two layers stays visible where they overlap.
        g.setColour (juce::Colour ((juce::uint32) random.nextInt()).withAlpha (0.05f + 0.4f * random.nextFloat()));
        g.fillRect (3 * random.nextInt (50), 3 * random.nextInt (37), 3, 3);
    }
    return layer;
}

/** The first layer at 1 - weight, then the second at weight, over rows y0 to y0 + 16 of the frame. */
void blendTwoLayersInRows (juce::Image& frame, const juce::Image& first, const juce::Image& second, float weight,
                           int y0)
{
    // Both blends cover the same 16 rows before the caller moves on. The end is passed as it is,
    // so the last band can reach past the frame: with 110 rows it starts at 96 and ends at 112.
    BackgroundLayerCache::blendRows (frame, first, 0, 0, 1.0f - weight, y0, y0 + 16);
    BackgroundLayerCache::blendRows (frame, second, 0, 0, weight, y0, y0 + 16);
}

/** The same two blends over the whole frame, each layer in turn. */
void blendTwoLayersWhole (juce::Graphics& g, const juce::Image& first, const juce::Image& second, float weight)
{
    // Each layer's blend must report that it was done, even at a weight of 0 or 1, where one of
    // the two opacities is zero.
    EXPECT_TRUE (BackgroundLayerCache::blendOntoFrame (g, first, 0, 0, finishWidth, finishHeight, 1.0f - weight));
    EXPECT_TRUE (BackgroundLayerCache::blendOntoFrame (g, second, 0, 0, finishWidth, finishHeight, weight));
}
} // namespace

TEST (FrameFinishing, TwoLayersBlendedBandByBandMatchTheirWholeBlendsInTurn)
{
    // Two grain-like layers cross-faded: their rows blended a band at a time, one layer after the other in each
    // band, as blending the whole of one and then the whole of the other.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // The seed alone tells the two layers apart, so they have the same density but different
    // squares.
    const auto sparseLayer = [] (float scale, int seed) { return sparseSquares (scale, seed, 200); };
    for (const float scale : { 1.0f, 2.0f, 1.5f })
        for (const bool opaque : { true, false })
            for (const float weight : { 0.0f, 0.3f, 0.5f, 0.93f, 1.0f })
            {
                const auto first = sparseLayer (scale, 1), second = sparseLayer (scale, 2);
                const auto actual = paintThroughCache (
                    [&] (juce::Graphics& g)
                    {
                        paintPicture (g, opaque);
                        // The frame is in device pixels, so the loop below counts device rows, 165
                        // of them at scale 1.5, and not the 110 logical ones.
                        auto* frame = BackgroundFrameCache::getDirectFrame (g, finishWidth, finishHeight);
                        // A fatal check inside the callback leaves just the callback. The
                        // comparison after it still runs and fails too.
                        ASSERT_NE (frame, nullptr);
                        // Going band by band may give the same result because a blended pixel
                        // depends on nothing but the same pixel of the frame and of the layers;
                        // what counts is that the first layer comes before the second within each
                        // row.
                        for (int y0 = 0; y0 < frame->getHeight(); y0 += 16)
                        {
                            blendTwoLayersInRows (*frame, first, second, weight, y0);
                        }
                    },
                    scale, opaque, juce::Image::ARGB);
                const auto expected = paintThroughCache (
                    [&] (juce::Graphics& g)
                    {
                        paintPicture (g, opaque);
                        // The reference blends the first layer over the whole frame before it
                        // starts on the second.
                        blendTwoLayersWhole (g, first, second, weight);
                    },
                    scale, opaque, juce::Image::ARGB);
                EXPECT_EQ (actual, expected) << "scale " << scale << " opaque " << opaque << " weight " << weight;
            }
}

TEST (FrameFinishing, GlowsRunBandByBandBeforeTwoLayersMatchTheWholeGlowsThenTheWholeBlends)
{
    // The grain's glows' pass run on each band just before the band's two layer blends, as drawing the glows over
    // the whole frame and then blending each whole layer in turn.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    const BackgroundLayerCache::Glow glows[] = {
        { BackgroundLayerCache::firstFreeSlot, juce::Colour (0x30c040ff), 40.3f, 30.6f, 50.0f },
        { BackgroundLayerCache::firstFreeSlot + 1, juce::Colour (0x5520ff80), 140.0f, 100.2f, 35.5f },
        { BackgroundLayerCache::firstFreeSlot + 2, juce::Colour (0x18ffffff), 75.0f, 55.0f, 160.0f },
    };
    // More squares than in the test before, 300, so more of them fall on the glows.
    const auto sparseLayer = [] (float scale, int seed) { return sparseSquares (scale, seed, 300); };
    for (const float scale : { 1.0f, 2.0f, 1.5f })
        for (const bool opaque : { true, false })
            for (const float weight : { 0.0f, 0.4f, 1.0f })
            {
                // The opaque frame starts from a base colour and the other from the picture. One
                // of the two must be there, so that glows and layers have something below them in
                // both cases.
                const auto base = opaque ? juce::Colour (0xff102030) : juce::Colour();
                const auto first = sparseLayer (scale, 3), second = sparseLayer (scale, 4);
                // Separate caches, so the whole glows can't reuse sprites made by the banded ones.
                BackgroundLayerCache bandedLayers, wholeLayers;
                const auto actual = paintThroughCache (
                    [&] (juce::Graphics& g)
                    {
                        if (! opaque)
                            paintPicture (g, opaque);
                        // Hands back a pass that is run later on ranges of rows, instead of
                        // drawing the glows at once. The base is given to it as well, so filling
                        // the base is the pass's job too.
                        auto pass =
                            bandedLayers.glowRows (g, finishWidth, finishHeight, base, glows, std::size (glows));
                        // An empty pass would mean that the glows can't be run by rows on this
                        // frame, and calling it in the loop would fail.
                        ASSERT_TRUE (pass);
                        auto* frame = BackgroundFrameCache::getDirectFrame (g, finishWidth, finishHeight);
                        ASSERT_NE (frame, nullptr);
                        for (int y0 = 0; y0 < frame->getHeight(); y0 += 16)
                        {
                            // The end is cut to the frame's height here, so for 110 rows the last
                            // call is 96 to 110. The pass has to come before the two blends of its
                            // band, since the layers lie over the glows.
                            pass (y0, juce::jmin (y0 + 16, frame->getHeight()));
                            blendTwoLayersInRows (*frame, first, second, weight, y0);
                        }
                    },
                    scale, opaque, juce::Image::ARGB);
                const auto expected = paintThroughCache (
                    [&] (juce::Graphics& g)
                    {
                        if (! opaque)
                            paintPicture (g, opaque);
                        wholeLayers.drawGlows (g, finishWidth, finishHeight, base, glows, std::size (glows));
                        blendTwoLayersWhole (g, first, second, weight);
                    },
                    scale, opaque, juce::Image::ARGB);
                EXPECT_EQ (actual, expected) << "scale " << scale << " opaque " << opaque << " weight " << weight;
            }
}

TEST (FrameFinishing, TallShapesKeptForBandsMatchTheRendererRowForRow)
{
    // Rings and discs larger than the frame, past its sides, nearly flat over many pixels at their tops, thin and
    // thick, with both windings, filled one after another in bands of several heights.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // A frame of its own size, as this test goes without the frame cache and fills plain images
    // directly.
    constexpr int width = 320, height = 240;
    // r is the middle line of the ring: radius 290 with thickness 3.5 lies between 288.25 and
    // 291.75. The even-odd rule keeps the inside open.
    const auto ring = [] (float cx, float cy, float r, float thickness)
    {
        juce::Path path;
        const juce::Rectangle<float> area (cx - r, cy - r, 2.0f * r, 2.0f * r);
        path.addEllipse (area.expanded (thickness * 0.5f));
        path.addEllipse (area.reduced (thickness * 0.5f));
        path.setUsingNonZeroWinding (false);
        return path;
    };
    std::vector<std::pair<juce::Path, juce::Colour>> shapes;
    shapes.emplace_back (ring (110.3f, 120.7f, 290.0f, 3.5f), juce::Colour (0x4030c0ff));
    shapes.emplace_back (ring (-40.0f, 100.25f, 200.5f, 1.5f), juce::Colour (0x90ff8020));
    // The centre lies to the right of the frame and the outer edge reaches in to x = 207.6, so
    // just the left part of the ring is seen.
    shapes.emplace_back (ring (360.6f, 20.0f, 150.0f, 6.0f), juce::Colour (0x22ffffff));
    shapes.emplace_back (ring (160.0f, 120.0f, 100.0f, 2.25f), juce::Colour (0xff336699));
    // The top of its middle line is at y = 100 and falls by less than 12 pixels from the middle of
    // the frame to either side, so the edge crosses many pixels within a single row.
    shapes.emplace_back (ring (160.0f, 1200.0f, 1100.0f, 4.0f), juce::Colour (0x6020ff60)); // nearly flat
    juce::Path disc;
    // Spans -300 to 600 across and -20.5 to 679.5 down, so it covers most of the frame while its
    // outline lies largely outside.
    disc.addEllipse (-300.0f, -20.5f, 900.0f, 700.0f);
    shapes.emplace_back (disc, juce::Colour (0x18c040ff));
    juce::Path star;
    star.addStar ({ 150.0f, 130.0f }, 9, 40.0f, 170.0f, 0.3f); // crossing its own edges under non-zero winding
    shapes.emplace_back (star, juce::Colour (0x50ff2080));
    // Nearly flat wedges from far outside to just past the sides, whose edges' steps round onto the frame.
    juce::Path wedges;
    for (int k = 0; k < 8; ++k)
    {
        // reach runs from 0.002 to 0.0237 of a pixel. The first two wedges of each round end that
        // far outside the left and the right side, so a tiny rounding step along their long, flat
        // edges decides whether they touch the outermost column.
        const auto y = 10.0f + 28.0f * (float) k, reach = 0.002f + 0.0031f * (float) k;
        wedges.addTriangle (-240.0f, y, -reach, y + 0.35f + 0.1f * (float) k, -180.0f, y + 9.0f);
        wedges.addTriangle ((float) width + 240.0f, y + 5.0f, (float) width + reach, y + 5.7f - 0.1f * (float) k,
                            (float) width + 200.0f, y - 4.0f);
        // The counterpart that does come in: its tip lies 0.4 to 1.1 pixels inside the left side.
        wedges.addTriangle (-200.0f, y + 14.0f, 0.4f + 0.1f * (float) k, y + 14.5f, -200.0f, y + 16.0f);
    }
    shapes.emplace_back (wedges, juce::Colour (0xc0ffd040));
    // The outer radius is 150 about a centre at -150.01, so the ring stops a hundredth of a pixel
    // short of the frame.
    shapes.emplace_back (ring (-150.0f - 0.01f, 130.0f, 148.0f, 4.0f), juce::Colour (0xa040a0ff)); // grazing a side

    // Bands of 1 row, of 7, which leaves a remainder at 240, 360 and 480 rows, and of 32 and 64.
    // The result must not depend on where the shapes are cut.
    for (const float scale : { 1.0f, 1.5f, 2.0f })
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
            for (const int band : { 1, 7, 32, 64 })
            {
                // A function rather than a copied image, because copies of a juce::Image share
                // their pixels and both ways would then draw on the same one.
                const auto picture = [&]
                {
                    juce::Image image (format, juce::roundToInt ((float) width * scale),
                                       juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
                    juce::Graphics g (image);
                    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f,
                                                             juce::Colour (0x80c0a0e0), (float) image.getWidth(),
                                                             (float) image.getHeight(), false));
                    g.fillAll();
                    return image;
                };
                auto expected = picture();
                {
                    juce::Graphics g (expected);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    // The shapes are translucent and overlap, so they have to be drawn here in the
                    // order in which they are added to the banded fills below.
                    for (const auto& [path, colour] : shapes)
                    {
                        g.setColour (colour);
                        g.fillPath (path);
                    }
                }
                auto actual = picture();
                FramePixels::BandedFills fills;
                // The shapes are all added before the first rows are drawn, so a band holds its
                // part of every shape, laid over one another in the order of adding.
                for (const auto& [path, colour] : shapes)
                    ASSERT_TRUE (fills.addSolid (actual, path, juce::AffineTransform::scale (scale), colour));
                // The end of the last band is cut to the image's height: with 240 rows and bands
                // of 7 it runs from 238 to 240.
                for (int y0 = 0; y0 < actual.getHeight(); y0 += band)
                    fills.drawRows (y0, juce::jmin (actual.getHeight(), y0 + band));

                const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
                // Counts rows instead of bytes, so a failure shows whether a few rows at a shape's
                // edge are off or a whole band.
                int rowsDiffering = 0;
                for (int y = 0; y < a.height; ++y)
                    rowsDiffering += std::memcmp (a.getLinePointer (y), e.getLinePointer (y),
                                                  (size_t) (a.width * a.pixelStride)) != 0
                                         ? 1
                                         : 0;
                EXPECT_EQ (rowsDiffering, 0) << "scale " << scale << " format " << (int) format << " band " << band;
            }
}

TEST (FrameFinishing, GlowSpritesMatchTheRenderersGradientFillDrawnAtTheirPixel)
{
    // Glows of even and odd device radii, small and larger than the frame, inside and across its edges, over an
    // opaque base and over a clear frame, each against the renderer's own fill of the sprite's square.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // The position and radius are in logical units and are multiplied by the scale below, which is
    // how the radii turn into both even and odd device sizes.
    struct GlowCase
    {
        juce::Colour inner;
        float cx, cy, radius;
    };
    const GlowCase cases[] = {
        { juce::Colour (0x33c040ff), 40.3f, 30.6f, 50.0f },  { juce::Colour (0x5520ff80), 140.0f, 100.2f, 35.5f },
        { juce::Colour (0x18ffffff), 75.0f, 55.0f, 160.0f }, { juce::Colour (0xff4080ff), 10.0f, 120.0f, 12.25f },
        { juce::Colour (0x80ff2020), 75.5f, 54.5f, 3.0f },   { juce::Colour (0x0affe0c0), -20.0f, 60.0f, 90.75f },
    };
    for (const float scale : { 1.0f, 1.5f, 2.0f })
        for (const bool opaque : { true, false })
            for (const auto& glowCase : cases)
            {
                const auto base = opaque ? juce::Colour (0xff102030) : juce::Colour();
                // One cache and one glow per case, so a difference points to that glow and not to
                // its overlap with another.
                BackgroundLayerCache layers;
                const BackgroundLayerCache::Glow glow { BackgroundLayerCache::firstFreeSlot, glowCase.inner,
                                                        glowCase.cx, glowCase.cy, glowCase.radius };
                const auto actual = paintThroughCache (
                    [&] (juce::Graphics& g) { layers.drawGlows (g, finishWidth, finishHeight, base, &glow, 1); }, scale,
                    opaque, juce::Image::ARGB);

                // The sprite: a square of odd side whose centre pixel sits at the glow's nearest device pixel.
                const auto deviceRadius = glowCase.radius * scale;
                // The margin leaves room for the gradient to reach zero inside the square. A
                // radius of 12.25 at scale 1 gives ceil(13.25) + 1 = 15, so the side is 31 and
                // pixel 15 is the middle.
                const int centre = (int) std::ceil (std::abs (deviceRadius) + scale) + 1;
                juce::Image sprite (juce::Image::ARGB, 2 * centre + 1, 2 * centre + 1, true, juce::SoftwareImageType());
                {
                    juce::Graphics g (sprite);
                    // Fades to the same colour at alpha 0, so just the alpha falls towards the
                    // rim.
                    g.setGradientFill (juce::ColourGradient (glowCase.inner, (float) centre, (float) centre,
                                                             glowCase.inner.withAlpha ((juce::uint8) 0),
                                                             (float) centre + deviceRadius, (float) centre, true));
                    g.fillAll();
                }
                const auto expected = paintThroughCache (
                    [&] (juce::Graphics& g)
                    {
                        auto* frame = BackgroundFrameCache::getDirectFrame (g, finishWidth, finishHeight);
                        ASSERT_NE (frame, nullptr);
                        // Draws on the frame itself without the scale, so the coordinates below
                        // are device pixels and the sprite is placed without being resampled.
                        juce::Graphics device (*frame);
                        if (opaque)
                        {
                            device.setColour (base);
                            device.fillAll();
                        }
                        // The centre is rounded to a whole device pixel before the offset is taken
                        // off. At scale 1.5 the first glow's 40.3 becomes 60.45 and then 60; with
                        // a middle of 78 the sprite starts at x = -18.
                        device.drawImageAt (sprite, juce::roundToInt (glowCase.cx * scale) - centre,
                                            juce::roundToInt (glowCase.cy * scale) - centre);
                    },
                    scale, opaque, juce::Image::ARGB);
                EXPECT_EQ (largestByteDifference (actual, expected), 0)
                    << "scale " << scale << " opaque " << opaque << " radius " << glowCase.radius;
            }
}

TEST (FrameFinishing, HexagonCellsAheadOfTheGlowsRowsMatchTheRendererByteForByte)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // Opaque colours that differ from one another, so cells drawn in the wrong order or with a
    // neighbour's colour would show where they meet.
    const BackgroundPainters::HexagonColours colours { juce::Colour (0xff6030a0),
                                                       { juce::Colour (0xff9050ff), juce::Colour (0xff4050e0),
                                                         juce::Colour (0xffc080ff), juce::Colour (0xffff50b0) },
                                                       juce::Colour (0xff301040),
                                                       juce::Colour (0xff501830),
                                                       true };
    const BackgroundPainters::HexagonAudioGlow audio { 0.35f, 0.25f, 0.6f, juce::Colour (0xffd070f0),
                                                       juce::Colour (0xff7050ff) };
    // Cells over the edges and under each focus, with and without the audio's gradients; a frame with alpha and
    // an opaque one; a short frame and one with many rows of cells.
    for (const auto& [width, height] : { std::pair { finishWidth, finishHeight }, std::pair { 480, 390 } })
        for (const float t : { 0.0f, 3.1f, 17.6f })
            for (const float scale : { 1.0f, 2.0f, 1.5f })
                for (const bool opaque : { true, false })
                    for (const bool withAudio : { false, true })
                    {
                        // Two sizes, three times, three scales, two kinds of frame and the audio
                        // on or off make 72 comparisons, each with new layer caches.
                        const auto [actual, expected] = paintedBothWays (
                            [&] (juce::Graphics& g, BackgroundLayerCache& layers)
                            {
                                // A null pointer stands for no audio, so the same call covers the
                                // painter with and without the extra gradients.
                                BackgroundPainters::paintHexagons (g, width, height, t, colours,
                                                                   withAudio ? &audio : nullptr, layers,
                                                                   juce::Colour (0xff0c0818));
                            },
                            scale, opaque, width, height);
                        // The message names all five loop values, as a mismatch may belong to a
                        // single combination of them.
                        EXPECT_EQ (largestByteDifference (actual, expected), 0)
                            << width << "x" << height << " t " << t << " scale " << scale << " opaque " << opaque
                            << " audio " << withAudio;
                    }
}

TEST (FrameFinishing, StripesWithTheGlowsRowsBandByBandMatchTheRendererByteForByte)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    const BackgroundPainters::StripeColours colours { juce::Colour (0xff6030a0),
                                                      juce::Colour (0xffff40c0),
                                                      { juce::Colour (0xff9050ff), juce::Colour (0xff4050e0),
                                                        juce::Colour (0xffc080ff), juce::Colour (0xffff50b0),
                                                        juce::Colour (0xffe0d0ff) },
                                                      juce::Colour (0xff802040),
                                                      juce::Colour (0xff501830),
                                                      juce::Colour (0xff301040) };
    // Both sets of stripes past every side at several angles; a frame with alpha and an opaque one.
    for (const auto& [width, height] : { std::pair { finishWidth, finishHeight }, std::pair { 480, 390 } })
        for (const float t : { 0.0f, 4.4f, 23.9f })
            for (const float scale : { 1.0f, 2.0f, 1.5f })
                for (const bool opaque : { true, false })
                {
                    // The size goes to the painter and to the helper from the same pair, so the
                    // painted area and the frame agree for the small and the tall case alike.
                    const auto [actual, expected] = paintedBothWays (
                        [&] (juce::Graphics& g, BackgroundLayerCache& layers) {
                            BackgroundPainters::paintStripes (g, width, height, t, colours, layers,
                                                              juce::Colour (0xff0c0818));
                        },
                        scale, opaque, width, height);
                    // Exact equality is asked for even where many translucent stripes and glows
                    // overlap; a rounding error of one step in a single channel gives 1 and fails.
                    EXPECT_EQ (largestByteDifference (actual, expected), 0)
                        << width << "x" << height << " t " << t << " scale " << scale << " opaque " << opaque;
                }
}
