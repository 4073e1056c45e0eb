// Built against the dsp layer alone: the call into the interface must not link.
#include "ui/editor/InterfaceHooks.h"

int main()
{
    installInterfaceHooks();
    return 0;
}
