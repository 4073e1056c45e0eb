/*
 * Holds the image side of the frame cache: paint asks matches first, calls prepare and renders on
 * a miss, and ends with draw in both cases. prepare records the whole key that matches compares
 * later, so a new input to the picture has to be added to both.
 */
#include "ui/backgrounds/BackgroundFrameCache.h"

#include "ui/foundation/ThemeManager.h"

bool BackgroundFrameCache::matches (int width, int height, float scale, float phase, bool opaque) const
{
    return valid && opaque == (frame.getFormat() == juce::Image::RGB) && width == frameWidth && height == frameHeight &&
           scale == frameScale && phase == framePhase && Theme::ThemeManager::getInstance().getSeeds() == frameSeeds;
}

void BackgroundFrameCache::prepare (int width, int height, float scale, float phase, bool opaque, bool clear)
{
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
    // A 301-wide area at scale 1.25 gives 376 pixels; the lower bound of 1 keeps a tiny area from
    // producing an image of no size.
    const int pixelWidth = juce::jmax (1, juce::roundToInt ((float) width * scale));
    const int pixelHeight = juce::jmax (1, juce::roundToInt ((float) height * scale));

    if (frame.isValid() && frame.getFormat() == format && frame.getWidth() == pixelWidth &&
        frame.getHeight() == pixelHeight)
    {
        // Without clear, a reused image still holds the previous frame.
        if (clear)
            frame.clear (frame.getBounds());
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
    // The frame has the device's pixels: drawn over the logical bounds it lands one to one.
    if (frameScale == 1.0f)
        g.drawImageAt (frame, 0, 0);
    else
        g.drawImage (frame, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height));
}
