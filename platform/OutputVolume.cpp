/*
 * Turns each volume question into a fresh lookup: the free functions pass the stored target type
 * and name to the system in use, work on the endpoint it opens and let it close again. The system
 * in use is the one a scope object installed, else the ALSA one. The in-memory system further down
 * hands out endpoints that refer back to its map, so they see changes made after they were opened.
 * The target and the installed system are plain globals without a lock, which is why the calls
 * belong on one thread.
 */
#include "platform/OutputVolume.h"

namespace platform
{
namespace
{
// Not owned: an installed system has to outlive the scope object that installed it.
OutputVolumeSystem* installedSystem = nullptr;
juce::String targetOutputDeviceName, targetOutputDeviceType;

OutputVolumeSystem& getPlatformSystem()
{
    static alsa::AlsaOutputVolumeSystem system;
    return system;
}
} // namespace

OutputVolumeSystem& getOutputVolumeSystem()
{
    return installedSystem != nullptr ? *installedSystem : getPlatformSystem();
}

// The old pointer is saved before the body replaces it, so nested scopes must end in reverse order
// for each to restore the right system.
ScopedOutputVolumeSystem::ScopedOutputVolumeSystem (OutputVolumeSystem& system) : previous (installedSystem)
{
    installedSystem = &system;
}

ScopedOutputVolumeSystem::~ScopedOutputVolumeSystem() { installedSystem = previous; }

// The device type is ignored here. A name that is not found falls through to the default endpoint
// with the reason still none, so a caller cannot tell the fallback from a match.
std::unique_ptr<OutputEndpointVolume> OutputVolumeSystem::openDeviceEndpoint (const juce::String&,
                                                                              const juce::String& deviceName,
                                                                              OutputVolumeUnavailable& reason)
{
    reason = OutputVolumeUnavailable::none;
    if (deviceName.isNotEmpty())
        if (auto named = openNamedEndpoint (deviceName))
            return named;
    if (auto fallback = openDefaultEndpoint())
        return fallback;
    reason = OutputVolumeUnavailable::noControl;
    return nullptr;
}

//==============================================================================
void setTargetOutputDevice (const juce::String& typeName, const juce::String& name)
{
    targetOutputDeviceType = typeName;
    targetOutputDeviceName = name;
}

// Clears the type as well, so that one left from an earlier device is not paired with the new
// name.
void setTargetOutputDeviceName (const juce::String& name) { setTargetOutputDevice ({}, name); }

juce::String getTargetOutputDeviceName() { return targetOutputDeviceName; }

juce::String getTargetOutputDeviceType() { return targetOutputDeviceType; }

std::unique_ptr<OutputEndpointVolume> findEndpointVolumeByFriendlyName()
{
    if (targetOutputDeviceName.isEmpty())
        return nullptr;
    // Goes to the named lookup directly, so neither the device type nor a fallback to the default
    // endpoint plays a part.
    return getOutputVolumeSystem().openNamedEndpoint (targetOutputDeviceName);
}

std::unique_ptr<OutputEndpointVolume> getOutputEndpointVolume()
{
    auto reason = OutputVolumeUnavailable::none;
    return getOutputVolumeSystem().openDeviceEndpoint (targetOutputDeviceType, targetOutputDeviceName, reason);
}

bool hasSystemOutputEndpoint() { return getOutputEndpointVolume() != nullptr; }

OutputVolumeUnavailable whySystemOutputUnavailable()
{
    auto reason = OutputVolumeUnavailable::none;
    const auto endpoint =
        getOutputVolumeSystem().openDeviceEndpoint (targetOutputDeviceType, targetOutputDeviceName, reason);
    // The reason is used only when no endpoint was opened.
    return endpoint != nullptr ? OutputVolumeUnavailable::none : reason;
}

bool isSystemOutputMuted()
{
    auto endpoint = getOutputEndpointVolume();
    return endpoint != nullptr && endpoint->isMuted();
}

float getSystemOutputVolume()
{
    auto endpoint = getOutputEndpointVolume();
    return endpoint != nullptr ? juce::jlimit (0.0f, 1.0f, endpoint->getVolume()) : 0.0f;
}

void setSystemOutputVolume (float level)
{
    if (auto endpoint = getOutputEndpointVolume())
        endpoint->setVolume (juce::jlimit (0.0f, 1.0f, level));
}

//==============================================================================
namespace
{
// Looks its state up by name on each call instead of keeping a pointer to it. After its endpoint
// is removed it reads volume 0 and not muted and ignores new volumes; it works again once the name
// is added again. It must not outlive the system it refers to.
class FakeEndpoint : public OutputEndpointVolume
{
public:
    FakeEndpoint (FakeOutputVolumeSystem& owner, std::map<juce::String, FakeOutputVolumeSystem::State>& all,
                  juce::String endpointName)
        : system (owner), endpoints (all), name (std::move (endpointName))
    {
    }

