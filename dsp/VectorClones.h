#pragma once

// Builds a function a second time for wider vector units, the copy chosen when the program starts.
// Left out under ThreadSanitizer, whose runtime is not ready yet when that choice runs.
#if defined(__SANITIZE_THREAD__)
#define ORVALENT_VECTOR_CLONES
#else
#define ORVALENT_VECTOR_CLONES [[gnu::target_clones ("avx2", "default")]]
#endif
