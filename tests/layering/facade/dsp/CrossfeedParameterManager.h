#error "dsp/CrossfeedParameterManager.h reached through the processor's header"
