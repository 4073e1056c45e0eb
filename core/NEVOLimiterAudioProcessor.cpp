#include "core/NEVOLimiterAudioProcessor.h"

#include "core/MainParameterTable.h"
#include "core/MeterStateResettable.h"
#include "services/StoredSession.h"
#include "services/TaskDispatcherServices.h"
#include "core/EditorFactory.h"
#include "core/UserManualWindowsShutdown.h"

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

constexpr int dryDelayHeadroomSamples = 65573;
constexpr double dryDelayExtraMs = 15.0;
constexpr double fallbackMeterSampleRate = 48000.0;

bool isMessageThread() { return juce::MessageManager::existsAndIsCurrentThread(); }
} // namespace

//==============================================================================
NEVOLimiterAudioProcessor::NEVOLimiterAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("Parameters"), createParameterLayout())
{
    auto& dispatchers = TaskDispatcherServices::getInstance();
    dispatchers.acquire();
    warmUpAnalysisWindows();

    crossfeedParameters = createCrossfeedParameterTree (*this);
    crossfeedParameterManager = std::make_unique<CrossfeedParameterManager>();
    pullCrossfeedParameters (*crossfeedParameterManager, *crossfeedParameters);
    crossfeedProcessor = std::make_unique<CrossfeedProcessor> (*crossfeedParameterManager);
    crossfeedProcessor->onLatencyChange = [this] { handleCrossfeedLatencyChange(); };
    crossfeedParameterListener = std::make_unique<CrossfeedParameterListener> (
        *crossfeedParameters, *crossfeedParameterManager, *crossfeedProcessor);

    auto& state = parameters.state;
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

    for (const auto& row : mainParameterRows)
        if (row.listened)
            parameters.addParameterListener (row.id, this);

    for (const auto id : initiallyPushedParameterIds)
        pushParameterToUpdateManager (id.text());

    visualizationEngine = std::make_unique<VisualizationEngine>();
    visualizationEngine->setMeteringRing (&meteringRing);
    visualizationEngine->setWaveformRing (&waveformRing);

    defaultCrossfeedState = crossfeedParameters->copyState();

    productStateHistory.reset (captureProductStateSnapshot ("Initial"));
    ensureActiveSlotCaptured ("Initial");

    addParameterListeners();
    attachStateListeners();
    registerMigrations();
}

NEVOLimiterAudioProcessor::~NEVOLimiterAudioProcessor()
{
    aliveFlag->store (false);

    if (parameterListenersAttached)
        removeParameterListeners();

    detachStateListeners();
    cancelPendingUpdate();
    closeAnalysisWindows();

    auto& dispatchers = TaskDispatcherServices::getInstance();
    dispatchers.release();
    // Open manual windows go with the last instance: none may outlive the module that drew it.
    if (dispatchers.getUseCount() == 0)
        closeAllUserManualWindows();

    parameterUpdateManager.stop();
    if (crossfeedParameterManager != nullptr)
        crossfeedParameterManager->stop();

    outputMomentaryMeter.release();
    inputMomentaryMeter.release();
    outputLoudnessAnalyzer.stop();
    inputLoudnessAnalyzer.stop();
    visualizationEngine.reset();

    for (const auto& row : mainParameterRows)
        if (row.listened)
            parameters.removeParameterListener (row.id, this);
}

