#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

/**
    Reads an embedded PNG row by row: 8-bit RGB and RGBA, not interlaced, with no chunks but IHDR, IDAT
    and IEND (as the embedded artwork is written), without checking its checksums. The rows come out in
    order with their filters undone; storeRow turns one into pixels as the framework's decoder stores them
    (alpha premultiplied), so rows may be stored on other threads while later ones are read. One thread
    reads; storeRow may be called on any.
*/
class EmbeddedPngRows
{
public:
    EmbeddedPngRows (const void* data, size_t size);
    ~EmbeddedPngRows();

    /** False for data the reader leaves to the framework. */
    bool isPlain() const noexcept;

    int getWidth() const noexcept;
    int getHeight() const noexcept;
    /** The bytes of one row of samples. */
    int getRowBytes() const noexcept;

    /** A picture of the size and format the framework's decoder gives for the data, not cleared: every pixel is
        to be stored, or the picture dropped. */
    juce::Image createPicture() const;

    /** Reads the next count rows into rows, each getRowBytes() + 1 bytes: its filter byte, then its samples
        with the filter undone. All the rows of a picture go into one buffer in order: each read's rows come
        right after the previous read's (a match of the compressed data reaches back into earlier rows).
        previousRow is the row before the first, as read (null for the picture's first row). False when the
        data ends early or is broken, or the rows do not follow the previous read's. */
    bool readRows (juce::uint8* rows, int count, const juce::uint8* previousRow);

    /** Reads the next count rows and stores them into their rows of pixels (a picture from createPicture),
        through a window of the last rows read, so the rows need no buffer of their own. Either this or
        readRows reads a picture, not both. False when the data ends early or is broken. */
    bool storeNextRows (const juce::Image::BitmapData& pixels, int count);

    /** Stores the samples of a row read (the bytes after its filter byte) as pixels at dest, pixelStride
        bytes apart. */
    void storeRow (const juce::uint8* samples, juce::uint8* dest, int pixelStride) const noexcept;

private:
    struct Reader;
    std::unique_ptr<Reader> reader;
};

/** The picture, pixel for pixel as juce::ImageFileFormat::loadFrom decodes it: read by EmbeddedPngRows when
    it can, else by the framework. Any thread. */
juce::Image decodeEmbeddedPicture (const void* data, size_t size);

/** True when EmbeddedPngRows reads the data itself rather than leaving it to the framework. */
bool isPlainEmbeddedPng (const void* data, size_t size);
