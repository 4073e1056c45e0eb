#include "IsolatedHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test program runs with HOME pointing at a fresh folder.
int main (int argc, char** argv)
{
    const auto home = testsupport::makeIsolatedHome ("orvalent-test-home");
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
