#include "IsolatedHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test program runs with HOME pointing at a fresh folder.
int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-test-home");
    ::testing::InitGoogleTest (&argc, argv);

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
