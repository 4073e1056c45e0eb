/*
 * Finds the ALSA mixer belonging to an output device and reads or sets its volume. A device name
 * is turned into a PCM id by way of the hints, the id into a card and the card into a mixer
 * device, on which openMixer picks one element. The resulting endpoint keeps the mixer open until
 * it is deleted. Volumes follow a dB mapping when the element reports a usable dB range, and are
 * linear over the raw steps otherwise. The steps from name to mixer device work only on strings
 * and the given hints, so they need no sound hardware.
 */
#include "platform/OutputVolume.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <utility>

namespace platform::alsa
{
namespace
{
constexpr long linearDbSpan = 24 * 100; // alsamixer: ranges up to 24 dB are mapped linearly in dB

juce::String hintEntry (const void* hint, const char* key)
{
    // The text is allocated for the caller, who must free it; a missing entry is null and becomes
    // an empty string.
    char* text = snd_device_name_get_hint (hint, key);
    auto result = juce::String::fromUTF8 (text);
    ::free (text);
    return result;
}

constexpr const char* jackTypeName = "JACK";
constexpr const char* alsaTypeName = "ALSA";

/** The outputs JUCE's ALSA type adds when the hints do not list them, moved to the front in this order. */
constexpr std::pair<const char*, const char*> fixedOutputs[] { { "pulse", "Pulseaudio output" },
                                                               { "default", "Default ALSA Output" } };

/** The card of a PCM id: the CARD= value ("front:CARD=PCH,DEV=0"), else the first argument ("hw:1,0");
    empty for an id without arguments ("default"). */
juce::String cardOf (const juce::String& pcmId)
{
    if (const auto at = pcmId.indexOf ("CARD="); at >= 0)
        return pcmId.substring (at + 5).upToFirstOccurrenceOf (",", false, false).trim();
    if (! pcmId.containsChar (':'))
        return {};
    const auto first = pcmId.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (",", false, false);
    // An argument of another kind names no card: "dmix:DEV=0" gives an empty string, while
    // "hw:1,0" gives "1".
    return first.containsChar ('=') ? juce::String() : first.trim();
}

/** A device name that is itself a PCM id: "plughw:CARD=PCH,DEV=0", "hw:1,0", "default". */
bool isPcmId (const juce::String& name)
{
    static const juce::StringArray plain { "default", "pulse", "pipewire", "sysdefault", "dmix", "jack", "null" };
    if (plain.contains (name))
        return true;
    const auto plugin = name.upToFirstOccurrenceOf (":", false, false);
    // Only a bare lower-case plugin name may stand before the colon, so a description such as "HDA
    // Intel: Analog" is not taken for an id.
    return name.containsChar (':') && plugin.isNotEmpty() &&
           plugin.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_");
}

long roundTowards (double x, int dir)
{
    if (dir > 0)
        return (long) std::ceil (x);
    if (dir < 0)
        return (long) std::floor (x);
    // Direction 0 rounds to the nearest whole number, halves away from zero: 2.5 becomes 3 and
    // -2.5 becomes -3.
    return std::lround (x);
}

// Owns the mixer handle. The element belongs to that mixer and goes with it when it is closed, so
// it is not freed separately and must not be used after the endpoint is deleted.
class AlsaEndpoint : public OutputEndpointVolume
{
public:
    AlsaEndpoint (snd_mixer_t* openedMixer, snd_mixer_elem_t* chosen) : mixer (openedMixer), element (chosen) {}
    ~AlsaEndpoint() override { snd_mixer_close (mixer); }

    float getVolume() override
    {
        long minDb = 0, maxDb = 0, value = 0;
        // ALSA calls return 0 for success. An element without a dB range, or with an empty one, is
        // read from its raw steps below.
        if (snd_mixer_selem_get_playback_dB_range (element, &minDb, &maxDb) == 0 && minDb < maxDb)
        {
            if (snd_mixer_selem_get_playback_dB (element, channel(), &value) != 0)
                return 0.0f;
            return (float) juce::jlimit (0.0, 1.0, normalisedFromDb (value, minDb, maxDb));
        }

        long minRaw = 0, maxRaw = 0;
        if (snd_mixer_selem_get_playback_volume_range (element, &minRaw, &maxRaw) != 0 || minRaw == maxRaw)
            return 0.0f;
        if (snd_mixer_selem_get_playback_volume (element, channel(), &value) != 0)
            return 0.0f;
        // Subtracting the minimum matters for ranges that do not start at 0: value 30 in a range
        // of 10 to 50 gives 0.5.
        return (float) juce::jlimit (0.0, 1.0, (double) (value - minRaw) / (double) (maxRaw - minRaw));
    }

