#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

/** Implemented by everything whose texts follow the interface language. Implementers remove
    themselves from the manager in their own destructors. */
class LocaleListener
{
public:
    virtual ~LocaleListener() = default;

    /** Called on the message thread after a language was loaded; fetch the texts again here. */
    virtual void localeChanged() = 0;
};

/**
    The translation service of a process: one table of texts by key for the current language and a
    fallback table, both loaded from the built-in locale tables (and, for the fallback, an "en.json"
    in a "locales" folder beside the module).

    Listeners are told of a change by one message posted per load and delivered on the message
    thread. Delivery walks a copy of the listener list taken then, calling each listener that is
    still registered when its turn comes, in registration order; no lock is held while a listener
    runs, so a listener may add or remove listeners (itself included) or build and delete
    components that do.
*/
class LocaleManager
{
public:
    using Table = std::unordered_map<juce::String, juce::String>;

    /** A manager of its own (tests); the product uses the one from getInstance(). */
    LocaleManager();
    ~LocaleManager();

    /** The manager of the process, made on first use. */
    static LocaleManager& getInstance();

    /** The text of a key: the current table, then (for a language other than English) the fallback
        table, else "[" + key + "]". Any thread. */
    juce::String translate (const juce::String& key) const;

    /** For a code other than "en", reads "en.json" from getLocalesFolder() into the fallback table
        when it exists; then loads the built-in table of the code. */
    bool setLanguage (const juce::String& code);

    /** Replaces the current table by the built-in table of the code ("en", "ru", "jp", "pt", "de",
        "es" or "fr", exactly) and notifies the listeners; false, with nothing changed and nobody
        notified, for any other code. Loading the current language again notifies again. */
    bool loadEmbeddedLanguage (const juce::String& code);

    juce::String getCurrentLanguage() const;

    /** Language codes in parameter order: a value of "current_language" indexes this list. */
    static juce::StringArray getAvailableLanguages();

    /** The translation of "copyright_notice". */
    juce::String getCopyrightNotice() const;

    /** The folder "locales" beside the module that holds this code (the plug-in's shared object,
        the standalone program's executable). */
    static juce::File getLocalesFolder();

    static bool loadTableFromFile (const juce::File& file, Table& table);

    /** Fills the table from a JSON object's string members; false (table untouched) for an empty
        text or anything but an object. Members of other types are skipped. */
    static bool parseTable (const juce::String& jsonText, Table& table);

    void addListener (LocaleListener* listener);
    void removeListener (LocaleListener* listener);

    /** How many listeners are registered now. */
    int getNumListeners() const;

    /** Told every key that translate is asked for, on the asking thread (tests record which texts
        the interface reaches); nullptr for none. */
    using KeyObserver = void (*) (const juce::String& key);
    static void setKeyObserver (KeyObserver observer) noexcept;

private:
    void notifyLocaleChanged();
    void deliverLocaleChanged();
    bool isRegistered (std::uint64_t registration) const;

    Table currentTable;
    Table fallbackTable;
    juce::String currentLanguage { "en" };
    const juce::String fallbackLanguage { "en" };
    std::vector<std::pair<std::uint64_t, LocaleListener*>> listeners;
    std::uint64_t nextRegistration = 1;
    juce::CriticalSection tableLock;
    juce::CriticalSection listenerLock;
    juce::WeakReference<LocaleManager> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LocaleManager)
    JUCE_DECLARE_NON_COPYABLE (LocaleManager)
};

/** The text of a key in the current language (LocaleManager::getInstance().translate); no key gives an empty text. */
juce::String tr (const char* key);
