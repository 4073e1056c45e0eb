/*
 * Builds the separate analysis windows and feeds them audio. The windows based on
 * HostedAnalysisWindow share one path: a timer tick calls updateFromProcessor while the window is
 * visible, which for most of them drains a reader slot of an analysis ring into the hosted view.
 * The metering and loudness windows stand apart, handing the processor to their containers and
 * running no timer here. A hidden window or a close request is reported through callbacks that may
 * delete the window, so these calls come last or are posted.
 */
#include "ui/graphs/AnalysisWindows.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AnalysisTaps.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/graphs/GraphReaderSlots.h"
#include "ui/views/LoudnessMeterContainer.h"
#include "ui/views/MeterContainerWithSliders.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/widgets/EventDrivenTooltip.h"

namespace NEVOWindowing
{
namespace
{
// About 30 ticks a second. At 48 kHz a ring that receives every sample gains some 1584 pairs
// between two ticks.
constexpr int tickIntervalMs = 33;
// Resolved at compile time from the graph kind. The spectrum and spectrogram windows read the same
// ring, each with the slot of its own kind.
constexpr int windowSlot (GraphKind kind) { return getGraphReaderSlot (GraphReaderHost::window, kind).slot; }
constexpr int spectrumWindowSlot = windowSlot (GraphKind::spectrum);
constexpr int spectrogramWindowSlot = windowSlot (GraphKind::spectrogram);
constexpr int waveformWindowReader = windowSlot (GraphKind::waveform);
constexpr int vectorscopeWindowSlot = windowSlot (GraphKind::vectorscope);
constexpr int polarSampleWindowSlot = windowSlot (GraphKind::polarSample);
constexpr int polarLevelWindowSlot = windowSlot (GraphKind::polarLevel);

/** The ratio 1.33 as the single-precision value it is stored as, widened. */
const double polarAspectRatio = (double) 1.33f;
constexpr int polarMinimumHeight = 80;

/** Posts the close request; it runs later only while the window still exists, through a copy of the
    callback, because the callback deletes the window that holds it. */
template <typename Window>
void postCloseRequest (Window& window)
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Window> (&window)]
        {
            // Two quick clicks post two requests; if the first one deletes the window, the second
            // finds a null pointer here and stops.
            if (safe == nullptr)
                return;
            if (auto callback = safe->onCloseRequested)
                callback();
        });
}

/** Reports a hidden window. The last thing a window does: the callback may delete it. */
template <typename Window>
void reportIfHidden (Window& window, AnalysisWindowKind kind)
{
    // Only hiding is reported, always with the value false; becoming visible sends nothing.
    if (window.isVisible())
        return;
    // The local copy keeps the callable alive while it runs, even if it destroys the window
    // holding the original.
    if (auto callback = window.onVisibilityChanged)
        callback (getAnalysisWindowButtonParameterId (kind), false);
}

/** Takes the whole backlog of the reader slot: activates the view when pairs wait, then hands them
    over one at a time and stops at the first read that fails (the next tick resumes there). */
template <typename Activate, typename Push>
void drainPairs (StereoSampleRing& ring, int readerSlot, Activate&& activate, Push&& push)
{
    // Read once, so a tick has a fixed amount of work: pairs that arrive during the loop wait for
    // the next tick. With 1584 waiting and a failure at the 1000th read, 999 pairs are pushed and
    // the function returns.
    const auto available = ring.getNumAvailable (readerSlot);
    if (available < 1)
        return;

    // Comes before the first push, so the view is already active when the data arrives. A tick
    // with no data does not touch the view.
    activate();
    for (int i = 0; i < available; ++i)
    {
        StereoSample pair;
        if (! ring.read (readerSlot, &pair, 1))
            return;
        push (pair.left, pair.right);
    }
}

std::unique_ptr<juce::ComponentBoundsConstrainer> makeConstrainer (double aspectRatio, int minWidth, int minHeight,
                                                                   int maxWidth, int maxHeight)
{
    auto constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    // The ratio is width over height: the spectrogram window's 900.0 / 560.0 is about 1.607.
    constrainer->setFixedAspectRatio (aspectRatio);
    constrainer->setMinimumSize (minWidth, minHeight);
    constrainer->setMaximumSize (maxWidth, maxHeight);
    return constrainer;
}

