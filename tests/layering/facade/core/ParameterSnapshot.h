#error "core/ParameterSnapshot.h reached through the processor's header"
