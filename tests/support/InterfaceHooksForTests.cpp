#include "ui/editor/InterfaceHooks.h"

// The programs that test the interface meet the processor as the deliverables make it: with the interface's
// hooks installed before the first processor exists.
namespace
{
[[maybe_unused]] const bool interfaceHooksInstalled = []
{
    installInterfaceHooks();
    return true;
}();
} // namespace
