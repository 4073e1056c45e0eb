/*
 * Opens, resizes, hides and closes the analysis windows through the processor and checks each step
 * against a table of expected settings. The processor keeps at most one window per kind, and a
 * button parameter follows it: 1 once the window is opened, 0 after it is hidden or closed. Hiding
 * keeps the window, while closing deletes it. A press on the close button only posts a request, so
 * those tests pump the message loop before they expect a result. SafePointers show when a window
 * is really gone.
 */
#include "AnalysisWindowTestSupport.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/views/LoudnessMeterContainer.h"
#include "ui/views/MeterContainerWithSliders.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/widgets/EventDrivenTooltip.h"

namespace
{
using windowtest::WindowTest;
using AnalysisWindowsTest = WindowTest;

// As a template, this gives each window class a plain function whose address fits in the table
// below. A null component yields false.
template <typename Window>
bool isA (juce::Component* component)
{
    return dynamic_cast<Window*> (component) != nullptr;
}

constexpr int noLimit = 0x3fffffff; // the framework's unlimited maximum

// One row holds the expected settings of one window. Several tests loop over all rows, so a new
// kind of window needs a row here to be covered by them.
struct WindowCase
{
    AnalysisWindowKind kind;
    const char* title;
    const char* buttonParameter;
    bool (*hasExpectedClass) (juce::Component*);
    // The number the window reports as its kind, which is also its key in the window registry. It
    // is separate from the enum value: the spectrogram has 10 and the waveform 8.
    int windowKind;
    int width, height;
    // Width divided by height, or 0 when the window may take any proportions.
    double aspect;
    int minWidth, minHeight, maxWidth, maxHeight;
    int timerMs; // 0: no timer of its own
};

// Ratios are compared exactly. 1.3300000429153442 is the float 1.33 widened to double, so writing
// 1.33 there would fail, whereas 532.0 / 400.0 is calculated in double.
const WindowCase windowCases[] = {
    { AnalysisWindowKind::vectorscope, "Vectorscope", "lissajousButton", isA<NEVOWindowing::VectorscopeWindow>, 0, 800,
      600, 0.0, 0, 80, noLimit, noLimit, 33 },
    { AnalysisWindowKind::polarSample, "Polar Sample", "polarSampleButton", isA<NEVOWindowing::PolarSampleWindow>, 1,
      800, 600, 1.3300000429153442, 0, 80, noLimit, noLimit, 33 },
    { AnalysisWindowKind::polarLevel, "Polar Level", "polarLevelButton", isA<NEVOWindowing::PolarLevelWindow>, 2, 800,
      600, 1.3300000429153442, 0, 80, noLimit, noLimit, 33 },
    { AnalysisWindowKind::fft, "FFT Spectrum", "spectrumButton", isA<NEVOWindowing::FFTWindow>, 3, 532, 400,
      532.0 / 400.0, 320, 280, 1600, 1200, 33 },
    { AnalysisWindowKind::spectrogram, "Spectrogram", "spectrogramButton", isA<NEVOWindowing::SpectrogramWindow>, 10,
      900, 560, 900.0 / 560.0, 520, 340, 1800, 1200, 33 },
    { AnalysisWindowKind::waveform, "Waveform", "waveformGraphButton", isA<NEVOWindowing::WaveformWindow>, 8, 800, 400,
      2.0, 400, 300, 1200, 800, 33 },
    // No constrainer of its own: the document window's default limits.
    { AnalysisWindowKind::metering, "Metering", "meteringWindowButton", isA<NEVOWindowing::MeteringWindow>, 7, 335, 370,
      0.0, 128, 128, 32768, 32768, 0 },
    { AnalysisWindowKind::loudness, "Loudness Meter", "loudnessWindowButton", isA<NEVOWindowing::LoudnessMeterWindow>,
      9, 580, 300, 0.0, 580, 300, 750, 400, 0 },
};
} // namespace

