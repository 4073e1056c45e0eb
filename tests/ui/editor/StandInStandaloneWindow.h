#pragma once

#include "standalone/ui/StandaloneAccess.h"

/** The standalone program's main window as the interface code sees it, without a device, while it lives. */
struct StandInStandaloneWindow : StandaloneAccess
{
    StandInStandaloneWindow() : previous (StandaloneAccess::getInstance()) { StandaloneAccess::setInstance (this); }
    ~StandInStandaloneWindow() override { StandaloneAccess::setInstance (previous); }

    juce::AudioDeviceManager* getHolderDeviceManager() noexcept override { return nullptr; }
    bool isInputMuted() const override { return false; }
    void setInputMuted (bool) override {}
    void addMuteInputListener (MuteInputListener*) override {}
    void removeMuteInputListener (MuteInputListener*) override {}

    StandaloneAccess* previous;
};
