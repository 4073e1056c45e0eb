#include "platform/DataFolders.h"

juce::File platform::getMachineApplicationDataFolder()
{
   #if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #endif
}

juce::File getCompanyDataFolder()
{
    return platform::getMachineApplicationDataFolder().getChildFile ("Orvalent");
}

juce::File getProductDataFolder()
{
    return getCompanyDataFolder().getChildFile ("product").getChildFile ("RIDAROVIR_A2");
}