/** The polar windows' constrainer: the 1.33 ratio (or none) and a minimum height of 80. */
std::unique_ptr<juce::ComponentBoundsConstrainer> makeStereoFieldConstrainer (bool keepRatio)
{
    auto constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    if (keepRatio)
        constrainer->setFixedAspectRatio (polarAspectRatio);
    // This applies with or without the ratio. At 1.33 a height of 80 goes with a width of about
    // 106.
    constrainer->setMinimumHeight (polarMinimumHeight);
    return constrainer;
}

/** The bounds of the three stereo-field windows. */
void configureStereoFieldBounds (juce::ResizableWindow& window)
{
    window.setResizable (true, true);
    // Replaces the size given to the base constructor: the polar windows pass 532 by 400 there but
    // open at 800 by 600.
    window.setSize (800, 600);
    window.centreWithSize (800, 600);
}

} // namespace

//==============================================================================
HostedAnalysisWindow::HostedAnalysisWindow (const juce::String& title, int kindOfWindow, int width, int height,
                                            NEVOLimiterAudioProcessor& p, AnalysisWindowKind buttonKind)
    : NEVOMeterWindow (title, kindOfWindow, width, height), processor (p), state (p.getMainParameters()),
      kind (buttonKind)
{
}

HostedAnalysisWindow::~HostedAnalysisWindow()
{
    // The order matters. The timer stops first so that no tick meets a half-dismantled window. The
    // content is detached before the host is deleted, because the window does not own it and would
    // keep a stale pointer. The callbacks are emptied so that teardown reports nothing. The host
    // goes before the view, since it was built with a raw pointer to it.
    stopTimer();
    clearContentComponent();
    onCloseRequested = nullptr;
    onVisibilityChanged = nullptr;
    // The window and its peer keep a pointer to the constrainer.
    setConstrainer (nullptr);
    constrainer.reset();
    host.reset();
    view.reset();
}

void HostedAnalysisWindow::hostView (std::unique_ptr<juce::Component> newView)
{
    // Each window calls this once, from its constructor. The view and host are owned here; the
    // host and the window receive plain pointers, which is why the destructor has to take them
    // apart in order.
    view = std::move (newView);
    host = std::make_unique<StandaloneGraphWindowHost> (state, view.get());
    // With false the window keeps its size and the content is fitted to it, so the bounds must be
    // set beforehand.
    setContentNonOwned (host.get(), false);
}

void HostedAnalysisWindow::installConstrainer (std::unique_ptr<juce::ComponentBoundsConstrainer> newConstrainer)
{
    // The window is switched over first: the assignment below deletes the previous constrainer,
    // and after the move newConstrainer would be null.
    setConstrainer (newConstrainer.get());
    constrainer = std::move (newConstrainer);
}

void HostedAnalysisWindow::applyBounds (int width, int height,
                                        std::unique_ptr<juce::ComponentBoundsConstrainer> newConstrainer)
{
    setSize (width, height);
    installConstrainer (std::move (newConstrainer));
    setResizable (true, true);
    // Centres with the size now in force rather than with the arguments.
    centreWithSize (getWidth(), getHeight());
}

void HostedAnalysisWindow::visibilityChanged()
{
    juce::ResizableWindow::visibilityChanged();
    // The view is null until createContent has run, and a visibility change can come earlier. The
    // setViewActive overrides use getView() without checking it, so they rely on this test.
    if (view != nullptr)
        setViewActive (isVisible());
    // Must stay last, as the callback may delete this object and no member can be used after it.
    reportIfHidden (*this, kind);
}

void HostedAnalysisWindow::closeButtonPressed() { postCloseRequest (*this); }

void HostedAnalysisWindow::timerCallback()
{
    // The timer keeps running while the window is hidden, but these ticks read nothing from the
    // rings.
    if (isVisible())
        updateFromProcessor();
}

//==============================================================================
SpectrogramWindow::SpectrogramWindow (NEVOLimiterAudioProcessor& p)
    : HostedAnalysisWindow (LocaleManager::getInstance().translate ("spectrogram_title"), 10, 800, 500, p,
                            AnalysisWindowKind::spectrogram)
{
    // Sized first: the content is laid out (and its background snapshot taken) once, at the final size.
    configureWindowBounds();
    createContent();
    startTimer (tickIntervalMs);
}

SharedSpectrogramContainer* SpectrogramWindow::getView() const noexcept
{
    // The static cast holds because createContent puts exactly this type into view; a change of
    // the hosted type has to be made in both places. A null view stays null.
    return static_cast<SharedSpectrogramContainer*> (view.get());
}

