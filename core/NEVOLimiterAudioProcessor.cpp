/*
 * Implements the plug-in's processor as a host-facing shell around an audio pipeline that it
 * builds and owns. Audio blocks go straight to the pipeline, while parameter changes arrive
 * through a listener callback and are passed to the pipeline's update manager in plain units.
 * Meter resets can be asked for on one thread and carried out on another: a flag is set, an async
 * update is triggered, and the message thread then visits the registered views. The constructor
 * builds the parts in dependency order and runs migrations last, and the destructor detaches
 * listeners and closes windows around stopping the pipeline.
 */
#include "core/NEVOLimiterAudioProcessor.h"

#include "core/AnalysisTaps.h"
#include "core/AudioFlowWatch.h"
#include "core/AudioPipeline.h"
#include "core/MainParameterTable.h"
#include "core/MeterStateResettable.h"
#include "services/StoredSession.h"
#include "services/TaskDispatcherServices.h"
#include "core/EditorFactory.h"
#include "core/UserManualWindowsShutdown.h"

#include <utility>

namespace
{
// Values the update manager needs before the first change arrives.
const ParameterIdentifier initiallyPushedParameterIds[] = {
    ParamId::outputBlockSize,           ParamId::outputOverlap,
    ParamId::softSafetyAlgorithm,       ParamId::softSafetyPeakSmootherMVP2,
    ParamId::softSafetyRmsSmootherMVP2, ParamId::softSafetyLimiterReleaseMVP2,
    ParamId::softSafetyReferenceMode,   ParamId::softSafetyDeadband,
    ParamId::softSafetyHoldMs,          ParamId::softSafetyLookaheadMs,
    ParamId::softSafetyCrestBias,       ParamId::softSafetyExploitAmount,
    ParamId::factoryDriveMode,          ParamId::htProfile0DriveDb,
    ParamId::htProfile1DriveDb,         ParamId::thresholdLimiter2Slot1,
    ParamId::standardThresholdL2S1,     ParamId::enhancedThresholdL2S1
};

} // namespace

//==============================================================================
NEVOLimiterAudioProcessor::NEVOLimiterAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("Parameters"), createParameterLayout()),
      taps (std::make_unique<AnalysisTaps>())
{
    // Taken before the pipeline is built and paired with the release() in the destructor, so the
    // shared dispatchers count this instance for as long as it lives.
    auto& dispatchers = TaskDispatcherServices::getInstance();
    dispatchers.acquire();

    // Order matters for the next steps: the pipeline is handed a reference to this tree, and the
    // flow watch is handed the pipeline's figures, so each must exist before the next is made.
    crossfeedParameters = createCrossfeedParameterTree (*this);
    pipeline = std::make_unique<AudioPipeline> (*this, *crossfeedParameters, *taps, observers);
    pipeline->onMeterViewsReset = [this] { resetUIMeteringState(); };
    flowWatch = std::make_unique<AudioFlowWatch> (pipeline->getFigures());
    flowWatch->onStopped = [this]
    {
        // This merely queues the view reset, which runs later in handleAsyncUpdate, while the
        // metering restart below happens at once on the calling thread.
        resetUIMeteringState();
        taps->restartMetering();
    };

    auto& state = parameters.state;
    // These properties are written without an undo manager, so they add no undo steps. The zero
    // success time also matters to the migrations: it stays below any positive creationTimeMs, so
    // no sync counts as done since start until a newer time is stored.
    state.setProperty ("profile_sync_last_attempt_ms", (juce::int64) 0, nullptr);
    state.setProperty ("profile_sync_last_success_ms", (juce::int64) 0, nullptr);
    state.setProperty ("profile_sync_last_error", juce::String(), nullptr);
    state.setProperty ("cloud_sync_mode", true, nullptr);
    state.setProperty ("mood_macro_override", 1, nullptr);
    state.setProperty ("graph_layout_defaults_revision", "2026-09-30-split-column-width-600-v1", nullptr);
    state.setProperty ("background_default_revision", "2026-10-default-background-v1", nullptr);
    state.setProperty ("theme_auto_mode", 0, nullptr);
    state.setProperty ("aiAgentMode", 0, nullptr);
    state.setProperty ("player_playlist_index", -1, nullptr);
    state.setProperty ("player_position_seconds", 0.0, nullptr);
    state.setProperty ("player_selected_index", -1, nullptr);
    state.setProperty ("player_panel_collapsed", true, nullptr);
    state.setProperty ("player_expanded", false, nullptr);

    // Registering a listener does not report the current value, so the loop after this one pushes
    // the starting values by hand. The destructor repeats the same listened test; the two must
    // match, or a listener would be left behind.
    for (const auto& row : mainParameterRows)
        if (row.listened)
            parameters.addParameterListener (row.id, this);

    // Needs the pipeline, since the update manager lives in it. An id that is not in the parameter
    // tree is skipped without an error.
    for (const auto id : initiallyPushedParameterIds)
        pushParameterToUpdateManager (id.text());

    // A copy, so later edits to the crossfeed tree leave these defaults as they were.
    defaultCrossfeedState = crossfeedParameters->copyState();

    productState.resetHistory ("Initial");

    addParameterListeners();
    attachStateListeners();
    // Runs after the pipeline and listeners are in place because a migration may set a choice
    // parameter, and that change can come straight back through parameterChanged.
    registerMigrations();
}

