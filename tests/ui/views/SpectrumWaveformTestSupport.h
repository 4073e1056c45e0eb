#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace spectrumwaveformtest
{
/** Writes the image as build/screenshots/spectrum-waveform/<name>.png. */
inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (ORVALENT_SCREENSHOT_DIR).getChildFile ("spectrum-waveform");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, stream));
}
} // namespace spectrumwaveformtest
