#error "core/ParameterUpdateManager.h reached through the processor's header"
