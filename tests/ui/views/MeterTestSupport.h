#pragma once

#include "PreparedProcessor.h"
#include "dsp/AnalysisRings.h"
#include "TestSupport.h"
#include "ui/views/MeterRowWithSliders.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace metertest
{
/** Writes the image as build/screenshots/meters/<name>.png. */
inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    widgettest::saveScreenshotIn ("meters", image, name);
}

/** A linear amplitude for a dB level. */
inline float amplitude (float db) { return std::pow (10.0f, db / 20.0f); }

/** A ring frame with these linear input and output levels. */
inline MeteringFrame frame (float inL, float inR, float outL, float outR)
{
    MeteringFrame f;
    f.inputLeft = inL;
    f.inputRight = inR;
    f.outputLeft = outL;
    f.outputRight = outR;
    return f;
}

/** A parent for containers whose reset needs one. */
struct Parent : juce::Component
{
};
} // namespace metertest