void SpectrogramWindow::createContent() { hostView (std::make_unique<SharedSpectrogramContainer> (state, false)); }

void SpectrogramWindow::configureWindowBounds()
{
    applyBounds (900, 560, makeConstrainer (900.0 / 560.0, 520, 340, 1800, 1200));
}

void SpectrogramWindow::setViewActive (bool shouldBeActive) { getView()->spectrogram.setActive (shouldBeActive); }

void SpectrogramWindow::updateFromProcessor()
{
    auto* container = getView();
    if (container == nullptr)
        return;

    // Activated on each visible tick, whether or not samples are waiting, unlike the windows that
    // use drainPairs.
    container->spectrogram.setActive (true);
    // A processor that has not been prepared reports a rate of 0; the view then keeps the rate it
    // has.
    if (const auto rate = processor.getSampleRate(); rate > 0.0)
        container->spectrogram.sampleRate = rate;
    // The container gets the ring and the slot and does its own reading, so drainPairs is not used
    // here.
    container->pumpSamples (processor.getAnalysisTaps().getSpectrumRing(), spectrogramWindowSlot);
}

//==============================================================================
PolarSampleWindow::PolarSampleWindow (NEVOLimiterAudioProcessor& p)
    : HostedAnalysisWindow (tr ("polarsample_title"), 1, 532, 400, p, AnalysisWindowKind::polarSample)
{
    // Sized first: the content is laid out (and its background snapshot taken) once, at the final size.
    configureWindowBounds();
    createContent();
    // Added after the 800 by 600 size is set. Installing the limits does not resize the window;
    // they act on later resizes.
    installConstrainer (makeStereoFieldConstrainer (true));
    startTimer (tickIntervalMs);
}

SharedPolarSampleContainer* PolarSampleWindow::getView() const noexcept
{
    return static_cast<SharedPolarSampleContainer*> (view.get());
}

void PolarSampleWindow::createContent() { hostView (std::make_unique<SharedPolarSampleContainer> (processor)); }

void PolarSampleWindow::configureWindowBounds() { configureStereoFieldBounds (*this); }

void PolarSampleWindow::setViewActive (bool shouldBeActive) { getView()->getView().setActive (shouldBeActive); }

void PolarSampleWindow::updateFromProcessor()
{
    auto* container = getView();
    if (container == nullptr)
        return;

    // The lambdas hold a raw container pointer, which is sound because drainPairs calls them
    // before it returns and stores neither.
    drainPairs (
        processor.getAnalysisTaps().getPolarSampleRing(), polarSampleWindowSlot,
        [container] { container->getView().setActive (true); },
        [container] (float left, float right) { container->pushSample (left, right); });
}

//==============================================================================
VectorscopeWindow::VectorscopeWindow (NEVOLimiterAudioProcessor& p)
    : HostedAnalysisWindow (tr ("vectorscope_title"), 0, 800, 600, p, AnalysisWindowKind::vectorscope)
{
    // Sized first: the content is laid out (and its background snapshot taken) once, at the final size.
    configureWindowBounds();
    createContent();
    // No fixed ratio here, so the vectorscope window can take any shape from the minimum height of
    // 80 upwards.
    installConstrainer (makeStereoFieldConstrainer (false));
    startTimer (tickIntervalMs);
}

SharedVectorscopeContainer* VectorscopeWindow::getView() const noexcept
{
    return static_cast<SharedVectorscopeContainer*> (view.get());
}

void VectorscopeWindow::createContent() { hostView (std::make_unique<SharedVectorscopeContainer> (processor)); }

void VectorscopeWindow::configureWindowBounds() { configureStereoFieldBounds (*this); }

void VectorscopeWindow::setViewActive (bool shouldBeActive) { getView()->getScope().setActive (shouldBeActive); }

void VectorscopeWindow::updateFromProcessor()
{
    auto* container = getView();
    if (container == nullptr)
        return;

    drainPairs (
        processor.getAnalysisTaps().getVectorscopeRing(), vectorscopeWindowSlot,
        [container] { container->getScope().setActive (true); },
        [container] (float left, float right)
        {
            // Each pair is read from the slot once and handed to all three displays, so scope,
            // polarity and balance describe the same samples.
            container->getScope().pushSample (left, right);
            container->getPolarityDisplay().pushSample (left, right);
            container->getBalanceDisplay().pushSample (left, right);
        });
}