NEVOLimiterAudioProcessor::~NEVOLimiterAudioProcessor()
{
    aliveFlag->store (false);

    if (parameterListenersAttached)
        removeParameterListeners();

    detachStateListeners();
    // Drops a queued handleAsyncUpdate, so a meter reset or history entry still waiting at this
    // point is not carried out.
    cancelPendingUpdate();
    analysisWindows.closeAll();

    // The use count is read after release(), so this instance is no longer in it. With two
    // instances, the first to go leaves 1 and the manuals stay open; the second leaves 0 and they
    // close.
    auto& dispatchers = TaskDispatcherServices::getInstance();
    dispatchers.release();
    // Open manual windows go with the last instance: none may outlive the module that drew it.
    if (dispatchers.getUseCount() == 0)
        closeAllUserManualWindows();

    // The pipeline was built with a reference to the taps, so it is stopped before their hub is
    // released.
    pipeline->stop();
    taps->releaseHub();

    for (const auto& row : mainParameterRows)
        if (row.listened)
            parameters.removeParameterListener (row.id, this);
}

void NEVOLimiterAudioProcessor::registerMigrations()
{
    // A local that dies when this function returns, while its callbacks may be called later. They
    // therefore capture either this or a copy, and not a reference to the context.
    Migration::Context context;
    context.productName = "Orvalent Crossfeed 2";
    context.isDesktop = true;

    context.hasValidSession = [] { return hasStoredValidSession(); };
    // The handler is looked up at call time, so one assigned after registration is still used, and
    // an empty one is skipped.
    context.notifyRegistryObserver = [this]
    {
        if (migrationRegistry.onRegistryChanged)
            migrationRegistry.onRegistryChanged();
    };
    // Reports false through the message queue instead of calling back directly, so the completion
    // does not run inside the caller's own call. The lambda holds its own copy of the completion,
    // and an empty one is ignored.
    context.runCompletionWithFailure = [] (std::function<void (bool)> completion)
    {
        if (completion)
            juce::MessageManager::callAsync ([completion] { completion (false); });
    };
    // The init capture copies the function out of the local context. Passing {} gives an empty
    // completion, so the call ends without queuing anything.
    context.runWithoutCompletion = [run = context.runCompletionWithFailure] { run ({}); };
    context.broadcastRegistryChange = [this] { migrationRegistry.changeBroadcaster.sendChangeMessage(); };
    context.getStateProperty = [this] (const juce::String& name) { return parameters.state.getProperty (name); };
    context.setStateProperty = [this] (const juce::String& name, const juce::var& value)
    { parameters.state.setProperty (name, value, nullptr); };
    // Returns -1 both for an unknown id and for a parameter that is not a choice, so callers must
    // test for it before using the index.
    context.getChoiceIndex = [this] (const juce::String& id)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (id)))
            return choice->getIndex();
        return -1;
    };
    // Writing an index that is already set would gain nothing, so it is skipped and the host gets
    // no notification. Unknown or non-choice ids are ignored.
    context.setChoiceIndex = [this] (const juce::String& id, int index)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (id)))
            if (choice->getIndex() != index)
                *choice = index;
    };
    // Compares the stored time with this instance's creation. If it was created at 5000, a success
    // at 4999 from an earlier session does not count, while one at 5000 or later does.
    context.profileSyncSucceededSinceStart = [this]
    { return (juce::int64) parameters.state.getProperty ("profile_sync_last_success_ms") >= creationTimeMs; };

    Migration::registerAllMigrations (migrationRegistry, context);
    // Must follow the registration above, which fills the registry that is run here.
    migrationRegistry.runPendingMigrations();
}