// The windows stay open from one row to the next, so this also shows that different kinds can be
// open side by side.
TEST_F (AnalysisWindowsTest, EachKindOpensItsOwnDesktopWindow)
{
    for (const auto& c : windowCases)
    {
        auto* window = processor->getAnalysisWindows().open (c.kind);

        ASSERT_NE (window, nullptr) << c.title;
        EXPECT_TRUE (c.hasExpectedClass (window)) << c.title;
        EXPECT_EQ (window->getName(), c.title);
        EXPECT_TRUE (window->isOnDesktop()) << c.title;
        EXPECT_TRUE (window->isVisible()) << c.title;
        EXPECT_EQ (buttonValue (c.kind), 1.0f) << c.title;
    }
}

TEST_F (AnalysisWindowsTest, SizesLimitsKindsAndTimersOfEachWindow)
{
    // The part of the primary display left free by task bars and docks. New windows are expected
    // at its centre.
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    for (const auto& c : windowCases)
    {
        SCOPED_TRACE (c.title);
        auto* window = dynamic_cast<NEVOWindowing::NEVOMeterWindow*> (processor->getAnalysisWindows().open (c.kind));
        ASSERT_NE (window, nullptr);

        EXPECT_EQ (window->getWindowKind(), c.windowKind);
        EXPECT_EQ (window->getWidth(), c.width);
        EXPECT_EQ (window->getHeight(), c.height);
        // Halving odd sizes, such as a width of 335, loses half a pixel, hence the tolerance of 1.
        EXPECT_NEAR (window->getBounds().getCentreX(), userArea.getCentreX(), 1);
        EXPECT_NEAR (window->getBounds().getCentreY(), userArea.getCentreY(), 1);
        EXPECT_TRUE (window->isResizable());
        EXPECT_TRUE (window->isUsingNativeTitleBar());

        auto* constrainer = window->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getFixedAspectRatio(), c.aspect);
        EXPECT_EQ (constrainer->getMinimumWidth(), c.minWidth);
        EXPECT_EQ (constrainer->getMinimumHeight(), c.minHeight);
        EXPECT_EQ (constrainer->getMaximumWidth(), c.maxWidth);
        EXPECT_EQ (constrainer->getMaximumHeight(), c.maxHeight);

        // A cast across to the timer base: it is null for window classes that do not derive from
        // the timer, which is what a row with 0 ms expects.
        auto* timer = dynamic_cast<platform::MessageTimer*> (window);
        if (c.timerMs == 0)
        {
            EXPECT_EQ (timer, nullptr);
        }
        else
        {
            ASSERT_NE (timer, nullptr);
            EXPECT_TRUE (timer->isTimerRunning());
            EXPECT_EQ (timer->getTimerInterval(), c.timerMs);
        }
    }
}

// The limits have to hold for bounds requested in code, so each request here breaks at least one
// of them.
TEST_F (AnalysisWindowsTest, ConstrainedResizingKeepsTheLimits)
{
    auto* polar = open<NEVOWindowing::PolarSampleWindow> (AnalysisWindowKind::polarSample);
    auto* scope = open<NEVOWindowing::VectorscopeWindow> (AnalysisWindowKind::vectorscope);
    auto* loudness = open<NEVOWindowing::LoudnessMeterWindow> (AnalysisWindowKind::loudness);
    ASSERT_TRUE (polar != nullptr && scope != nullptr && loudness != nullptr);

    // A height of 20 is below the minimum of 80, and 400 by 20 is far from the ratio. The checks
    // leave open which side gives way. Whole pixels make the ratio inexact, for example 400 by 301
    // gives 1.329, so 0.02 is allowed.
    polar->setBoundsConstrained ({ 100, 100, 400, 20 });
    EXPECT_GE (polar->getHeight(), 80);
    EXPECT_NEAR ((double) polar->getWidth() / polar->getHeight(), 1.33, 0.02);

    scope->setBoundsConstrained ({ 100, 100, 400, 20 });
    EXPECT_EQ (scope->getHeight(), 80);
    EXPECT_EQ (scope->getWidth(), 400) << "no ratio: the width stays";

    // Both directions are too large and are cut to the maximum, 2000 to 750 and 1000 to 400. The
    // next request is too small in both and is raised to 580 by 300.
    loudness->setBoundsConstrained ({ 100, 100, 2000, 1000 });
    EXPECT_EQ (loudness->getBounds().getWidth(), 750);
    EXPECT_EQ (loudness->getBounds().getHeight(), 400);
    loudness->setBoundsConstrained ({ 100, 100, 100, 100 });
    EXPECT_EQ (loudness->getWidth(), 580);
    EXPECT_EQ (loudness->getHeight(), 300);
}

