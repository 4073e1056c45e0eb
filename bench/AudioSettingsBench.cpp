// The desktop output volume: one refreshFromSystem of the drawer's volume section (device name, endpoint
// check, volume and mute: each looks the endpoint up again) on the in-memory endpoints and, where the
// machine has a mixer, on ALSA; and one paint of the volume slider, which asks for the mute state.
#include "ParameterHostProcessor.h"
#include "platform/OutputVolume.h"
#include "standalone/ui/AudioSettingsDrawerPanel.h"
#include "standalone/ui/StandaloneAccess.h"
#include "ui/foundation/InterfaceFonts.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A main window as the panels see it, with a device manager that has no device open. */
struct BenchAccess : StandaloneAccess
{
    BenchAccess() { StandaloneAccess::setInstance (this); }
    ~BenchAccess() override { StandaloneAccess::setInstance (nullptr); }
    juce::AudioDeviceManager* getHolderDeviceManager() noexcept override { return &manager; }
    bool isInputMuted() const override { return true; }
    void setInputMuted (bool) override {}
    void addMuteInputListener (MuteInputListener*) override {}
    void removeMuteInputListener (MuteInputListener*) override {}
    juce::AudioDeviceManager manager;
};

struct TreeProcessor : public testsupport::ParameterHostProcessor
{
    TreeProcessor() : state (*this, nullptr, "PARAMETERS", {}) {}
    const juce::String getName() const override { return {}; }
    juce::AudioProcessorValueTreeState state;
};

void refreshOnFakeEndpoints (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    platform::FakeOutputVolumeSystem volumes;
    volumes.addEndpoint ("System Default", 0.5f, false, true);
    const platform::ScopedOutputVolumeSystem scope (volumes);
    BenchAccess access;
    TreeProcessor tree;
    AudioSettingsDrawerPanel::DesktopOutputVolumeSection section (tree.state);
    section.setBounds (0, 0, 296, 74);

    float volume = 0.0f;
    for (auto _ : state)
    {
        // A change each time, so the slider follows it.
        volumes.setVolumeExternally ("System Default", volume);
        volume = volume > 0.9f ? 0.0f : volume + 0.05f;
        section.refreshFromSystem();
    }
    state.SetLabel ("in-memory endpoints");
}

void refreshOnAlsa (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    if (! platform::hasSystemOutputEndpoint())
    {
        state.SkipWithError ("no ALSA mixer with a playback volume on this machine");
        return;
    }
    BenchAccess access;
    TreeProcessor tree;
    AudioSettingsDrawerPanel::DesktopOutputVolumeSection section (tree.state);
    section.setBounds (0, 0, 296, 74);
    for (auto _ : state)
        section.refreshFromSystem();
    state.SetLabel ("ALSA default mixer");
}

void paintVolumeSlider (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    platform::FakeOutputVolumeSystem volumes;
    volumes.addEndpoint ("System Default", 0.6f, state.range (0) != 0, true);
    const platform::ScopedOutputVolumeSystem scope (volumes);
    BenchAccess access;
    TreeProcessor tree;
    AudioSettingsDrawerPanel::DesktopOutputVolumeSection section (tree.state);
    section.setBounds (0, 0, 296, 74);
    auto& slider = *section.getSlider();

    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        slider.paintEntireComponent (g, false);
    }
    state.SetLabel (state.range (0) != 0 ? "muted (flat fill)" : "gradient fill");
}
} // namespace

BENCHMARK (refreshOnFakeEndpoints)->Unit (benchmark::kMicrosecond);
BENCHMARK (refreshOnAlsa)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintVolumeSlider)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
