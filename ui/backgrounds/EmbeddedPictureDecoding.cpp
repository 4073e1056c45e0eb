#include "ui/backgrounds/EmbeddedPictureDecoding.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace embeddedpng
{
struct Layout
{
    int width = 0, height = 0, channels = 0;
    std::vector<std::pair<const juce::uint8*, size_t>> compressed; // the IDAT chunks' data, in order
};

juce::uint32 readBigEndian (const juce::uint8* bytes) { return juce::ByteOrder::bigEndianInt (bytes); }

/** The layout of a plain PNG; false for anything decodeEmbeddedPicture hands to the framework. */
bool readLayout (const juce::uint8* bytes, size_t size, Layout& layout)
{
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size < 8 + 25 || std::memcmp (bytes, signature, 8) != 0)
        return false;

    size_t position = 8;
    bool sawHeader = false, sawEnd = false;
    while (position + 12 <= size && ! sawEnd)
    {
        const auto length = (size_t) readBigEndian (bytes + position);
        const auto* type = bytes + position + 4;
        const auto* body = bytes + position + 8;
        if (length > size - position - 12)
            return false;

        if (std::memcmp (type, "IHDR", 4) == 0)
        {
            if (sawHeader || length != 13)
                return false;
            sawHeader = true;
            layout.width = (int) readBigEndian (body);
            layout.height = (int) readBigEndian (body + 4);
            const auto bitDepth = body[8], colourType = body[9];
            const auto compression = body[10], filterMethod = body[11], interlace = body[12];
            if (bitDepth != 8 || (colourType != 2 && colourType != 6) || compression != 0 || filterMethod != 0 ||
                interlace != 0 || layout.width <= 0 || layout.height <= 0 || layout.width > 16384 ||
                layout.height > 16384)
                return false;
            layout.channels = colourType == 2 ? 3 : 4;
        }
        else if (std::memcmp (type, "IDAT", 4) == 0)
        {
            if (! sawHeader)
                return false;
            layout.compressed.emplace_back (body, length);
        }
        else if (std::memcmp (type, "IEND", 4) == 0)
        {
            sawEnd = true;
        }
        else
        {
            return false;
        }
        position += length + 12;
    }
    return sawHeader && sawEnd && ! layout.compressed.empty();
}

/** The stream of the IDAT chunks joined, less the two-byte zlib header (the deflate data itself). */
class JoinedChunks : public juce::InputStream
{
public:
    explicit JoinedChunks (const Layout& l) : layout (l)
    {
        for (const auto& chunk : layout.compressed)
            total += (juce::int64) chunk.second;
        skip (2);
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64) override { return false; }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        auto* dest = static_cast<char*> (destBuffer);
        int done = 0;
        while (done < maxBytesToRead && chunkIndex < layout.compressed.size())
        {
            const auto& c = layout.compressed[chunkIndex];
            const auto available = (juce::int64) c.second - offset;
            if (available <= 0)
            {
                ++chunkIndex;
                offset = 0;
                continue;
            }
            const auto n = (int) juce::jmin ((juce::int64) (maxBytesToRead - done), available);
            std::memcpy (dest + done, c.first + offset, (size_t) n);
            done += n;
            offset += n;
            position += n;
        }
        return done;
    }

private:
    void skip (int count)
    {
        char ignored[2];
        read (ignored, count);
    }

    const Layout& layout;
    juce::int64 total = 0, position = 0, offset = 0;
    size_t chunkIndex = 0;
};

bool zlibHeaderIsPlain (const Layout& layout)
{
    const auto& first = layout.compressed.front();
    if (first.second < 2)
        return false;
    const auto cmf = first.first[0], flg = first.first[1];
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0 && (flg & 0x20) == 0;
}

int paeth (int a, int b, int c)
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

/** Undoes the row's filter in place, against the previous unfiltered row (zeros for the first). */
bool unfilter (int filter, juce::uint8* row, const juce::uint8* previous, int length, int bpp)
{
    switch (filter)
    {
        case 0: return true;
        case 1:
            for (int i = bpp; i < length; ++i)
                row[i] = (juce::uint8) (row[i] + row[i - bpp]);
            return true;
        case 2:
            for (int i = 0; i < length; ++i)
                row[i] = (juce::uint8) (row[i] + previous[i]);
            return true;
        case 3:
            for (int i = 0; i < length; ++i)
                row[i] = (juce::uint8) (row[i] + (((i >= bpp ? row[i - bpp] : 0) + previous[i]) >> 1));
            return true;
        case 4:
            for (int i = 0; i < length; ++i)
                row[i] = (juce::uint8) (
                    row[i] + paeth (i >= bpp ? row[i - bpp] : 0, previous[i], i >= bpp ? previous[i - bpp] : 0));
            return true;
        default: return false;
    }
}

