#include "platform/OutputVolume.h"

#include <gtest/gtest.h>

#include <optional>

namespace alsa = platform::alsa;

namespace
{
// PCM hints as a desktop with an onboard codec, HDMI, three USB interfaces (two of them alike), a loopback
// card, a microphone and PipeWire lists them (aplay -L).
const std::vector<alsa::PcmHint> desktopHints {
    { "null", "Discard all samples (playback) or generate zero samples (capture)" },
    { "pipewire", "PipeWire Sound Server" },
    { "pulse", "PulseAudio Sound Server" },
    { "default", "Default ALSA Output (currently PipeWire Media Server)" },
    { "hw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nDirect hardware device without any conversions" },
    { "plughw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nHardware device with all software conversions" },
    { "sysdefault:CARD=PCH", "HDA Intel PCH, ALC892 Analog\nDefault Audio Device" },
    { "front:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nFront output / input" },
    { "dmix:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nDirect sample mixing device" },
    { "hdmi:CARD=HDMI,DEV=0", "HDA Intel HDMI, HDMI 0\nHDMI Audio Output" },
    { "hw:CARD=Device,DEV=0", "USB Audio Device, USB Audio\nDirect hardware device without any conversions" },
    { "hw:CARD=USB,DEV=0", "Scarlett 2i2, USB Audio\nDirect hardware device without any conversions" },
    { "hw:CARD=USB_1,DEV=0", "Scarlett 2i2, USB Audio\nDirect hardware device without any conversions" },
    { "dsnoop:CARD=USB,DEV=0", "Scarlett 2i2, USB Audio\nDirect hardware device without any conversions" },
    { "hw:CARD=Loopback,DEV=0", "" },
    { "hw:CARD=Mic,DEV=0", "Microphone\nCapture only", "Input" },
    { "jack", "" },
};
} // namespace

TEST (AlsaOutputVolume, DeviceNamesMapToTheirCardsMixer)
{
    using Unavailable = platform::OutputVolumeUnavailable;
    struct Case
    {
        const char* type;
        const char* deviceName;
        const char* mixer;
        Unavailable unavailable;
    };
    constexpr auto none = Unavailable::none;
    constexpr auto jack = Unavailable::jackServer;
    constexpr auto noControl = Unavailable::noControl;
    const Case cases[] {
        // Names as JUCE's ALSA type lists them: the card of the matching hint.
        { "ALSA", "HDA Intel PCH, ALC892 Analog; Direct hardware device without any conversions", "hw:PCH", none },
        { "ALSA", "HDA Intel PCH, ALC892 Analog; Front output / input", "hw:PCH", none },
        { "ALSA", "HDA Intel PCH, ALC892 Analog; Direct sample mixing device", "hw:PCH", none },
        { "ALSA", "HDA Intel HDMI, HDMI 0; HDMI Audio Output", "hw:HDMI", none },
        { "ALSA", "USB Audio Device, USB Audio; Direct hardware device without any conversions", "hw:Device", none },
        { "ALSA", "PipeWire Sound Server", "default", none },
        { "ALSA", "PulseAudio Sound Server", "default", none },
        { "ALSA", "Default ALSA Output (currently PipeWire Media Server)", "default", none },
        { "ALSA", "Pulseaudio output", "default", none },   // JUCE's own name for an unlisted pulse device
        { "ALSA", "Default ALSA Output", "default", none }, // also while the hints list "default" themselves
        // Repeated names carry JUCE's numbers: each number is its own card.
        { "ALSA", "Scarlett 2i2, USB Audio; Direct hardware device without any conversions (1)", "hw:USB", none },
        { "ALSA", "Scarlett 2i2, USB Audio; Direct hardware device without any conversions (2)", "hw:USB_1", none },
        { "ALSA", "Scarlett 2i2, USB Audio; Direct hardware device without any conversions", "", noControl },
        { "ALSA", "Scarlett 2i2, USB Audio; Direct hardware device without any conversions (3)", "", noControl },
        // A hint without description is listed by its id.
        { "ALSA", "hw:CARD=Loopback,DEV=0", "hw:Loopback", none },
        // PCM ids as names: the card they name.
        { "ALSA", "hw:1,0", "hw:1", none },
        { "ALSA", "hw:PCH,0", "hw:PCH", none },
        { "ALSA", "plughw:CARD=PCH,DEV=0", "hw:PCH", none },
        { "ALSA", "front:CARD=Device,DEV=0", "hw:Device", none },
        { "ALSA", "default", "default", none },
        { "", "hw:2,0", "hw:2", none }, // a type not named: read as ALSA
        // ALSA's PCM into JACK, and the PCM that plays nowhere.
        { "ALSA", "jack", "", jack },
        { "ALSA", "null", "", noControl },
        // A JACK device is played by the JACK server, whatever its name.
        { "JACK", "system", "", jack },
        { "JACK", "HDA Intel PCH, ALC892 Analog; Front output / input", "", jack },
        { "JACK", "", "", jack },
        // Names that match no output: no mixer, and never the default one.
        { "ALSA", "system", "", noControl },
        { "ALSA", "HDA Intel PCH, ALC892 Analog", "", noControl },
        { "ALSA", "hda intel pch, alc892 analog; front output / input", "", noControl }, // exact comparison
        { "ALSA", "Microphone; Capture only", "", noControl },                           // an input
        { "ALSA HW", "HDA Intel PCH, ALC892 Analog", "", noControl },
        // No device: the system's output, as the label says.
        { "ALSA", "", "default", none },
    };
    for (const auto& c : cases)
    {
        const auto choice = alsa::chooseMixer (c.type, c.deviceName, desktopHints);
        EXPECT_EQ (choice.mixerDevice, juce::String (c.mixer)) << c.type << ": " << c.deviceName;
        EXPECT_EQ (choice.unavailable, c.unavailable) << c.type << ": " << c.deviceName;
    }

    // Without hints only names that are PCM ids find a card.
    EXPECT_EQ (alsa::chooseMixer ("ALSA", "PipeWire Sound Server", {}).unavailable, noControl);
    EXPECT_EQ (alsa::chooseMixer ("ALSA", "plughw:CARD=PCH,DEV=0", {}).mixerDevice, "hw:PCH");
}

