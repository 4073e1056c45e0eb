/*
 * Saves a test's painted image as a PNG in a folder per area, created on demand.
 */
#pragma once

#include "TestPaths.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** Writes the image as build/screenshots/<area>/<name>.png, replacing an older picture. */
inline void saveScreenshot (const juce::Image& image, const juce::String& area, const juce::String& name)
{
    const auto folder = juce::File (testpaths::screenshotDir).getChildFile (area);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so the old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace testsupport
