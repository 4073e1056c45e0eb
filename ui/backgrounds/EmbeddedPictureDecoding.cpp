#include "ui/backgrounds/EmbeddedPictureDecoding.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

/**
    A raw deflate stream inflated into one buffer in steps: each step continues where the last one ended,
    right after it in the same buffer, so a match reads what it copies from the buffer itself. Tables are
    decoded a primary index at a time (longer codes through small second-level tables); matches are copied
    eight bytes at a time where the distance and the room left allow it.
*/
class Inflater
{
public:
    Inflater (const juce::uint8* data, size_t size) : in (data), inEnd (data + size) {}

    /** Moves the history: the last kept bytes written now lie from newStart on, and the next step continues
        after them (kept must cover the 32 KB a match reaches back, or all written so far). */
    void slide (juce::uint8* newStart, size_t kept) noexcept
    {
        start = newStart;
        cursor = newStart + kept;
    }

    /** Fills [out, limit) of the buffer that starts at begin; out is where the previous step stopped. */
    bool inflate (juce::uint8* begin, juce::uint8* limit)
    {
        if (start == nullptr)
            start = cursor = begin;
        if (begin != start || limit < cursor)
            return false;

        while (cursor < limit)
        {
            if (pendingLength > 0)
            {
                copyMatch (pendingDistance, pendingLength, limit);
                continue;
            }
            switch (stage)
            {
                case Stage::header:
                    if (! readBlockHeader())
                        return fail();
                    break;
                case Stage::stored:
                    if (! copyStored (limit))
                        return fail();
                    break;
                case Stage::huffman:
                    if (! decodeSymbols (limit))
                        return fail();
                    break;
                case Stage::done:
                case Stage::failed: return fail();
            }
        }
        return true;
    }

private:
    enum class Stage
    {
        header,
        stored,
        huffman,
        done,
        failed
    };

    // Table entries: bits to take (0-4), extra bits (5-8), flags, and the value in the top half.
    static constexpr juce::uint32 literalFlag = 1u << 9, endFlag = 1u << 10, subtableFlag = 1u << 11,
                                  matchFlag = 1u << 12;
    static constexpr int litlenBits = 10, distanceBits = 8, codeLengthBits = 7;

    bool fail()
    {
        stage = Stage::failed;
        return false;
    }

    void refill() noexcept
    {
        if (inEnd - in >= 8)
        {
            juce::uint64 word;
            std::memcpy (&word, in, 8);
            bits |= juce::ByteOrder::swapIfBigEndian (word) << bitCount;
            in += (63 - bitCount) >> 3;
            bitCount |= 56;
            return;
        }
        while (bitCount <= 56)
        {
            if (in < inEnd)
                bits |= (juce::uint64) *in++ << bitCount;
            else
                ++overrun;
            bitCount += 8;
        }
    }

    juce::uint32 take (int count) noexcept
    {
        const auto value = (juce::uint32) (bits & ((1ull << count) - 1));
        bits >>= count;
        bitCount -= (unsigned) count;
        return value;
    }

    /** Past the end of the data by more than the bits still held. */
    bool overran() const noexcept { return overrun * 8 > bitCount; }

    static juce::uint32 reverse (juce::uint32 code, int length) noexcept
    {
        juce::uint32 reversed = 0;
        for (int i = 0; i < length; ++i, code >>= 1)
            reversed = (reversed << 1) | (code & 1);
        return reversed;
    }

