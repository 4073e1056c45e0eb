/*
 * Keeps one unowned pointer for the whole program, which setInstance overwrites and getInstance
 * reads.
 */
#include "standalone/ui/StandaloneAccess.h"

namespace
{
StandaloneAccess* boundWindow = nullptr;
} // namespace

StandaloneAccess* StandaloneAccess::getInstance() noexcept { return boundWindow; }

void StandaloneAccess::setInstance (StandaloneAccess* access) noexcept { boundWindow = access; }
