/*
 * Checks how LocaleManager looks up texts, switches languages, parses tables and tells its
 * listeners. A load replaces the current table at once but only posts the notification, so tests
 * call deliver() before they look at the listeners' log. loadEmbeddedLanguage uses the built-in
 * tables, while setLanguage can also read a file that fills a fallback table. A key found nowhere
 * comes back in brackets, which many checks use as the sign of a missing text.
 */
#include "TestSupport.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** Appends its name to a shared log when told of a change, then runs an optional action. */
struct RecordingListener : LocaleListener
{
    // Registers itself on construction, so the order in which a test declares its listeners is
    // their registration order.
    RecordingListener (LocaleManager& m, std::vector<juce::String>& logToUse, juce::String nameToUse)
        : manager (m), log (logToUse), name (std::move (nameToUse))
    {
        manager.addListener (this);
    }

    // Unregisters through the stored reference, so the manager must outlive the listener; tests
    // declare the manager first for that reason.
    ~RecordingListener() override { manager.removeListener (this); }

    void localeChanged() override
    {
        // The name is logged before the action runs, so the log shows the call whatever the action
        // then does to the listener list.
        log.push_back (name);
        if (onChange)
            onChange();
    }

    LocaleManager& manager;
    std::vector<juce::String>& log;
    juce::String name;
    std::function<void()> onChange;
};

// Pumps the message loop so that posted notifications arrive. Without it the log stays empty after
// a load.
void deliver() { testsupport::pumpMessages (30); }

/** Writes "locales/en.json" beside the test program and removes what it made when it goes. */
struct LocalesFileBesideModule
{
    LocalesFileBesideModule()
    {
        // Has to be read before the folder is created, as the destructor decides by it whether the
        // folder may be deleted.
        folderExisted = folder.isDirectory();
        folder.createDirectory();
    }

    ~LocalesFileBesideModule()
    {
        file.deleteFile();
        // Only a folder made by this fixture is removed as a whole; one that was there before
        // loses just en.json.
        if (! folderExisted)
            folder.deleteRecursively();
    }

    // A failed ASSERT_TRUE leaves only this function. The calling test is marked as failed but
    // carries on.
    void write (const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text)); }

    // Must come before file, whose initialiser uses it.
    juce::File folder = LocaleManager::getLocalesFolder();
    juce::File file = folder.getChildFile ("en.json");
    bool folderExisted = false;
};
} // namespace

TEST (LocaleManager, BeforeAnyLoadEveryKeyShowsInBrackets)
{
    LocaleManager manager;
    EXPECT_EQ (manager.translate ("x"), "[x]");
    EXPECT_EQ (manager.translate (""), "[]");
    // The code already reads "en" although no table has been loaded yet.
    EXPECT_EQ (manager.getCurrentLanguage(), "en");
}

TEST (LocaleManager, EnglishTableHoldsVersionAndQuotedTexts)
{
    LocaleManager manager;
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("en"));

    EXPECT_EQ (manager.translate ("_version"), "1.0.0");
    EXPECT_TRUE (manager.translate ("_comment").contains ("English"));
    EXPECT_EQ (manager.translate ("audio_settings_title"), "Audio Settings");
    EXPECT_EQ (manager.translate ("audio_settings_output_volume_title"), "Output Volume");
    EXPECT_EQ (manager.translate ("audio_settings_system_output_label"), "System Output");
    EXPECT_EQ (manager.translate ("mute_audio_input"), "Mute Audio Input");
    EXPECT_EQ (manager.getCopyrightNotice(), manager.translate ("copyright_notice"));
    EXPECT_FALSE (manager.getCopyrightNotice().startsWith ("["));

    // The manager substitutes nothing.
    EXPECT_TRUE (manager.translate ("login_err_delayed").contains ("{seconds}"));
    EXPECT_TRUE (manager.translate ("migration_action_migrate_count").contains ("{count}"));
}

TEST (LocaleManager, EveryLanguageLoadsItsOwnTable)
{
    LocaleManager manager;
    for (const auto& code : LocaleManager::getAvailableLanguages())
    {
        SCOPED_TRACE (code.toStdString());
        ASSERT_TRUE (manager.loadEmbeddedLanguage (code));
        EXPECT_EQ (manager.getCurrentLanguage(), code);
        EXPECT_EQ (manager.translate ("_version"), "1.0.0");
        EXPECT_FALSE (manager.translate ("audio_settings_title").startsWith ("["));
    }
}