// Covers the two ways a window holds its view: through a host with a card, as the spectrogram and
// loudness windows do, or directly as the content, as the metering window does.
TEST_F (AnalysisWindowsTest, ViewsAndContentOfEachWindow)
{
    auto* spectrogram = open<NEVOWindowing::SpectrogramWindow> (AnalysisWindowKind::spectrogram);
    auto* metering = open<NEVOWindowing::MeteringWindow> (AnalysisWindowKind::metering);
    auto* loudness = open<NEVOWindowing::LoudnessMeterWindow> (AnalysisWindowKind::loudness);
    ASSERT_TRUE (spectrogram != nullptr && metering != nullptr && loudness != nullptr);

    // Hosted views: the host is the content and fills the window; the view sits in the card.
    EXPECT_EQ (spectrogram->getContentComponent(), spectrogram->getHost());
    EXPECT_EQ (spectrogram->getHost()->getBounds(), spectrogram->getLocalBounds());
    EXPECT_EQ (spectrogram->getHost()->getCard().getHostedComponent(), spectrogram->getView());
    // The view is active straight after opening, before any message has run.
    EXPECT_TRUE (spectrogram->getView()->spectrogram.isActive());

    // The metering window owns its container as content, without a host.
    ASSERT_NE (metering->getView(), nullptr);
    EXPECT_EQ (metering->getContentComponent(), metering->getView());
    EXPECT_EQ (metering->getView()->source, MeterContainerWithSliders::Source::auxiliary);
    EXPECT_EQ (metering->getView()->getBounds(), metering->getLocalBounds());

    ASSERT_NE (loudness->getView(), nullptr);
    EXPECT_EQ (loudness->getView()->source, LoudnessMeterContainer::Source::auxiliary);
    EXPECT_FALSE (loudness->getView()->drawBackground);
    EXPECT_EQ (loudness->getView()->name, "Loudness");
    EXPECT_EQ (loudness->getHost()->getCard().getHostedComponent(), loudness->getView());
    ASSERT_NE (loudness->getTooltip(), nullptr);
    EXPECT_EQ (loudness->getTooltip()->getDelay(), 900);
}

TEST_F (AnalysisWindowsTest, SpectrogramTitleIsTheLanguageAtConstruction)
{
    auto& locale = LocaleManager::getInstance();
    // The language has to be loaded before the window opens, because the title is taken while the
    // window is built.
    locale.loadEmbeddedLanguage ("de");
    auto* window = processor->getAnalysisWindows().open (AnalysisWindowKind::spectrogram);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Spektrogramm");

    locale.loadEmbeddedLanguage ("en");
    // Gives a retitling sent by message the chance to run, so that the unchanged title below means
    // something.
    testsupport::pumpMessages (20);
    EXPECT_EQ (window->getName(), "Spektrogramm") << "a later language change does not retitle it";

    processor->getAnalysisWindows().close (AnalysisWindowKind::spectrogram);
    // A window built after the switch takes the new language. The old one has to be closed first,
    // or open would return it with its German title.
    EXPECT_EQ (processor->getAnalysisWindows().open (AnalysisWindowKind::spectrogram)->getName(), "Spectrogram");
}

TEST_F (AnalysisWindowsTest, OpenTwiceGivesTheSameWindowAndCloseDeletesIt)
{
    for (const auto& c : windowCases)
    {
        SCOPED_TRACE (c.title);
        auto* window = processor->getAnalysisWindows().open (c.kind);
        // A second open returns the existing window and leaves its button at 1.
        EXPECT_EQ (processor->getAnalysisWindows().open (c.kind), window);
        EXPECT_EQ (buttonValue (c.kind), 1.0f);

        juce::Component::SafePointer<juce::Component> safe (window);
        processor->getAnalysisWindows().close (c.kind);
        // Checked without pumping messages: close deletes the window before it returns.
        EXPECT_EQ (safe.getComponent(), nullptr);
        EXPECT_EQ (buttonValue (c.kind), 0.0f);

        // Opened again: a new window at the configured size.
        auto* again = processor->getAnalysisWindows().open (c.kind);
        // The SafePointer above already proved the first window gone. The new address is not
        // compared with the old one, since memory may be reused.
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (again->getWidth(), c.width);
        processor->getAnalysisWindows().close (c.kind);
    }
}

