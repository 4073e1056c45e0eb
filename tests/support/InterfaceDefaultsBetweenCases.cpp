#include "TestSupport.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"

#include <gtest/gtest.h>

namespace
{
/**
    Every case starts from the interface's process-wide defaults, whatever the cases before it in the same program
    did: the default theme, English texts, and no change message of theirs still on its way.
*/
class InterfaceDefaultsBetweenCases : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override
    {
        auto& themes = Theme::ThemeManager::getInstance();
        themes.setSeeds (ThemeSeeds {});
        themes.forgetSettingsSyncForTesting();
        // The manager starts as English with no texts: the first case loads them too.
        auto& locale = LocaleManager::getInstance();
        if (locale.getCurrentLanguage() != "en" || ! englishLoaded)
            englishLoaded = locale.loadEmbeddedLanguage ("en");
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            testsupport::deliverPostedCalls();
    }

    bool englishLoaded = false;
};

[[maybe_unused]] const bool interfaceDefaultsListened = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append (new InterfaceDefaultsBetweenCases);
    return true;
}();
} // namespace
