#include "ui/backgrounds/CrossfeedImageBackground.h"

#include "services/WorkerThreadOwner.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/FrameBlit.h"

#include <BinaryData.h>

#include <vector>

namespace
{
constexpr float baseBrightness = 1.28f;
constexpr float glowBrightness = 1.35f;
constexpr float glowAlphaGain = 1.2f;
constexpr float shadeAlphaGain = 1.62f;

juce::Image loadEmbedded (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

/** The level-adjusted copies, made once and kept for the rest of the program (about 23 MB for the
    three pictures), so that a background made while no other one is alive finds them ready. The
    pictures are never written after they are made. Message thread. */
struct AdjustedCopies
{
    juce::Image brightBase, brightGlow, adjustedShade;
};

std::shared_ptr<const AdjustedCopies>& keptAdjustedCopies()
{
    static std::shared_ptr<const AdjustedCopies> kept;
    return kept;
}

std::shared_ptr<const AdjustedCopies> sharedAdjustedCopies (const juce::Image& base, const juce::Image& glow,
                                                            const juce::Image& shade)
{
    auto& shared = keptAdjustedCopies();
    if (shared != nullptr)
        return shared;

    auto copies = std::make_shared<AdjustedCopies>();
    copies->brightBase = adjustImageLevels (base, baseBrightness, 1.0f);
    copies->brightGlow = adjustImageLevels (glow, glowBrightness, glowAlphaGain);
    copies->adjustedShade = adjustImageLevels (shade, 1.0f, shadeAlphaGain);
    shared = copies;
    return copies;
}

/** The last few stacked pictures, by size and layers, kept so that a background made again at a size
    already shown (an analysis window reopened) draws at once. At most four, a few MB at window sizes.
    The pictures are never written after they are made. Message thread. */
class CompositeCache
{
public:
    struct Key
    {
        int width = 0, height = 0;
        juce::Image base, glow, shade;
        juce::Colour deep;

        bool operator== (const Key& other) const noexcept
        {
            return width == other.width && height == other.height && base == other.base && glow == other.glow &&
                   shade == other.shade && deep == other.deep;
        }
    };

    static CompositeCache& get()
    {
        static CompositeCache cache;
        return cache;
    }

    juce::Image find (const Key& key)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->key == key)
            {
                auto found = *it;
                entries.erase (it);
                entries.insert (entries.begin(), found);
                return found.image;
            }
        return {};
    }

    void store (const Key& key, const juce::Image& image)
    {
        entries.insert (entries.begin(), { key, image });
        if (entries.size() > maxEntries)
            entries.pop_back();
    }

    void clear() { entries.clear(); }

private:
    static constexpr size_t maxEntries = 4;

    struct Entry
    {
        Key key;
        juce::Image image;
    };
    std::vector<Entry> entries;
};

/** Every alpha times the gain (clamped, rounded), on a copy; RGB images are returned as they are. */
juce::Image scaleAlpha (const juce::Image& image, float gain)
{
    if (! image.isValid() || image.getFormat() == juce::Image::RGB)
        return image;
    return adjustImageLevels (image, 1.0f, gain);
}
} // namespace

struct CrossfeedImageBackground::RecolourResult
{
    juce::Image base, glow;
    bool hadGlow = false;
    bool cancelled = false;
    juce::Colour darkTarget, lightTarget;
};

void CrossfeedImageBackground::releaseKeptPictures()
{
    keptAdjustedCopies().reset();
    CompositeCache::get().clear();
}

CrossfeedImageBackground::CrossfeedImageBackground() : BackgroundStyleBase (true)
{
    baseImage = loadEmbedded (BinaryData::crossfeed_base_png, BinaryData::crossfeed_base_pngSize);
    glowImage = loadEmbedded (BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize);
    shadeImage = loadEmbedded (BinaryData::crossfeed_shade_png, BinaryData::crossfeed_shade_pngSize);

    const auto copies = sharedAdjustedCopies (baseImage, glowImage, shadeImage);
    adjustedCopies = copies;
    brightBaseImage = copies->brightBase;
    brightGlowImage = copies->brightGlow;
    adjustedShadeImage = copies->adjustedShade;

    Theme::ThemeManager::getInstance().addChangeListener (this);
}

CrossfeedImageBackground::~CrossfeedImageBackground()
{
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    composite = {};
    recolouredBaseImage = recolouredGlowImage = {};
    brightBaseImage = brightGlowImage = adjustedShadeImage = {};
    adjustedCopies.reset();
    baseImage = glowImage = shadeImage = {};
}

const juce::Image& CrossfeedImageBackground::getBaseLayer() const noexcept
{
    return recolouredBaseImage.isValid() ? recolouredBaseImage
           : brightBaseImage.isValid()   ? brightBaseImage
                                         : baseImage;
}