    float getVolume() override { return find() != nullptr ? find()->volume : 0.0f; }

    void setVolume (float level) override
    {
        if (auto* state = find())
        {
            state->volume = juce::jlimit (0.0f, 1.0f, level);
            // The log holds the clamped value: setting 1.5 stores and logs 1.0. A set on a removed
            // endpoint is not logged.
            system.setCalls.push_back ({ name, state->volume });
        }
    }

    bool isMuted() override { return find() != nullptr && find()->muted; }

private:
    FakeOutputVolumeSystem::State* find()
    {
        const auto it = endpoints.find (name);
        return it != endpoints.end() ? &it->second : nullptr;
    }

    FakeOutputVolumeSystem& system;
    std::map<juce::String, FakeOutputVolumeSystem::State>& endpoints;
    juce::String name;
};
} // namespace

void FakeOutputVolumeSystem::makeDeviceTypeUnavailable (const juce::String& typeName, OutputVolumeUnavailable reason)
{
    if (reason == OutputVolumeUnavailable::none)
        unavailableTypes.erase (typeName);
    else
        unavailableTypes[typeName] = reason;
}

void FakeOutputVolumeSystem::addEndpoint (const juce::String& name, float volume, bool muted, bool isDefault)
{
    endpoints[name] = { volume, muted };
    // Replacing an endpoint without isDefault leaves the current default as it was.
    if (isDefault || defaultName.isEmpty())
        defaultName = name;
}

void FakeOutputVolumeSystem::removeEndpoint (const juce::String& name)
{
    endpoints.erase (name);
    // The next default is the first in the map's name order, not the order of adding: with "B",
    // "A" and "C" added, removing the default "B" makes "A" the default.
    if (defaultName == name)
        defaultName = endpoints.empty() ? juce::String() : endpoints.begin()->first;
}

void FakeOutputVolumeSystem::removeAllEndpoints()
{
    endpoints.clear();
    defaultName.clear();
}

void FakeOutputVolumeSystem::setVolumeExternally (const juce::String& name, float volume)
{
    // Uses find rather than operator[], which would create an endpoint for an unknown name.
    if (auto it = endpoints.find (name); it != endpoints.end())
        it->second.volume = volume;
}

void FakeOutputVolumeSystem::setMutedExternally (const juce::String& name, bool muted)
{
    if (auto it = endpoints.find (name); it != endpoints.end())
        it->second.muted = muted;
}

FakeOutputVolumeSystem::State FakeOutputVolumeSystem::getState (const juce::String& name) const
{
    const auto it = endpoints.find (name);
    // An unknown name gives a fresh State, volume 0.5 and not muted.
    return it != endpoints.end() ? it->second : State {};
}

std::unique_ptr<OutputEndpointVolume> FakeOutputVolumeSystem::open (const juce::String& name)
{
    // Counts failed attempts too: a device lookup whose name is missing and that then tries the
    // default adds two.
    ++openCalls;
    if (name.isEmpty() || endpoints.find (name) == endpoints.end())
        return nullptr;
    return std::make_unique<FakeEndpoint> (*this, endpoints, name);
}

std::unique_ptr<OutputEndpointVolume> FakeOutputVolumeSystem::openNamedEndpoint (const juce::String& deviceName)
{
    return open (deviceName);
}

std::unique_ptr<OutputEndpointVolume> FakeOutputVolumeSystem::openDefaultEndpoint() { return open (defaultName); }

std::unique_ptr<OutputEndpointVolume> FakeOutputVolumeSystem::openDeviceEndpoint (const juce::String& typeName,
                                                                                  const juce::String& deviceName,
                                                                                  OutputVolumeUnavailable& reason)
{
    // A blocked type returns before anything is opened, so openCalls stays unchanged.
    if (const auto it = unavailableTypes.find (typeName); it != unavailableTypes.end())
    {
        reason = it->second;
        return nullptr;
    }
    return OutputVolumeSystem::openDeviceEndpoint (typeName, deviceName, reason);
}
} // namespace platform