TEST_F (AnalysisWindowsTest, CloseButtonDestroysTheWindowOnTheNextMessage)
{
    for (const auto& c : windowCases)
    {
        auto* window = dynamic_cast<NEVOWindowing::NEVOMeterWindow*> (processor->getAnalysisWindows().open (c.kind));
        ASSERT_NE (window, nullptr) << c.title;

        window->closeButtonPressed();
        // Deleting the window inside its own button handler would destroy an object whose method
        // is still running. Until messages are pumped, the window therefore stays in its slot and
        // visible.
        EXPECT_EQ (slot (c.kind), window) << c.title << ": the request is posted, not run inside the button";
        EXPECT_TRUE (window->isVisible()) << c.title;

        // The posted request runs here and empties the slot. From then on the window pointer must
        // not be followed.
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return slot (c.kind) == nullptr; })) << c.title;
        EXPECT_EQ (buttonValue (c.kind), 0.0f) << c.title;
    }
}

// A close request can outlive its window: it is posted first, and then the window is closed
// directly before the message runs.
TEST_F (AnalysisWindowsTest, CloseRequestForAWindowAlreadyGoneIsDropped)
{
    const auto kind = AnalysisWindowKind::fft;
    auto* window = dynamic_cast<NEVOWindowing::NEVOMeterWindow*> (processor->getAnalysisWindows().open (kind));
    ASSERT_NE (window, nullptr);

    window->closeButtonPressed();
    processor->getAnalysisWindows().close (kind);
    // Direct closing has set the button to 0. Raising it to 1 again makes a late request visible,
    // since acting on it would bring the value back to 0.
    setButton (kind, 1.0f);

    bool later = false;
    // Posted after the close request and delivered after it, so once this flag is set the stale
    // request has had its turn.
    juce::MessageManager::callAsync ([&] { later = true; });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return later; }));
    EXPECT_EQ (buttonValue (kind), 1.0f) << "the stale request touched nothing";
}

