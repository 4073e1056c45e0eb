#pragma once

#include <functional>

/**
    Closes (deletes) every open user manual window of the process. The processor calls it when the
    last processor instance goes, so no manual window outlives the module that drew it. The manual
    window (ui/panels) installs what it runs at start-up (installInterfaceHooks), so the processor
    reaches it without depending on the interface layer; without one it does nothing. Any thread: off
    the message thread it takes the message manager's lock.
*/
void closeAllUserManualWindows();

/** Installs what closeAllUserManualWindows runs: once, at start-up, before the first processor exists. */
void installUserManualWindowsShutdown (std::function<void()> shutdown);
