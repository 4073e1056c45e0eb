#include "ui/backgrounds/BackgroundFrameCache.h"

#include "ui/backgrounds/FramePixels.h"

#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/FrameBlit.h"

namespace
{
void* currentBackgroundFrameTarget = nullptr;
} // namespace

BackgroundFrameCache::Target::Target (BackgroundFrameCache& cache, juce::Graphics& g, bool roundedClip)
    : context (&g.getInternalContext()), image (&cache.frame), width (cache.frameWidth), height (cache.frameHeight),
      clipped (roundedClip), previous (static_cast<Target*> (currentBackgroundFrameTarget))
{
    currentBackgroundFrameTarget = this;
}

BackgroundFrameCache::Target::~Target() { currentBackgroundFrameTarget = previous; }

juce::Image* BackgroundFrameCache::getDirectFrame (juce::Graphics& g)
{
    const auto* target = static_cast<const Target*> (currentBackgroundFrameTarget);
    return target != nullptr ? getDirectFrame (g, target->width, target->height) : nullptr;
}

bool BackgroundFrameCache::finishLater (juce::Graphics& g, FrameRows rows)
{
    if (getDirectFrame (g) == nullptr)
        return false;
    auto* target = static_cast<Target*> (currentBackgroundFrameTarget);
    if (target->finish) // a second pass runs after the first on each band
        target->finish =
            [first = std::move (target->finish), second = std::move (rows)] (juce::Image& frame, int y0, int y1)
        {
            first (frame, y0, y1);
            second (frame, y0, y1);
        };
    else
        target->finish = std::move (rows);
    return true;
}

juce::Image* BackgroundFrameCache::getDirectFrame (juce::Graphics& g, int width, int height)
{
    const auto* target = static_cast<const Target*> (currentBackgroundFrameTarget);
    if (target == nullptr || target->clipped || target->context != &g.getInternalContext() || target->width != width ||
        target->height != height)
        return nullptr;

    // A translated origin or a narrowed clip shows in the clip bounds.
    if (g.getClipBounds() != juce::Rectangle<int> (0, 0, width, height))
        return nullptr;
    return target->image;
}

bool BackgroundFrameCache::matches (int width, int height, float scale, float phase, bool opaque) const
{
    return valid && opaque == (frame.getFormat() == juce::Image::RGB) && width == frameWidth && height == frameHeight &&
           scale == frameScale && phase == framePhase && Theme::ThemeManager::getInstance().getSeeds() == frameSeeds;
}

void BackgroundFrameCache::prepare (int width, int height, float scale, float phase, bool opaque, bool clear)
{
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
    const int pixelWidth = juce::jmax (1, juce::roundToInt ((float) width * scale));
    const int pixelHeight = juce::jmax (1, juce::roundToInt ((float) height * scale));

    if (frame.isValid() && frame.getFormat() == format && frame.getWidth() == pixelWidth &&
        frame.getHeight() == pixelHeight)
    {
        if (clear)
            FramePixels::clear (frame);
    }
    else
        frame = juce::Image (format, pixelWidth, pixelHeight, true, juce::SoftwareImageType());

    frameWidth = width;
    frameHeight = height;
    frameScale = scale;
    framePhase = phase;
    frameSeeds = Theme::ThemeManager::getInstance().getSeeds();
    valid = true;
}

void BackgroundFrameCache::draw (juce::Graphics& g, int width, int height) const
{
    if (frameScale == 1.0f)
        FrameBlit::drawAt (g, frame, 0, 0);
    else
        FrameBlit::draw (g, frame, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height));
}

void BackgroundFrameCache::drawFinishing (juce::Graphics& g, int width, int height, const FrameRows& finish)
{
    // At a whole display scale, bands of logical rows are whole bands of the frame's rows.
    const auto scale = juce::roundToInt (frameScale);
    if ((float) scale != frameScale || frame.getHeight() != height * scale)
    {
        finish (frame, 0, frame.getHeight());
        draw (g, width, height);
        return;
    }

    const int bandRows = juce::jmax (4, 16 / scale); // about sixteen of the frame's rows
    for (int y = 0; y < height; y += bandRows)
    {
        const auto end = juce::jmin (height, y + bandRows);
        finish (frame, y * scale, end * scale);
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, y, width, end - y);
        draw (g, width, height);
    }
}
