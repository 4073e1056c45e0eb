#include "ui/backgrounds/EmbeddedPictureDecoding.h"

#include "ui/pixels/PictureSamples.h"

#include <spng.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
std::atomic<int> numDecodes { 0 };

constexpr juce::uint32 largestSide = 16384;

struct ContextFree
{
    void operator() (spng_ctx* context) const noexcept { spng_ctx_free (context); }
};

/** Decodes with libspng, which checks every checksum (chunks and compressed stream) and answers an error
    for anything it cannot read whole; rows go into the picture a band at a time. */
juce::Image decodeWhole (const void* data, size_t size)
{
    const std::unique_ptr<spng_ctx, ContextFree> context (spng_ctx_new (0));
    spng_ihdr header {};
    if (context == nullptr || spng_set_png_buffer (context.get(), data, size) != 0 ||
        spng_set_image_limits (context.get(), largestSide, largestSide) != 0 ||
        spng_get_ihdr (context.get(), &header) != 0)
        return {};

    // As the framework's decoder: alpha when the picture has an alpha channel or a transparent colour.
    spng_trns transparency {};
    const bool withAlpha = header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                           header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                           spng_get_trns (context.get(), &transparency) == 0;
    const auto format = withAlpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    size_t imageBytes = 0;
    if (spng_decoded_image_size (context.get(), format, &imageBytes) != 0 ||
        spng_decode_image (context.get(), nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return {};

    const auto width = (int) header.width, height = (int) header.height;
    const auto rowBytes = imageBytes / (size_t) height;
    juce::Image picture (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    picture.getProperties()->set ("originalImageHadAlpha", picture.hasAlphaChannel());

    constexpr int rowsPerBand = 16;
    std::vector<juce::uint8> band (rowBytes * (size_t) rowsPerBand);
    int status = 0;
    for (int y = 0; y < height; y += rowsPerBand)
    {
        const auto count = juce::jmin (rowsPerBand, height - y);
        for (int row = 0; row < count; ++row)
        {
            status = spng_decode_row (context.get(), band.data() + rowBytes * (size_t) row, rowBytes);
            if (status != 0 && ! (status == SPNG_EOI && y + row == height - 1))
                return {};
        }
        pixels::storeSamples (picture, y, count, band.data(), rowBytes);
    }

    // The rest of the data up to its end chunk, checked as well.
    if (status != SPNG_EOI || spng_decode_chunks (context.get()) != 0)
        return {};
    return picture;
}
} // namespace

juce::Image decodeEmbeddedPicture (const void* data, size_t size)
{
    ++numDecodes;
    if (data == nullptr || size == 0)
        return {};
    return decodeWhole (data, size);
}

int getNumEmbeddedPictureDecodes() noexcept { return numDecodes.load(); }
