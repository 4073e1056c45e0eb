#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

/**
    The desktop's output volume: the volume and mute switch of the system endpoint that the
    standalone program plays to, found from the target device's type and name (the device set-up's
    output device); some devices have none (a JACK device, an unknown card), and say why.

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

/** Why the output device's volume cannot be set; none when it can. */
enum class OutputVolumeUnavailable
{
    none,
    /** The JACK server plays the output: its level is set in JACK or the card's own mixer. */
    jackServer,
    /** No volume control belongs to the device (no matching card, or a card without one). */
    noControl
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

    /** The endpoint that sets the volume of the output device of this JUCE device type and name, or null
        with the reason. Here: the named endpoint, else the default one; the ALSA system never falls back
        to the default mixer for a device it cannot match. */
    virtual std::unique_ptr<OutputEndpointVolume>
    openDeviceEndpoint (const juce::String& typeName, const juce::String& deviceName, OutputVolumeUnavailable& reason);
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
/** Names the output device the functions below address, with its JUCE device type ("ALSA", "JACK", ...;
    empty when unknown). An empty name addresses the default endpoint. */
void setTargetOutputDevice (const juce::String& typeName, const juce::String& name);
/** The same with an unknown type. */
void setTargetOutputDeviceName (const juce::String& name);
juce::String getTargetOutputDeviceName();
juce::String getTargetOutputDeviceType();

/** The endpoint of the target device (OutputVolumeSystem::openDeviceEndpoint); null when there is none. */
std::unique_ptr<OutputEndpointVolume> getOutputEndpointVolume();
/** The endpoint named by the target device name, or null (also for an empty name). */
std::unique_ptr<OutputEndpointVolume> findEndpointVolumeByFriendlyName();

bool hasSystemOutputEndpoint();
/** Why the target device has no endpoint; none when it has one. */
OutputVolumeUnavailable whySystemOutputUnavailable();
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

    /** Devices of this type get no endpoint, for this reason (none lifts it). */
    void makeDeviceTypeUnavailable (const juce::String& typeName, OutputVolumeUnavailable reason);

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
    std::unique_ptr<OutputEndpointVolume> openDeviceEndpoint (const juce::String& typeName,
                                                              const juce::String& deviceName,
                                                              OutputVolumeUnavailable& reason) override;

private:
    std::unique_ptr<OutputEndpointVolume> open (const juce::String& name);

    std::map<juce::String, State> endpoints;
    std::map<juce::String, OutputVolumeUnavailable> unavailableTypes;
    juce::String defaultName;
};

//==============================================================================
/** The ALSA mixer back end (Linux). */
namespace alsa
{
/** One PCM hint as ALSA lists it: its NAME, DESC and IOID entries (IOID empty: both directions). */
struct PcmHint
{
    juce::String name;
    juce::String description;
    juce::String ioid;
};

/** The PCM hints of the system, read afresh. */
std::vector<PcmHint> readPcmHints();

/** The PCM id behind an output name of JUCE's "ALSA" device type, which lists the hints' descriptions
    (newlines as "; ", the id when there is none) with " (1)", " (2)" ... on repeated names, after
    "Default ALSA Output" and "Pulseaudio output"; empty when no output has that name. */
juce::String pcmIdForOutputName (const juce::String& deviceName, const std::vector<PcmHint>& hints);

/** The mixer device of a PCM id: "hw:" plus its card ("hw:1,0", "plughw:CARD=PCH,DEV=0", "front:CARD=PCH"),
    "default" for an id without a card ("default", "pulse", "pipewire"); empty for "null" and JACK's
    own PCM "jack". */
juce::String mixerDeviceForPcm (const juce::String& pcmId);

/** The mixer that sets an output device's volume, or why there is none. */
struct MixerChoice
{
    juce::String mixerDevice;
    OutputVolumeUnavailable unavailable = OutputVolumeUnavailable::none;
};

/**
    The mixer of the output device that JUCE names by this device type and name: none for a JACK device
    (the JACK server plays it) and for ALSA's "jack" PCM; the card's mixer for an ALSA output name or
    PCM id; "default" for no device (the label then reads "System Output"). A name that matches no
    output gets no mixer, never the default one.
*/
MixerChoice chooseMixer (const juce::String& typeName, const juce::String& deviceName,
                         const std::vector<PcmHint>& hints);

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
    std::unique_ptr<OutputEndpointVolume> openDeviceEndpoint (const juce::String& typeName,
                                                              const juce::String& deviceName,
                                                              OutputVolumeUnavailable& reason) override;
};
} // namespace alsa
} // namespace platform