//==============================================================================
PolarLevelWindow::PolarLevelWindow (NEVOLimiterAudioProcessor& p)
    : HostedAnalysisWindow (tr ("polar_level_title"), 2, 532, 400, p, AnalysisWindowKind::polarLevel)
{
    // Sized first: the content is laid out (and its background snapshot taken) once, at the final size.
    configureWindowBounds();
    createContent();
    installConstrainer (makeStereoFieldConstrainer (true));
    startTimer (tickIntervalMs);
}

SharedPolarLevelContainer* PolarLevelWindow::getView() const noexcept
{
    return static_cast<SharedPolarLevelContainer*> (view.get());
}

void PolarLevelWindow::createContent() { hostView (std::make_unique<SharedPolarLevelContainer> (processor)); }

void PolarLevelWindow::configureWindowBounds() { configureStereoFieldBounds (*this); }

void PolarLevelWindow::setViewActive (bool shouldBeActive) { getView()->getView().setActive (shouldBeActive); }

void PolarLevelWindow::updateFromProcessor()
{
    auto* container = getView();
    if (container == nullptr)
        return;

    drainPairs (
        processor.getAnalysisTaps().getPolarLevelRing(), polarLevelWindowSlot,
        [container] { container->getView().setActive (true); },
        [container] (float left, float right)
        {
            // The same fan-out as in the vectorscope window: one read feeds the level view and
            // both side displays.
            container->getView().pushSample (left, right);
            container->getPolarityDisplay().pushSample (left, right);
            container->getBalanceDisplay().pushSample (left, right);
        });
}

//==============================================================================
FFTWindow::FFTWindow (NEVOLimiterAudioProcessor& p)
    : HostedAnalysisWindow (tr ("fft_spectrum_title"), 3, 390, 280, p, AnalysisWindowKind::fft)
{
    // Sized first: the content is laid out (and its background snapshot taken) once, at the final size.
    configureWindowBounds();
    createContent();
    startTimer (tickIntervalMs);
}

SharedFftContainer* FFTWindow::getView() const noexcept { return static_cast<SharedFftContainer*> (view.get()); }

void FFTWindow::createContent() { hostView (std::make_unique<SharedFftContainer> (state, false)); }

void FFTWindow::configureWindowBounds()
{
    applyBounds (532, 400, makeConstrainer (532.0 / 400.0, 320, 280, 1600, 1200));
}

void FFTWindow::setViewActive (bool shouldBeActive) { getView()->fftComponent.setActive (shouldBeActive); }

void FFTWindow::updateFromProcessor()
{
    auto* container = getView();
    if (container == nullptr)
        return;

    auto& spectrum = container->fftComponent;
    drainPairs (
        processor.getAnalysisTaps().getSpectrumRing(), spectrumWindowSlot,
        [this, &spectrum]
        {
            // Activation and rate both come before this tick's first pair, so no pair is pushed
            // under an outdated rate. In a 1024-point transform, for example, bin 10 lies at
            // 468.75 Hz at 48 kHz but at about 430.7 Hz at 44.1 kHz.
            spectrum.setActive (true);
            // Bins map to frequencies at the rate the processor runs at.
            if (const auto rate = processor.getSampleRate(); rate > 0.0)
                spectrum.setSampleRate (rate);
        },
        [&spectrum] (float left, float right) { spectrum.pushSample (left, right); });
}

//==============================================================================
WaveformWindow::WaveformWindow (NEVOLimiterAudioProcessor& p)
    : HostedAnalysisWindow (tr ("windowbuttonpanel_waveform"), 8, 600, 400, p, AnalysisWindowKind::waveform)
{
    // Sized first: the content is laid out (and its background snapshot taken) once, at the final size.
    configureWindowBounds();
    createContent();
    startTimer (tickIntervalMs);
}

SharedWaveformContainer* WaveformWindow::getView() const noexcept
{
    return static_cast<SharedWaveformContainer*> (view.get());
}

void WaveformWindow::createContent()
{
    // The reader slot goes to the container, because the waveform view fetches its samples itself.
    hostView (std::make_unique<SharedWaveformContainer> (state, processor, false, waveformWindowReader));
}

void WaveformWindow::configureWindowBounds() { applyBounds (800, 400, makeConstrainer (2.0, 400, 300, 1200, 800)); }

void WaveformWindow::setViewActive (bool shouldBeActive)
{
    // The container may have no waveform component, so both this method and updateFromProcessor
    // check for null.
    if (auto* waveform = getView()->getWaveformComponent())
        waveform->setActive (shouldBeActive);
}