    void setVolume (float level) override
    {
        const auto position = juce::jlimit (0.0, 1.0, (double) level);
        long minDb = 0, maxDb = 0, minRaw = 0, maxRaw = 0;
        // Read before the dB branch because that branch needs the raw minimum for position 0.
        const auto hasRaw = snd_mixer_selem_get_playback_volume_range (element, &minRaw, &maxRaw) == 0;

        if (snd_mixer_selem_get_playback_dB_range (element, &minDb, &maxDb) == 0 && minDb < maxDb)
        {
            // The bottom of a range that ends in "mute" has no dB value: take the raw minimum.
            if (position <= 0.0 && hasRaw)
                snd_mixer_selem_set_playback_volume_all (element, minRaw);
            else
                snd_mixer_selem_set_playback_dB_all (element,
                                                     roundTowards (dbFromNormalised (position, minDb, maxDb), 0), 0);
            return;
        }

        // The offset from the minimum is rounded, then the minimum is added: 0.5 in a range of 0
        // to 87 gives 43.5 and so step 44. Without a raw range nothing is set.
        if (hasRaw)
            snd_mixer_selem_set_playback_volume_all (element,
                                                     roundTowards (position * (double) (maxRaw - minRaw), 0) + minRaw);
    }

    bool isMuted() override
    {
        if (! snd_mixer_selem_has_playback_switch (element))
            return false;
        // The switch is 1 while sound passes, so 0 means muted; starting at 1 and checking the
        // result makes a failed read count as not muted.
        int on = 1;
        return snd_mixer_selem_get_playback_switch (element, channel(), &on) == 0 && on == 0;
    }

    snd_mixer_elem_t* getElement() const noexcept { return element; }

