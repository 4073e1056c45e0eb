#pragma once

/**
    Closes (deletes) every open user manual window of the process. The processor calls it when the
    last processor instance goes, so no manual window outlives the module that drew it. Defined by
    the manual window (ui/panels), so the processor reaches it without depending on the interface
    layer. Any thread: off the message thread it takes the message manager's lock.
*/
void closeAllUserManualWindows();
