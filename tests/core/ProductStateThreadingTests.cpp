#include "ProcessorTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace coretest;

// A host restoring on its own thread while the user keeps editing: the restore only raises the
// suppression and posts its history work, so the history, the slots and the listener list are
// touched by the message thread alone (run under ThreadSanitizer in the sanitizer build).
TEST (ProductStateThreading, RestoreFromAHostThreadWhileTheMessageThreadRecords)
{
    auto processor = makeProcessor();
    ActionStateCounter heard;
    processor->getProductState().addActionStateListener (&heard);

    constexpr int restores = 200;
    std::atomic<bool> editing { false }, hostDone { false };

    auto restoreFromHost = [&] (int count)
    {
        while (! editing)
            std::this_thread::yield();

        for (int i = 0; i < count; ++i)
        {
            const ProductState::ScopedHistorySuppression restoring (processor->getProductState().getHistory());
            processor->onStateRestored ("Loaded state");
        }
        hostDone = true;
    };

    auto drainPostedCalls = []
    {
        bool drained = false;
        juce::MessageManager::callAsync ([&] { drained = true; });
        return testsupport::pumpUntil ([&] { return drained; });
    };

    std::thread host (restoreFromHost, restores);
    auto& input = mainParameter (*processor, "input");
    for (int step = 0; ! hostDone; ++step)
    {
        turnParameter (input, (float) (step % 50) / 50.0f);
        processor->getProductState().record ("edit");
        editing = true;
        testsupport::pumpMessages (1);
    }
    host.join();
    ASSERT_TRUE (drainPostedCalls());

    // Every restore left one "Loaded state" entry, and only edits followed it.
    const auto labels = historyLabels (*processor);
    ASSERT_FALSE (labels.isEmpty());
    EXPECT_EQ (labels[0], "Loaded state");
    for (int i = 1; i < labels.size(); ++i)
        EXPECT_EQ (labels[i], "edit") << "entry " << i;
    EXPECT_EQ (processor->getProductState().getHistory().currentIndex, labels.size() - 1);
    EXPECT_EQ (processor->getProductState().getHistory().suppressDepth.load(), 0);
    EXPECT_TRUE (processor->getProductState().hasCompareSlot (processor->getProductState().getActiveCompareSlot()));
    EXPECT_GE (heard.count, restores);

    // A last restore with no edit after it leaves the single entry.
    hostDone = false;
    std::thread lastHost (restoreFromHost, 1);
    lastHost.join();
    ASSERT_TRUE (drainPostedCalls());
    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Loaded state"));
    processor->getProductState().removeActionStateListener (&heard);
}