//==============================================================================
const juce::String NEVOLimiterAudioProcessor::getName() const { return "Orvalent Crossfeed 2"; }
// In seconds: 0.02 is 20 ms, or 960 samples at 48 kHz.
double NEVOLimiterAudioProcessor::getTailLengthSeconds() const { return 0.02; }
bool NEVOLimiterAudioProcessor::acceptsMidi() const { return false; }
bool NEVOLimiterAudioProcessor::producesMidi() const { return false; }
bool NEVOLimiterAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* NEVOLimiterAudioProcessor::createEditor() { return createProcessorEditor (*this); }
bool NEVOLimiterAudioProcessor::hasEditor() const { return true; }

// One program rather than none, because some hosts handle a count of zero badly. It also keeps
// index 0 from getCurrentProgram valid.
int NEVOLimiterAudioProcessor::getNumPrograms() { return 1; }
int NEVOLimiterAudioProcessor::getCurrentProgram() { return 0; }
void NEVOLimiterAudioProcessor::setCurrentProgram (int) {}
const juce::String NEVOLimiterAudioProcessor::getProgramName (int) { return {}; }
void NEVOLimiterAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void NEVOLimiterAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The watch is told that audio is back after the pipeline is prepared; releaseResources does
    // the reverse, marking the release first so the watch knows of it before the pipeline lets go.
    pipeline->prepare (sampleRate, samplesPerBlock);
    flowWatch->setReleased (false);
}

void NEVOLimiterAudioProcessor::releaseResources()
{
    flowWatch->setReleased (true);
    pipeline->release();
}

void NEVOLimiterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    pipeline->process (buffer, midi);
}

// Bypassed blocks still go through the pipeline instead of the base class's default handling. MIDI
// is not passed on.
void NEVOLimiterAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    pipeline->processBypassed (buffer);
}

void NEVOLimiterAudioProcessor::handleAsyncUpdate()
{
    // Reads and clears the flag in one step. A request that lands after this sets it again and
    // triggers another update, so it is not lost.
    if (meterResetPending.exchange (false))
        resetRegisteredMeterViews();

    // Runs on every async update, whether or not a meter reset was pending, as both jobs share
    // this callback.
    recordPendingHistory();
}

ProcessingFigures& NEVOLimiterAudioProcessor::getProcessingFigures() noexcept { return pipeline->getFigures(); }
AudioFlowWatch& NEVOLimiterAudioProcessor::getAudioFlowWatch() noexcept { return *flowWatch; }
void NEVOLimiterAudioProcessor::requestLimiterSettling() { pipeline->requestLimiterSettling(); }
juce::String NEVOLimiterAudioProcessor::getSettlingStatusText() const { return pipeline->getSettlingStatusText(); }
int NEVOLimiterAudioProcessor::getReportedLatency() const noexcept { return pipeline->getReportedLatency(); }
int NEVOLimiterAudioProcessor::getTotalLatency() const noexcept { return pipeline->getTotalLatency(); }
int NEVOLimiterAudioProcessor::getCrossfeedLatencySamples() const noexcept
{
    return pipeline->getCrossfeedLatencySamples();
}
void NEVOLimiterAudioProcessor::resetLoudnessMeasurement() { pipeline->resetLoudnessMeasurement(); }

