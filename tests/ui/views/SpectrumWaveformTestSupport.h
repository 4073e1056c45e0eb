#pragma once

#include "ui/widgets/WidgetTestSupport.h"

namespace spectrumwaveformtest
{
/** Writes the image as build/screenshots/spectrum-waveform/<name>.png. */
inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    widgettest::saveScreenshotIn ("spectrum-waveform", image, name);
}
} // namespace spectrumwaveformtest
