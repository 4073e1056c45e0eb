/*
 * Paints the animated backgrounds in a fixed grey and violet palette, two of them driven by sound.
 * The plain ones clip to the rounded bounds, turn the animation phase into an angle and hand their
 * colours to a shared painter. The hexagon grid smooths a metering record into glow values; the
 * grain background turns ring-buffer samples into a spectrum, band targets and lit cells. For
 * these two the timer takes in the audio and asks for a repaint when the picture would visibly
 * differ, while paintFrame records or advances the drawn values, so both sides must compute them
 * alike.
 */
#include "ui/backgrounds/LabsBackgrounds.h"

#include "dsp/VisualizationResults.h"
#include "ui/backgrounds/BackgroundPainters.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>

using namespace BackgroundPainters;

namespace
{
// The fixed Labs palette.
const juce::Colour slate950 { 0xff020617 }, grey900 { 0xff111827 }, grey800 { 0xff1f2937 }, slate800 { 0xff1e293b },
    grey700 { 0xff374151 }, grey600 { 0xff4b5563 }, grey500 { 0xff6b7280 }, grey400 { 0xff9ca3af },
    violet900 { 0xff4c1d95 };

// The phase counts turns: 0.25 becomes a quarter circle, about 1.57.
float angleOf (float phase) noexcept { return phase * juce::MathConstants<float>::twoPi; }

void fillBlackBase (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::black);
    fillBounds (g, width, height);
}

/** Moves value towards target: by 0.3 of the difference when the target is above, else by 0.08. */
float approach (float value, float target) noexcept
{
    // Rises are followed quickly and falls slowly: from 0 towards 1 the first step reaches 0.3,
    // from 1 towards 0 it reaches 0.92.
    return value + (target - value) * (target > value ? 0.3f : 0.08f);
}
} // namespace

void DiamondFieldBackgroundLabs::paintFrame (juce::Graphics& g)
{
    // The clip affects just what is drawn after it, so it comes before the base fill.
    clipToRoundedBounds (g);
    // The painter's arguments below carry no black, so the base is laid down first.
    fillBlackBase (g, getWidth(), getHeight());
    paintDiamonds (g, getWidth(), getHeight(), angleOf (animationPhase),
                   { { grey600, grey500, grey400, grey900, violet900 }, {}, false, slate950, grey800 }, layers);
}

void ScanlinesBackgroundLabs::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    // Black is handed over as the last argument here, in place of a separate base fill.
    paintScanlines (g, getWidth(), getHeight(), angleOf (animationPhase),
                    { grey900, grey600, { grey600, grey500, grey400 }, violet900 }, layers, juce::Colours::black);
}

void StarburstRaysBackgroundLabs::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintStarburst (g, getWidth(), getHeight(), angleOf (animationPhase),
                    { grey600, { grey600, grey500, grey400, violet900 }, violet900, slate950, grey800 }, layers,
                    juce::Colours::black);
}

void AuroraBandsBackgroundLabs::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintAurora (g, getWidth(), getHeight(), angleOf (animationPhase),
                 { juce::Colours::black,
                   grey800,
                   { grey900, grey800, slate800, grey600, grey500 },
                   { grey800, grey700, grey600, grey500, violet900 },
                   violet900 },
                 layers);
}

void DotMatrixBackgroundLabs::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    fillBlackBase (g, getWidth(), getHeight());
    paintDotMatrix (g, getWidth(), getHeight(), angleOf (animationPhase),
                    { grey900, grey600, grey600, grey500, grey400 }, layers);
    // The dim comes last so that it covers the dots as well as the base.
    paintDim (g, getWidth(), getHeight());
}

void ConcentricRingsBackgroundLabs::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintRings (g, getWidth(), getHeight(), angleOf (animationPhase),
                { grey600, grey500, { grey600, grey500, grey400 } }, layers, juce::Colours::black);
}

void DiagonalStripesBackgroundLabs::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintStripes (g, getWidth(), getHeight(), angleOf (animationPhase),
                  { grey900, grey600, { grey600, grey500, grey400, violet900, grey900 }, grey600, slate950, grey800 },
                  layers, juce::Colours::black);
}

void BokehBlurBackgroundLabs::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    paintBokeh (g, getWidth(), getHeight(), angleOf (animationPhase),
                { juce::Colours::black,
                  grey800,
                  { grey900, slate800, grey700, grey600, grey500, grey400, violet900, grey600, grey500, violet900 },
                  juce::Colour (0x00000000),
                  slate950 },
                layers);
}