    /** A canonical code's table; false for an over-full code (entries of an incomplete one stay 0). */
    template <typename EntryOf>
    static bool buildTable (const juce::uint8* lengths, int count, int primaryBits, std::vector<juce::uint32>& table,
                            EntryOf&& entryOf)
    {
        int counts[16] = {};
        int maxLength = 0;
        for (int i = 0; i < count; ++i)
        {
            ++counts[lengths[i]];
            maxLength = juce::jmax (maxLength, (int) lengths[i]);
        }
        counts[0] = 0;
        int left = 1;
        for (int length = 1; length <= 15; ++length)
        {
            left = (left << 1) - counts[length];
            if (left < 0)
                return false;
        }
        juce::uint32 next[16] = {};
        for (int length = 1; length <= 15; ++length)
            next[length] = (next[length - 1] + (juce::uint32) counts[length - 1]) << 1;

        const auto subBits = juce::jmax (0, maxLength - primaryBits);
        table.assign ((size_t) 1 << primaryBits, 0);
        for (int symbol = 0; symbol < count; ++symbol)
        {
            const int length = lengths[symbol];
            if (length == 0)
                continue;
            const auto code = reverse (next[length]++, length);
            const auto entry = entryOf (symbol);
            if (length <= primaryBits)
            {
                for (auto i = code; i < (1u << primaryBits); i += 1u << length)
                    table[i] = entry | (juce::uint32) length;
                continue;
            }
            const auto prefix = code & ((1u << primaryBits) - 1);
            if ((table[prefix] & subtableFlag) == 0)
            {
                table[prefix] = subtableFlag | ((juce::uint32) subBits << 5) | (juce::uint32) primaryBits |
                                ((juce::uint32) table.size() << 16);
                table.resize (table.size() + ((size_t) 1 << subBits), 0);
            }
            const auto offset = table[prefix] >> 16;
            const auto subLength = length - primaryBits;
            for (auto i = code >> primaryBits; i < (1u << subBits); i += 1u << subLength)
                table[offset + i] = entry | (juce::uint32) subLength;
        }
        return true;
    }

    /** The entry for the next code; its own bits are taken, not its extra bits. 0 for an invalid code. */
    juce::uint32 decode (const std::vector<juce::uint32>& table, int primaryBits) noexcept
    {
        auto entry = table[(size_t) (bits & ((1u << primaryBits) - 1))];
        if ((entry & subtableFlag) != 0)
        {
            take (primaryBits);
            const auto subBits = (int) ((entry >> 5) & 15);
            entry = table[(size_t) ((entry >> 16) + (bits & ((1u << subBits) - 1)))];
        }
        take ((int) (entry & 31));
        return entry;
    }

