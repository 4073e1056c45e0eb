#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

/**
    The desktop's output volume: the volume and mute switch of the system endpoint that the
    standalone program plays to. The endpoint is the one whose name equals the target device name
    (the device set-up's output device), else the system's default output.

    Everything here runs on the message thread, where all its callers run; nothing is cached, so
    each call looks the endpoint up again.
*/
namespace platform
{
/** One opened endpoint's volume control; closed when deleted. */
class OutputEndpointVolume
{
public:
    virtual ~OutputEndpointVolume() = default;

    /** The volume in [0, 1]; 0 when it cannot be read. */
    virtual float getVolume() = 0;
    /** Sets the volume (clamped to [0, 1]); failures are ignored. */
    virtual void setVolume (float level) = 0;
    /** True only when the endpoint reports its output switched off. */
    virtual bool isMuted() = 0;
};

/** Where endpoints come from: the real system, or a fake in tests. */
class OutputVolumeSystem
{
public:
    virtual ~OutputVolumeSystem() = default;

    /** The endpoint of the output device with exactly this name, or null. */
    virtual std::unique_ptr<OutputEndpointVolume> openNamedEndpoint (const juce::String& deviceName) = 0;
    /** The system's default output endpoint, or null when there is none. */
    virtual std::unique_ptr<OutputEndpointVolume> openDefaultEndpoint() = 0;
};

/** The system in use: the one installed by a ScopedOutputVolumeSystem, else the platform's own. */
OutputVolumeSystem& getOutputVolumeSystem();

/** Makes another system current while it lives (tests, benchmarks). Not nested across threads. */
class ScopedOutputVolumeSystem
{
public:
    explicit ScopedOutputVolumeSystem (OutputVolumeSystem& system);
    ~ScopedOutputVolumeSystem();

private:
    OutputVolumeSystem* previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedOutputVolumeSystem)
};

//==============================================================================
/** Names the output device the functions below address (empty: the default endpoint). */
void setTargetOutputDeviceName (const juce::String& name);
juce::String getTargetOutputDeviceName();

/** The endpoint of the target device, else the default one; null when neither exists. */
std::unique_ptr<OutputEndpointVolume> getOutputEndpointVolume();
/** The endpoint named by the target device name, or null (also for an empty name). */
std::unique_ptr<OutputEndpointVolume> findEndpointVolumeByFriendlyName();

bool hasSystemOutputEndpoint();
/** False without an endpoint. */
bool isSystemOutputMuted();
/** In [0, 1]; 0 without an endpoint. */
float getSystemOutputVolume();
/** Clamped to [0, 1]; nothing without an endpoint. */
void setSystemOutputVolume (float level);

//==============================================================================
/**
    An in-memory system for tests: named endpoints (one may be the default), volume and mute that
    "someone else" can change, and a log of every volume set through an endpoint.
*/
class FakeOutputVolumeSystem : public OutputVolumeSystem
{
public:
    struct State
    {
        float volume = 0.5f;
        bool muted = false;
    };

    struct SetCall
    {
        juce::String endpoint;
        float level;
    };

    /** Adds (or replaces) an endpoint; the first added, or one added as default, is the default. */
    void addEndpoint (const juce::String& name, float volume, bool muted = false, bool isDefault = false);
    void removeEndpoint (const juce::String& name);
    void removeAllEndpoints();

    /** A change made outside the program; not logged. */
    void setVolumeExternally (const juce::String& name, float volume);
    void setMutedExternally (const juce::String& name, bool muted);

    State getState (const juce::String& name) const;
    juce::String getDefaultEndpointName() const { return defaultName; }

    std::vector<SetCall> setCalls;
    int openCalls = 0;

    std::unique_ptr<OutputEndpointVolume> openNamedEndpoint (const juce::String& deviceName) override;
    std::unique_ptr<OutputEndpointVolume> openDefaultEndpoint() override;

private:
    std::unique_ptr<OutputEndpointVolume> open (const juce::String& name);

    std::map<juce::String, State> endpoints;
    juce::String defaultName;
};

//==============================================================================
/** The ALSA mixer back end (Linux). */
namespace alsa
{
/** One PCM hint as ALSA lists it: its NAME and DESC entries. */
struct PcmHint
{
    juce::String name;
    juce::String description;
};

/** The PCM hints of the system, read afresh. */
std::vector<PcmHint> readPcmHints();

/**
    The mixer device for an output device named as JUCE's ALSA device type names it (the hint's
    description, newlines as "; "): "hw:" plus the CARD= value of the matching hint; "default" for a
    matching hint without CARD= ("default", "pulse", "pipewire"); empty when no hint matches.
*/
juce::String mixerDeviceForOutput (const juce::String& deviceName, const std::vector<PcmHint>& hints);

/** alsamixer's mapping between a dB value (hundredths) and the [0, 1] position, for a dB range. */
double normalisedFromDb (long dB, long minDb, long maxDb);
double dbFromNormalised (double position, long minDb, long maxDb);

/** The element chosen on a mixer: "Master", else "PCM", else the first playback element with volume. */
juce::String chooseElement (const juce::StringArray& playbackElementsWithVolume);

/** Opens a mixer device's endpoint ("hw:X" or "default"); null without a mixer or element. */
std::unique_ptr<OutputEndpointVolume> openMixer (const juce::String& mixerDevice);

/** The raw volume range and value of an opened ALSA endpoint (for checks within one step). */
struct RawInfo
{
    long min = 0, max = 0, value = 0;
    bool hasSwitch = false, switchOn = true;
    juce::String element;
};
bool getRawInfo (OutputEndpointVolume& endpoint, RawInfo& info);
bool setRawState (OutputEndpointVolume& endpoint, long value, bool switchOn);

class AlsaOutputVolumeSystem : public OutputVolumeSystem
{
public:
    std::unique_ptr<OutputEndpointVolume> openNamedEndpoint (const juce::String& deviceName) override;
    std::unique_ptr<OutputEndpointVolume> openDefaultEndpoint() override;
};
} // namespace alsa
} // namespace platform
