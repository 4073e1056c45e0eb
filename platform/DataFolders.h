#pragma once

#include <juce_core/juce_core.h>

/**
    The application-data root of the product family. On Windows it lies below the machine-wide
    application-data folder; on Linux below the user's application-data folder (~/.config), since
    the machine-wide one (/opt) is not writable by a user.

    When the platform cannot name that folder (on Linux: HOME unset, empty or not an absolute
    path) every function here returns an empty juce::File and nothing is created, so no caller
    ends up writing at the file-system root. The getters only build paths; only the ensure...
    functions create folders. Any thread.
*/
namespace platform
{
/** The machine-wide application-data folder as this platform offers it to a user, or an empty
    file when there is none. */
juce::File getMachineApplicationDataFolder();
} // namespace platform

/** True when the application-data root can be named on this machine. */
bool isDataRootAvailable();

/** The application-data folder followed by "Orvalent" (empty without a data root). */
juce::File getCompanyDataFolder();

/** The company data folder followed by "product" and "RIDAROVIR_A2" (empty without a data root). */
juce::File getProductDataFolder();

/** The product data folder followed by "state" (empty without a data root). */
juce::File getStateFolder();

/** Creates the company, "product" and "RIDAROVIR_A2" folders where nothing of that name exists yet,
    in that order. Returns the folders it created, in creation order; does nothing without a data root. */
juce::Array<juce::File> ensureProductDataFolder();

/** ensureProductDataFolder, then the state folder; returns every folder it created, in order. */
juce::Array<juce::File> ensureStateFolderExists();
