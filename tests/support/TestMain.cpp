#include "IsolatedHome.h"
#include "services/ServiceEndpoint.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test program runs with HOME pointing at a fresh folder, and reaches no server but its own on 127.0.0.1.
int main (int argc, char** argv)
{
    setenv (ServiceEndpoint::onlineChecksOffVariable, "1", 1);
    const testsupport::ScopedIsolatedHome home ("orvalent-test-home");
    ::testing::InitGoogleTest (&argc, argv);

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
