#pragma once

/**
    Installs the interface's side of every seam a lower layer calls through: the processor's editor and
    analysis windows, the manual windows' shutdown, the account texts' translation, the views' backgrounds
    and the settings panel's migration dialog. The plug-in's entry point calls it before it makes a
    processor, and so do the test programs and benchmarks of the interface. Message thread; a second call
    does nothing.
*/
void installInterfaceHooks();
