#include "platform/DataFolders.h"

#include <cstdlib>

namespace
{
juce::File childOrEmpty (const juce::File& parent, const char* name)
{
    return parent == juce::File() ? juce::File() : parent.getChildFile (name);
}

/** Creates the folder when nothing of that name exists; a file of that name blocks it. */
void createIfMissing (const juce::File& folder, juce::Array<juce::File>& created)
{
    if (folder == juce::File() || folder.exists())
        return;

    if (folder.createDirectory().wasOk())
        created.add (folder);
}
} // namespace

juce::File platform::getMachineApplicationDataFolder()
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
#else
    // JUCE falls back to the password database, or to "/" for an empty HOME; a user without a
    // usable HOME gets no data root at all rather than one at the file-system root.
    const auto* home = std::getenv ("HOME");
    if (home == nullptr || ! juce::File::isAbsolutePath (juce::String::fromUTF8 (home)))
        return {};

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
}

bool isDataRootAvailable() { return platform::getMachineApplicationDataFolder() != juce::File(); }

juce::File getCompanyDataFolder() { return childOrEmpty (platform::getMachineApplicationDataFolder(), "Orvalent"); }

juce::File getProductDataFolder()
{
    return childOrEmpty (childOrEmpty (getCompanyDataFolder(), "product"), "RIDAROVIR_A2");
}

juce::File getStateFolder() { return childOrEmpty (getProductDataFolder(), "state"); }

juce::Array<juce::File> ensureProductDataFolder()
{
    juce::Array<juce::File> created;
    const auto company = getCompanyDataFolder();
    createIfMissing (company, created);
    createIfMissing (childOrEmpty (company, "product"), created);
    createIfMissing (getProductDataFolder(), created);
    return created;
}

juce::Array<juce::File> ensureStateFolderExists()
{
    auto created = ensureProductDataFolder();
    createIfMissing (getStateFolder(), created);
    return created;
}