TEST_F (AnalysisWindowsTest, HidingTurnsTheButtonOffAndKeepsTheWindow)
{
    const auto kind = AnalysisWindowKind::waveform;
    auto* window = processor->getAnalysisWindows().open (kind);
    ASSERT_NE (window, nullptr);

    // Hiding lowers the button just as closing does, but the slot keeps the window, and the next
    // open shows that same object again.
    window->setVisible (false);
    EXPECT_EQ (buttonValue (kind), 0.0f);
    EXPECT_EQ (slot (kind), window);

    EXPECT_EQ (processor->getAnalysisWindows().open (kind), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (buttonValue (kind), 1.0f);
}

TEST_F (AnalysisWindowsTest, HidingDeactivatesTheViewBeforeReportingAsTheLastStep)
{
    // What one report said and what state the view was in at that moment. The flags start as true,
    // the opposite of what is expected, so a report that never comes cannot pass.
    struct Report
    {
        juce::String id;
        bool visible = true;
        bool viewActive = true;
        int calls = 0;
    };

    auto* scope = open<NEVOWindowing::VectorscopeWindow> (AnalysisWindowKind::vectorscope);
    auto* polar = open<NEVOWindowing::PolarSampleWindow> (AnalysisWindowKind::polarSample);
    auto* level = open<NEVOWindowing::PolarLevelWindow> (AnalysisWindowKind::polarLevel);
    auto* spectrogram = open<NEVOWindowing::SpectrogramWindow> (AnalysisWindowKind::spectrogram);
    auto* spectrum = open<NEVOWindowing::FFTWindow> (AnalysisWindowKind::fft);
    auto* waveform = open<NEVOWindowing::WaveformWindow> (AnalysisWindowKind::waveform);
    ASSERT_TRUE (scope != nullptr && polar != nullptr && level != nullptr && spectrogram != nullptr &&
                 spectrum != nullptr && waveform != nullptr);

    // Generic over the window class and over the way to ask its view for its state, since the
    // windows nest their views differently.
    const auto check = [] (auto& window, auto isActive, const char* id)
    {
        SCOPED_TRACE (id);
        // Does by hand what the window would otherwise do while running, so the view is active
        // before hiding and the later inactive state is a real change.
        window.updateFromProcessor(); // active while shown
        Report report;
        window.onVisibilityChanged = [&] (const juce::String& parameterId, bool visible) {
            // isActive is asked inside the callback, which captures the state at the time of the
            // report and not after hiding has finished. The old count is read before the struct is
            // replaced, so calls adds up over several reports.
            report = { parameterId, visible, isActive(), report.calls + 1 };
        };
        window.setVisible (false);
        EXPECT_EQ (report.calls, 1);
        EXPECT_EQ (report.id, id);
        EXPECT_FALSE (report.visible);
        EXPECT_FALSE (report.viewActive) << "deactivated before the report";

        window.setVisible (true);
        // The count is still 1 from hiding, so showing the window added no report. The view is
        // active again at once, without pumping messages.
        EXPECT_EQ (report.calls, 1) << "becoming visible reports nothing";
        EXPECT_TRUE (isActive());
    };

    check (
        *scope, [scope] { return scope->getView()->getScope().isActive(); }, "lissajousButton");
    check (
        *polar, [polar] { return polar->getView()->getView().isActive(); }, "polarSampleButton");
    check (
        *level, [level] { return level->getView()->getView().isActive(); }, "polarLevelButton");
    check (
        *spectrogram, [spectrogram] { return spectrogram->getView()->spectrogram.isActive(); }, "spectrogramButton");
}

TEST_F (AnalysisWindowsTest, AReportThatDeletesTheWindowIsItsLastAction)
{
    // The window buttons close a window whose parameter drops to 0: the report deletes its sender.
    for (const auto kind : { AnalysisWindowKind::metering, AnalysisWindowKind::loudness, AnalysisWindowKind::fft })
    {
        auto* window = processor->getAnalysisWindows().open (kind);
        ASSERT_NE (window, nullptr);
        juce::Component::SafePointer<juce::Component> safe (window);

        // Captures the kind by value. Closing through the processor deletes the window while its
        // own setVisible call is still on the stack.
        const auto deleteSender = [this, kind] (const juce::String&, bool)
        { processor->getAnalysisWindows().close (kind); };
        // The callback is set through the concrete classes, so the window is cast to each of the
        // three kinds in the loop.
        if (auto* w = dynamic_cast<NEVOWindowing::MeteringWindow*> (window))
            w->onVisibilityChanged = deleteSender;
        else if (auto* l = dynamic_cast<NEVOWindowing::LoudnessMeterWindow*> (window))
            l->onVisibilityChanged = deleteSender;
        else if (auto* f = dynamic_cast<NEVOWindowing::FFTWindow*> (window))
            f->onVisibilityChanged = deleteSender;

        window->setVisible (false);
        // The window is gone as soon as setVisible returns. Code added after the report in the
        // hiding path would therefore work on a deleted object.
        EXPECT_EQ (safe.getComponent(), nullptr);
        EXPECT_EQ (slot (kind), nullptr);
    }
}

// The windows belong to the processor and must not outlive it, even when nobody closed them.
TEST_F (AnalysisWindowsTest, DestroyingTheProcessorClosesOpenWindows)
{
    // SafePointers are kept because plain pointers could not be examined once the processor is
    // gone.
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;
    for (const auto& c : windowCases)
        windows.add (processor->getAnalysisWindows().open (c.kind));

    processor.reset();

    for (const auto& window : windows)
        EXPECT_EQ (window.getComponent(), nullptr);
    // The registry is reached without a processor, so it can still be asked here. It must be
    // empty, without leftover keys, because the registry test starts by expecting no entry for its
    // kind.
    EXPECT_TRUE (NEVOWindowing::NEVOMeterWindow::getWindowsByKind().empty());
}