void NEVOLimiterAudioProcessor::setStatusMessage (const juce::String& text)
{
    juce::String previous; // released outside the lock
    {
        const juce::SpinLock::ScopedLockType lock (statusMessageLock);
        // Setting the same text again leaves early, so listeners are not told of a change that did
        // not happen.
        if (statusMessage == text)
            return;
        // Moves the old text out under the lock. Its memory, if this was the last reference, is
        // then freed after the spin lock has been let go, which keeps other threads from spinning
        // on a deallocation.
        previous = std::exchange (statusMessage, text);
    }
    statusBroadcaster.sendChangeMessage();
}

juce::String NEVOLimiterAudioProcessor::getStatusMessage() const
{
    const juce::SpinLock::ScopedLockType lock (statusMessageLock);
    // The returned string is copied before the lock is released, so the caller holds its own value
    // even if the message changes right after.
    return statusMessage;
}

//==============================================================================
void NEVOLimiterAudioProcessor::resetUIMeteringState()
{
    // Any thread: the views are reached only from handleAsyncUpdate, on the message thread, and requests made
    // before it runs fold into one.
    meterResetPending.store (true);
    // Comes after the flag is stored. The other way round, the update could run first, find the
    // flag clear and leave the reset waiting for some later update.
    triggerAsyncUpdate();
}

void NEVOLimiterAudioProcessor::resetRegisteredMeterViews()
{
    // Both pointers are copied under the lock and used after it is released. The spin lock is not
    // re-entrant, so a view that registered itself again while being reset would otherwise hang.
    juce::Component::SafePointer<juce::Component> container, row;
    {
        const juce::SpinLock::ScopedLockType lock (meterViewsLock);
        container = registeredMeterContainer;
        row = registeredMeterRow;
    }

    // A deleted component reads as null here, and the cast of a null pointer gives null, so
    // unregistered, deleted or non-resettable views are passed over. A component registered in
    // both places is reset twice.
    for (auto* view : { container.getComponent(), row.getComponent() })
        if (auto* resettable = dynamic_cast<MeterStateResettable*> (view))
            resettable->resetMeterState();
}

void NEVOLimiterAudioProcessor::setRegisteredMeterContainer (juce::Component* view)
{
    // Built before the lock is taken, because the first weak pointer to a component allocates
    // memory. Passing nullptr clears the registration.
    const juce::Component::SafePointer<juce::Component> pointer (view);
    const juce::SpinLock::ScopedLockType lock (meterViewsLock);
    registeredMeterContainer = pointer;
}

void NEVOLimiterAudioProcessor::setRegisteredMeterRow (juce::Component* view)
{
    const juce::Component::SafePointer<juce::Component> pointer (view);
    const juce::SpinLock::ScopedLockType lock (meterViewsLock);
    registeredMeterRow = pointer;
}

void NEVOLimiterAudioProcessor::copyParameterSnapshot (ParameterSnapshot& destination) const noexcept
{
    pipeline->copyParameterSnapshot (destination);
}

