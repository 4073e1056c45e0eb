/*
 * Finds the two main hue families of a picture and moves its colours from them towards two target
 * colours, or scales its brightness and alpha. Sampled pixels fill a 36-bin hue histogram, its
 * peaks become weighted clusters, and remapImageColours blends two hue shifts and saturation
 * ratios by how near a pixel lies to each cluster. Hues are fractions of a turn, so differences go
 * through the wrap helpers. Results are drawn into copies, and no state is kept between calls.
 */
#include "ui/backgrounds/ImageRecolouring.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

namespace
{
constexpr int numHueBins = 36;
// Saturation times brightness must reach this for a pixel to count: 0.2 x 0.1 = 0.02 is dropped,
// since the hue of a near-grey or near-black pixel says little.
constexpr float minimumSampleWeight = 0.04f;

float clampUnit (float value) noexcept { return juce::jlimit (0.0f, 1.0f, value); }

/** Into [-0.5, 0.5]. */
float wrapHalf (float value) noexcept
{
    // Gives the shorter way round the hue circle: from 0.95 to 0.05 the difference -0.9 becomes
    // 0.1.
    while (value > 0.5f)
        value -= 1.0f;
    while (value < -0.5f)
        value += 1.0f;
    return value;
}

/** Into [0, 1). */
float wrapUnit (float value) noexcept
{
    value -= std::floor (value);
    // A tiny negative value can round to exactly 1 after the subtraction, which is the same hue as
    // 0.
    return value >= 1.0f ? 0.0f : value;
}

float hueDistance (float a, float b) noexcept { return std::abs (wrapHalf (a - b)); }

struct HueSample
{
    float h, s, b, w;
};

// The three sums are already multiplied by the sample weights, so dividing them by weight gives
// the bin's means.
struct HueBin
{
    double weight = 0.0, hueSum = 0.0, saturationSum = 0.0, brightnessSum = 0.0;
    int count = 0;
};

template <typename Visit>
void forEachSample (const juce::Image& image, Visit&& visit)
{
    pixels::forEachSampledColour (image, 4,
                                  [&visit] (juce::Colour colour)
                                  {
                                      float h, s, b;
                                      colour.getHSB (h, s, b);
                                      const auto w = s * b;
                                      if (w >= minimumSampleWeight)
                                          visit (HueSample { h, s, b, w });
                                  });
}

// Saturation and brightness are clamped here but the hue is not: callers bring it into range
// first.
HueCluster makeCluster (float hue, float saturation, float brightness, float weight)
{
    HueCluster cluster;
    cluster.hue = hue;
    cluster.saturation = clampUnit (saturation);
    cluster.brightness = clampUnit (brightness);
    cluster.weight = weight;
    cluster.colour = juce::Colour (cluster.hue, cluster.saturation, cluster.brightness, (juce::uint8) 255);
    return cluster;
}

// Merges the peak with its two neighbours, so that a family lying across a bin edge is not cut;
// the index wraps, so peak 0 takes bins 35, 0 and 1.
HueCluster clusterAroundPeak (const std::array<HueBin, numHueBins>& bins, int peak)
{
    const auto centre = ((double) peak + 0.5) / numHueBins;
    double weight = 0.0, hue = 0.0, saturation = 0.0, brightness = 0.0;
    for (int offset = -1; offset <= 1; ++offset)
    {
        const auto& bin = bins[(size_t) ((peak + offset + numHueBins) % numHueBins)];
        if (bin.count == 0 || bin.weight <= 0.0)
            continue;
        // Averages offsets from the peak's centre instead of raw hues, which would fail across 0:
        // for peak 0 a bin mean of 0.99 counts as -0.01, and wrapUnit brings the final mean back
        // into range.
        auto delta = bin.hueSum / bin.weight - centre;
        while (delta > 0.5)
            delta -= 1.0;
        while (delta < -0.5)
            delta += 1.0;
        hue += (centre + delta) * bin.weight;
        saturation += bin.saturationSum;
        brightness += bin.brightnessSum;
        weight += bin.weight;
    }

    if (weight <= 0.0)
        return {};
    return makeCluster (wrapUnit ((float) (hue / weight)), (float) (saturation / weight), (float) (brightness / weight),
                        (float) weight);
}

} // namespace

