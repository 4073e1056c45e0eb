#include "plugin/SanitizerOptions.h"
