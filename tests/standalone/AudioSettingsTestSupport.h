#pragma once

#include "ParameterHostProcessor.h"
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "platform/OutputVolume.h"
#include "standalone/CustomStandaloneFilterWindow.h"
#include "standalone/ui/StandaloneAccess.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace audiosettingstest
{
/** A device type with separate outputs ("Speakers A", "Speakers B") and an input ("Microphone"); its
    devices open, at 44.1 or 48 kHz and buffer sizes from 64 to 1024 samples. */
class SeparateInOutDeviceType : public juce::AudioIODeviceType
{
public:
    SeparateInOutDeviceType() : juce::AudioIODeviceType ("Fake Separate") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray { "Microphone" } : juce::StringArray { "Speakers A", "Speakers B" };
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        if (device == nullptr)
            return -1;
        return asInput ? 0 : getDeviceNames (false).indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        if (outputName.isEmpty() && inputName.isEmpty())
            return nullptr;
        auto* device = new Device (outputName.isNotEmpty() ? outputName : inputName);
        return device;
    }

private:
    struct Device : standalonetest::FakeAudioDevice
    {
        explicit Device (const juce::String& deviceName)
        {
            name = deviceName;
            typeName = "Fake Separate";
        }
    };
};

/** A processor whose only purpose is a parameter tree for the panels. */
class ParameterTreeProcessor : public testsupport::ParameterHostProcessor
{
public:
    ParameterTreeProcessor() : state (*this, nullptr, "PARAMETERS", {}) {}

    const juce::String getName() const override { return "Tree"; }

    juce::AudioProcessorValueTreeState state;
};

/** Stands in for a main window that has no holder (only reachable through the seam). */
struct HolderlessAccess : StandaloneAccess
{
    HolderlessAccess() : previous (StandaloneAccess::getInstance()) { StandaloneAccess::setInstance (this); }
    ~HolderlessAccess() override { StandaloneAccess::setInstance (previous); }

    juce::AudioDeviceManager* getHolderDeviceManager() noexcept override { return nullptr; }
    bool isInputMuted() const override { return muted; }
    void setInputMuted (bool shouldMute) override { muted = shouldMute; }
    void addMuteInputListener (MuteInputListener*) override {}
    void removeMuteInputListener (MuteInputListener*) override {}

    StandaloneAccess* previous;
    bool muted = true;
};

/** The texts of the English table (the editor loads a language before it builds panels). */
inline void useEnglishTexts() { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }

/** The fake system volumes: "Speakers A" at 0.5 and a default "System Default" at 0.3. */
inline void addStandardEndpoints (platform::FakeOutputVolumeSystem& volumes)
{
    volumes.addEndpoint ("System Default", 0.3f, false, true);
    volumes.addEndpoint ("Speakers A", 0.5f);
}

/** A real main window whose holder offers only SeparateInOutDeviceType, with the fake volumes installed. */
struct StandaloneWindowFixture : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        useEnglishTexts();
        addStandardEndpoints (volumes);
        volumeScope.emplace (volumes);
        openWindow();
    }

    void TearDown() override
    {
        window.reset();
        testsupport::pumpMessages (10);
        volumeScope.reset();
        platform::setTargetOutputDeviceName ({});
    }

    virtual void prepareEndpoints() {}

    void openWindow()
    {
        auto options = standalonetest::makeTestOptions (scratch.folder);
        options.prepareDeviceManager = [] (juce::AudioDeviceManager& manager)
        { manager.addAudioDeviceType (std::make_unique<SeparateInOutDeviceType>()); };
        window = std::make_unique<CustomStandaloneFilterWindow> ("Orvalent Crossfeed 2", juce::Colours::black,
                                                                 std::move (options), [] {});
    }

    juce::AudioDeviceManager& deviceManager() { return window->getPluginHolder()->deviceManager; }

    /** Switches the output device (empty: none). */
    void selectOutput (const juce::String& name)
    {
        auto setup = deviceManager().getAudioDeviceSetup();
        setup.outputDeviceName = name;
        ASSERT_TRUE (deviceManager().setAudioDeviceSetup (setup, true).isEmpty());
    }

    ScopedInterfaceFonts fonts;
    standalonetest::ScratchFolder scratch;
    platform::FakeOutputVolumeSystem volumes;
    std::optional<platform::ScopedOutputVolumeSystem> volumeScope;
    ParameterTreeProcessor tree;
    std::unique_ptr<CustomStandaloneFilterWindow> window;
};

/** Writes the image as build/screenshots/audio-settings/<name>.png. */
inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    widgettest::saveScreenshotIn ("audio-settings", image, name);
}
} // namespace audiosettingstest
