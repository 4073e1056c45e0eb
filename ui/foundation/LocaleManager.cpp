/*
 * Keeps the interface's texts by key in two tables and hands them out from any thread under one
 * lock. A load parses a built-in table into a local one, gives the framework its own share of the
 * texts, swaps the local table in and posts one message. That message later walks a copy of the
 * listener list on the message thread, where listeners fetch their texts again. Tables and
 * listeners have separate locks, and neither is held while a listener runs.
 */
#include "ui/foundation/LocaleManager.h"

#include "core/CheckedFile.h"

#include "ui/foundation/BuiltInResources.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>

LocaleManager::LocaleManager()
{
    // Made here, on the constructing thread, so that posting later only copies a counted pointer.
    selfReference = this;
}

// Turns the weak references in messages still queued to null, so a delivery that comes after the
// destructor finds no manager and does nothing.
LocaleManager::~LocaleManager() { masterReference.clear(); }

LocaleManager& LocaleManager::getInstance()
{
    static LocaleManager instance;
    return instance;
}

namespace
{
// Atomic because translate reads it on whichever thread asks for a text, while another thread may
// be setting it.
std::atomic<LocaleManager::KeyObserver> keyObserver { nullptr };
}

void LocaleManager::setKeyObserver (KeyObserver observer) noexcept { keyObserver.store (observer); }

namespace
{
// The framework's own texts (its audio device selector, file chooser and alert windows show them) and the keys
// that translate them. Each English text is the exact string the framework looks up.
constexpr std::pair<const char*, const char*> frameworkTexts[] = {
    { "none", "juce_text_none" },
    { "Output:", "juce_text_output" },
    { "Input:", "juce_text_input" },
    { "Device:", "juce_text_device" },
    { "Test", "juce_text_test" },
    { "Plays a test tone", "juce_text_test_tooltip" },
    { "Active output channels:", "juce_text_active_output_channels" },
    { "Active input channels:", "juce_text_active_input_channels" },
    { "Sample rate:", "juce_text_sample_rate" },
    { "Audio buffer size:", "juce_text_buffer_size" },
    { "Audio device type:", "juce_text_device_type" },
    { "(no audio output channels found)", "juce_text_no_output_channels" },
    { "(no audio input channels found)", "juce_text_no_input_channels" },
    { "Error when trying to open audio device!", "juce_text_open_error" },
    { "Show advanced settings...", "juce_text_show_advanced" },
    { "Control Panel", "juce_text_control_panel" },
    { "Opens the device's own control panel", "juce_text_control_panel_tooltip" },
    { "Reset Device", "juce_text_reset_device" },
    { "Resets the audio interface - sometimes needed after changing a device's properties in its custom control "
      "panel",
      "juce_text_reset_device_tooltip" },
    // File chooser and its prompts.
    { "file:", "juce_text_file_label" },
    { "Open", "juce_text_open" },
    { "Save", "juce_text_save" },
    { "Choose", "juce_text_choose" },
    { "Cancel", "juce_text_cancel" },
    { "New Folder", "juce_text_new_folder" },
    { "Go up to parent directory", "juce_text_parent_folder" },
    { "File already exists", "juce_text_file_exists" },
    { "There's already a file called: FLNM", "juce_text_file_exists_message" },
    { "Are you sure you want to overwrite it?", "juce_text_overwrite_question" },
    { "Overwrite", "juce_text_overwrite" },
    { "Please enter the name for the folder", "juce_text_new_folder_prompt" },
    { "Create Folder", "juce_text_create_folder" },
    { "Couldn't create the folder!", "juce_text_create_folder_error" },
    { "Hard Drive", "juce_text_hard_drive" },
    { "CD/DVD drive", "juce_text_cd_drive" },
    { "Documents", "juce_text_documents" },
    { "Music", "juce_text_music" },
    { "Pictures", "juce_text_pictures" },
    { "Desktop", "juce_text_desktop" },
    { "Home folder", "juce_text_home_folder" },
    // Alert window buttons.
    { "OK", "juce_text_ok" },
    { "Yes", "juce_text_yes" },
    { "No", "juce_text_no" },
};

/** Hands the framework its texts in the table's language; English needs none. */
void installFrameworkTexts (const LocaleManager::Table& table, const juce::String& code)
{
    // The framework looks its texts up by their English wording, so without mappings it shows that
    // wording itself.
    if (code == "en")
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return;
    }
    // Builds the text format that LocalisedStrings parses: a language line, then one pair per
    // line, such as "Cancel" = "Abbrechen". Quotes inside a translation are escaped, since a bare
    // one would end the value early. A missing or empty translation is left out, and the framework
    // then shows the English text.
    juce::String text ("language: " + code + "\n");
    for (const auto& [english, key] : frameworkTexts)
        if (const auto found = table.find (key); found != table.end() && found->second.isNotEmpty())
            text << "\"" << english << "\" = \"" << found->second.replace ("\"", "\\\"") << "\"\n";
    // The framework takes ownership of the new object and deletes the mappings it replaces. The
    // false makes the lookup case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (text, false));
}
} // namespace

juce::String LocaleManager::translate (const juce::String& key) const
{
    // Loaded once into a local, so a change to nullptr between the test and the call does no harm.
    // The call comes before the table lock is taken, so an observer does not hold up other
    // threads.
    if (auto* observer = keyObserver.load (std::memory_order_relaxed))
        observer (key);

    const juce::ScopedLock lock (tableLock);

    // An entry with an empty text counts as found and is returned as it is, without trying the
    // fallback.
    if (const auto found = currentTable.find (key); found != currentTable.end())
        return found->second;

    if (currentLanguage != fallbackLanguage)
        if (const auto found = fallbackTable.find (key); found != fallbackTable.end())
            return found->second;

    return "[" + key + "]";
}

