#pragma once

#include <juce_core/juce_core.h>

/**
    The application-data root of the product family. On Windows it lies below the machine-wide
    application-data folder; on Linux below the user's application-data folder (~/.config), since
    the machine-wide one (/opt) is not writable by a user. Nothing here creates a folder.
*/
namespace platform
{
/** The machine-wide application-data folder as this platform offers it to a user. */
juce::File getMachineApplicationDataFolder();
} // namespace platform

/** The application-data folder followed by "Orvalent". */
juce::File getCompanyDataFolder();

/** The company data folder followed by "product" and "RIDAROVIR_A2". */
juce::File getProductDataFolder();