//==============================================================================
void HexagonalGridBackgroundLabs::updateFromMetering()
{
    // Without results, or without an update below, the smoothed values and the glow stay where
    // they were.
    if (analysisResults == nullptr)
        return;

    // The first published metering record (the thread on metering reader slot 6).
    const auto& record = analysisResults->metering[1];
    if (! record.isUpdated())
        return;

    // Both channels are averaged before smoothing, so a sound on one side moves the glow by half
    // as much.
    const float level =
        (record.load (MeteringResults::inputRmsLeft) + record.load (MeteringResults::inputRmsRight)) / 2.0f;
    smoothedLevel = approach (smoothedLevel, level);
    // Maps levels from -20 to -6 onto 0.1 to 0.4 and holds the ends: a level of -13 gives 0.1 +
    // 0.3 x 7 / 14 = 0.25.
    energy = smoothedLevel <= -20.0f ? 0.1f : 0.1f + 0.3f * (juce::jmin (smoothedLevel, -6.0f) + 20.0f) / 14.0f;

    const float reduction =
        (record.load (MeteringResults::reductionPeakLeft) + record.load (MeteringResults::reductionPeakRight)) / 2.0f;
    smoothedReduction = approach (smoothedReduction, reduction);
    const float clampedReduction = juce::jlimit (0.0f, 12.0f, smoothedReduction);
    // The glow is off up to 0.01 and starts at 0.1 just above it. A reduction of 6 gives a glow of
    // 0.2 and a norm of 0.5; from 12 on they stay at 0.3 and 1.
    glowAmount = smoothedReduction <= 0.01f ? 0.0f : 0.1f + 0.2f * clampedReduction / 12.0f;
    reductionNorm = clampedReduction / 12.0f;
}

float HexagonalGridBackgroundLabs::changesPerMinute (float width, float height, float scale) const
{
    return Motion::hexagons (width, height, scale);
}

void HexagonalGridBackgroundLabs::timerCallback()
{
    if (paused.load())
        return;

    // Must run before the comparison, which would otherwise judge the values of the previous tick.
    updateFromMetering();
    // A glow's alpha is at most 0.8 energy (0.6 glowAmount) and its radius 3 reductionNorm px beyond 21: a step of
    // 0.002 moves it by under half a level or a hundredth of a pixel.
    constexpr float step = 0.002f;
    // Compares with the values last painted, not those of the last tick, so slow drifts add up: a
    // change of 0.0015 per tick asks for a repaint on the second one.
    if (std::abs (energy - drawnEnergy) > step || std::abs (glowAmount - drawnGlowAmount) > step ||
        std::abs (reductionNorm - drawnReductionNorm) > step)
    {
        // The base class does not see this tick, so the phase is brought up to date here and the
        // motion goes on together with the glow.
        animationPhase = getAnimationPhase();
        repaint();
        return;
    }
    BackgroundStyleBase::timerCallback();
}

void HexagonalGridBackgroundLabs::paintFrame (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    // Noted on every paint, whatever caused it, as the reference for the timer's next comparison.
    drawnEnergy = energy;
    drawnGlowAmount = glowAmount;
    drawnReductionNorm = reductionNorm;

    // The two glow colours come from the theme, unlike the rest of the palette. The painter gets a
    // pointer to this local, valid during the call.
    const HexagonAudioGlow audio { energy, glowAmount, reductionNorm, ThemeColours::accentOrchid,
                                   ThemeColours::accentBlueViolet };
    paintHexagons (g, getWidth(), getHeight(), angleOf (animationPhase),
                   { grey900, { slate950, grey400, grey700, grey600 }, slate950, slate800, true }, &audio, layers,
                   juce::Colours::black);
}

//==============================================================================
NoiseGrainBackgroundLabs::NoiseGrainBackgroundLabs (bool startPaused) : BackgroundStyleBase (startPaused) {}

