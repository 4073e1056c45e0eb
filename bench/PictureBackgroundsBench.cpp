// Cost of the picture backgrounds' image work, in milliseconds per call (median and p99 of repetitions):
// - the crossfeed image's recolouring per picture (hue analysis and remap, as its worker runs them), and
//   the three level-adjusted copies the first instance's constructor prepares (later instances share them);
// - the decoding of each crossfeed picture (by libspng, beside the framework's decoder), its level adjustment, and
//   the stacking of the three layers at two window sizes;
// - the hero's wave layer at construction (the default look, gain 1.15, rendered on the message thread
//   once per art and process) and a themed layer on the worker, per wave art preset;
// - one hero scene at 960 x 780 (rendered once per size and style, then cached).
#include "ui/backgrounds/CrossfeedImageBackground.h"
#include "ui/backgrounds/EmbeddedPictureDecoding.h"
#include "ui/backgrounds/HeroBackground.h"
#include "ui/backgrounds/ImageRecolouring.h"

#include <BinaryData.h>

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace
{
// Works on a sorted copy, as the library hands over the repetitions' values as const.
double percentile99 (const std::vector<double>& values)
{
    auto sorted = values;
    std::sort (sorted.begin(), sorted.end());
    // The index is 0.99 n cut to a whole number and held to the last element. With the nine
    // repetitions used here, 0.99 * 9 = 8.91 is capped at 8, so the reported p99 is the slowest
    // run. The empty case is split off because its index would come out as -1.
    return sorted.empty()
               ? 0.0
               : sorted[(size_t) std::min<double> ((double) sorted.size() - 1, 0.99 * (double) sorted.size())];
}

// Each repetition times exactly one call, so one-off work such as filling a static cache lands in
// the first repetition alone: it can raise the p99 but hardly moves the median of nine. The
// function is copied into the benchmark and runs long after this returns, so it must not capture
// the caller's locals by reference.
template <typename Function>
void registerRun (const std::string& name, Function function)
{
    benchmark::RegisterBenchmark (name.c_str(),
                                  [function] (benchmark::State& state)
                                  {
                                      for (auto _ : state)
                                          function();
                                  })
        ->Unit (benchmark::kMillisecond)
        ->Iterations (1)
        ->Repetitions (9)
        ->ComputeStatistics ("p99", percentile99)
        ->ReportAggregatesOnly (true);
}

// The first call for a picture decodes it; later calls get the same image for as long as the cache
// holds it.
juce::Image picture (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

// The same two colours as the recolouring runs use: the primary accent is their light colour, the
// secondary their dark one. The other seeds keep their defaults.
ThemeSeeds tealSeeds()
{
    ThemeSeeds seeds;
    seeds.accentPrimary = juce::Colour (0xff20c0a0);
    seeds.accentSecondary = juce::Colour (0xff2060e0);
    return seeds;
}

// The static instance below registers the runs before main starts. The constructor must therefore
// only build names and captures; image work belongs inside the lambdas, which run once main has
// opened the JUCE session.
struct Registration
{
    Registration()
    {
        const juce::Colour dark (0xff2060e0), light (0xff20c0a0);

        registerRun ("CrossfeedRecolour/base 1520x1354",
                     [=]
                     {
                         const auto base = picture (BinaryData::crossfeed_base_png, BinaryData::crossfeed_base_pngSize);
                         benchmark::DoNotOptimize (
                             remapImageColours (base, analyseImageHues (base), dark, light, 1.28f));
                     });
        registerRun ("CrossfeedRecolour/glow 1520x1354",
                     [=]
                     {
                         const auto glow = picture (BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize);
                         const auto remapped = remapImageColours (glow, analyseImageHues (glow), dark, light, 1.35f);
                         // The remap has already applied the brightness gain of 1.35, so this pass
                         // leaves brightness at 1.0 and raises alpha only.
                         benchmark::DoNotOptimize (adjustImageLevels (remapped, 1.0f, 1.2f));
                     });
        const struct
        {
            const char* name;
            const char* data;
            int size;
        } embedded[] = { { "base", BinaryData::crossfeed_base_png, BinaryData::crossfeed_base_pngSize },
                         { "glow", BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize },
                         { "shade", BinaryData::crossfeed_shade_png, BinaryData::crossfeed_shade_pngSize } };
        for (const auto& picture : embedded)
        {
            const auto* data = picture.data;
            const auto size = (size_t) picture.size;
            registerRun (std::string ("CrossfeedDecode/") + picture.name + " (libspng)",
                         [=] { benchmark::DoNotOptimize (decodeEmbeddedPicture (data, size)); });
            // Reads the same bytes without going through the image cache, so every repetition
            // really decodes.
            registerRun (std::string ("CrossfeedDecode/") + picture.name + " (framework's decoder)",
                         [=] { benchmark::DoNotOptimize (juce::ImageFileFormat::loadFrom (data, size)); });
        }
        // Rows pair with those of the embedded table by index, so both tables and the loop's bound
        // of 3 have to stay in step.
        const struct
        {
            const char* name;
            float brightnessGain, alphaGain;
        } gains[] = { { "base", 1.28f, 1.0f }, { "glow", 1.35f, 1.2f }, { "shade", 1.0f, 1.62f } };
        for (int i = 0; i < 3; ++i)
        {
            const auto* data = embedded[i].data;
            const auto size = (size_t) embedded[i].size;
            const auto gain = gains[i];
            registerRun (std::string ("CrossfeedAdjust/") + gain.name,
                         [=]
                         {
                             // One map serves all three pictures, because the loop creates its
                             // lambdas from a single expression; hence the data pointer as key.
                             // The first repetition of a picture also decodes it, the other eight
                             // time the adjustment alone.
                             static std::map<const char*, juce::Image> decoded;
                             auto& picture = decoded[data];
                             if (! picture.isValid())
                                 picture = decodeEmbeddedPicture (data, size);
                             benchmark::DoNotOptimize (
                                 adjustImageLevels (picture, gain.brightnessGain, gain.alphaGain));
                         });
        }
        for (const auto& size : { juce::Point<int> (800, 600), juce::Point<int> (390, 280) })
            registerRun ("CrossfeedStack/" + std::to_string (size.x) + "x" + std::to_string (size.y),
                         [size]
                         {
                             // Both sizes share this background and the counter. In registration
                             // order the first size gets heights 601 to 609, then the second
                             // continues at round 10 with 290 to 298. The very first repetition
                             // also pays for the construction.
                             static CrossfeedImageBackground background;
                             static int round = 0;
                             // One row more each run: a size the stacked pictures kept do not hold.
                             background.rebuildComposite ({ 0, 0, size.x, size.y + ++round });
                         });
        registerRun ("CrossfeedConstruction/first instance (three adjusted copies)",
                     []
                     {
                         // Runs before every construction, so each repetition counts as a first
                         // instance. The kept pictures go first, because the cache then releases
                         // only images that nothing else refers to.
                         CrossfeedImageBackground::releaseKeptPictures();
                         juce::ImageCache::releaseUnusedImages();
                         benchmark::DoNotOptimize (std::make_unique<CrossfeedImageBackground>());
                     });
        registerRun ("CrossfeedConstruction/further instance (copies shared)",
                     []
                     {
                         // Stays alive between repetitions so that the instance timed below is a
                         // further one. Only the first repetition builds both.
                         static std::unique_ptr<CrossfeedImageBackground> first;
                         if (first == nullptr)
                             first = std::make_unique<CrossfeedImageBackground>();
                         benchmark::DoNotOptimize (std::make_unique<CrossfeedImageBackground>());
                     });

        for (int preset = 1; preset <= 4; ++preset)
        {
            registerRun ("HeroLayerAtConstruction/preset " + std::to_string (preset),
                         [preset]
                         {
                             auto style = HeroBackground::styleFromSeeds (ThemeSeeds(), true, 1.15f);
                             style.art = HeroBackground::waveArtPreset (preset);
                             benchmark::DoNotOptimize (HeroBackground::renderThemedWave (style));
                         });
            // Differs from the construction run in its seeds alone, so the two figures can be
            // compared preset by preset.
            registerRun ("HeroLayerThemed/preset " + std::to_string (preset),
                         [preset]
                         {
                             auto style = HeroBackground::styleFromSeeds (tealSeeds(), true, 1.15f);
                             style.art = HeroBackground::waveArtPreset (preset);
                             benchmark::DoNotOptimize (HeroBackground::renderThemedWave (style));
                         });
            registerRun ("HeroScene960x780/preset " + std::to_string (preset),
                         [preset]
                         {
                             auto style = HeroBackground::styleFromSeeds (ThemeSeeds(), true, 1.15f);
                             style.art = HeroBackground::waveArtPreset (preset);
                             // Holds one wave layer per preset, rendered in that preset's first
                             // repetition, so the median reflects the scene and not the layer.
                             // Allocating and clearing the 960 x 780 image is part of each timed
                             // call.
                             static std::map<int, juce::Image> layers;
                             auto& layer = layers[preset];
                             if (! layer.isValid())
                                 layer = HeroBackground::renderThemedWave (style);
                             juce::Image scene (juce::Image::ARGB, 960, 780, true);
                             juce::Graphics g (scene);
                             HeroBackground::Renderer::paintHero (g, { 0.0f, 0.0f, 960.0f, 780.0f }, style, layer);
                         });
        }
    }
} registration;
} // namespace

// One JUCE session for the whole run, so the image cache keeps its decoded pictures as in the product.
int main (int argc, char** argv)
{
    // Opened before the runs start and closed after Shutdown, since the registered lambdas use
    // JUCE images, fonts of work that the static registration could not do itself.
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
