#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Decodes a picture held in memory, pixel for pixel as juce::ImageFileFormat::loadFrom decodes it. 8-bit
    RGB and RGBA PNGs, not interlaced, with no chunks but IHDR, IDAT and IEND (as the embedded artwork is
    written) are read here in one pass, without the checksums; anything else goes to the framework.
    Safe on any thread.
*/
juce::Image decodeEmbeddedPicture (const void* data, size_t size);

/** True when decodeEmbeddedPicture reads the data itself rather than handing it to the framework. */
bool isPlainEmbeddedPng (const void* data, size_t size);
