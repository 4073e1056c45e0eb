/*
 * Recolours an image in place, pixel by pixel, through JUCE's bitmap access. The saturation pass
 * works on raw bytes and so branches on the pixel format, while the lifting pass uses the colour
 * accessors, which deal with format and premultiplying. Neither keeps a copy of the old pixels, so
 * a second call builds on the first one's result.
 */
#include "ui/pixels/ColourAdjust.h"

namespace pixels
{
void scaleSaturation (juce::Image& image, float factor)
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto format = image.getFormat();
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            // Premultiplied channels already carry the alpha, so the ARGB branch divides it out
            // first; otherwise the write below would apply it twice.
            auto* p = data.getPixelPointer (x, y);
            juce::Colour colour;
            if (format == juce::Image::ARGB)
                colour = juce::Colour (reinterpret_cast<juce::PixelARGB*> (p)->getUnpremultiplied());
            else if (format == juce::Image::RGB)
                colour = juce::Colour (p[juce::PixelRGB::indexR], p[juce::PixelRGB::indexG], p[juce::PixelRGB::indexB]);
            else
                colour = juce::Colour (p[0], p[0], p[0], p[0]);

            float hue, saturation, brightness;
            colour.getHSB (hue, saturation, brightness);
            const auto alpha = colour.getAlpha();
            // The clamp keeps a large factor in range: 0.4 * 3 gives 1, not 1.2. With factor 0.5,
            // an opaque (200, 100, 100) goes from saturation 0.5 to 0.25, about (200, 150, 150).
            // Greys have saturation 0 and gain no colour at any factor.
            const juce::Colour result (hue, juce::jlimit (0.0f, 1.0f, saturation * factor), brightness, alpha);
            const auto premultiply = [alpha] (juce::uint8 v) { return (juce::uint8) ((v * alpha + 127) >> 8); };

            if (format == juce::Image::ARGB)
                reinterpret_cast<juce::PixelARGB*> (p)->setARGB (alpha, premultiply (result.getRed()),
                                                                 premultiply (result.getGreen()),
                                                                 premultiply (result.getBlue()));
            else if (format == juce::Image::RGB)
                reinterpret_cast<juce::PixelRGB*> (p)->setARGB (255, result.getRed(), result.getGreen(),
                                                                result.getBlue());
            else
                p[0] = premultiply (result.getRed());
        }
}
bool liftDarkParts (juce::Image& image, juce::Colour tint, float amount, const std::function<bool()>& shouldStop)
{
    const auto lift = juce::jlimit (0.0f, 1.0f, amount);
    const auto tr = tint.getFloatRed(), tg = tint.getFloatGreen(), tb = tint.getFloatBlue();
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
    {
        // An empty function is never called, as that would throw. Stopping here leaves whole rows:
        // those above are lifted, the rest untouched.
        if (shouldStop && shouldStop())
            return false;
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            if (c.getAlpha() == 0)
                continue;
            const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
            // Bright pixels get little and a pixel with a full channel gets nothing. For (0.2,
            // 0.1, 0.4), lift 0.5 and tint (1, 0.5, 0), e is 0.3 and the result (0.5, 0.25, 0.4).
            const auto e = (1.0f - juce::jmax (r, g, b)) * lift;
            data.setPixelColour (x, y,
                                 juce::Colour::fromFloatRGBA (juce::jmin (r + e * tr, 1.0f),
                                                              juce::jmin (g + e * tg, 1.0f),
                                                              juce::jmin (b + e * tb, 1.0f), c.getFloatAlpha()));
        }
    }
    return true;
}
} // namespace pixels
