#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/**
    The user's Downloads folder: the XDG_DOWNLOAD_DIR line of user-dirs.dirs (in XDG_CONFIG_HOME,
    else ~/.config), else ~/Downloads. Empty when HOME is unset, empty or not absolute, so nothing is
    ever written relative to the working folder or at the root. Creates nothing. Any thread.
*/
juce::File getDownloadsFolder();

/** getDownloadsFolder, created when missing; empty when there is none or it cannot be made. */
juce::File ensureDownloadsFolder();
} // namespace platform
