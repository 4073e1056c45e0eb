#error "dsp/AnalysisRings.h reached through the processor's header"
