#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** The embedded PNG decoded by Debian's libspng into the pixels juce::ImageFileFormat::loadFrom gives (alpha
    premultiplied, RGB for a picture without alpha); an empty image for data that is missing, not a PNG, or
    damaged anywhere (a checksum that does not match, data cut short). Any thread. */
juce::Image decodeEmbeddedPicture (const void* data, size_t size);

/** The pictures decodeEmbeddedPicture has been asked for since the process began: how a test sees that
    nothing was decoded. Any thread. */
int getNumEmbeddedPictureDecodes() noexcept;