void NoiseGrainBackgroundLabs::timerCallback()
{
    if (paused.load())
        return;

    // Reads the samples first, since both the choice of timer period and the repaint test below
    // depend on the spectrum.
    analyseAudio();

    bool active = false;
    // A coarse probe of every eighth bin from 3 on is enough to tell sound from quiet, and it
    // stops at the first bin above -35.
    if (hasSpectrum)
        for (int k = 3; k < numBins && ! active; k += 8)
            active = smoothedDb[(size_t) k] > -35.0f;

    // A resume restarts the base's 100 ms timer, so the running period is checked as well as the stored one.
    const int wanted = active ? 100 : 500;
    // The timer is restarted just when the period differs, because startTimer begins the countdown
    // anew.
    if (wanted != timerIntervalMs || getTimerInterval() != wanted)
    {
        timerIntervalMs = wanted;
        startTimer (wanted);
    }

    // A new frame when the next paint's step of the levels would show, else once the glows and the outlines' alpha
    // have drifted by a step.
    const auto phase = getAnimationPhase();
    // The levels are tested first; that call also refreshes bandTargets.
    if (levelsWouldMove() || std::abs (phase - animationPhase) * slowStepsPerMinute >= 1.0f)
    {
        animationPhase = phase;
        repaint();
    }
}

// A dry run of the step paintFrame will make: it rewrites bandTargets but leaves bandLevels alone.
// The band and cell counts must follow the same formulas as in paintFrame, or the answer would
// describe another picture.
bool NoiseGrainBackgroundLabs::levelsWouldMove()
{
    const int bands = juce::jmin (columnsForWidth ((float) getWidth()), maxBands);
    // Rows per half at a pitch of 13 px, plus one for the remainder: a height of 130 gives 65 / 13
    // + 1 = 6.
    const int cells = 1 + (int) (((float) getHeight() / 2.0f) / 13.0f);
    computeBandLevels (bands);
    for (size_t b = 0; b < (size_t) bands; ++b)
    {
        // A level lights its cells and sets their fill's alpha by 0.018 of it at most (a level of 255 per 0.2); one
        // short of its target's cells keeps stepping.
        const auto lit = [cells] (float level) { return (int) ((float) cells * level); };
        const float next = approach (bandLevels[b], bandTargets[b]);
        // The middle test catches slow approaches: with 6 cells, a level of 0.49 and a target of
        // 0.52, the next step of 0.009 lights no new cell and is below 0.01, but the target lights
        // 3 cells instead of 2, so painting goes on.
        if (lit (next) != lit (bandLevels[b]) || lit (bandTargets[b]) != lit (bandLevels[b]) ||
            std::abs (next - bandLevels[b]) > 0.01f)
            return true;
    }
    return false;
}

// Collects samples into blocks of fftSize. A partly filled block waits in fifo for later ticks,
// and one call may complete several blocks, each moving the smoothed spectrum by one step.
void NoiseGrainBackgroundLabs::analyseAudio()
{
    if (sampleRing == nullptr)
        return;

    const int available = sampleRing->getNumAvailable (readerSlot);
    if (available <= 0)
        return;

    // Limits the work per tick and the amount copied into pairs; whatever is left can be read on a
    // later tick.
    const int count = juce::jmin (available, maxPairsPerTick);
    if (! sampleRing->read (readerSlot, pairs.data(), count))
        return;

    for (int p = 0; p < count; ++p)
    {
        // The two channels are mixed to mono, so opposite signals cancel out.
        fifo[(size_t) fifoIndex++] = (pairs[(size_t) p].left + pairs[(size_t) p].right) * 0.5f;
        if (fifoIndex < fftSize)
            continue;

        std::copy (fifo.begin(), fifo.end(), fftData.begin());
        // The transform works in place in a buffer longer than the block, so the part behind the
        // samples is cleared before each run.
        std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
        window.multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);
        fft.performFrequencyOnlyForwardTransform (fftData.data());

        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            // A scaled magnitude of 1 is 0 dB and 0.1 is -20 dB. Zero has no finite logarithm and
            // gets the floor of -100 directly.
            const float m = fftData[k] / 512.0f;
            const float d = m <= 0.0f ? -100.0f : juce::jlimit (-100.0f, 0.0f, 20.0f * std::log10 (m));
            // Smooths in decibels, faster upwards: from -100 towards -20 the first block reaches
            // -68.
            smoothedDb[k] += (d - smoothedDb[k]) * (d > smoothedDb[k] ? 0.4f : 0.15f);
        }

        hasSpectrum = true;
        // The next block starts empty, so blocks do not overlap.
        fifoIndex = 0;
    }
}