    static juce::uint32 litlenEntry (int symbol)
    {
        static const juce::uint16 lengthBase[] = { 3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
        static const juce::uint8 lengthExtra[] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
        if (symbol < 256)
            return literalFlag | ((juce::uint32) symbol << 16);
        if (symbol == 256)
            return endFlag;
        if (symbol > 285)
            return 0;
        return matchFlag | ((juce::uint32) lengthExtra[symbol - 257] << 5) |
               ((juce::uint32) lengthBase[symbol - 257] << 16);
    }

    static juce::uint32 distanceEntry (int symbol)
    {
        static const juce::uint16 distanceBase[] = { 1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                     33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
        if (symbol > 29)
            return 0;
        const auto extra = symbol < 4 ? 0 : symbol / 2 - 1;
        return matchFlag | ((juce::uint32) extra << 5) | ((juce::uint32) distanceBase[symbol] << 16);
    }

    bool readBlockHeader()
    {
        if (lastBlock)
        {
            stage = Stage::done;
            return false; // the data ends before the buffer is full
        }
        refill();
        lastBlock = take (1) != 0;
        const auto type = take (2);
        if (type == 0)
            return beginStored();
        if (type == 1)
            return beginFixed();
        if (type == 2)
            return beginDynamic();
        return false;
    }

    bool beginStored()
    {
        // Back to whole bytes: the bytes still held are given back to the input.
        take ((int) (bitCount & 7));
        const auto held = (size_t) (bitCount >> 3);
        if (held < overrun)
            return false;
        in -= held - overrun;
        bits = 0;
        bitCount = 0;
        overrun = 0;
        if (inEnd - in < 4)
            return false;
        const auto length = (size_t) (in[0] | (in[1] << 8));
        const auto check = (size_t) (in[2] | (in[3] << 8));
        if ((length ^ 0xffff) != check)
            return false;
        in += 4;
        storedLeft = length;
        stage = Stage::stored;
        return true;
    }

    bool copyStored (juce::uint8* limit)
    {
        const auto count = juce::jmin (storedLeft, (size_t) (limit - cursor));
        if ((size_t) (inEnd - in) < count)
            return false;
        std::memcpy (cursor, in, count);
        cursor += count;
        in += count;
        storedLeft -= count;
        if (storedLeft == 0)
            stage = Stage::header;
        return true;
    }

    bool beginFixed()
    {
        juce::uint8 lengths[288 + 32];
        std::fill (lengths, lengths + 144, (juce::uint8) 8);
        std::fill (lengths + 144, lengths + 256, (juce::uint8) 9);
        std::fill (lengths + 256, lengths + 280, (juce::uint8) 7);
        std::fill (lengths + 280, lengths + 288, (juce::uint8) 8);
        std::fill (lengths + 288, lengths + 320, (juce::uint8) 5);
        return beginHuffman (lengths, 288, 32);
    }

    bool beginDynamic()
    {
        refill();
        const auto litlenCount = (int) take (5) + 257;
        const auto distanceCount = (int) take (5) + 1;
        const auto codeLengthCount = (int) take (4) + 4;
        static const int order[] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
        juce::uint8 codeLengthLengths[19] = {};
        for (int i = 0; i < codeLengthCount; ++i)
        {
            refill();
            codeLengthLengths[order[i]] = (juce::uint8) take (3);
        }
        if (! buildTable (codeLengthLengths, 19, codeLengthBits, codeLengthTable,
                          [] (int symbol) { return matchFlag | ((juce::uint32) symbol << 16); }))
            return false;

        juce::uint8 lengths[288 + 32] = {};
        const auto total = litlenCount + distanceCount;
        for (int i = 0; i < total;)
        {
            refill();
            const auto entry = decode (codeLengthTable, codeLengthBits);
            if (entry == 0)
                return false;
            const auto symbol = (int) (entry >> 16);
            if (symbol < 16)
            {
                lengths[i++] = (juce::uint8) symbol;
                continue;
            }
            int repeat = 0;
            juce::uint8 value = 0;
            if (symbol == 16)
            {
                if (i == 0)
                    return false;
                value = lengths[i - 1];
                repeat = 3 + (int) take (2);
            }
            else if (symbol == 17)
                repeat = 3 + (int) take (3);
            else
                repeat = 11 + (int) take (7);
            if (i + repeat > total)
                return false;
            std::fill (lengths + i, lengths + i + repeat, value);
            i += repeat;
        }
        if (overran() || lengths[256] == 0)
            return false;
        juce::uint8 distances[32] = {};
        std::copy (lengths + litlenCount, lengths + total, distances);
        std::copy (distances, distances + 32, lengths + 288);
        std::fill (lengths + litlenCount, lengths + 288, (juce::uint8) 0);
        return beginHuffman (lengths, litlenCount, distanceCount);
    }

    /** lengths holds the literal/length code's lengths, then at 288 the distance code's. */
    bool beginHuffman (const juce::uint8* lengths, int litlenCount, int distanceCount)
    {
        if (! buildTable (lengths, litlenCount, litlenBits, litlenTable, litlenEntry) ||
            ! buildTable (lengths + 288, distanceCount, distanceBits, distanceTable, distanceEntry))
            return false;
        stage = Stage::huffman;
        return true;
    }

    /** Copies up to length bytes from distance back, stopping at limit (the rest is left pending). */
    void copyMatch (size_t distance, size_t length, juce::uint8* limit) noexcept
    {
        auto* out = cursor;
        const auto room = (size_t) (limit - out);
        const auto count = juce::jmin (length, room);
        const auto* from = out - distance;
        if (distance >= 8 && room >= length + 8)
        {
            // Whole words: each one reads bytes already written, and the last one may run past the match
            // into bytes written later anyway.
            auto* end = out + count;
            do
            {
                std::memcpy (out, from, 8);
                out += 8;
                from += 8;
            } while (out < end);
        }
        else if (distance == 1)
        {
            std::memset (out, *from, count);
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
                out[i] = from[i];
        }
        cursor += count;
        pendingLength = length - count;
        pendingDistance = distance;
    }

    bool decodeSymbols (juce::uint8* limit)
    {
        while (cursor < limit)
        {
            refill();
            const auto entry = decode (litlenTable, litlenBits);
            if ((entry & literalFlag) != 0)
            {
                *cursor++ = (juce::uint8) (entry >> 16);
                continue;
            }
            if ((entry & endFlag) != 0)
            {
                stage = Stage::header;
                return ! overran();
            }
            if ((entry & matchFlag) == 0)
                return false;
            const auto length = (size_t) (entry >> 16) + take ((int) ((entry >> 5) & 15));
            const auto distanceCode = decode (distanceTable, distanceBits);
            if ((distanceCode & matchFlag) == 0)
                return false;
            const auto distance = (size_t) (distanceCode >> 16) + take ((int) ((distanceCode >> 5) & 15));
            if (distance > (size_t) (cursor - start) || overran())
                return false;
            copyMatch (distance, length, limit);
        }
        return true;
    }

    const juce::uint8* in;
    const juce::uint8* const inEnd;
    size_t overrun = 0;
    juce::uint64 bits = 0;
    unsigned bitCount = 0;

    juce::uint8* start = nullptr;
    juce::uint8* cursor = nullptr;
    Stage stage = Stage::header;
    bool lastBlock = false;
    size_t storedLeft = 0, pendingLength = 0, pendingDistance = 0;
    std::vector<juce::uint32> litlenTable, distanceTable, codeLengthTable;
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

#if (defined(__SSE2__) || defined(_M_X64)) && JUCE_LITTLE_ENDIAN && ! JUCE_ANDROID && ! JUCE_MAC
#define embeddedpng_storesInVectors 1
#else
#define embeddedpng_storesInVectors 0
#endif

#if embeddedpng_storesInVectors
/** RGBA samples stored as premultiplied B, G, R, A bytes four pixels at a time, as PixelARGB::premultiply
    rounds them (an opaque pixel is kept as it is); returns the pixels stored. */
int storeRgbaInVectors (const juce::uint8* samples, juce::uint8* dest, int width) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto rounding = _mm_set1_epi16 (0x7f);
    const auto opaque = _mm_set1_epi16 (0xff);
    // Lanes of alpha itself multiply by 256, which keeps them; so do those of opaque pixels.
    const auto colourLanes = _mm_set_epi16 (0, -1, -1, -1, 0, -1, -1, -1);
    const auto alphaLanes = _mm_set_epi16 (256, 0, 0, 0, 256, 0, 0, 0);
    const auto premultiplied = [&] (__m128i pixels) // two pixels, R G B A in 16-bit lanes
    {
        const auto bgra =
            _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (pixels, _MM_SHUFFLE (3, 0, 1, 2)), _MM_SHUFFLE (3, 0, 1, 2));
        auto alpha =
            _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (pixels, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3));
        alpha = _mm_sub_epi16 (alpha, _mm_cmpeq_epi16 (alpha, opaque));
        const auto factor = _mm_or_si128 (_mm_and_si128 (alpha, colourLanes), alphaLanes);
        return _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (bgra, factor), rounding), 8);
    };
    int x = 0;
    for (; x + 4 <= width; x += 4, samples += 16, dest += 16)
    {
        const auto pixels = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (samples));
        const auto low = premultiplied (_mm_unpacklo_epi8 (pixels, zero));
        const auto high = premultiplied (_mm_unpackhi_epi8 (pixels, zero));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest), _mm_packus_epi16 (low, high));
    }
    return x;
}