void NEVOLimiterAudioProcessor::resetParameterToDefault (const juce::String& parameterId)
{
    if (auto* parameter = parameters.getParameter (parameterId))
    {
        // The gesture pair lets the host record the reset as one edit. The default is already in
        // the 0 to 1 form that setValueNotifyingHost expects; an unknown id does nothing.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}

void NEVOLimiterAudioProcessor::appendUniqueParameterIds (juce::StringArray& ids, const std::vector<std::string>& list)
{
    // Keeps the existing order and compares with case: ids {a, b} with list {b, c, c} becomes {a,
    // b, c}.
    for (const auto& id : list)
        ids.addIfNotAlreadyThere (juce::String (id));
}

void NEVOLimiterAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The value is in the parameter's own units, not 0 to 1. This can run on whichever thread
    // changed the parameter, including the audio thread during automation.
    pipeline->getParameterUpdateManager().updateParameter (parameterID, newValue);
}

void NEVOLimiterAudioProcessor::pushParameterToUpdateManager (const char* parameterId)
{
    // The raw value is atomic and already in plain units, so it matches what parameterChanged
    // sends. It is null for an unknown id, which is then skipped.
    if (auto* raw = parameters.getRawParameterValue (parameterId))
        pipeline->getParameterUpdateManager().updateParameter (parameterId, raw->load());
}

void NEVOLimiterAudioProcessor::pushAllParametersToUpdateManager()
{
    // Walks the processor's full list instead of mainParameterRows, so parameters without a
    // listener are pushed too. Those that are not ranged have no plain value to convert and are
    // skipped.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            // getValue() is 0 to 1, while the update manager takes plain units. For a linear range
            // of 0 to 10 in steps of 0.5, a value of 0.52 becomes 5.2 and snaps to 5.0. The clamp
            // keeps the conversion's input inside its valid range.
            const auto plain =
                range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getValue())));
            pipeline->getParameterUpdateManager().updateParameter (ranged->getParameterID(), plain);
        }
    }
}

//==============================================================================
juce::Component* NEVOLimiterAudioProcessor::openVectorscopeWindow()
{
    // The kind is the key to a window, so each open method and its close counterpart must name the
    // same one. Windows still open at the end are covered by closeAll() in the destructor.
    return analysisWindows.open (AnalysisWindowKind::vectorscope);
}
juce::Component* NEVOLimiterAudioProcessor::openPolarSampleWindow()
{
    return analysisWindows.open (AnalysisWindowKind::polarSample);
}
juce::Component* NEVOLimiterAudioProcessor::openPolarLevelWindow()
{
    return analysisWindows.open (AnalysisWindowKind::polarLevel);
}
juce::Component* NEVOLimiterAudioProcessor::openFFTWindow() { return analysisWindows.open (AnalysisWindowKind::fft); }
juce::Component* NEVOLimiterAudioProcessor::openSpectrogramWindow()
{
    return analysisWindows.open (AnalysisWindowKind::spectrogram);
}
juce::Component* NEVOLimiterAudioProcessor::openWaveformWindow()
{
    return analysisWindows.open (AnalysisWindowKind::waveform);
}
juce::Component* NEVOLimiterAudioProcessor::openMeteringWindow()
{
    return analysisWindows.open (AnalysisWindowKind::metering);
}
juce::Component* NEVOLimiterAudioProcessor::openLoudnessMeterWindow()
{
    return analysisWindows.open (AnalysisWindowKind::loudness);
}

void NEVOLimiterAudioProcessor::closeVectorscopeWindow() { analysisWindows.close (AnalysisWindowKind::vectorscope); }
void NEVOLimiterAudioProcessor::closePolarSampleWindow() { analysisWindows.close (AnalysisWindowKind::polarSample); }
void NEVOLimiterAudioProcessor::closePolarLevelWindow() { analysisWindows.close (AnalysisWindowKind::polarLevel); }
void NEVOLimiterAudioProcessor::closeFFTWindow() { analysisWindows.close (AnalysisWindowKind::fft); }
void NEVOLimiterAudioProcessor::closeSpectrogramWindow() { analysisWindows.close (AnalysisWindowKind::spectrogram); }
void NEVOLimiterAudioProcessor::closeWaveformWindow() { analysisWindows.close (AnalysisWindowKind::waveform); }
void NEVOLimiterAudioProcessor::closeMeteringWindow() { analysisWindows.close (AnalysisWindowKind::metering); }
void NEVOLimiterAudioProcessor::closeLoudnessMeterWindow() { analysisWindows.close (AnalysisWindowKind::loudness); }
