// The standalone program's application object; JUCE's standalone wrapper supplies main().
// Compiled into the standalone target only, so programs that link the shared code keep their own entry.
#include "standalone/CustomStandaloneFilterApp.h"

JUCE_CREATE_APPLICATION_DEFINE (CustomStandaloneFilterApp)
