#pragma once

#include "ui/widgets/WidgetTestSupport.h"

namespace spectrumwaveformtest
{
/** Writes the image as build/screenshots/spectrum-waveform/<name>.png. */
inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    widgettest::saveScreenshotIn ("spectrum-waveform", image, name);
}

/** The areas a view's last repaint asked for, as the window gathers them. */
template <typename View>
juce::RectangleList<int> repaintedBy (const View& view)
{
    juce::RectangleList<int> areas;
    for (const auto& area : view.getChangedAreas().getRepainted())
        areas.add (area);
    return areas;
}
} // namespace spectrumwaveformtest