TEST (AlsaOutputVolume, PcmIdsNameTheirCardsMixer)
{
    const std::pair<const char*, const char*> cases[] {
        { "hw:1,0", "hw:1" },
        { "hw:1", "hw:1" },
        { "plughw:CARD=PCH,DEV=0", "hw:PCH" },
        { "hw:CARD=1", "hw:1" },
        { "dmix:DEV=0,CARD=X", "hw:X" },
        { "iec958:CARD=PCH,AES0=4", "hw:PCH" },
        { "pulse", "default" },
        { "pipewire", "default" },
        { "sysdefault", "default" },
        { "dmix:DEV=0", "default" },
        { "null", "" },
        { "jack", "" },
        { "", "" },
    };
    for (const auto& [id, mixer] : cases)
        EXPECT_EQ (alsa::mixerDeviceForPcm (id), juce::String (mixer)) << id;

    // Repeated names are numbered as JUCE numbers them, after "Default ALSA Output" and "Pulseaudio output".
    EXPECT_EQ (alsa::pcmIdForOutputName ("Scarlett 2i2, USB Audio; Direct hardware device without any conversions (2)",
                                         desktopHints),
               "hw:CARD=USB_1,DEV=0");
    EXPECT_EQ (alsa::pcmIdForOutputName ("Default ALSA Output (currently PipeWire Media Server)", desktopHints),
               "default");
    EXPECT_EQ (
        alsa::pcmIdForOutputName ("Discard all samples (playback) or generate zero samples (capture)", desktopHints),
        "")
        << "JUCE leaves out null";
}

TEST (AlsaOutputVolume, AJackDeviceOrAnUnknownNameOpensNoMixer)
{
    // Hardware-free: neither reaches a mixer, the default one included.
    alsa::AlsaOutputVolumeSystem system;
    struct Case
    {
        const char* type;
        const char* name;
        platform::OutputVolumeUnavailable unavailable;
    };
    const Case cases[] { { "JACK", "system", platform::OutputVolumeUnavailable::jackServer },
                         { "ALSA", "No Such Output Device; Front output",
                           platform::OutputVolumeUnavailable::noControl },
                         { "ALSA", "hw:NoSuchCardHere,0", platform::OutputVolumeUnavailable::noControl } };
    for (const auto& c : cases)
    {
        auto reason = platform::OutputVolumeUnavailable::none;
        EXPECT_EQ (system.openDeviceEndpoint (c.type, c.name, reason), nullptr) << c.name;
        EXPECT_EQ (reason, c.unavailable) << c.name;
    }
    EXPECT_EQ (system.openNamedEndpoint ("system"), nullptr);
    EXPECT_EQ (system.openNamedEndpoint ({}), nullptr);
}

