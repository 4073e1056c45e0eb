/*
 * Draws ten procedural backgrounds in the theme's colours. Nine of them turn the animation phase
 * into an angle and pass it, with their size, palette and layer cache, to a shared painter. The
 * grain style builds its picture here, from drifting glows, two cross-fading sets of grain marks
 * and a sweeping band, and keeps the marks between frames because making them is the costly part.
 * The definitions at the end tell the base's timer how fast each of the nine painters moves, so
 * that it can skip needless frames.
 */
#include "ui/backgrounds/ClassicBackgrounds.h"

#include "ui/backgrounds/BackgroundFrameCache.h"
#include "ui/backgrounds/BackgroundPainters.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>
#include <utility>

using namespace BackgroundPainters;
namespace TC = ThemeColours;

namespace
{
// One minute is a full turn: a phase of 0.25, or 15 seconds, gives about 1.57 radians.
float angleOf (float phase) noexcept { return phase * juce::MathConstants<float>::twoPi; }

// For the diamonds and the dots, whose painters are given no base colour. Their frames are
// declared opaque, so something must cover every pixel first.
void fillSolidBase (juce::Graphics& g, int width, int height)
{
    g.setColour (TC::backgroundDeep);
    fillBounds (g, width, height);
}
} // namespace

void DiamondFieldBackground::paintFrame (juce::Graphics& g)
{
    // The clip made in the base's paint belongs to the outer context. A frame may be rendered into
    // an image with a clip of its own, so each paintFrame narrows it again before drawing.
    clipToRoundedBounds (g);
    fillSolidBase (g, getWidth(), getHeight());
    paintDiamonds (g, getWidth(), getHeight(), angleOf (animationPhase),
                   { { TC::plum, TC::berry, TC::violet, TC::wine, TC::amethyst },
                     TC::shadow,
                     true,
                     TC::electricPurple,
                     TC::accentGlow },
                   layers);
}

void ScanlinesBackground::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    // The base colour goes to the painter rather than being filled beforehand, because a soft
    // layer can go straight into the frame's pixels only when nothing has been drawn before it.
    paintScanlines (g, getWidth(), getHeight(), angleOf (animationPhase),
                    { TC::plum, TC::violet, { TC::electricPurple, TC::neonMagenta, TC::indigo }, TC::accentGlow },
                    layers, TC::backgroundDeep);
}

void StarburstRaysBackground::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintStarburst (g, getWidth(), getHeight(), angleOf (animationPhase),
                    { TC::violet,
                      { TC::electricPurple, TC::neonMagenta, TC::indigo, TC::amethyst },
                      TC::accentGlow,
                      TC::wine,
                      TC::plumDark },
                    layers, TC::backgroundDeep);
}

void AuroraBandsBackground::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintAurora (g, getWidth(), getHeight(), angleOf (animationPhase),
                 { TC::backgroundDeep,
                   TC::plumDark,
                   { TC::plum, TC::berry, TC::indigo, TC::wine, TC::lavender },
                   { TC::violet, TC::neonMagenta, TC::amethyst, TC::electricPurple, TC::accentGlow },
                   TC::violet },
                 layers);
}

void DotMatrixBackground::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    fillSolidBase (g, getWidth(), getHeight());
    paintDotMatrix (g, getWidth(), getHeight(), angleOf (animationPhase),
                    { TC::plum, TC::neonMagenta, TC::electricPurple, TC::neonMagenta, TC::indigo }, layers);
    // Comes last so that it covers the base and the dots alike.
    paintDim (g, getWidth(), getHeight());
}

void ConcentricRingsBackground::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintRings (g, getWidth(), getHeight(), angleOf (animationPhase),
                { TC::violet, TC::neonMagenta, { TC::electricPurple, TC::neonMagenta, TC::indigo } }, layers,
                TC::backgroundDeep);
}