bool LocaleManager::setLanguage (const juce::String& code)
{
    if (code != fallbackLanguage)
    {
        const auto file = getLocalesFolder().getChildFile (fallbackLanguage + ".json");
        if (file.existsAsFile())
        {
            // Parsed into a local table first: a file that fails to load leaves the previous
            // fallback in place, and the lock is held just for the move.
            Table table;
            if (loadTableFromFile (file, table))
            {
                const juce::ScopedLock lock (tableLock);
                fallbackTable = std::move (table);
            }
        }
    }

    // The result speaks for the built-in table alone; a missing or unreadable fallback file does
    // not make it false.
    return loadEmbeddedLanguage (code);
}

bool LocaleManager::loadEmbeddedLanguage (const juce::String& code)
{
    const auto bytes = getBuiltInLocaleTable (code);
    if (bytes.isEmpty())
        return false;

    Table table;
    if (! parseTable (bytes.toString(), table))
        return false;

    // The framework's mappings are shared by the whole process, so a separate manager leaves them
    // alone. This must come before the swap, after which the local table holds the old texts.
    if (this == &getInstance())
        installFrameworkTexts (table, code);

    {
        // Table and code change under one lock, so translate cannot pair the new table with the
        // old code. The old table is freed after the lock is released, because the local was
        // declared outside this block.
        const juce::ScopedLock lock (tableLock);
        std::swap (currentTable, table);
        currentLanguage = code;
    }

    // Posted with no lock held: no path holds the table lock and the listener lock together.
    notifyLocaleChanged();
    return true;
}

juce::String LocaleManager::getCurrentLanguage() const
{
    const juce::ScopedLock lock (tableLock);
    return currentLanguage;
}

juce::StringArray LocaleManager::getAvailableLanguages() { return { "en", "ru", "jp", "pt", "de", "es", "fr" }; }

juce::String LocaleManager::getCopyrightNotice() const { return translate ("copyright_notice"); }

juce::File LocaleManager::getLocalesFolder()
{
    // JUCE resolves this through the address of its own code, so in a plug-in it names the plug-in's
    // shared object rather than the host program.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("locales");
}

bool LocaleManager::loadTableFromFile (const juce::File& file, Table& table)
{
    const auto bytes = CheckedFile::readBytes (file, CheckedFile::recordFileCap);
    return bytes.has_value() && parseTable (bytes->toString(), table);
}

bool LocaleManager::parseTable (const juce::String& jsonText, Table& table)
{
    if (jsonText.isEmpty())
        return false;

    const auto parsed = CheckedFile::parseJson (jsonText);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return false;

    // Cleared once the text is known to be an object, so a failed parse keeps the old content.
    // {"a": "x", "n": 3} leaves one entry, and {} succeeds with an empty table.
    table.clear();
    for (const auto& property : object->getProperties())
        if (property.value.isString())
            table[property.name.toString()] = property.value.toString();

    return true;
}

void LocaleManager::addListener (LocaleListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (listenerLock);
    const auto present = std::any_of (listeners.begin(), listeners.end(),
                                      [listener] (const auto& entry) { return entry.second == listener; });
    // Numbers are not reused: a listener added as 1, removed and added again becomes 2. Adding one
    // that is already present keeps its number and place.
    if (! present)
        listeners.emplace_back (nextRegistration++, listener);
}

int LocaleManager::getNumListeners() const
{
    const juce::ScopedLock lock (listenerLock);
    return (int) listeners.size();
}

void LocaleManager::removeListener (LocaleListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (listenerLock);
    listeners.erase (std::remove_if (listeners.begin(), listeners.end(),
                                     [listener] (const auto& entry) { return entry.second == listener; }),
                     listeners.end());
}

void LocaleManager::notifyLocaleChanged()
{
    // The message carries a weak reference instead of this, as the manager may be gone when it
    // runs. Two loads in a row post two messages, and both deliveries may already see the second
    // table.
    juce::MessageManager::callAsync (
        [manager = selfReference]
        {
            if (auto* target = manager.get())
                target->deliverLocaleChanged();
        });
}

void LocaleManager::deliverLocaleChanged()
{
    std::vector<std::pair<std::uint64_t, LocaleListener*>> snapshot;
    {
        const juce::ScopedLock lock (listenerLock);
        snapshot = listeners;
    }

    // A listener may add or remove listeners while it runs: one removed before its turn is skipped
    // (also when the same object registered again, under a new number); one added waits for the
    // next change.
    for (const auto& [registration, listener] : snapshot)
        if (isRegistered (registration))
            listener->localeChanged();
}

bool LocaleManager::isRegistered (std::uint64_t registration) const
{
    // Compares numbers, not pointers: a new listener may sit at the address of a deleted one. The
    // lock is released on return, before the caller runs the listener.
    const juce::ScopedLock lock (listenerLock);
    return std::any_of (listeners.begin(), listeners.end(),
                        [registration] (const auto& entry) { return entry.first == registration; });
}

juce::String tr (const char* key)
{
    // A null key gives an empty text, not "[]".
    return key == nullptr ? juce::String() : LocaleManager::getInstance().translate (juce::String (key));
}
