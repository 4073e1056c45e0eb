#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/graphs/AnalysisWindows.h"

#include <gtest/gtest.h>

// These windows are real desktop windows: the tests need an X display (CI runs them under Xvfb).
namespace
{
using testsupport::makeProcessor;

template <typename Window>
bool isA (juce::Component* component)
{
    return dynamic_cast<Window*> (component) != nullptr;
}

struct WindowCase
{
    AnalysisWindowKind kind;
    const char* title;
    const char* buttonParameter;
    bool (*hasExpectedClass) (juce::Component*);
};

const WindowCase windowCases[] = {
    { AnalysisWindowKind::vectorscope, "Vectorscope", "lissajousButton", isA<NEVOWindowing::VectorscopeWindow> },
    { AnalysisWindowKind::polarSample, "Polar Sample", "polarSampleButton", isA<NEVOWindowing::PolarSampleWindow> },
    { AnalysisWindowKind::polarLevel, "Polar Level", "polarLevelButton", isA<NEVOWindowing::PolarLevelWindow> },
    { AnalysisWindowKind::fft, "FFTWindow", "spectrumButton", isA<NEVOWindowing::FFTWindow> },
    { AnalysisWindowKind::spectrogram, "Spectrogram", "spectrogramButton", isA<NEVOWindowing::SpectrogramWindow> },
    { AnalysisWindowKind::waveform, "Waveform", "waveformGraphButton", isA<NEVOWindowing::WaveformWindow> },
    { AnalysisWindowKind::metering, "Metering", "meteringWindowButton", isA<NEVOWindowing::MeteringWindow> },
    { AnalysisWindowKind::loudness, "Loudness Meter", "loudnessWindowButton", isA<NEVOWindowing::LoudnessMeterWindow> },
};

class AnalysisWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! uitest::prepareDesktopForWindows())
            GTEST_SKIP() << "needs an X display";
        processor = makeProcessor();
    }

    float buttonValue (const WindowCase& c)
    {
        return processor->parameters.getParameter (c.buttonParameter)->getValue();
    }
    juce::Component* slot (const WindowCase& c) { return processor->analysisWindows[(size_t) c.kind].get(); }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
};
} // namespace

TEST_F (AnalysisWindowsTest, EachKindOpensItsOwnDesktopWindow)
{
    for (const auto& c : windowCases)
    {
        auto* window = processor->openAnalysisWindow (c.kind);

        ASSERT_NE (window, nullptr) << c.title;
        EXPECT_TRUE (c.hasExpectedClass (window)) << c.title;
        EXPECT_EQ (window->getName(), c.title);
        EXPECT_TRUE (window->isOnDesktop()) << c.title;
        EXPECT_TRUE (window->isVisible()) << c.title;
        EXPECT_EQ (buttonValue (c), 1.0f) << c.title;
    }
}

TEST_F (AnalysisWindowsTest, CloseButtonDestroysTheWindowOnTheNextMessage)
{
    for (const auto& c : windowCases)
    {
        auto* window = dynamic_cast<NEVOWindowing::AnalysisWindow*> (processor->openAnalysisWindow (c.kind));
        ASSERT_NE (window, nullptr) << c.title;

        window->closeButtonPressed();
        EXPECT_EQ (slot (c), window) << c.title << ": the request is posted, not run inside the button";

        EXPECT_TRUE (testsupport::pumpUntil ([&] { return slot (c) == nullptr; })) << c.title;
        EXPECT_EQ (buttonValue (c), 0.0f) << c.title;
    }
}

TEST_F (AnalysisWindowsTest, CloseRequestForAWindowAlreadyGoneIsDropped)
{
    const auto& c = windowCases[3];
    auto* window = dynamic_cast<NEVOWindowing::AnalysisWindow*> (processor->openAnalysisWindow (c.kind));
    ASSERT_NE (window, nullptr);

    window->closeButtonPressed();
    processor->closeAnalysisWindow (c.kind);
    processor->parameters.getParameter (c.buttonParameter)->setValueNotifyingHost (1.0f);

    bool later = false;
    juce::MessageManager::callAsync ([&] { later = true; });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return later; }));
    EXPECT_EQ (buttonValue (c), 1.0f) << "the stale request touched nothing";
}

TEST_F (AnalysisWindowsTest, HidingTurnsTheButtonOffAndKeepsTheWindow)
{
    const auto& c = windowCases[5];
    auto* window = processor->openAnalysisWindow (c.kind);
    ASSERT_NE (window, nullptr);

    window->setVisible (false);
    EXPECT_EQ (buttonValue (c), 0.0f);
    EXPECT_EQ (slot (c), window);

    EXPECT_EQ (processor->openAnalysisWindow (c.kind), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (buttonValue (c), 1.0f);
}

TEST_F (AnalysisWindowsTest, DestroyingTheProcessorClosesOpenWindows)
{
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;
    for (const auto& c : windowCases)
        windows.add (processor->openAnalysisWindow (c.kind));

    processor.reset();

    for (const auto& window : windows)
        EXPECT_EQ (window.getComponent(), nullptr);
}