    // The first channel the element has stands for all of them when reading, while the setters
    // write every channel. Channels set apart by another mixer program therefore read as the first
    // one and become equal on the next set.
    snd_mixer_selem_channel_id_t channel() const
    {
        for (int c = 0; c <= (int) SND_MIXER_SCHN_LAST; ++c)
            if (snd_mixer_selem_has_playback_channel (element, (snd_mixer_selem_channel_id_t) c))
                return (snd_mixer_selem_channel_id_t) c;
        return SND_MIXER_SCHN_FRONT_LEFT;
    }

private:
    snd_mixer_t* mixer;
    snd_mixer_elem_t* element;
};
} // namespace

//==============================================================================
std::vector<PcmHint> readPcmHints()
{
    std::vector<PcmHint> result;
    void** hints = nullptr;
    // Card -1 asks for the PCMs of all cards as well as those tied to none.
    if (snd_device_name_hint (-1, "pcm", &hints) != 0 || hints == nullptr)
        return result;

    for (auto** hint = hints; *hint != nullptr; ++hint)
        result.push_back ({ hintEntry (*hint, "NAME"), hintEntry (*hint, "DESC"), hintEntry (*hint, "IOID") });

    // The strings were copied into the result, so the whole list can be released here.
    snd_device_name_free_hint (hints);
    return result;
}

juce::String pcmIdForOutputName (const juce::String& deviceName, const std::vector<PcmHint>& hints)
{
    if (deviceName.isEmpty())
        return {};

    // The outputs as JUCE's "ALSA" device type lists them, in its order, before it numbers repeated names.
    juce::StringArray names, ids;
    // Which entries are skipped decides the numbers that repeated names get below: one entry too
    // many or too few would shift " (2)" to another device. names and ids stay parallel, so an
    // index found in one is valid in the other.
    for (const auto& hint : hints)
    {
        const auto& id = hint.name;
        if (id.isEmpty() || id.startsWith ("default:") || id.startsWith ("sysdefault:") || id.startsWith ("plughw:") ||
            id == "null" || hint.ioid == "Input" || id.startsWith ("dsnoop"))
            continue;
        const auto shown = hint.description.replace ("\n", "; ");
        names.add (shown.isNotEmpty() ? shown : id);
        ids.add (id);
    }
    for (const auto& [id, name] : fixedOutputs)
    {
        if (! ids.contains (id))
        {
            ids.add (id);
            names.add (name);
        }
        // Each entry moves to index 0, so the last of fixedOutputs ends up first: "default", then
        // "pulse", then the rest in hint order. An id that the hints list keeps its own
        // description.
        const auto at = ids.indexOf (id);
        ids.move (at, 0);
        names.move (at, 0);
    }
    // Runs after the moves because the order decides the numbers. The first of a repeated name is
    // numbered too: two outputs "USB" become "USB (1)" and "USB (2)", and plain "USB" then matches
    // neither.
    names.appendNumbersToDuplicates (false, true);

    if (const auto at = names.indexOf (deviceName); at >= 0)
        return ids[at];
    // JUCE's own names, also when the hints changed since it listed them.
    for (const auto& [id, name] : fixedOutputs)
        if (deviceName == name)
            return id;
    return {};
}

juce::String mixerDeviceForPcm (const juce::String& pcmId)
{
    if (pcmId.isEmpty() || pcmId == "null" || pcmId == "jack")
        return {};
    const auto card = cardOf (pcmId);
    // The device number is dropped because a mixer belongs to the whole card: "hw:1,0" gives
    // "hw:1" and "front:CARD=PCH,DEV=0" gives "hw:PCH".
    return card.isNotEmpty() ? "hw:" + card : juce::String ("default");
}

MixerChoice chooseMixer (const juce::String& typeName, const juce::String& deviceName,
                         const std::vector<PcmHint>& hints)
{
    // Tested before the empty name, so JACK without a device name reports the JACK server instead
    // of getting the default mixer.
    if (typeName == jackTypeName)
        return { {}, OutputVolumeUnavailable::jackServer };
    if (deviceName.isEmpty())
        return { "default", OutputVolumeUnavailable::none };
    // An empty type passes on and is treated as ALSA, which lets a target set by name alone still
    // be matched.
    if (typeName.isNotEmpty() && typeName != alsaTypeName)
        return { {}, OutputVolumeUnavailable::noControl };

    auto id = pcmIdForOutputName (deviceName, hints);
    // A listed output name wins; the name is read as a PCM id only when no output matches it.
    if (id.isEmpty() && isPcmId (deviceName))
        id = deviceName;
    if (id == "jack")
        return { {}, OutputVolumeUnavailable::jackServer };

    // A name that matched nothing leaves the id empty, which gives an empty mixer here and not
    // "default".
    const auto mixer = mixerDeviceForPcm (id);
    if (mixer.isEmpty())
        return { {}, OutputVolumeUnavailable::noControl };
    return { mixer, OutputVolumeUnavailable::none };
}

double normalisedFromDb (long dB, long minDb, long maxDb)
{
    if (minDb >= maxDb)
        return 0.0;
    // Short ranges are linear: -500 in a range of -2000 to 0 gives 1500 / 2000 = 0.75.
    if (maxDb - minDb <= linearDbSpan)
        return (double) (dB - minDb) / (double) (maxDb - minDb);

    // Wider ranges follow the cube root of the amplitude: in hundredths of a dB the amplitude is
    // 10^(x / 2000), hence the 6000. 60 dB below the maximum gives 0.1.
    auto normalised = std::pow (10.0, (double) (dB - maxDb) / 6000.0);
    if (minDb != SND_CTL_TLV_DB_GAIN_MUTE)
    {
        const auto minNormalised = std::pow (10.0, (double) (minDb - maxDb) / 6000.0);
        // Stretches the curve so that the minimum lands on 0: for -6000 to 0, the value -3000
        // gives (0.316 - 0.1) / 0.9, about 0.24. A range that ends in mute needs no stretch, as
        // its curve already runs down towards 0.
        normalised = (normalised - minNormalised) / (1.0 - minNormalised);
    }
    return normalised;
}

double dbFromNormalised (double position, long minDb, long maxDb)
{
    position = juce::jlimit (0.0, 1.0, position);
    if (minDb >= maxDb)
        return (double) minDb;
    if (maxDb - minDb <= linearDbSpan)
        return position * (double) (maxDb - minDb) + (double) minDb;

    if (minDb != SND_CTL_TLV_DB_GAIN_MUTE)
    {
        const auto minNormalised = std::pow (10.0, (double) (minDb - maxDb) / 6000.0);
        position = position * (1.0 - minNormalised) + minNormalised;
    }
    // Reached only for a range that ends in mute, where position 0 is not raised above zero; log10
    // (0) would give minus infinity.
    if (position <= 0.0)
        return (double) minDb;
    return 6000.0 * std::log10 (position) + (double) maxDb;
}

juce::String chooseElement (const juce::StringArray& playbackElementsWithVolume)
{
    for (const auto* preferred : { "Master", "PCM" })
        if (playbackElementsWithVolume.contains (preferred))
            return preferred;
    return playbackElementsWithVolume.isEmpty() ? juce::String() : playbackElementsWithVolume[0];
}

std::unique_ptr<OutputEndpointVolume> openMixer (const juce::String& mixerDevice)
{
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open (&mixer, 0) != 0 || mixer == nullptr)
        return nullptr;

