// With ORVALENT_TEXT_CENSUS=<file> set, a test program writes every translation key and every
// built-in text array that the interface asked for during the run: "key <name>" lines, then
// "array <en> | <ru> | ... | <fr>" lines. A tool for finding the texts the interface reaches.

#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace textcensus
{
struct Census
{
    std::mutex lock;
    std::set<std::string> keys;
    std::set<const char* const*> arrays;
    std::string path;

    static Census& get()
    {
        static Census census;
        return census;
    }

    ~Census()
    {
        if (path.empty())
            return;
        juce::String text;
        for (const auto& key : keys)
            text << "key " << juce::String::fromUTF8 (key.c_str()) << "\n";
        for (const auto* array : arrays)
        {
            text << "array";
            for (int i = 0; i < 7; ++i)
                text << (i == 0 ? " " : " | ") << juce::String::fromUTF8 (array[i] != nullptr ? array[i] : "<null>");
            text << "\n";
        }
        juce::File (path).appendText (text, false, false, "\n");
    }
};

void recordKey (const juce::String& key)
{
    auto& census = Census::get();
    const std::lock_guard<std::mutex> guard (census.lock);
    census.keys.insert (key.toStdString());
}

void recordArray (const LanguageTextArray& texts)
{
    auto& census = Census::get();
    const std::lock_guard<std::mutex> guard (census.lock);
    census.arrays.insert (texts);
}

const bool installed = []
{
    if (const auto* path = std::getenv ("ORVALENT_TEXT_CENSUS"); path != nullptr && *path != 0)
    {
        Census::get().path = path;
        LocaleManager::setKeyObserver (recordKey);
        setLanguageTextObserver (recordArray);
        return true;
    }
    return false;
}();
} // namespace textcensus
