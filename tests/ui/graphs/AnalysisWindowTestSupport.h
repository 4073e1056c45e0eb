#pragma once

#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "dsp/AnalysisRings.h"
#include "ui/DesktopTestSupport.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/AnalysisWindows.h"

#include <gtest/gtest.h>

#include <cmath>

// The analysis windows are real desktop windows: these tests need an X display (CI runs them under Xvfb).
namespace windowtest
{
/** A processor whose windows the test opens; skips the test without a display. */
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! uitest::prepareDesktopForWindows())
            GTEST_SKIP() << "needs an X display";
        // As the editor does: the spectrogram window's title is a translation.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        processor = testsupport::makeProcessor();
    }

    float buttonValue (AnalysisWindowKind kind)
    {
        return processor->getMainParameters().getParameter (getAnalysisWindowButtonParameterId (kind))->getValue();
    }
    void setButton (AnalysisWindowKind kind, float value)
    {
        processor->getMainParameters()
            .getParameter (getAnalysisWindowButtonParameterId (kind))
            ->setValueNotifyingHost (value);
    }
    juce::Component* slot (AnalysisWindowKind kind) { return processor->getAnalysisWindows().getWindow (kind); }

    /** Opens the window of the kind through the processor; null when it has another class. */
    template <typename Window>
    Window* open (AnalysisWindowKind kind)
    {
        return dynamic_cast<Window*> (processor->getAnalysisWindows().open (kind));
    }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
};

/** Pushes pairs of a 1 kHz tone at the rate (left and right equal) into a ring, as the audio thread does. */
inline void pushTone (StereoSampleRing& ring, int count, double sampleRate = 48000.0, int start = 0)
{
    for (int i = 0; i < count; ++i)
    {
        const auto v = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (start + i) / sampleRate);
        ring.push ({ v, v });
    }
}
} // namespace windowtest