void NEVOLimiterAudioProcessor::registerMigrations()
{
    Migration::Context context;
    context.productName = "Orvalent Crossfeed 2";
    context.isDesktop = true;

    context.hasValidSession = [] { return hasStoredValidSession(); };
    context.notifyRegistryObserver = [this]
    {
        if (migrationRegistry.onRegistryChanged)
            migrationRegistry.onRegistryChanged();
    };
    context.runCompletionWithFailure = [] (std::function<void (bool)> completion)
    {
        if (completion)
            juce::MessageManager::callAsync ([completion] { completion (false); });
    };
    context.runWithoutCompletion = [run = context.runCompletionWithFailure] { run ({}); };
    context.broadcastRegistryChange = [this] { migrationRegistry.changeBroadcaster.sendChangeMessage(); };
    context.getStateProperty = [this] (const juce::String& name) { return parameters.state.getProperty (name); };
    context.setStateProperty = [this] (const juce::String& name, const juce::var& value)
    { parameters.state.setProperty (name, value, nullptr); };
    context.getChoiceIndex = [this] (const juce::String& id)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (id)))
            return choice->getIndex();
        return -1;
    };
    context.setChoiceIndex = [this] (const juce::String& id, int index)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (id)))
            if (choice->getIndex() != index)
                *choice = index;
    };
    context.profileSyncSucceededSinceStart = [this]
    { return (juce::int64) parameters.state.getProperty ("profile_sync_last_success_ms") >= creationTimeMs; };

    Migration::registerAllMigrations (migrationRegistry, context);
    migrationRegistry.runPendingMigrations();
}

void NEVOLimiterAudioProcessor::closeAnalysisWindows()
{
    const auto anyOpen =
        std::any_of (analysisWindows.begin(), analysisWindows.end(), [] (const auto& w) { return w != nullptr; });
    if (! anyOpen)
        return;

    const juce::MessageManagerLock mml;
    for (int index = numAnalysisWindows - 1; index >= 0; --index)
        analysisWindows[(size_t) index].reset();
}

//==============================================================================
const juce::String NEVOLimiterAudioProcessor::getName() const { return "Orvalent Crossfeed 2"; }
double NEVOLimiterAudioProcessor::getTailLengthSeconds() const { return 0.02; }
bool NEVOLimiterAudioProcessor::acceptsMidi() const { return false; }
bool NEVOLimiterAudioProcessor::producesMidi() const { return false; }
bool NEVOLimiterAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* NEVOLimiterAudioProcessor::createEditor() { return createProcessorEditor (*this); }
bool NEVOLimiterAudioProcessor::hasEditor() const { return true; }

int NEVOLimiterAudioProcessor::getNumPrograms() { return 1; }
int NEVOLimiterAudioProcessor::getCurrentProgram() { return 0; }
void NEVOLimiterAudioProcessor::setCurrentProgram (int) {}
const juce::String NEVOLimiterAudioProcessor::getProgramName (int) { return {}; }
void NEVOLimiterAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
int NEVOLimiterAudioProcessor::computeDryDelayLength (double sampleRate, int samplesPerBlock) noexcept
{
    const auto extra =
        (sampleRate > 0.0 && std::isfinite (sampleRate)) ? (int) std::ceil (sampleRate * dryDelayExtraMs / 1000.0) : 0;
    return extra + dryDelayHeadroomSamples + juce::jmax (1, samplesPerBlock);
}

void NEVOLimiterAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    preparing.store (true);
    parameterUpdateManager.setSampleRate (sampleRate);
    clearSnapshotQueues();

    if (visualizationEngine == nullptr)
        visualizationEngine = std::make_unique<VisualizationEngine>();
    visualizationEngine->setMeteringRing (&meteringRing);
    visualizationEngine->setWaveformRing (&waveformRing);
    visualizationEngine->prepare (sampleRate);

    clearSettlingUnlessRunning();

    clearBypassRamp (parameterUpdateManager.getCurrentSnapshot().bypass.load());
    sizeProcessingBuffers (samplesPerBlock);

    const auto delayChannels = juce::jmax (1, getTotalNumOutputChannels());
    dryDelayLength = computeDryDelayLength (sampleRate, samplesPerBlock);
    if (dryDelayLine.getNumChannels() != delayChannels || dryDelayLine.getNumSamples() != dryDelayLength)
        dryDelayLine.setSize (delayChannels, dryDelayLength);
    if (delayedDry.getNumChannels() != delayChannels || delayedDry.getNumSamples() != workBlockCapacity)
        delayedDry.setSize (delayChannels, workBlockCapacity);
    clearDryDelay();

    if (crossfeedParameterManager != nullptr)
    {
        crossfeedParameterManager->setSampleRate (sampleRate);
        crossfeedParameterManager->start();
    }

    // The engine is told the largest part it will be handed, which may exceed the host's figure.
    if (crossfeedProcessor != nullptr)
        crossfeedProcessor->prepare (sampleRate, workBlockCapacity);

    inputLoudnessAnalyzer.prepare (sampleRate, samplesPerBlock);
    outputLoudnessAnalyzer.prepare (sampleRate, samplesPerBlock);

    const auto meterRate = (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : fallbackMeterSampleRate;
    for (auto* meter : { &inputMomentaryMeter, &outputMomentaryMeter })
    {
        meter->setSampleRate (meterRate);
        meter->reset();
    }

    if (! hooksSuppressed && observers.prepared)
        observers.prepared (sampleRate, samplesPerBlock);

    preparedSampleRate.store (sampleRate);

    const auto latency = crossfeedProcessor != nullptr ? crossfeedProcessor->getLatencySamples() : 0;
    crossfeedLatency.store (latency);
    totalLatency.store (latency);
    pendingLatency.store (latency);
    prepared.store (true);

    if (isMessageThread())
    {
        reportedLatency.store (latency);
        preparing.store (false);
        if (getLatencySamples() != latency)
            setLatencySamples (latency);
    }
    else
    {
        preparing.store (false);
        if (! latencyUpdatePending.exchange (true))
            triggerAsyncUpdate();
    }
}

