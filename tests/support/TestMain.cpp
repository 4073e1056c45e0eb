#include "IsolatedHome.h"
#include "services/ServiceEndpoint.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr int skippedExitCode = 77;
}

// Every test program runs with HOME pointing at a fresh folder, and reaches no server but its own on 127.0.0.1.
int main (int argc, char** argv)
{
    setenv (ServiceEndpoint::onlineChecksOffVariable, "1", 1);
    const testsupport::ScopedIsolatedHome home ("orvalent-test-home");
    ::testing::InitGoogleTest (&argc, argv);

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto status = RUN_ALL_TESTS();

    // A run whose cases all skipped (none failed) exits with 77, which CTest reports as skipped.
    const auto& run = *::testing::UnitTest::GetInstance();
    if (status == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return skippedExitCode;
    return status;
}