// Writes bandTargets, not bandLevels: the levels follow one step at a time in paintFrame.
void NoiseGrainBackgroundLabs::computeBandLevels (int count)
{
    // Keeps the count within the fixed arrays; with 0 bands nothing is written.
    count = juce::jlimit (0, maxBands, count);
    if (! hasSpectrum)
    {
        // Until the first block has been analysed every band rests at this small target.
        std::fill (bandTargets.begin(), bandTargets.begin() + count, 0.01f);
        return;
    }

    // Turns a frequency into a bin index by division: 120 / 43.07 = 2.79 falls into bin 2.
    const float binWidth = 43.06640625f;
    // Edges are spaced evenly in the logarithm, so each band covers the same frequency ratio: two
    // bands would meet at 1200.
    const float lowLog = std::log10 (120.0f), highLog = std::log10 (12000.0f);
    std::array<float, maxBands> values {};
    // The extremes start at the opposite ends of the decibel range, so that the bands' own values
    // replace them.
    float minimum = 0.0f, maximum = -100.0f;

    for (int b = 0; b < count; ++b)
    {
        const float f0 = std::pow (10.0f, lowLog + ((float) b / (float) count) * (highLog - lowLog));
        const float f1 = std::pow (10.0f, lowLog + ((float) (b + 1) / (float) count) * (highLog - lowLog));
        const int k0 = juce::jlimit (0, numBins - 1, (int) (f0 / binWidth));
        int k1 = juce::jmin ((int) (f1 / binWidth), numBins - 1);
        // Low bands can be narrower than a bin; they take the next one as well, within the last
        // bin. As k1 is included in the sum, neighbouring bands may share a bin.
        if (k1 <= k0)
            k1 = juce::jmin (k0 + 1, numBins - 1);

        float sum = 0.0f;
        for (int k = k0; k <= k1; ++k)
            sum += smoothedDb[(size_t) k];
        values[(size_t) b] = sum / (float) (k1 - k0 + 1);
        minimum = juce::jmin (minimum, values[(size_t) b]);
        maximum = juce::jmax (maximum, values[(size_t) b]);
    }

    // Stretches the bands so that the quietest gets 0 and the loudest 0.8: between -60 and -20, a
    // band at -40 gets 20 / 40 x 0.8 = 0.4. The divisor of at least 1 keeps a nearly flat spectrum
    // from being blown up, and a loudest band at or below -35 darkens them all.
    for (int b = 0; b < count; ++b)
        bandTargets[(size_t) b] =
            maximum <= -35.0f ? 0.0f : (values[(size_t) b] - minimum) / juce::jmax (1.0f, maximum - minimum) * 0.8f;
}

// For colours drawn over the still layer, which already holds the wash and the dim: they are given
// the same treatment so that they look as if they lay beneath both.
juce::Colour NoiseGrainBackgroundLabs::colourUnderTheWash (juce::Colour colour) noexcept
{
    // The wash at its middle: it changes by 7 levels of alpha across the picture.
    const auto middle = atByte (slate950, washFromAlpha).interpolatedWith (atByte (slate800, washToAlpha), 0.5f);
    return underWashAndDim (colour, middle);
}