TEST (LocaleManager, AvailableLanguagesFollowTheParameterOrder)
{
    // The position in this list is the language index: 2 is "jp" and 4 is "de". Text arrays
    // indexed by language rely on the same order.
    EXPECT_EQ (LocaleManager::getAvailableLanguages(),
               juce::StringArray ({ "en", "ru", "jp", "pt", "de", "es", "fr" }));
    EXPECT_EQ (&LocaleManager::getInstance(), &LocaleManager::getInstance());
}

TEST (LocaleManager, UnknownOrMiscasedCodesChangeNothingAndNotifyNobody)
{
    LocaleManager manager;
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("de"));
    // Delivers the notification of the first load before the listener exists. The list is read at
    // delivery, so a pending one would reach the listener and fill the log.
    deliver();

    std::vector<juce::String> log;
    RecordingListener listener (manager, log, "a");

    // Codes must match exactly: other case, a trailing space or the code "ja" instead of "jp" is
    // refused.
    for (const auto* code : { "EN", "ja", "", "english", "de ", "Jp" })
    {
        SCOPED_TRACE (code);
        EXPECT_FALSE (manager.loadEmbeddedLanguage (code));
        EXPECT_EQ (manager.getCurrentLanguage(), "de");
    }
    deliver();
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (manager.translate ("audio_settings_title"), "Audioeinstellungen");
}

TEST (LocaleManager, LoadingTheCurrentLanguageAgainNotifiesAgain)
{
    LocaleManager manager;
    std::vector<juce::String> log;
    RecordingListener listener (manager, log, "a");

    ASSERT_TRUE (manager.loadEmbeddedLanguage ("en"));
    deliver();
    // The manager does not compare the new code with the current one, so a load of the same
    // language counts as a change.
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("en"));
    deliver();
    EXPECT_EQ (log, (std::vector<juce::String> { "a", "a" }));
}

TEST (LocaleManager, KeySetDifferencesShowAsBracketsWithoutAFallbackFile)
{
    LocaleManager manager;
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("en"));
    EXPECT_FALSE (manager.translate ("tooltip_verticaltabbar_learn").startsWith ("["));
    // The built-in tables do not hold the same keys: English lacks this one and Japanese has it.
    EXPECT_EQ (manager.translate ("controlpanel_bypass"), "[controlpanel_bypass]");

    ASSERT_TRUE (manager.loadEmbeddedLanguage ("ru"));
    // English has a text for this key, yet it is not used for Russian. The manager does not fall
    // back to the built-in English table by itself.
    EXPECT_EQ (manager.translate ("tooltip_verticaltabbar_learn"), "[tooltip_verticaltabbar_learn]");

    ASSERT_TRUE (manager.loadEmbeddedLanguage ("jp"));
    EXPECT_FALSE (manager.translate ("controlpanel_bypass").startsWith ("["));
    EXPECT_FALSE (manager.translate ("shared_label_bypass").startsWith ("["));

    ASSERT_TRUE (manager.loadEmbeddedLanguage ("de"));
    EXPECT_EQ (manager.translate ("onboarding_guide_offline_play_nudge"), "[onboarding_guide_offline_play_nudge]");
    EXPECT_EQ (manager.translate ("onboarding_guide_offline_sync_prompt"), "[onboarding_guide_offline_sync_prompt]");
    // Handles the notifications still pending from the loads above, so that none is left over for
    // the next test.
    deliver();
}

TEST (LocaleManager, SetLanguageReadsTheLocalesFileOnlyForOtherCodes)
{
    LocalesFileBesideModule locales;
    // One key exists in the file alone and the other also in the built-in tables, which shows
    // where a text came from.
    locales.write (R"({ "only_in_file": "From the file", "_version": "9.9.9" })");

    LocaleManager manager;
    ASSERT_TRUE (manager.setLanguage ("en"));
    // The check needs a language other than English, because English does not consult the fallback
    // table and would show brackets even if the file had been read.
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("de"));
    EXPECT_EQ (manager.translate ("only_in_file"), "[only_in_file]") << "\"en\" must read no file";

    // For a code other than "en", setLanguage reads en.json into the fallback table and then loads
    // the built-in table.
    ASSERT_TRUE (manager.setLanguage ("de"));
    EXPECT_EQ (manager.getCurrentLanguage(), "de");
    EXPECT_EQ (manager.translate ("only_in_file"), "From the file");
    EXPECT_EQ (manager.translate ("_version"), "1.0.0") << "the current table comes first";

    // Back in English the fallback table is not consulted.
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("en"));
    EXPECT_EQ (manager.translate ("only_in_file"), "[only_in_file]");

    // A broken file leaves the fallback table as it was; the built-in table still loads.
    locales.write ("{ \"only_in_file\": ");
    // The text checked next can only come from the earlier read, since the file now ends in the
    // middle of a member.
    ASSERT_TRUE (manager.setLanguage ("fr"));
    EXPECT_EQ (manager.translate ("only_in_file"), "From the file");

    // An unknown code still reads the file, then fails.
    EXPECT_FALSE (manager.setLanguage ("xx"));
    // The failed switch keeps the last language that loaded.
    EXPECT_EQ (manager.getCurrentLanguage(), "fr");
    deliver();
}