LevelAdjustment levelAdjustment (juce::Image::PixelFormat format, float brightnessGain, float alphaGain)
{
    LevelAdjustment adjustment;
    adjustment.brightnessGain = brightnessGain;
    adjustment.alphaGain = alphaGain;
    adjustment.adjustBrightness = brightnessGain != 1.0f;
    // An RGB picture has no alpha to scale, so its alpha gain is ignored.
    adjustment.adjustAlpha = alphaGain != 1.0f && format != juce::Image::RGB;
    return adjustment;
}

juce::Image adjustImageLevels (const juce::Image& image, float brightnessGain, float alphaGain)
{
    if (! image.isValid())
        return {};

    auto copy = image.createCopy();
    pixels::recolour (copy, levelAdjustment (copy.getFormat(), brightnessGain, alphaGain));
    return copy;
}

HueAnalysis analyseImageHues (const juce::Image& image)
{
    HueAnalysis analysis;
    if (! image.isValid())
        return analysis;

    std::array<HueBin, numHueBins> bins {};
    forEachSample (image,
                   [&bins] (const HueSample& sample)
                   {
                       // A hue of exactly 1 would give bin 36, so the index is held to 35.
                       auto& bin = bins[(size_t) juce::jlimit (0, numHueBins - 1, (int) std::floor (sample.h * 36.0f))];
                       bin.weight += sample.w;
                       bin.hueSum += (double) sample.h * sample.w;
                       bin.saturationSum += (double) sample.w * sample.s;
                       bin.brightnessSum += (double) sample.w * sample.b;
                       ++bin.count;
                   });

    int peak1 = -1;
    // The strict comparison lets the lowest bin win a tie, which keeps the result repeatable.
    for (int i = 0; i < numHueBins; ++i)
        if (bins[(size_t) i].weight > 0.0 && (peak1 < 0 || bins[(size_t) i].weight > bins[(size_t) peak1].weight))
            peak1 = i;
    // With no sample heavy enough, as in a grey picture, both clusters keep weight 0 and
    // remapImageColours hands its source back.
    if (peak1 < 0)
        return analysis;

    int peak2 = -1;
    for (int i = 0; i < numHueBins; ++i)
    {
        // Distance round the circle: bins 1 and 35 are 2 apart, not 34. From 3 apart on, the two
        // clusters, each one bin wider on both sides, share no bin.
        const auto distance = std::min (std::abs (i - peak1), numHueBins - std::abs (i - peak1));
        if (distance >= 3 && bins[(size_t) i].weight > 0.0 &&
            (peak2 < 0 || bins[(size_t) i].weight > bins[(size_t) peak2].weight))
            peak2 = i;
    }

    if (peak2 >= 0)
    {
        const auto first = clusterAroundPeak (bins, peak1);
        const auto second = clusterAroundPeak (bins, peak2);
        // At equal brightness the heavier peak becomes the dark cluster.
        const bool secondIsDarker = second.brightness < first.brightness;
        analysis.dark = secondIsDarker ? second : first;
        analysis.light = secondIsDarker ? first : second;
        return analysis;
    }

    // One peak: split the samples around it by brightness.
    const auto centre = ((float) peak1 + 0.5f) / (float) numHueBins;
    struct Group
    {
        double weight = 0.0, hue = 0.0, saturation = 0.0, brightness = 0.0;
    } dark, light;
    forEachSample (image,
                   [&] (const HueSample& sample)
                   {
                       if (hueDistance (sample.h, centre) > 0.1f)
                           return;
                       // When all samples fall on one side of 0.35, the other cluster stays empty
                       // with weight 0, and a remap with this analysis changes nothing.
                       auto& group = sample.b < 0.35f ? dark : light;
                       group.weight += sample.w;
                       group.hue += (double) sample.h * sample.w;
                       group.saturation += (double) sample.w * sample.s;
                       group.brightness += (double) sample.w * sample.b;
                   });

    const auto toCluster = [] (const Group& group)
    {
        if (group.weight <= 0.0)
            return HueCluster {};
        return makeCluster (clampUnit ((float) (group.hue / group.weight)), (float) (group.saturation / group.weight),
                            (float) (group.brightness / group.weight), (float) group.weight);
    };
    analysis.dark = toCluster (dark);
    analysis.light = toCluster (light);
    return analysis;
}