/** Stores a row of samples as the framework's decoder does (alpha premultiplied). With sub set the samples
    are still filtered with "sub" and are undone on the way (the row keeps the undone samples, which the next
    row's filter may read): the running sums stay in registers. */
void storeUnfilteredRow (juce::uint8* samples, juce::uint8* dest, int pixelStride, int width, bool hasAlpha, bool sub)
{
    unsigned r = 0, g = 0, b = 0, a = 0;
    if (hasAlpha)
    {
        for (int x = 0; x < width; ++x, samples += 4, dest += pixelStride)
        {
            if (sub)
            {
                r = (r + samples[0]) & 255u;
                g = (g + samples[1]) & 255u;
                b = (b + samples[2]) & 255u;
                a = (a + samples[3]) & 255u;
                samples[0] = (juce::uint8) r;
                samples[1] = (juce::uint8) g;
                samples[2] = (juce::uint8) b;
                samples[3] = (juce::uint8) a;
            }
            else
            {
                r = samples[0];
                g = samples[1];
                b = samples[2];
                a = samples[3];
            }
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
            pixel->setARGB ((juce::uint8) a, (juce::uint8) r, (juce::uint8) g, (juce::uint8) b);
            pixel->premultiply();
        }
        return;
    }

    for (int x = 0; x < width; ++x, samples += 3, dest += pixelStride)
    {
        if (sub)
        {
            r = (r + samples[0]) & 255u;
            g = (g + samples[1]) & 255u;
            b = (b + samples[2]) & 255u;
            samples[0] = (juce::uint8) r;
            samples[1] = (juce::uint8) g;
            samples[2] = (juce::uint8) b;
        }
        else
        {
            r = samples[0];
            g = samples[1];
            b = samples[2];
        }
        reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, (juce::uint8) r, (juce::uint8) g, (juce::uint8) b);
    }
}

juce::Image decode (const Layout& layout)
{
    if (! zlibHeaderIsPlain (layout))
        return {};

    const bool hasAlpha = layout.channels == 4;
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, layout.width, layout.height, hasAlpha);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    if (image.hasAlphaChannel() != hasAlpha)
        return {};

    const auto stride = layout.width * layout.channels;
    std::vector<juce::uint8> rows ((size_t) (2 * (stride + 1)), 0);
    auto* current = rows.data();
    auto* previous = rows.data() + stride + 1;

    juce::GZIPDecompressorInputStream inflater (new JoinedChunks (layout), true,
                                                juce::GZIPDecompressorInputStream::deflateFormat);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < layout.height; ++y)
    {
        for (int got = 0; got < stride + 1;)
        {
            const auto n = inflater.read (current + got, stride + 1 - got);
            if (n <= 0)
                return {};
            got += n;
        }
        auto* samples = current + 1;
        auto* dest = pixels.getLinePointer (y);
        const auto filter = current[0];
        if (filter <= 1)
            storeUnfilteredRow (samples, dest, pixels.pixelStride, layout.width, hasAlpha, filter == 1);
        else if (unfilter (filter, samples, previous + 1, stride, layout.channels))
            storeUnfilteredRow (samples, dest, pixels.pixelStride, layout.width, hasAlpha, false);
        else
            return {};
        std::swap (current, previous);
    }
    return image;
}
} // namespace embeddedpng

bool isPlainEmbeddedPng (const void* data, size_t size)
{
    embeddedpng::Layout layout;
    return data != nullptr && embeddedpng::readLayout (static_cast<const juce::uint8*> (data), size, layout) &&
           embeddedpng::zlibHeaderIsPlain (layout);
}

juce::Image decodeEmbeddedPicture (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    embeddedpng::Layout layout;
    if (embeddedpng::readLayout (static_cast<const juce::uint8*> (data), size, layout))
        if (auto image = embeddedpng::decode (layout); image.isValid())
            return image;

    return juce::ImageFileFormat::loadFrom (data, size);
}