void NEVOLimiterAudioProcessor::releaseResources()
{
    prepared.store (false);
    resetProcessingState (false, true);
}

//==============================================================================
void NEVOLimiterAudioProcessor::handleCrossfeedLatencyChange()
{
    if (isMessageThread())
    {
        updateHostLatency();
        return;
    }

    if (! latencyUpdatePending.exchange (true))
        triggerAsyncUpdate();
}

void NEVOLimiterAudioProcessor::handleAsyncUpdate()
{
    if (latencyUpdatePending.load())
        updateHostLatency();
    if (fullResetPending.load())
        completeFullReset();
    if (meterResetPending.exchange (false))
        resetRegisteredMeterViews();

    recordPendingHistory();
}

//==============================================================================
void NEVOLimiterAudioProcessor::resetUIMeteringState()
{
    // Any thread: the views are reached only from handleAsyncUpdate, on the message thread, and requests made
    // before it runs fold into one.
    meterResetPending.store (true);
    triggerAsyncUpdate();
}

void NEVOLimiterAudioProcessor::resetRegisteredMeterViews()
{
    juce::Component::SafePointer<juce::Component> container, row;
    {
        const juce::SpinLock::ScopedLockType lock (meterViewsLock);
        container = registeredMeterContainer;
        row = registeredMeterRow;
    }

    for (auto* view : { container.getComponent(), row.getComponent() })
        if (auto* resettable = dynamic_cast<MeterStateResettable*> (view))
            resettable->resetMeterState();
}

void NEVOLimiterAudioProcessor::setRegisteredMeterContainer (juce::Component* view)
{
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
    parameterUpdateManager.getCurrentSnapshot().copyTo (destination);
}

void NEVOLimiterAudioProcessor::resetParameterToDefault (const juce::String& parameterId)
{
    if (auto* parameter = parameters.getParameter (parameterId))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}

void NEVOLimiterAudioProcessor::appendUniqueParameterIds (juce::StringArray& ids, const std::vector<std::string>& list)
{
    for (const auto& id : list)
        ids.addIfNotAlreadyThere (juce::String (id));
}

void NEVOLimiterAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    parameterUpdateManager.updateParameter (parameterID, newValue);
}

void NEVOLimiterAudioProcessor::pushParameterToUpdateManager (const char* parameterId)
{
    if (auto* raw = parameters.getRawParameterValue (parameterId))
        parameterUpdateManager.updateParameter (parameterId, raw->load());
}

void NEVOLimiterAudioProcessor::pushAllParametersToUpdateManager()
{
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            const auto plain =
                range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getValue())));
            parameterUpdateManager.updateParameter (ranged->getParameterID(), plain);
        }
    }
}
