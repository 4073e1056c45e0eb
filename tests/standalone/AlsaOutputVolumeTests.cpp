#include "platform/OutputVolume.h"

#include <gtest/gtest.h>

#include <optional>

namespace alsa = platform::alsa;

namespace
{
// PCM hints as a desktop with an onboard codec, HDMI, a USB interface and PipeWire lists them (aplay -L).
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
    { "jack", "" },
};
} // namespace

TEST (AlsaOutputVolume, DeviceNamesMapToTheirCardsMixer)
{
    struct Case
    {
        const char* deviceName;
        const char* mixer; // empty: no match, the default endpoint is used
    };
    const Case cases[] {
        { "HDA Intel PCH, ALC892 Analog; Direct hardware device without any conversions", "hw:PCH" },
        { "HDA Intel PCH, ALC892 Analog; Front output / input", "hw:PCH" },
        { "HDA Intel PCH, ALC892 Analog; Direct sample mixing device", "hw:PCH" },
        { "HDA Intel HDMI, HDMI 0; HDMI Audio Output", "hw:HDMI" },
        { "USB Audio Device, USB Audio; Direct hardware device without any conversions", "hw:Device" },
        { "PipeWire Sound Server", "default" },
        { "PulseAudio Sound Server", "default" },
        { "Default ALSA Output (currently PipeWire Media Server)", "default" },
        { "jack", "default" },       // a hint without description is shown by its name
        { "Pulseaudio output", "" }, // JUCE's own name for an unlisted pulse device
        { "system", "" },            // a JACK device
        { "HDA Intel PCH, ALC892 Analog", "" },
        { "hda intel pch, alc892 analog; front output / input", "" }, // exact comparison
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (alsa::mixerDeviceForOutput (c.deviceName, desktopHints), juce::String (c.mixer)) << c.deviceName;

    EXPECT_EQ (alsa::mixerDeviceForOutput ("PipeWire Sound Server", {}), juce::String());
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