void HexagonalGridBackground::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintHexagons (
        g, getWidth(), getHeight(), angleOf (animationPhase),
        { TC::plum, { TC::electricPurple, TC::indigo, TC::amethyst, TC::neonMagenta }, TC::plumDark, TC::wine, false },
        nullptr, layers, TC::backgroundDeep);
}

void DiagonalStripesBackground::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintStripes (g, getWidth(), getHeight(), angleOf (animationPhase),
                  { TC::plum,
                    TC::neonMagenta,
                    { TC::electricPurple, TC::indigo, TC::amethyst, TC::neonMagenta, TC::lavender },
                    TC::berry,
                    TC::wine,
                    TC::plumDark },
                  layers, TC::backgroundDeep);
}

void BokehBlurBackground::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintBokeh (g, getWidth(), getHeight(), angleOf (animationPhase),
                { TC::backgroundDeep,
                  TC::plumDark,
                  { TC::plum, TC::berry, TC::violet, TC::wine, TC::amethyst, TC::neonMagenta, TC::lavender,
                    TC::accentGlow, TC::electricPurple, TC::indigo },
                  TC::backgroundDeep.withAlpha ((juce::uint8) 0),
                  TC::backgroundDeep },
                layers);
}

//==============================================================================
namespace
{
/** Draws the grain's marks at an opacity; under the dim, in the colours that give what they give before it. */
void drawGrainMarks (juce::Graphics& g, const std::vector<NoiseGrainBackground::GrainMark>& marks, float opacity,
                     bool underTheDim)
{
    for (const auto& mark : marks)
    {
        const auto colour = mark.colour.withMultipliedAlpha (opacity);
        g.setColour (underTheDim ? underDim (colour) : colour);
        // Cells are made on whole pixels, so rounding leaves them exact; specks have fractional
        // positions and are drawn as ellipses.
        if (mark.speck)
            g.fillEllipse (mark.area);
        else
            g.fillRect (mark.area.toNearestInt());
    }
}
} // namespace

void NoiseGrainBackground::resized()
{
    // The marks depend on the size, so both sets must be made again. Frame numbers start at 0, so
    // -1 matches none and the next paintFrame regenerates them.
    grainTileA = {};
    grainTileB = {};
    grainFrameA = -1;
    grainFrameB = -1;
    repaint();
}

float NoiseGrainBackground::nextRandom() noexcept
{
    // A linear congruential generator whose unsigned state wraps at 32 bits. The result uses bits
    // 16 to 30, as the low bits of such a generator repeat quickly, and lies from 0 up to but not
    // including 1.
    noiseState = noiseState * 1103515245u + 12345u;
    return (float) ((noiseState >> 16) & 0x7fffu) / 32768.0f;
}

void NoiseGrainBackground::generateGrainTile (juce::Image& tile, std::vector<GrainMark>& marks, int width, int height,
                                              juce::uint32 seed)
{
    if (tile.isValid() && tile.getWidth() == width && tile.getHeight() == height)
        tile.clear (tile.getBounds());
    else
        tile = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    const juce::Colour palette[5] = { TC::electricPurple, TC::neonMagenta, TC::indigo, TC::amethyst, TC::textPrimary };
    // A draw is below 1, so the index stays within 0 to 4: 0.5 gives 2, which is indigo.
    const auto pick = [&palette] (float draw) { return palette[((int) (draw * 5.0f)) % 5]; };

    marks.clear();
    noiseState = seed;
    // The inclusive bounds cover a partial last row and column: at width 100 the last cell starts
    // at 99 and is cut by the edge.
    for (int i = 0; i <= height / 3; ++i)
    {
        for (int j = 0; j <= width / 3; ++j)
        {
            // Keeps about 8% of the cells, some 18,500 at 1920 by 1080. A skipped cell uses one
            // draw and a kept one four, so adding or reordering draws changes all the grain after
            // it.
            if (nextRandom() > 0.08f)
                continue;

            // Gives 0.03 to 0.11; about one mark in ten is then raised 2.5 times, to at most
            // 0.275.
            float alpha = nextRandom() * 0.08f + 0.03f;
            if (nextRandom() > 0.9f)
                alpha *= 2.5f;
            marks.push_back (
                { juce::Rectangle<int> (3 * j, 3 * i, 3, 3).toFloat(), at (pick (nextRandom()), alpha), false });
        }
    }

    // Reseeding makes the specks independent of how many draws the cells used.
    noiseState = seed + 42000u;
    // 1920 by 1080 gives 259 specks; an area below 8000 pixels gives none.
    const int specks = (width * height) / 8000;
    for (int k = 0; k < specks; ++k)
    {
        const float x = nextRandom() * (float) width;
        const float y = nextRandom() * (float) height;
        const float size = nextRandom() * 4.0f + 2.0f;
        const float alpha = nextRandom() * 0.06f + 0.02f;
        marks.push_back ({ { x, y, size, size }, at (pick (nextRandom()), alpha), true });
    }

    juce::Graphics g (tile);
    // The tile takes the marks at full strength and in their plain colours; cross-fade and dim are
    // applied when paintFrame draws the marks.
    drawGrainMarks (g, marks, 1.0f, false);
}