    // The order is fixed: elements exist only after attach, register and load. From here on each
    // early return has to close the mixer, since no endpoint owns it yet.
    if (snd_mixer_attach (mixer, mixerDevice.toRawUTF8()) != 0 ||
        snd_mixer_selem_register (mixer, nullptr, nullptr) != 0 || snd_mixer_load (mixer) != 0)
    {
        snd_mixer_close (mixer);
        return nullptr;
    }

    juce::StringArray names;
    juce::Array<snd_mixer_elem_t*> elements;
    // Elements with only a switch, or only a capture volume, are left out, because the endpoint
    // needs a playback volume to work on.
    for (auto* element = snd_mixer_first_elem (mixer); element != nullptr; element = snd_mixer_elem_next (element))
        if (snd_mixer_selem_is_active (element) && snd_mixer_selem_has_playback_volume (element))
        {
            names.add (juce::String::fromUTF8 (snd_mixer_selem_get_name (element)));
            elements.add (element);
        }

    const auto chosen = chooseElement (names);
    if (chosen.isEmpty())
    {
        snd_mixer_close (mixer);
        return nullptr;
    }
    // The endpoint takes over the mixer here. When several elements share the chosen name, the
    // first one listed is used.
    return std::make_unique<AlsaEndpoint> (mixer, elements[names.indexOf (chosen)]);
}

bool getRawInfo (OutputEndpointVolume& endpoint, RawInfo& info)
{
    // An endpoint of another system, such as the in-memory one, fails the cast and gives false.
    auto* alsaEndpoint = dynamic_cast<AlsaEndpoint*> (&endpoint);
    if (alsaEndpoint == nullptr)
        return false;

    auto* element = alsaEndpoint->getElement();
    info.element = juce::String::fromUTF8 (snd_mixer_selem_get_name (element));
    if (snd_mixer_selem_get_playback_volume_range (element, &info.min, &info.max) != 0 ||
        snd_mixer_selem_get_playback_volume (element, alsaEndpoint->channel(), &info.value) != 0)
        return false;

    info.hasSwitch = snd_mixer_selem_has_playback_switch (element) != 0;
    int on = 1;
    if (info.hasSwitch)
        snd_mixer_selem_get_playback_switch (element, alsaEndpoint->channel(), &on);
    // Without a switch, on keeps its starting value 1, so the element counts as switched on.
    info.switchOn = on != 0;
    return true;
}

bool setRawState (OutputEndpointVolume& endpoint, long value, bool switchOn)
{
    auto* alsaEndpoint = dynamic_cast<AlsaEndpoint*> (&endpoint);
    if (alsaEndpoint == nullptr)
        return false;

    auto* element = alsaEndpoint->getElement();
    auto ok = snd_mixer_selem_set_playback_volume_all (element, value) == 0;
    if (snd_mixer_selem_has_playback_switch (element))
        ok = snd_mixer_selem_set_playback_switch_all (element, switchOn ? 1 : 0) == 0 && ok;
    return ok;
}

//==============================================================================
std::unique_ptr<OutputEndpointVolume> AlsaOutputVolumeSystem::openNamedEndpoint (const juce::String& deviceName)
{
    if (deviceName.isEmpty())
        return nullptr;
    // Searches as type "ALSA" whatever the target's type is, and drops the reason for a miss.
    const auto choice = chooseMixer (alsaTypeName, deviceName, readPcmHints());
    return choice.mixerDevice.isNotEmpty() ? openMixer (choice.mixerDevice) : nullptr;
}

std::unique_ptr<OutputEndpointVolume> AlsaOutputVolumeSystem::openDefaultEndpoint() { return openMixer ("default"); }

std::unique_ptr<OutputEndpointVolume> AlsaOutputVolumeSystem::openDeviceEndpoint (const juce::String& typeName,
                                                                                  const juce::String& deviceName,
                                                                                  OutputVolumeUnavailable& reason)
{
    // The hints are read only for a name that needs them.
    const auto needsHints = typeName != jackTypeName && deviceName.isNotEmpty();
    const auto choice = chooseMixer (typeName, deviceName, needsHints ? readPcmHints() : std::vector<PcmHint>());
    reason = choice.unavailable;
    if (choice.mixerDevice.isEmpty())
        return nullptr;

    auto endpoint = openMixer (choice.mixerDevice);
    // A mixer was chosen, so the reason is still none; a failed open has to replace it, or the
    // caller would get null without a reason.
    if (endpoint == nullptr)
        reason = OutputVolumeUnavailable::noControl;
    return endpoint;
}
} // namespace platform::alsa
