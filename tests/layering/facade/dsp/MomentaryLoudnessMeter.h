#error "dsp/MomentaryLoudnessMeter.h reached through the processor's header"