const juce::Image& CrossfeedImageBackground::getGlowLayer() const noexcept
{
    return recolouredGlowImage.isValid() ? recolouredGlowImage
           : brightGlowImage.isValid()   ? brightGlowImage
                                         : glowImage;
}

const juce::Image& CrossfeedImageBackground::getShadeLayer() const noexcept
{
    return adjustedShadeImage.isValid() ? adjustedShadeImage : shadeImage;
}

void CrossfeedImageBackground::paint (juce::Graphics& g)
{
    clipToRoundedBounds (g);

    if (recolourEnabled && recolourPending && ! recolourInFlight && baseImage.isValid())
        refreshRemappedBackground();

    const auto bounds = getLocalBounds();
    if (compositeDirty || ! composite.isValid() || bounds != compositeBounds)
        rebuildComposite (bounds);

    if (composite.isValid())
        FrameBlit::drawAt (g, composite, bounds.getX(), bounds.getY());
    else
        g.fillAll (ThemeColours::backgroundDeep);
}

void CrossfeedImageBackground::resized()
{
    compositeDirty = true;
    repaint();
}

void CrossfeedImageBackground::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &Theme::ThemeManager::getInstance())
        return;

    recolourEnabled = true;
    recolourPending = true;
    if (isShowing())
        repaint();
}

void CrossfeedImageBackground::rebuildComposite (juce::Rectangle<int> bounds)
{
    compositeBounds = bounds;
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
    {
        composite = {};
        compositeDirty = false;
        return;
    }

    const CompositeCache::Key key { bounds.getWidth(), bounds.getHeight(), getBaseLayer(),
                                    getGlowLayer(),    getShadeLayer(),    ThemeColours::backgroundDeep };
    if (auto cached = CompositeCache::get().find (key); cached.isValid())
    {
        composite = cached;
        compositeDirty = false;
        return;
    }

    juce::Image image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false);
    {
        juce::Graphics g (image);
        g.fillAll (ThemeColours::backgroundDeep);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) bounds.getWidth(), (float) bounds.getHeight());
        for (const auto* layer : { &getBaseLayer(), &getGlowLayer(), &getShadeLayer() })
            if (layer->isValid())
                g.drawImage (*layer, area, juce::RectanglePlacement::stretchToFit);
    }
    CompositeCache::get().store (key, image);
    composite = image;
    compositeDirty = false;
}

void CrossfeedImageBackground::refreshRemappedBackground()
{
    recolourPending = false;
    recolourInFlight = true;
    ++recoloursStarted;

    const juce::Component::SafePointer<CrossfeedImageBackground> safe (this);
    const auto base = baseImage;
    const auto glow = glowImage;
    const auto darkTarget = ThemeColours::accentSecondary;
    const auto lightTarget = ThemeColours::accentPrimary;

    WorkerThreadOwner::getInstance().launch (
        "Crossfeed image recolour",
        [safe, base, glow, darkTarget, lightTarget] (const WorkerThreadOwner::StopRequest& shouldStop)
        {
            RecolourResult result;
            result.darkTarget = darkTarget;
            result.lightTarget = lightTarget;
            result.hadGlow = glow.isValid();

            result.base =
                remapImageColours (base, analyseImageHues (base), darkTarget, lightTarget, baseBrightness, shouldStop);
            if (result.base.isValid() && result.hadGlow && ! shouldStop())
            {
                const auto glowRemapped = remapImageColours (glow, analyseImageHues (glow), darkTarget, lightTarget,
                                                             glowBrightness, shouldStop);
                result.glow = scaleAlpha (glowRemapped, glowAlphaGain);
            }
            result.cancelled = shouldStop();

            juce::MessageManager::callAsync (
                [safe, result = std::move (result)]
                {
                    if (auto* self = safe.getComponent())
                        self->takeRecolourResult (result);
                });
        });
}

void CrossfeedImageBackground::takeRecolourResult (const RecolourResult& result)
{
    recolourInFlight = false;

    if (result.cancelled)
    {
        // The worker was stopped (the last processor went away): try again on the next paint.
        recolourPending = true;
        return;
    }

    const bool complete = result.base.isValid() && (result.glow.isValid() || ! result.hadGlow);
    if (complete && result.darkTarget == ThemeColours::accentSecondary &&
        result.lightTarget == ThemeColours::accentPrimary)
    {
        ++resultsAccepted;
        recolouredBaseImage = result.base;
        recolouredGlowImage = result.glow;
        compositeDirty = true;
        repaint();
        if (onContentChanged)
            onContentChanged();
        return;
    }

    ++resultsRejected;
    recolourPending = true;
    if (recolourEnabled && baseImage.isValid())
        refreshRemappedBackground();
}
