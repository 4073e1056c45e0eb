#error "core/BypassRamp.h reached through the processor's header"