/** RGB samples stored as B, G, R bytes five pixels at a time (sixteen bytes read and written, the last one
    written again by the next pixel); returns the pixels stored. */
int storeRgbInVectors (const juce::uint8* samples, juce::uint8* dest, int width) noexcept
{
    const auto green = _mm_setr_epi8 (0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
    const auto firsts = _mm_setr_epi8 (-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
    const auto lasts = _mm_setr_epi8 (0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
    int x = 0;
    for (; x + 6 <= width; x += 5, samples += 15, dest += 15)
    {
        const auto pixels = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (samples));
        const auto swapped = _mm_or_si128 (
            _mm_or_si128 (_mm_and_si128 (pixels, green), _mm_and_si128 (_mm_srli_si128 (pixels, 2), firsts)),
            _mm_and_si128 (_mm_slli_si128 (pixels, 2), lasts));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest), swapped);
    }
    return x;
}
#endif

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
    std::vector<juce::uint8> joined; // the IDAT chunks' data in one piece, when there are several
    std::unique_ptr<embeddedpng::Inflater> inflater;
    juce::uint8* first = nullptr;    // where the first read's rows went
    juce::uint8* next = nullptr;     // right after the last read's rows
    std::vector<juce::uint8> window; // storeNextRows: the rows read last, then the ones being read
    size_t held = 0;                 // bytes of rows in the window
    int rowsStored = 0;
};