juce::Image remapImageColours (const juce::Image& source, const HueAnalysis& analysis, juce::Colour darkTarget,
                               juce::Colour lightTarget, float brightnessGain, const std::function<bool()>& shouldStop)
{
    if (! source.isValid())
        return {};

    const auto& dark = analysis.dark;
    const auto& light = analysis.light;
    // Both clusters are needed for the blend. The returned image shares its pixels with the source
    // and has no brightness gain applied, so callers must not draw into it as if it were a copy.
    if (dark.weight <= 0.0f || dark.saturation <= 0.01f || light.weight <= 0.0f || light.saturation <= 0.01f)
        return source;

    const auto darkShift = wrapHalf (darkTarget.getHue() - dark.hue);
    const auto lightShift = wrapHalf (lightTarget.getHue() - light.hue);
    // Scales saturation relative to the cluster: a target of 0.8 over a cluster of 0.4 doubles it,
    // so a pixel at 0.3 becomes 0.6. A grey target gives 0.
    const auto darkRatio = darkTarget.getSaturation() / juce::jmax (dark.saturation, 0.01f);
    const auto lightRatio = lightTarget.getSaturation() / juce::jmax (light.saturation, 0.01f);

    auto copy = source.createCopy();
    const auto remapped = pixels::recolour (
        copy,
        [&] (juce::Colour colour) -> std::optional<juce::Colour>
        {
            float h, s, b;
            colour.getHSB (h, s, b);

            const auto greyPixel = [&]() -> std::optional<juce::Colour>
            {
                if (brightnessGain == 1.0f)
                    return {};
                return juce::Colour (h, s, juce::jmin (b * brightnessGain, 1.0f), colour.getAlpha());
            };

            // The hue of such pixels is unreliable, and shifting it could tint greys; they take
            // just the brightness gain.
            if (s < 0.02f || b < 0.005f)
                return greyPixel();

            const auto dd = hueDistance (h, dark.hue);
            const auto dl = hueDistance (h, light.hue);
            // A bell curve over hue distance with a standard deviation of 0.08: weight 1 at the
            // cluster's hue, 0.61 at 0.08 and 0.04 at 0.2.
            const auto wd = std::exp (-78.125f * dd * dd);
            const auto wl = std::exp (-78.125f * dl * dl);
            // Reached when both hues are more than about 0.42 away; it also keeps the division
            // below from a sum near 0.
            if (wd + wl <= 1.0e-6f)
                return greyPixel();

            // The two shares add up to 1, so a pixel midway between the hues gets the mean of both
            // shifts and there is no hard edge between the families.
            const auto nd = wd / (wd + wl);
            const auto nl = wl / (wd + wl);
            const auto newHue = wrapUnit (h + nd * darkShift + nl * lightShift);
            const auto newSaturation = clampUnit ((nl * lightRatio + nd * darkRatio) * s);
            const auto newBrightness = clampUnit (b * brightnessGain);
            return juce::Colour (newHue, newSaturation, newBrightness, colour.getAlpha());
        },
        shouldStop);
    // A stopped pass leaves the copy partly recoloured, so it is dropped.
    if (! remapped)
        return {};
    return copy;
}
