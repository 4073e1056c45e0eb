/*
 * Averages the colour of an area by summing its premultiplied channels and alpha in 64 bits, then
 * dividing once at the end.
 */
#include "MeanColour.h"

namespace pixels
{
MeanColour meanColour (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return {};

    const auto argb = image.getFormat() == juce::Image::ARGB ? image : image.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData data (argb, juce::Image::BitmapData::readOnly);
    // Premultiplied sums: each channel over the alpha sum is the alpha-weighted mean.
    juce::uint64 red = 0, green = 0, blue = 0, alpha = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y)) + area.getX();
        for (int x = 0; x < area.getWidth(); ++x)
        {
            red += p[x].getRed();
            green += p[x].getGreen();
            blue += p[x].getBlue();
            alpha += p[x].getAlpha();
        }
    }
    // Only clear pixels: there is no colour to recover, and the divisions below would be by zero.
    if (alpha == 0)
        return {};

    // Half of alpha added makes the integer division round to nearest. One opaque red pixel beside
    // a clear one sums to red 255 and alpha 255: red comes out as 255, the coverage as 255 / (255
    // * 2) = 0.5.
    const auto channel = [alpha] (juce::uint64 sum) { return (juce::uint8) ((sum * 255 + alpha / 2) / alpha); };
    const auto pixels = (juce::uint64) area.getWidth() * (juce::uint64) area.getHeight();
    return { juce::Colour (channel (red), channel (green), channel (blue)),
             (float) ((double) alpha / (255.0 * (double) pixels)) };
}
} // namespace pixels