EmbeddedPngRows::EmbeddedPngRows (const void* data, size_t size) : reader (std::make_unique<Reader>())
{
    reader->plain = data != nullptr &&
                    embeddedpng::readLayout (static_cast<const juce::uint8*> (data), size, reader->layout) &&
                    embeddedpng::zlibHeaderIsPlain (reader->layout);
    if (! reader->plain)
        return;

    // The deflate data after the two-byte zlib header.
    const auto& chunks = reader->layout.compressed;
    const juce::uint8* compressed = chunks.front().first;
    auto compressedSize = chunks.front().second;
    if (chunks.size() > 1)
    {
        for (const auto& chunk : chunks)
            reader->joined.insert (reader->joined.end(), chunk.first, chunk.first + chunk.second);
        compressed = reader->joined.data();
        compressedSize = reader->joined.size();
    }
    reader->inflater = std::make_unique<embeddedpng::Inflater> (compressed + 2, compressedSize - 2);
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
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, getWidth(), getHeight(), false);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    return image;
}

bool EmbeddedPngRows::readRows (juce::uint8* rows, int count, const juce::uint8* previousRow)
{
    if (! reader->plain || count <= 0)
        return reader->plain;

    const auto stride = getRowBytes() + 1;
    if (reader->rowsStored > 0)
        return false;
    if (reader->first == nullptr)
        reader->first = reader->next = rows;
    if (rows != reader->next)
        return false;
    reader->next = rows + (size_t) stride * (size_t) count;
    if (! reader->inflater->inflate (reader->first, reader->next))
        return false;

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

bool EmbeddedPngRows::storeNextRows (const juce::Image::BitmapData& pixels, int count)
{
    auto& r = *reader;
    if (! r.plain || r.first != nullptr || count <= 0 || r.rowsStored + count > getHeight())
        return false;

    // The rows a match may reach back into (32 KB) and the row before the next, kept at the window's start.
    const auto stride = (size_t) getRowBytes() + 1;
    const auto keep = juce::jmin (r.held, ((32768 + stride - 1) / stride + 1) * stride);
    const auto needed = keep + stride * (size_t) count;
    if (r.window.size() < needed)
    {
        std::vector<juce::uint8> larger (needed);
        if (keep > 0)
            std::memcpy (larger.data(), r.window.data() + r.held - keep, keep);
        r.window.swap (larger);
    }
    else if (keep > 0)
    {
        std::memmove (r.window.data(), r.window.data() + r.held - keep, keep);
    }
    r.held = keep;
    auto* begin = r.window.data();
    r.inflater->slide (begin, keep);
    if (! r.inflater->inflate (begin, begin + needed))
        return false;

    for (int i = 0; i < count; ++i)
    {
        auto* row = begin + keep + stride * (size_t) i;
        const auto* previous = r.rowsStored + i > 0 ? row - stride : nullptr;
        if (! embeddedpng::unfilter (row[0], row + 1, previous != nullptr ? previous + 1 : nullptr, getRowBytes(),
                                     r.layout.channels))
            return false;
        storeRow (row + 1, pixels.getLinePointer (r.rowsStored + i), pixels.pixelStride);
    }
    r.held = needed;
    r.rowsStored += count;
    return true;
}

void EmbeddedPngRows::storeRow (const juce::uint8* samples, juce::uint8* dest, int pixelStride) const noexcept
{
    const auto width = getWidth();
    int x = 0;
    if (reader->layout.channels == 4)
    {
#if embeddedpng_storesInVectors
        if (pixelStride == 4)
            x = embeddedpng::storeRgbaInVectors (samples, dest, width);
#endif
        samples += 4 * x;
        dest += pixelStride * x;
        for (; x < width; ++x, samples += 4, dest += pixelStride)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
            pixel->setARGB (samples[3], samples[0], samples[1], samples[2]);
            pixel->premultiply();
        }
        return;
    }
#if embeddedpng_storesInVectors
    if (pixelStride == 3)
        x = embeddedpng::storeRgbInVectors (samples, dest, width);
#endif
    samples += 3 * x;
    dest += pixelStride * x;
    for (; x < width; ++x, samples += 3, dest += pixelStride)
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
        // Rows read and stored a few at a time.
        constexpr int rowsPerRead = 16;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        bool complete = true;
        for (int y = 0; y < rows.getHeight() && complete; y += rowsPerRead)
            complete = rows.storeNextRows (pixels, juce::jmin (rowsPerRead, rows.getHeight() - y));
        if (complete)
            return image;
    }
    return juce::ImageFileFormat::loadFrom (data, size);
}
