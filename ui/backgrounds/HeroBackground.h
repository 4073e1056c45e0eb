#pragma once

#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/ImageRecolouring.h"
#include "ui/foundation/ThemePalette.h"

#include <atomic>
#include <functional>
#include <map>
#include <vector>

/*
    The hero scenes of styles 23-26: a wave artwork recoloured to the theme, two soft glows and a faint
    mark, composed on a 3508 x 2481 design canvas scaled to the component. The recoloured wave layers
    are rendered on worker threads and shared by every hero background through the process-wide cache.
*/
namespace HeroBackground
{
constexpr float canvasWidth = 3508.0f;
constexpr float canvasHeight = 2481.0f;

/** An embedded wave artwork and where it sits on the canvas. */
struct WaveArt
{
    const void* data = nullptr;
    int dataSize = 0;
    float widthFraction = 1.0f; // automatic placement: the art spans this fraction of the canvas width
    float xOffset = 0.0f;
    float bottomOffset = 0.0f;
    float fixedScale = 0.0f; // > 0: fixed placement at (fixedX, fixedY) with this uniform scale
    float fixedX = 0.0f, fixedY = 0.0f;
    bool keepOrientationWhenMirrored = false;
    bool compensateAspect = false;
};

/** Presets 1-4 (styles 23-26); any other number gives preset 1. */
WaveArt waveArtPreset (int preset);

/** The look of a scene; also the key of the wave-layer cache. */
struct Style
{
    ThemeSeeds seeds;
    juce::Colour sceneBackground { 0xff060010 };
    juce::Colour glowColour { 0xff650074 };
    float glowStrength = 1.0f;
    juce::Colour darkTarget { 0xff511ce3 };
    juce::Colour lightTarget { 0xffd116ea };
    float logoAlpha = 10.0f / 255.0f;
    WaveArt art = waveArtPreset (1);
    float brightnessGain = 1.0f;
    float lightAmount = 0.0f;
    bool mirrored = true;

    /** Seeds, scene background and art equal; gain and light amount within 1e-4. */
    bool operator== (const Style& other) const noexcept;
    bool operator!= (const Style& other) const noexcept { return ! operator== (other); }

    /** False for the default seeds at gain 1 without light lift: such a style shows the raw art. */
    bool isThemed() const noexcept;
};

Style defaultStyle();

/** The style of a theme: targets and glow derived from the seeds; light themes use the background
    seed, gain 1 and a lift of the art's dark parts. */
Style styleFromSeeds (const ThemeSeeds& seeds, bool mirrored, float gain);

/** The art decoded (shared through the image cache); null without data. */
juce::Image loadRawArt (const WaveArt& art);

/** The art recoloured for a themed style, with the light lift; the raw art for an unthemed style. */
juce::Image renderThemedWave (const Style& style);

/** The same from an art already decoded; null when shouldStop answers true during the work. */
juce::Image renderThemedWave (const Style& style, const juce::Image& raw, const std::function<bool()>& shouldStop);

/**
    The recoloured wave layers, one per art (the last rendered style), shared by every hero background
    and the theme's warm-up. At most one worker per art: requests arriving while it renders only
    replace the wanted style and add callbacks, and the worker renders again before it reports. The
    callbacks run on the message thread, once each.
*/
class WaveLayerCache
{
public:
    static WaveLayerCache& getInstance();
    ~WaveLayerCache();

    /** The raw art for an unthemed style; the cached layer when it was rendered for this style; else null. */
    juce::Image findCached (const Style& style);

    /** Calls the callback at once when findCached has the layer; otherwise makes sure a worker renders
        it and calls the callback (when set) on the message thread afterwards. */
    void buildThemedWaveAsync (const Style& style, std::function<void()> callback);

    /** Stores a layer rendered elsewhere (the painter's synchronous default render). */
    void store (const Style& style, const juce::Image& image);

    /** The hue analysis of the art, computed once for the last art asked about. */
    HueAnalysis analysisFor (const WaveArt& art, const juce::Image& raw);

    /** Renders done by workers since the process began. */
    int getNumWorkerRenders() const noexcept { return workerRenders.load(); }
    bool isBuilding (const WaveArt& art) const;

    /** Called on the worker before each render (tests hold the worker there). */
    void setBeforeRenderHook (std::function<void()> hook);

private:
    WaveLayerCache();

    struct Entry
    {
        juce::Image raw; // decoded on the message thread, read by the worker
        juce::Image image;
        Style renderedStyle, requestedStyle;
        bool hasRendered = false;
        bool wanted = false;
        bool building = false;
        std::vector<std::function<void()>> callbacks;
    };

    void runWorker (const void* artKey, const std::function<bool()>& shouldStop);

    mutable juce::CriticalSection lock;
    std::map<const void*, Entry> entries;
    HueAnalysis cachedAnalysis;
    const void* analysedArt = nullptr;
    bool analysisValid = false;
    std::function<void()> beforeRender;
    std::atomic<int> workerRenders { 0 };

    JUCE_DECLARE_NON_COPYABLE (WaveLayerCache)
};

/** Draws scenes; the logo mark comes from the embedded document. */
struct Renderer
{
    /** The largest path (by bounding-box area) of the embedded mark document, parsed once. */
    static const juce::Path& getLogoMarkPath();

    /** The largest path of any SVG document, visiting elements depth-first in document order. */
    static juce::Path findLargestSvgPath (const juce::String& svgText);

    /** One scene into the area. */
    static void paintHero (juce::Graphics& g, juce::Rectangle<float> area, const Style& style,
                           const juce::Image& waveImage);
};

/** Keeps a component's scene in step with the theme and caches it at device resolution. */
class Painter : public juce::ChangeListener
{
public:
    Painter (juce::Component& owner, const WaveArt& art, float intensity, bool mirrored);
    ~Painter() override;

    std::function<void()> onUpdated;

    void refreshStyle (bool notify);
    void ensureWaveLayer();
    void paint (juce::Graphics& g, juce::Rectangle<int> bounds);
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Drops the weak references: pending callbacks then do nothing. */
    void detach();

    const Style& getStyle() const noexcept { return style; }
    const juce::Image& getWaveLayer() const noexcept { return waveLayer; }
    const juce::Image& getSceneCache() const noexcept { return sceneCache; }
    bool isWaveLayerReady() const noexcept { return waveLayerReady; }

private:
    juce::Component& owner;
    float intensity;
    bool mirrored;
    WaveArt art;
    Style style;
    juce::Image waveLayer;
    juce::Image sceneCache;
    bool waveLayerReady = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Painter)
    JUCE_DECLARE_NON_COPYABLE (Painter)
};

/** Asks the cache for the layer of styleFromSeeds (seeds, mirrored, intensity), so that a live theme
    change finds it ready; the theme's warm-up hook calls it. Message thread. */
void warmUpThemedWave (const ThemeSeeds& seeds, bool mirrored, float intensity);

/** Installs warmUpThemedWave as the theme's live-change warm-up hook (Theme::setThemeWarmUpHook), so
    applySeedsLive prepares the themed layer. Every background container calls it. Message thread. */
void installThemeWarmUp();
} // namespace HeroBackground

/** Styles 23-26: a still hero scene of one wave art. */
class SondergapHeroBackground : public BackgroundStyleBase
{
public:
    explicit SondergapHeroBackground (const HeroBackground::WaveArt& art);
    ~SondergapHeroBackground() override;

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

    HeroBackground::Painter& getPainter() noexcept { return painter; }

private:
    HeroBackground::Painter painter;

    JUCE_DECLARE_NON_COPYABLE (SondergapHeroBackground)
};
