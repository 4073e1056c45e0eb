#pragma once

// Included by exactly one source file of each program that hosts the VST3; only sanitizer builds read it.
//
// AddressSanitizer (GCC 12's runtime on glibc 2.36) intercepts __tls_get_addr to learn where modules loaded
// at run time keep their thread-locals, and records a nonsense range for the plug-in module's; the leak
// check at exit then crashes reading it. Without the interception the leak check runs as usual, only without
// looking into those thread-locals.
extern "C" __attribute__ ((used, visibility ("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