void NoiseGrainBackgroundLabs::paintFrame (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const auto W = (float) width, H = (float) height;
    const float t = angleOf (animationPhase);

    clipToRoundedBounds (g);

    // Swings between 0.04 and 0.2; the second glow takes 0.6 of it.
    const float o = clamp01 (0.12f + 0.08f * std::sin (0.5f * t));
    const float g1x = (0.5f + 0.35f * std::sin (0.25f * t)) * W, g1y = (0.5f + 0.3f * std::cos (0.2f * t)) * H;
    const float g2x = (0.7f + 0.2f * std::cos (0.18f * t)) * W, g2y = (0.3f + 0.25f * std::sin (0.22f * t)) * H;
    const BackgroundLayerCache::Glow glows[] = {
        { BackgroundLayerCache::baseSlot, at (grey900, o), g1x, g1y, 0.4f * W },
        { BackgroundLayerCache::firstFreeSlot, at (grey800, 0.6f * o), g2x, g2y, 0.28f * W },
    };
    // The black base with the wash and the dim over the whole picture is a still layer, in the glows' soft layer;
    // the glows and the cells take the wash and the dim in their colours.
    const auto washFrom = atByte (slate950, washFromAlpha), washTo = atByte (slate800, washToAlpha);
    const auto underWash = [] (juce::Colour colour) { return colourUnderTheWash (colour); };
    // The glows and the outlines' alpha drift a step in a few ticks: their layers are kept until they have.
    const auto slowStep = std::floor (animationPhase * slowStepsPerMinute);
    const auto drawGlows = [&] (juce::Graphics& onto)
    {
        layers.drawSoftKept (onto, width, height, true, slowStep,
                             [&] (juce::Graphics& soft)
                             {
                                 layers.drawStatic (
                                     soft, BackgroundLayerCache::finishSlot, width, height,
                                     [&] (juce::Graphics& still)
                                     {
                                         still.setColour (juce::Colours::black);
                                         fillBounds (still, width, height);
                                         still.setGradientFill (
                                             juce::ColourGradient (washFrom, 0.0f, H, washTo, W, 0.0f, false));
                                         fillBounds (still, width, height);
                                         // After the wash, so that the dim darkens the finished
                                         // mixture.
                                         paintDim (still, width, height);
                                     },
                                     1.0f, true);
                                 for (const auto& glow : glows)
                                     layers.drawGlow (soft, glow.slot, width, height, underWash (glow.inner), glow.cx,
                                                      glow.cy, glow.radius);
                             });
    };

    const int n = columnsForWidth (W);
    // On wide pictures there can be more columns than bands; bandForColumn then tells which band a
    // column shows.
    const int bands = juce::jmin (n, maxBands);
    const int cells = 1 + (int) ((H / 2.0f) / 13.0f);

    // Computed again although the timer did so, because a paint may come without a tick, for
    // example after a resize that changes the number of bands.
    computeBandLevels (bands);
    // Each paint moves the levels by one step, whatever asked for it; the timer keeps asking until
    // the rest of the way no longer shows.
    for (size_t b = 0; b < (size_t) bands; ++b)
        bandLevels[b] = approach (bandLevels[b], bandTargets[b]);

    const juce::Colour palette[4] = { slate950, grey400, grey700, grey600 };
    const auto orchid = ThemeColours::accentOrchid, blueViolet = ThemeColours::accentBlueViolet;
    // True when drawing into pixels, where kept layers and premixed colours pay off.
    const bool folded = ! g.getInternalContext().isVectorDevice();

    // Built once at the origin and moved into place for each cell; the cell size is fixed, so a
    // resize does not outdate it.
    if (cellOutline.isEmpty())
    {
        juce::Path cell;
        cell.addRoundedRectangle (0.0f, 0.0f, 28.0f, 10.0f, 3.0f);
        juce::PathStrokeType (1.0f).createStrokedPath (cellOutline, cell);
    }
    // Row 0 lies next to the middle line and higher rows go outwards, upwards here and downwards
    // in lowerCell.
    const auto upperCell = [&] (int i, int j)
    { return juce::Rectangle<float> (32.0f * (float) i, H / 2.0f - 13.0f * (float) (j + 1), 28.0f, 10.0f); };
    // The lower half runs from right to left: with 10 columns, column 0 sits at x = 0 above and at
    // x = 288 below.
    const auto lowerCell = [&] (int i, int j)
    { return juce::Rectangle<float> (32.0f * (float) (n - 1 - i), H / 2.0f + 13.0f * (float) j, 28.0f, 10.0f); };
    // Rounds down: 6 cells at a level of 0.7 light 4.
    const auto litCells = [&] (int i) { return (int) ((float) cells * bandLevels[(size_t) bandForColumn (i, bands)]); };

    // The cells' outlines of a column, in one colour, as a shape for each half: only their pixels are blended, and
    // each shape's edge table spans only its half's rows. Into pixels every cell's outline is drawn over the glows
    // in a layer kept for a step, and a lit cell puts the glows back under its box (the outline reaches half a pixel
    // past the cell; its neighbours lie 3 px away) before it is filled; a vector device gets the unlit ones.
    const auto drawOutlines = [&] (juce::Graphics& onto, bool all)
    {
        for (int i = 0; i < n; ++i)
        {
            // Each column lags its neighbour by 0.15, which makes a ripple run across the picture;
            // the outline alpha stays between 0.15 and 0.25.
            const float q = 0.5f + 0.5f * std::sin (0.15f * (float) i + 0.5f * t);
            for (int j = all ? 0 : litCells (i); j < cells; ++j)
            {
                upperOutlines.addPath (cellOutline,
                                       juce::AffineTransform::translation (upperCell (i, j).getPosition()));
                lowerOutlines.addPath (cellOutline,
                                       juce::AffineTransform::translation (lowerCell (i, j).getPosition()));
            }
            onto.setColour (underWash (at (palette[i % 4], 0.1f * q + 0.15f)));
            for (auto* outlines : { &upperOutlines, &lowerOutlines })
            {
                onto.fillPath (*outlines);
                // The next column adds to the same two paths, so without this the earlier outlines
                // would be painted again in its colour.
                outlines->clear();
            }
        }
    };
    if (folded)
        layers.drawStatic (
            g, outlinedSlot, width, height,
            [&] (juce::Graphics& layer)
            {
                drawGlows (layer);
                drawOutlines (layer, true);
            },
            1.0f, true, slowStep);
    else
        drawGlows (g);

    for (int i = 0; i < n; ++i)
    {
        const float h = bandLevels[(size_t) bandForColumn (i, bands)];
        const int lit = litCells (i);
        const auto base = palette[i % 4];
        const auto low = base.interpolatedWith (grey400, 0.25f), high = base.interpolatedWith (grey600, 0.75f);

        for (int j = 0; j < lit; ++j)
        {
            // Grows outwards from the middle and stays below 1: three lit cells get 0.5, 0.71 and
            // 0.87. It steers both the blend from low to high and the opacity.
            const float u = std::sqrt ((float) (j + 1) / (float) (lit + 1));
            // The fill is very faint: its alpha starts at 0.015 and stays below 0.03 for levels up
            // to 0.8.
            const auto fill = at (low.interpolatedWith (high, u), (0.6f * u * h + 0.5f) * 0.03f);
            // Into pixels, the fill and its two highlights over it are drawn as the one colour they give
            // together; a vector device gets each.
            std::array<juce::Colour, 3> tones { underWash (fill) };
            size_t count = 1;
            // Just the innermost cells of tall columns, with more than 24 lit, miss the
            // highlights: for 25 the first value is the root of 1 / 26, about 0.196.
            if (u > 0.2f)
            {
                tones[count++] = underWash (at (orchid, 0.25f * u * intensity));
                tones[count++] = underWash (at (blueViolet, 0.15f * u * intensity));
            }
            if (folded)
            {
                // Laid over in drawing order, orchid before blue-violet, because the result
                // depends on the order.
                for (size_t k = 1; k < count; ++k)
                    tones[0] = tones[0].overlaidWith (tones[k]);
                count = 1;
            }
            for (const auto& cell : { upperCell (i, j), lowerCell (i, j) })
            {
                if (folded)
                    layers.drawKeptSoftIn (g, cell.expanded (1.0f).getSmallestIntegerContainer());
                juce::Path shape;
                shape.addRoundedRectangle (cell, 2.0f);
                for (size_t k = 0; k < count; ++k)
                {
                    g.setColour (tones[k]);
                    g.fillPath (shape);
                }
            }
        }
    }
    // Starts at the first unlit row of each column, so no outline is drawn around a lit cell here.
    if (! folded)
        drawOutlines (g, false);
}

// Defines changesPerMinute for one class by forwarding to the Motion function named in the second
// argument. A new background of this kind needs a line below; the hexagon grid has its version
// written out above.
#define ORVALENT_MOTION_OF(ClassName, painter)                                                                         \
    float ClassName::changesPerMinute (float width, float height, float scale) const                                   \
    {                                                                                                                  \
        return Motion::painter (width, height, scale);                                                                 \
    }

ORVALENT_MOTION_OF (DiamondFieldBackgroundLabs, diamonds)
ORVALENT_MOTION_OF (ScanlinesBackgroundLabs, scanlines)
ORVALENT_MOTION_OF (StarburstRaysBackgroundLabs, starburst)
ORVALENT_MOTION_OF (AuroraBandsBackgroundLabs, aurora)
ORVALENT_MOTION_OF (DotMatrixBackgroundLabs, dotMatrix)
ORVALENT_MOTION_OF (ConcentricRingsBackgroundLabs, rings)
ORVALENT_MOTION_OF (DiagonalStripesBackgroundLabs, stripes)
ORVALENT_MOTION_OF (BokehBlurBackgroundLabs, bokeh)

#undef ORVALENT_MOTION_OF