TEST (LocaleManager, LocalesFolderSitsBesideTheModule)
{
    const auto folder = LocaleManager::getLocalesFolder();
    EXPECT_EQ (folder.getFileName(), "locales");
    EXPECT_EQ (folder.getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
}

TEST (LocaleManager, ParseTableKeepsStringMembersOnly)
{
    struct Case
    {
        const char* json;
        bool parses;
        std::vector<std::pair<const char*, const char*>> entries;
    };
    const std::vector<Case> cases {
        { "", false, {} },
        { "not json", false, {} },
        { "[\"a\", \"b\"]", false, {} },
        { "\"text\"", false, {} },
        { "42", false, {} },
        { "{ \"a\": ", false, {} },
        { "{}", true, {} },
        { R"({ "a": "x", "n": 1, "b": true, "z": null, "o": { "p": "q" }, "l": ["m"], "a": "y", "_c": "" })",
          true,
          { { "a", "y" }, { "_c", "" } } },
        { R"({ "Key": "upper", "key": "lower", "k\u00e9y": "caf\u00e9" })",
          true,
          { { "Key", "upper" }, { "key", "lower" }, { "k\xc3\xa9y", "caf\xc3\xa9" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // The old entry shows what happens to earlier content: a failed parse must leave it alone,
        // and a successful one must replace the whole table.
        LocaleManager::Table table { { "old", "entry" } };
        EXPECT_EQ (LocaleManager::parseTable (juce::String::fromUTF8 (c.json), table), c.parses);
        if (! c.parses)
        {
            EXPECT_EQ (table.size(), 1u);
            EXPECT_EQ (table["old"], "entry");
            continue;
        }
        // Would be one too many if the old entry had survived; for "{}" the table must end up
        // empty.
        EXPECT_EQ (table.size(), c.entries.size());
        for (const auto& [key, text] : c.entries)
            EXPECT_EQ (table[juce::String::fromUTF8 (key)], juce::String::fromUTF8 (text));
    }
}

TEST (LocaleManager, EmptyStoredTextIsReturnedAsEmpty)
{
    LocaleManager manager;
    LocaleManager::Table table;
    ASSERT_TRUE (LocaleManager::parseTable (R"({ "blank": "" })", table));
    // at() throws for an absent key, so this tells a stored empty text from no entry at all.
    EXPECT_EQ (table.at ("blank"), "");
}

TEST (LocaleManagerListeners, AreCalledInRegistrationOrderAfterTheTableIsInPlace)
{
    LocaleManager manager;
    std::vector<juce::String> log;
    std::vector<juce::String> seen;
    RecordingListener a (manager, log, "a"), b (manager, log, "b"), c (manager, log, "c");
    // Reads a text from inside the callback, to show which table is in place when listeners are
    // called.
    b.onChange = [&] { seen.push_back (manager.translate ("audio_settings_title")); };

    manager.addListener (&a); // a second registration is ignored
    manager.addListener (nullptr);
    manager.removeListener (nullptr);

    ASSERT_TRUE (manager.loadEmbeddedLanguage ("fr"));
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("de"));
    EXPECT_TRUE (log.empty()) << "delivery is posted, not synchronous";
    deliver();

    // Two loads give two full rounds: they are not merged into one, and the second registration of
    // a adds no extra call.
    EXPECT_EQ (log, (std::vector<juce::String> { "a", "b", "c", "a", "b", "c" }));
    // Both rounds run after the second load, so even the notification for French already finds the
    // German table.
    EXPECT_EQ (seen, (std::vector<juce::String> { "Audioeinstellungen", "Audioeinstellungen" }));
}

TEST (LocaleManagerListeners, ListIsReadAtDelivery)
{
    LocaleManager manager;
    std::vector<juce::String> log;
    RecordingListener a (manager, log, "a");
    auto b = std::make_unique<RecordingListener> (manager, log, "b");
    RecordingListener c (manager, log, "c");

    ASSERT_TRUE (manager.loadEmbeddedLanguage ("es"));
    // The destructor unregisters b, so the pending notification must not reach it.
    b.reset(); // destroyed between the switch and the delivery
    RecordingListener d (manager, log, "d");
    deliver();

    // d was registered after the switch but before the delivery, so it is called as well.
    EXPECT_EQ (log, (std::vector<juce::String> { "a", "c", "d" }));
}

TEST (LocaleManagerListeners, ListenersMayChangeTheListWhileBeingCalled)
{
    LocaleManager manager;
    std::vector<juce::String> log;
    std::unique_ptr<RecordingListener> added;

    auto self = std::make_unique<RecordingListener> (manager, log, "self");
    RecordingListener remover (manager, log, "remover");
    auto victim = std::make_unique<RecordingListener> (manager, log, "victim");
    auto deleted = std::make_unique<RecordingListener> (manager, log, "deleted");
    RecordingListener adder (manager, log, "adder");
    RecordingListener last (manager, log, "last");

    // Removes the listener during its own call; the next in line, remover, must still get its
    // turn.
    self->onChange = [&] { manager.removeListener (self.get()); };
    remover.onChange = [&]
    {
        // The victim stays alive and is merely unregistered, whereas the next statement destroys a
        // listener. Both come later in the list and must be skipped in this same round.
        manager.removeListener (victim.get());
        deleted.reset(); // as a panel deleting a listening child
    };
    adder.onChange = [&]
    {
        // The adder is called in both rounds; without this check the second would replace the
        // listener made in the first.
        if (added == nullptr)
            added = std::make_unique<RecordingListener> (manager, log, "added");
    };

    ASSERT_TRUE (manager.loadEmbeddedLanguage ("pt"));
    deliver();
    // "added" is missing because a listener registered during a round is first called in the next
    // one.
    EXPECT_EQ (log, (std::vector<juce::String> { "self", "remover", "adder", "last" }));

    log.clear();
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("ru"));
    deliver();
    // self stays away after removing itself, and added comes last. In this round the remover's
    // actions find nothing left to remove.
    EXPECT_EQ (log, (std::vector<juce::String> { "remover", "adder", "last", "added" }));
}

TEST (LocaleManagerListeners, ARemovedListenerRegisteredAgainWaitsForTheNextChange)
{
    LocaleManager manager;
    std::vector<juce::String> log;
    RecordingListener first (manager, log, "first");
    RecordingListener again (manager, log, "again");
    first.onChange = [&]
    {
        // Happens during the round, before the listener has had its turn. Being registered again
        // does not give it back its place in this round.
        manager.removeListener (&again);
        manager.addListener (&again);
    };

    ASSERT_TRUE (manager.loadEmbeddedLanguage ("jp"));
    deliver();
    EXPECT_EQ (log, (std::vector<juce::String> { "first" }));
}

TEST (LocaleManagerListeners, AManagerGoneBeforeDeliveryCallsNobody)
{
    std::vector<juce::String> log;
    {
        LocaleManager manager;
        RecordingListener listener (manager, log, "a");
        ASSERT_TRUE (manager.loadEmbeddedLanguage ("en"));
    }
    // The message posted by the load is still pending when the block ends, so it is handled here
    // with both the listener and the manager destroyed.
    deliver();
    EXPECT_TRUE (log.empty());
}

TEST (LocaleManagerThreads, TranslateFromOtherThreadsWhileLanguagesChange)
{
    LocaleManager manager;
    // Loaded before the readers start; without a table they would count brackets straight away.
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("en"));

    std::atomic<bool> stop { false };
    std::atomic<int> bracketed { 0 };
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back (
            [&]
            {
                while (! stop.load())
                    if (manager.translate ("audio_settings_title").startsWith ("["))
                        ++bracketed;
            });

    // Fourteen rounds load each of the seven languages twice while the readers keep translating.
    for (int round = 0; round < 14; ++round)
        ASSERT_TRUE (manager.loadEmbeddedLanguage (LocaleManager::getAvailableLanguages()[round % 7]));

    // The readers use the manager and both atomics by reference, so they must be stopped and
    // joined before these go out of scope.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    deliver();
    // Each built-in table has this title, so a bracketed result would mean that a reader found no
    // complete table during a switch.
    EXPECT_EQ (bracketed.load(), 0);
}
