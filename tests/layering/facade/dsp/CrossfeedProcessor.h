#error "dsp/CrossfeedProcessor.h reached through the processor's header"
