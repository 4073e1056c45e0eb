#include "core/NEVOLimiterAudioProcessor.h"

#include "core/MeterStateResettable.h"
#include "services/StoredSession.h"
#include "services/TaskDispatcherServices.h"
#include "core/EditorFactory.h"
#include "core/UserManualWindowsShutdown.h"

namespace
{
const char* const listenedParameterIds[] = { "input",
                                             "output",
                                             "drive",
                                             "threshold",
                                             "ch_link",
                                             "bypass",
                                             "limiter_bypass",
                                             "typeLimiter1Slot1",
                                             "typeLimiter2Slot1",
                                             "nevoMaxFilterBufferLength",
                                             "nevoMaxFilterHoldSamples",
                                             "enabledSimpleLimiter1Slot1",
                                             "kneeWidthSimpleLimiter1Slot1",
                                             "attackSimpleLimiter1Slot1",
                                             "releaseSimpleLimiter1Slot1",
                                             "lookaheadSimpleLimiter1Slot1",
                                             "enabledSimpleLimiter2Slot1",
                                             "thresholdSimpleLimiter2Slot1",
                                             "kneeWidthSimpleLimiter2Slot1",
                                             "attackSimpleLimiter2Slot1",
                                             "releaseSimpleLimiter2Slot1",
                                             "lookaheadSimpleLimiter2Slot1",
                                             "safety_enabled",
                                             "safety_attack",
                                             "safety_release",
                                             "safety_knee",
                                             "attackLimiter1Slot1",
                                             "releaseLimiter1Slot1",
                                             "lookaheadLimiter1Slot1",
                                             "maxFilterEnableLimiter1Slot1",
                                             "maxFilterCutoffLimiter1Slot1",
                                             "maxFilterSlopeLimiter1Slot1",
                                             "attackLimiter2Slot1",
                                             "releaseLimiter2Slot1",
                                             "lookaheadLimiter2Slot1",
                                             "maxFilterEnableLimiter2Slot1",
                                             "maxFilterCutoffLimiter2Slot1",
                                             "maxFilterSlopeLimiter2Slot1",
                                             "thresholdLimiter2Slot1",
                                             "standardLookaheadL1S1",
                                             "standardAttackL1S1",
                                             "standardReleaseL1S1",
                                             "standardSmoothAmountL1S1",
                                             "standardAutoEnvTransL1S1",
                                             "standardAutoEnvEnabledL1S1",
                                             "standardAutoReleaseEnabledL1S1",
                                             "standardAutoEnvModeL1S1",
                                             "standardThresholdL2S1",
                                             "standardLookaheadL2S1",
                                             "standardAttackL2S1",
                                             "standardReleaseL2S1",
                                             "standardSmoothAmountL2S1",
                                             "standardAutoEnvTransL2S1",
                                             "standardAutoEnvEnabledL2S1",
                                             "standardAutoReleaseEnabledL2S1",
                                             "standardAutoEnvModeL2S1",
                                             "enhancedLookaheadL1S1",
                                             "enhancedAttackL1S1",
                                             "enhancedReleaseL1S1",
                                             "enhancedRunningAvgSizeL1S1",
                                             "enhancedRunningAvgWeightL1S1",
                                             "enhancedMaxFilterLengthL1S1",
                                             "enhancedMaxFilterHoldL1S1",
                                             "enhancedThresholdL2S1",
                                             "enhancedLookaheadL2S1",
                                             "enhancedAttackL2S1",
                                             "enhancedReleaseL2S1",
                                             "enhancedRunningAvgSizeL2S1",
                                             "enhancedRunningAvgWeightL2S1",
                                             "enhancedMaxFilterLengthL2S1",
                                             "enhancedMaxFilterHoldL2S1",
                                             "isNevoMaxFilter",
                                             "tone",
                                             "tone_balance",
                                             "frequency_response",
                                             "reconstruction_freq_power",
                                             "reconstruction_method",
                                             "freq_attack_scale",
                                             "freq_release_scale",
                                             "attackReleaseScaleNew",
                                             "inputLevelingEnabled",
                                             "inputBlockSize",
                                             "inputOverlap",
                                             "inputPeakSmoother",
                                             "inputRmsSmoother",
                                             "inputLimiterRelease",
                                             "inMaxGainDb",
                                             "inMinGainDb",
                                             "inCrestComp",
                                             "adaptTargetPercent",
                                             "adaptEvalIntervalMs",
                                             "adaptRampRateDbSec",
                                             "adaptVelocityFloor",
                                             "adaptMaxDriveDb",
                                             "peakAdaptThreshold",
                                             "adaptPeakGateMode",
                                             "adaptBaselineMs",
                                             "adaptShortWindowMs",
                                             "adaptIntegratedWindowMs",
                                             "adaptLongWindowMs",
                                             "adaptAccelThreshold",
                                             "adaptGrEngagementEvals",
                                             "adaptGrEngagementDb",
                                             "adaptWeightA1Momentary",
                                             "adaptWeightBRms",
                                             "adaptWeightBMomentary",
                                             "adaptWeightCRms",
                                             "adaptWeightCMomentary",
                                             "adaptShadowAnalysisMode",
                                             "outputLevelingEnabled",
                                             "outputBlockSize",
                                             "outputOverlap",
                                             "outputPeakSmoother",
                                             "outputRmsSmoother",
                                             "outputLimiterRelease",
                                             "outMaxGainDb",
                                             "outMinGainDb",
                                             "outCrestComp",
                                             "softSafetyAlgorithm",
                                             "softSafetyPeakSmootherMVP2",
                                             "softSafetyRmsSmootherMVP2",
                                             "softSafetyLimiterReleaseMVP2",
                                             "softSafetyReferenceMode",
                                             "softSafetyDeadband",
                                             "softSafetyHoldMs",
                                             "softSafetyLookaheadMs",
                                             "softSafetyCrestBias",
                                             "softSafetyExploitAmount",
                                             "fft_size",
                                             "window_type",
                                             "fft_averaging",
                                             "fft_attack",
                                             "fft_release",
                                             "fft_hold",
                                             "yAxisRange",
                                             "spectrogram_fft_size",
                                             "spectrogram_window_type",
                                             "spectrogram_averaging",
                                             "spectrogram_release",
                                             "spectrogram_history",
                                             "spectrogram_slices",
                                             "spectrogram_fade",
                                             "spectrogram_intensity",
                                             "spectrogram_projection",
                                             "spectrogram_placement",
                                             "spectrogram_yaw",
                                             "spectrogram_pitch",
                                             "spectrogram_roll",
                                             "spectrogram_depth",
                                             "spectrogram_perspective",
                                             "spectrogram_db_floor",
                                             "windowWidth",
                                             "windowHeight",
                                             "party_mode",
                                             "stereoButton",
                                             "leftButton",
                                             "rightButton",
                                             "midButton",
                                             "sidesButton",
                                             "lissajousButton",
                                             "polarSampleButton",
                                             "polarLevelButton",
                                             "spectrumButton",
                                             "spectrogramButton",
                                             "waveformGraphButton",
                                             "meteringWindowButton",
                                             "loudnessWindowButton",
                                             "nav1_button",
                                             "nav2_button",
                                             "nav3_button",
                                             "nav4_button",
                                             "nav5_button",
                                             "nav6_button",
                                             "nav7_button",
                                             "nav8_button",
                                             "right_column_open",
                                             "bgAnimationPaused",
                                             "backgroundStyle",
                                             "force_reset",
                                             "reset_level",
                                             "input_lock",
                                             "output_lock",
                                             "drive_lock",
                                             "buff_defense",
                                             "factory_drive_mode",
                                             "htProfile0DriveDb",
                                             "htProfile1DriveDb",
                                             "controlPanelWidthIncrement",
                                             "waveform_y_range",
                                             "globalNavButton",
                                             "pass2NavButton",
                                             "autoNavButton",
                                             "safetyNavButton",
                                             "accountButton",
                                             "nevoPass1Point0Drive",
                                             "nevoPass1Point0Reduction",
                                             "nevoPass1Point1Drive",
                                             "nevoPass1Point1Reduction",
                                             "nevoPass1Point2Drive",
                                             "nevoPass1Point2Reduction",
                                             "nevoPass1Point3Drive",
                                             "nevoPass1Point3Reduction",
                                             "nevoPass1Point4Drive",
                                             "nevoPass1Point4Reduction",
                                             "nevoPass1Point5Drive",
                                             "nevoPass1Point5Reduction",
                                             "simplePoint0Drive",
                                             "simplePoint0Reduction",
                                             "simplePoint1Drive",
                                             "simplePoint1Reduction",
                                             "simplePoint2Drive",
                                             "simplePoint2Reduction",
                                             "simplePoint3Drive",
                                             "simplePoint3Reduction",
                                             "simplePoint4Drive",
                                             "simplePoint4Reduction",
                                             "simplePoint5Drive",
                                             "simplePoint5Reduction",
                                             "standardPoint0Drive",
                                             "standardPoint0Reduction",
                                             "standardPoint1Drive",
                                             "standardPoint1Reduction",
                                             "standardPoint2Drive",
                                             "standardPoint2Reduction",
                                             "standardPoint3Drive",
                                             "standardPoint3Reduction",
                                             "standardPoint4Drive",
                                             "standardPoint4Reduction",
                                             "standardPoint5Drive",
                                             "standardPoint5Reduction",
                                             "enhancedPoint0Drive",
                                             "enhancedPoint0Reduction",
                                             "enhancedPoint1Drive",
                                             "enhancedPoint1Reduction",
                                             "enhancedPoint2Drive",
                                             "enhancedPoint2Reduction",
                                             "enhancedPoint3Drive",
                                             "enhancedPoint3Reduction",
                                             "enhancedPoint4Drive",
                                             "enhancedPoint4Reduction",
                                             "enhancedPoint5Drive",
                                             "enhancedPoint5Reduction",
                                             "useMathFunctions",
                                             "driveReductionScale",
                                             "waveformInputRaw",
                                             "waveformOutput",
                                             "waveformGainReduction",
                                             "waveformON",
                                             "tooltip_enabled",
                                             "arrow_meter",
                                             "loudnessMeterEnabled" };

// Values the update manager needs before the first change arrives.
const char* const initiallyPushedParameterIds[] = { "outputBlockSize",           "outputOverlap",
                                                    "softSafetyAlgorithm",       "softSafetyPeakSmootherMVP2",
                                                    "softSafetyRmsSmootherMVP2", "softSafetyLimiterReleaseMVP2",
                                                    "softSafetyReferenceMode",   "softSafetyDeadband",
                                                    "softSafetyHoldMs",          "softSafetyLookaheadMs",
                                                    "softSafetyCrestBias",       "softSafetyExploitAmount",
                                                    "factory_drive_mode",        "htProfile0DriveDb",
                                                    "htProfile1DriveDb",         "thresholdLimiter2Slot1",
                                                    "standardThresholdL2S1",     "enhancedThresholdL2S1" };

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

    for (const auto* id : listenedParameterIds)
        if (parameters.getParameter (id) != nullptr)
            parameters.addParameterListener (id, this);

    for (const auto* id : initiallyPushedParameterIds)
        pushParameterToUpdateManager (id);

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

    for (const auto* id : listenedParameterIds)
        parameters.removeParameterListener (id, this);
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
