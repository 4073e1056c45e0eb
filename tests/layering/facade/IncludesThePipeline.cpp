// Reaches the pipeline: built only by the facade check's probe, which must fail.
#include "core/AudioPipeline.h"