TEST (AlsaOutputVolume, VolumePositionsFollowAlsamixersMapping)
{
    constexpr long mute = -9999999; // SND_CTL_TLV_DB_GAIN_MUTE
    struct Case
    {
        long dB, minDb, maxDb;
        double position;
    };
    // Positions computed independently (alsamixer's formulas evaluated in Python).
    const Case cases[] {
        { -1200, -2400, 0, 0.5 },               // up to 24 dB: linear in dB
        { -600, -6000, 0, 0.7714758163603128 }, // wider: exponential
        { -2000, -6350, 0, 0.4128211006854368 },
        { -600, mute, 0, 0.7943282347242815 }, // a range ending in mute
        { 0, -6000, 0, 1.0 },
        { -6000, -6000, 0, 0.0 },
        { -300, -4650, 600, 0.6630070525994913 }, // a range with gain above 0 dB
    };
    for (const auto& c : cases)
        EXPECT_NEAR (alsa::normalisedFromDb (c.dB, c.minDb, c.maxDb), c.position, 1e-9) << c.dB << " in " << c.minDb;

    const Case inverse[] {
        { -1200, -2400, 0, 0.5 },  { -1557, -6000, 0, 0.5 }, // -1557.82...
        { -3005, -6350, 0, 0.25 }, { -1806, mute, 0, 0.5 },  { -36, -4650, 600, 0.75 },
    };
    for (const auto& c : inverse)
        EXPECT_NEAR (alsa::dbFromNormalised (c.position, c.minDb, c.maxDb), (double) c.dB, 1.0) << c.position;

    EXPECT_EQ (alsa::dbFromNormalised (0.0, mute, 0), (double) mute) << "the bottom of a mute range";
    EXPECT_EQ (alsa::normalisedFromDb (-100, 0, 0), 0.0) << "an empty range";
}

TEST (AlsaOutputVolume, TheElementIsMasterThenPcmThenTheFirst)
{
    EXPECT_EQ (alsa::chooseElement ({ "Headphone", "PCM", "Master" }), "Master");
    EXPECT_EQ (alsa::chooseElement ({ "Headphone", "PCM", "Speaker" }), "PCM");
    EXPECT_EQ (alsa::chooseElement ({ "Headphone", "Speaker" }), "Headphone");
    EXPECT_EQ (alsa::chooseElement ({}), juce::String());
}

TEST (AlsaOutputVolume, AMissingMixerDeviceIsNoEndpoint) { EXPECT_EQ (alsa::openMixer ("hw:NoSuchCardHere"), nullptr); }

//==============================================================================
// The real mixer: run on its own under the CTest label "system-audio"; it restores what it changes.
TEST (SystemAudio, TheDefaultMixerRoundTripsVolumeAndSwitch)
{
    if (juce::SystemStats::getEnvironmentVariable ("ORVALENT_SYSTEM_AUDIO", {}) != "1")
        GTEST_SKIP() << "touches the real mixer: run through the CTest label system-audio";

    alsa::AlsaOutputVolumeSystem system;
    auto endpoint = system.openDefaultEndpoint();
    if (endpoint == nullptr)
        GTEST_SKIP() << "no sound card: the default ALSA mixer has no playback element with volume";

    alsa::RawInfo saved;
    ASSERT_TRUE (alsa::getRawInfo (*endpoint, saved));
    ASSERT_LT (saved.min, saved.max);
    const auto oneStep = 1.0 / (double) (saved.max - saved.min);

    const auto restore = [&]
    {
        auto again = system.openDefaultEndpoint();
        ASSERT_NE (again, nullptr);
        EXPECT_TRUE (alsa::setRawState (*again, saved.value, saved.switchOn));
        alsa::RawInfo now;
        ASSERT_TRUE (alsa::getRawInfo (*again, now));
        EXPECT_LE (std::abs (now.value - saved.value), 1) << "restored within one raw step";
        EXPECT_EQ (now.switchOn, saved.switchOn);
    };

    for (const auto level : { 0.25f, 0.8f })
    {
        endpoint->setVolume (level);
        // A fresh handle reads what the mixer holds now.
        auto reader = system.openDefaultEndpoint();
        ASSERT_NE (reader, nullptr);
        alsa::RawInfo raw;
        ASSERT_TRUE (alsa::getRawInfo (*reader, raw));
        // The level read back lies within one raw step (mapped) of the one set.
        const auto readBack = reader->getVolume();
        EXPECT_NEAR (readBack, level, 0.05 + oneStep) << "raw " << raw.value << " of " << raw.min << ".." << raw.max;
    }

    if (saved.hasSwitch)
    {
        ASSERT_TRUE (alsa::setRawState (*endpoint, saved.value, false));
        EXPECT_TRUE (system.openDefaultEndpoint()->isMuted());
        ASSERT_TRUE (alsa::setRawState (*endpoint, saved.value, true));
        EXPECT_FALSE (system.openDefaultEndpoint()->isMuted());
    }

    restore();
}