void WaveformWindow::updateFromProcessor()
{
    // The waveform view reads its own ring on its own timers; it only needs the rate.
    auto* container = getView();
    auto* waveform = container != nullptr ? container->getWaveformComponent() : nullptr;
    if (const auto rate = processor.getSampleRate(); rate > 0.0 && waveform != nullptr)
        waveform->setSampleRate (rate);
}

//==============================================================================
MeteringWindow::MeteringWindow (juce::AudioProcessorValueTreeState& s, NEVOLimiterAudioProcessor& p)
    : NEVOMeterWindow (tr ("windowbuttonpanel_metering"), 7, 400, 350), processor (p), state (s)
{
    // Here the content comes first: setContentOwned fits the window to it, and
    // configureWindowBounds then sets the final 335 by 370. refreshTheme has to wait for this
    // constructor, because during the base constructor a virtual call cannot reach this class's
    // getWindowBackgroundColour.
    createContent();
    configureWindowBounds();
    // Now this window's own background colour is in force.
    refreshTheme();
}

// Nothing to take apart by hand: the window owns its content and deletes it.
MeteringWindow::~MeteringWindow() = default;

void MeteringWindow::createContent()
{
    setContentOwned (new MeterContainerWithSliders ("METERS", processor, state, nullptr,
                                                    MeterContainerWithSliders::Source::auxiliary),
                     true);
}

void MeteringWindow::configureWindowBounds()
{
    centreWithSize (335, 370);
    setResizable (true, true);
}

juce::Colour MeteringWindow::getWindowBackgroundColour() const { return getThemeBaseBackgroundColour(); }

void MeteringWindow::visibilityChanged()
{
    juce::ResizableWindow::visibilityChanged();
    reportIfHidden (*this, AnalysisWindowKind::metering);
}

void MeteringWindow::closeButtonPressed() { postCloseRequest (*this); }

MeterContainerWithSliders* MeteringWindow::getView() const
{
    // The content is held only as a plain component, so the cast is checked; absent or different
    // content gives null.
    return dynamic_cast<MeterContainerWithSliders*> (getContentComponent());
}

//==============================================================================
LoudnessMeterWindow::LoudnessMeterWindow (NEVOLimiterAudioProcessor& p, juce::AudioProcessorValueTreeState& s)
    : NEVOMeterWindow (tr ("loudnessmeter_title"), 9, 555, 300), processor (p), state (s)
{
    // Fitting the window to its content changes its size, so the bounds are set afterwards and
    // have the final say.
    createContent();
    configureWindowBounds();

    tooltip = makeEventDrivenTooltip();
    tooltip->setDelay (900);
    tooltip->startWatching (this);
}

LoudnessMeterWindow::~LoudnessMeterWindow()
{
    // Watching ends while the window is still whole. The rest keeps the order of
    // HostedAnalysisWindow's destructor, which this class does not inherit: detach the content,
    // drop the constrainer, then delete the host before the view it points to.
    tooltip->stopWatching (this);
    clearContentComponent();
    onCloseRequested = nullptr;
    onVisibilityChanged = nullptr;
    tooltip.reset();
    setConstrainer (nullptr);
    constrainer.reset();
    host.reset();
    view.reset();
}

void LoudnessMeterWindow::createContent()
{
    view = std::make_unique<LoudnessMeterContainer> ("Loudness", processor, state, nullptr,
                                                     LoudnessMeterContainer::Source::auxiliary, false);
    host = std::make_unique<StandaloneGraphWindowHost> (state, view.get());
    setContentNonOwned (host.get(), true);
}

void LoudnessMeterWindow::configureWindowBounds()
{
    constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    // The window opens at this minimum, wider than the 555 passed to the base constructor, and can
    // grow to 750 by 400 with no fixed ratio.
    constrainer->setMinimumSize (580, 300);
    constrainer->setMaximumSize (750, 400);
    setConstrainer (constrainer.get());
    setResizable (true, true);
    setSize (580, 300);
    centreWithSize (getWidth(), getHeight());
}

void LoudnessMeterWindow::visibilityChanged()
{
    juce::ResizableWindow::visibilityChanged();
    // Last for the same reason as in the other windows: the callback may delete this one.
    reportIfHidden (*this, AnalysisWindowKind::loudness);
}

void LoudnessMeterWindow::closeButtonPressed() { postCloseRequest (*this); }
} // namespace NEVOWindowing
