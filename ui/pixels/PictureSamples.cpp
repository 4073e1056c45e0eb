/*
 * Copies a band of sample rows into a picture, converting each pixel to the bitmap's own channel
 * order and stride.
 */
#include "ui/pixels/PictureSamples.h"

namespace pixels
{
void storeSamples (juce::Image& picture, int firstRow, int count, const juce::uint8* samples, size_t rowBytes)
{
    // Rows past the bottom are cut: in a picture 10 high, 4 rows from row 8 end at 10, so two are
    // stored.
    const auto endRow = juce::jmin (picture.getHeight(), firstRow + count);
    if (firstRow < 0 || firstRow >= endRow || samples == nullptr)
        return;

    const auto width = picture.getWidth();
    // Opened on the band alone, so y counts from firstRow, in step with samples.
    const juce::Image::BitmapData pixels (picture, 0, firstRow, width, endRow - firstRow,
                                          juce::Image::BitmapData::writeOnly);
    const bool withAlpha = picture.getFormat() == juce::Image::ARGB;
    for (int y = 0; y < pixels.height; ++y, samples += rowBytes)
    {
        // One sample set to one pixel, in the channel order and premultiplication of PixelARGB / PixelRGB.
        const auto* in = samples;
        auto* out = pixels.getLinePointer (y);
        if (withAlpha)
            for (int x = 0; x < width; ++x, in += 4, out += pixels.pixelStride)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (out);
                // The straight values go in first, as premultiply scales the stored channels by
                // the stored alpha.
                pixel->setARGB (in[3], in[0], in[1], in[2]);
                pixel->premultiply();
            }
        else
            for (int x = 0; x < width; ++x, in += 3, out += pixels.pixelStride)
                reinterpret_cast<juce::PixelRGB*> (out)->setARGB (0, in[0], in[1], in[2]);
    }
}
} // namespace pixels