void NoiseGrainBackground::paintFrame (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const auto W = (float) width, H = (float) height;
    const float t = angleOf (animationPhase);

    clipToRoundedBounds (g);

    struct Glow
    {
        // bx and by are the centre and ax and ay the swing around it, as fractions of the width
        // and height. k scales the angle, p shifts it, and radius is a fraction of the width
        // alone.
        float bx, by, ax, ay, p, k, radius, alpha;
    };
    static constexpr Glow glows[5] = {
        { 0.3f, 0.3f, 0.20f, 0.15f, 0.0f, 0.15f, 0.40f, 0.15f },
        { 0.7f, 0.5f, 0.15f, 0.20f, 1.0f, 0.12f, 0.35f, 0.12f },
        { 0.5f, 0.7f, 0.18f, 0.12f, 2.0f, 0.18f, 0.30f, 0.10f },
        { 0.2f, 0.6f, 0.12f, 0.18f, 0.5f, 0.14f, 0.25f, 0.08f },
        { 0.8f, 0.2f, 0.10f, 0.15f, 1.5f, 0.16f, 0.28f, 0.10f },
    };
    const juce::Colour glowColours[5] = { TC::plum, TC::berry, TC::violet, TC::neonMagenta, TC::indigo };

    BackgroundLayerCache::Glow drawn[5];
    for (int n = 0; n < 5; ++n)
    {
        const auto& glow = glows[n];
        const float u = glow.k * t + glow.p;
        // At phase 0 the first glow has u = 0, which puts it at 0.3 of the width and 0.15 + 0.3 =
        // 0.45 of the height.
        const float cx = (std::sin (u) * glow.ax + glow.bx) * W, cy = (std::cos (0.8f * u) * glow.ay + glow.by) * H;
        // The glow's alpha breathes between 0.7 and 1.3 times its table value: 0.15 moves between
        // 0.105 and 0.195. The 0.5 * n term keeps the five out of step.
        const float a = ((std::sin (0.5f * (float) n + 0.3f * t) * 0.5f + 0.5f) * 0.6f + 0.7f) * glow.alpha;
        drawn[n] = { BackgroundLayerCache::firstFreeSlot + n, at (glowColours[n], a), cx, cy, W * glow.radius };
    }
    // The glows drift (some 225 levels a minute at most, together) a step in a few ticks: their layer is kept until
    // they have.
    layers.drawGlows (g, width, height, TC::backgroundDeep, drawn, 5, true, std::floor (animationPhase * 112.0f));

    if (width >= 1 && height >= 1)
    {
        // Fifteen grain frames a minute, so each lasts four seconds. e is the current frame and q
        // how far it has run: f = 2.9 gives frame 2 at 0.9.
        const float f = animationPhase * 15.0f;
        const int e = (int) f;
        const float q = f - (float) e;
        // The current grain holds for the first 15% of its time, fades into the next over 70% and
        // leaves that one alone for the last 15%.
        float blend = 0.0f;
        if (q > 0.85f)
            blend = 1.0f;
        else if (q >= 0.15f)
        {
            const float u = (q - 0.15f) / 0.7f;
            // Smoothstep: it meets 0 and 1 with no slope, so the fade joins both holds without a
            // jerk. A q of 0.325 gives u = 0.25 and a blend of about 0.16.
            blend = (3.0f - 2.0f * u) * u * u;
        }

        // Going from frame 4 to 5, the second set already holds 5, so only 6 has to be made. Tile,
        // marks and number describe one frame and must be swapped together.
        if (grainFrameA != e && grainFrameB == e) // the next tile becomes the current one
        {
            std::swap (grainTileA, grainTileB);
            std::swap (grainMarksA, grainMarksB);
            std::swap (grainFrameA, grainFrameB);
        }
        // Still unequal after the swap on the first paint, after a resize, or when the phase jumps
        // or wraps; both sets are then made anew.
        if (grainFrameA != e)
        {
            // The seed depends on the frame number alone, so a frame's grain is the same whichever
            // set holds it. Frame 0 uses 12345 and frame 1 uses 20264.
            generateGrainTile (grainTileA, grainMarksA, width, height, (juce::uint32) e * 7919u + 12345u);
            grainFrameA = e;
        }
        if (grainFrameB != e + 1)
        {
            generateGrainTile (grainTileB, grainMarksB, width, height, (juce::uint32) (e + 1) * 7919u + 12345u);
            grainFrameB = e + 1;
        }

        // The glows' layer holds the dim; the grain and the sweep take it in their colours. The grain is drawn
        // mark by mark: a few per cent of the pixels, where a picture of it would blend them all.
        if (blend < 1.0f)
            drawGrainMarks (g, grainMarksA, 1.0f - blend, true);
        // This set ends its frame at full strength and, after the swap, starts the next one as the
        // current set at full strength, so the change does not show.
        if (blend > 0.0f)
            drawGrainMarks (g, grainMarksB, blend, true);

        // The band moves down about 628 pixels a minute, from 10 above the top to 10 below the
        // bottom, so it enters and leaves out of sight. A height of 600 takes about 59 seconds.
        const float yc = std::fmod (100.0f * t, H + 20.0f) - 10.0f;
        // The colour ramps over the ten pixels down to yc and the gradient holds its end colour
        // beyond, so the lower half of the 20-pixel band is even.
        g.setGradientFill (juce::ColourGradient (underDim (atByte (TC::electricPurple, 0)), 0.0f, yc - 10.0f,
                                                 underDim (atByte (TC::electricPurple, 8)), 0.0f, yc, false));
        g.fillRect (0, (int) (yc - 10.0f), width, 20);
    }
}

// Each class must name the Motion function that matches its painter: a rate too low for the real
// movement makes the timer skip frames that should be drawn.
#define ORVALENT_MOTION_OF(ClassName, painter)                                                                         \
    float ClassName::changesPerMinute (float width, float height, float scale) const                                   \
    {                                                                                                                  \
        return Motion::painter (width, height, scale);                                                                 \
    }

// NoiseGrainBackground has no entry, so it keeps the base's infinite rate and draws on every tick;
// its band alone moves about a pixel in that time.
ORVALENT_MOTION_OF (DiamondFieldBackground, diamonds)
ORVALENT_MOTION_OF (ScanlinesBackground, scanlines)
ORVALENT_MOTION_OF (StarburstRaysBackground, starburst)
ORVALENT_MOTION_OF (AuroraBandsBackground, aurora)
ORVALENT_MOTION_OF (DotMatrixBackground, dotMatrix)
ORVALENT_MOTION_OF (ConcentricRingsBackground, rings)
ORVALENT_MOTION_OF (HexagonalGridBackground, hexagons)
ORVALENT_MOTION_OF (DiagonalStripesBackground, stripes)
ORVALENT_MOTION_OF (BokehBlurBackground, bokeh)

#undef ORVALENT_MOTION_OF
