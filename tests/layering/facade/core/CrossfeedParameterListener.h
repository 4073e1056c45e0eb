#error "core/CrossfeedParameterListener.h reached through the processor's header"
