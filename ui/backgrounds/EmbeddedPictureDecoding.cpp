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

/** Four bytes added lane by lane, each wrapping on its own. */
juce::uint32 addBytes (juce::uint32 a, juce::uint32 b) noexcept
{
    return ((a & 0x7f7f7f7fu) + (b & 0x7f7f7f7fu)) ^ ((a ^ b) & 0x80808080u);
}

/** Undoes "sub" with the running sums in a register (a byte loop would wait on each byte it stored). */
void undoSub (juce::uint8* row, int length, int bpp) noexcept
{
    juce::uint32 sum = 0;
    if (bpp == 4)
    {
        for (int i = 0; i + 4 <= length; i += 4)
        {
            juce::uint32 value;
            std::memcpy (&value, row + i, 4);
            sum = addBytes (sum, value);
            std::memcpy (row + i, &sum, 4);
        }
        return;
    }
    for (int i = 0; i + 3 <= length; i += 3)
    {
        const auto value = (juce::uint32) row[i] | ((juce::uint32) row[i + 1] << 8) | ((juce::uint32) row[i + 2] << 16);
        sum = addBytes (sum, value) & 0xffffffu;
        row[i] = (juce::uint8) sum;
        row[i + 1] = (juce::uint8) (sum >> 8);
        row[i + 2] = (juce::uint8) (sum >> 16);
    }
}

/** Undoes the row's filter in place, against the previous unfiltered row (null for the first). */
bool unfilter (int filter, juce::uint8* row, const juce::uint8* previous, int length, int bpp)
{
    const auto up = [previous] (int i) { return previous != nullptr ? (int) previous[i] : 0; };
    switch (filter)
    {
        case 0: return true;
        case 1: undoSub (row, length, bpp); return true;
        case 2:
            if (previous != nullptr)
                for (int i = 0; i < length; ++i)
                    row[i] = (juce::uint8) (row[i] + previous[i]);
            return true;
        case 3:
            for (int i = 0; i < length; ++i)
                row[i] = (juce::uint8) (row[i] + (((i >= bpp ? row[i - bpp] : 0) + up (i)) >> 1));
            return true;
        case 4:
            for (int i = 0; i < length; ++i)
                row[i] =
                    (juce::uint8) (row[i] + paeth (i >= bpp ? row[i - bpp] : 0, up (i), i >= bpp ? up (i - bpp) : 0));
            return true;
        default: return false;
    }
}
} // namespace embeddedpng

struct EmbeddedPngRows::Reader
{
    embeddedpng::Layout layout;
    bool plain = false;
    std::unique_ptr<juce::GZIPDecompressorInputStream> inflater;
};

EmbeddedPngRows::EmbeddedPngRows (const void* data, size_t size) : reader (std::make_unique<Reader>())
{
    reader->plain = data != nullptr &&
                    embeddedpng::readLayout (static_cast<const juce::uint8*> (data), size, reader->layout) &&
                    embeddedpng::zlibHeaderIsPlain (reader->layout);
    if (reader->plain)
        reader->inflater = std::make_unique<juce::GZIPDecompressorInputStream> (
            new embeddedpng::JoinedChunks (reader->layout), true, juce::GZIPDecompressorInputStream::deflateFormat);
}

EmbeddedPngRows::~EmbeddedPngRows() = default;

bool EmbeddedPngRows::isPlain() const noexcept { return reader->plain; }
int EmbeddedPngRows::getWidth() const noexcept { return reader->layout.width; }
int EmbeddedPngRows::getHeight() const noexcept { return reader->layout.height; }
int EmbeddedPngRows::getRowBytes() const noexcept { return reader->layout.width * reader->layout.channels; }

juce::Image EmbeddedPngRows::createPicture() const
{
    if (! reader->plain)
        return {};
    const bool hasAlpha = reader->layout.channels == 4;
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, getWidth(), getHeight(), hasAlpha);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    return image;
}

bool EmbeddedPngRows::readRows (juce::uint8* rows, int count, const juce::uint8* previousRow)
{
    if (! reader->plain || count <= 0)
        return reader->plain;

    // One read for all the rows: the inflater's fast path stops short of the end of each read.
    const auto stride = getRowBytes() + 1;
    const auto total = stride * count;
    for (int got = 0; got < total;)
    {
        const auto n = reader->inflater->read (rows + got, total - got);
        if (n <= 0)
            return false;
        got += n;
    }

    for (int i = 0; i < count; ++i)
    {
        auto* row = rows + (size_t) (i * stride);
        const auto* previous = i > 0 ? row - stride : previousRow;
        if (! embeddedpng::unfilter (row[0], row + 1, previous != nullptr ? previous + 1 : nullptr, getRowBytes(),
                                     reader->layout.channels))
            return false;
    }
    return true;
}

void EmbeddedPngRows::storeRow (const juce::uint8* samples, juce::uint8* dest, int pixelStride) const noexcept
{
    const auto width = getWidth();
    if (reader->layout.channels == 4)
    {
        for (int x = 0; x < width; ++x, samples += 4, dest += pixelStride)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
            pixel->setARGB (samples[3], samples[0], samples[1], samples[2]);
            pixel->premultiply();
        }
        return;
    }
    for (int x = 0; x < width; ++x, samples += 3, dest += pixelStride)
        reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, samples[0], samples[1], samples[2]);
}

bool isPlainEmbeddedPng (const void* data, size_t size) { return EmbeddedPngRows (data, size).isPlain(); }

juce::Image decodeEmbeddedPicture (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    EmbeddedPngRows rows (data, size);
    if (auto image = rows.createPicture();
        image.isValid() && image.hasAlphaChannel() == (rows.getRowBytes() == rows.getWidth() * 4))
    {
        // Rows read a few at a time after a copy of the last one before them.
        constexpr int rowsPerRead = 16;
        const auto stride = (size_t) rows.getRowBytes() + 1;
        std::vector<juce::uint8> buffer (stride * (rowsPerRead + 1));
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        bool complete = true;
        for (int y = 0; y < rows.getHeight() && complete; y += rowsPerRead)
        {
            const auto count = juce::jmin (rowsPerRead, rows.getHeight() - y);
            complete = rows.readRows (buffer.data() + stride, count, y > 0 ? buffer.data() : nullptr);
            for (int i = 0; i < count && complete; ++i)
                rows.storeRow (buffer.data() + stride * (size_t) (i + 1) + 1, pixels.getLinePointer (y + i),
                               pixels.pixelStride);
            std::memcpy (buffer.data(), buffer.data() + stride * (size_t) count, stride);
        }
        if (complete)
            return image;
    }
    return juce::ImageFileFormat::loadFrom (data, size);
}
