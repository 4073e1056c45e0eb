#error "dsp/LoudnessAnalyzer.h reached through the processor's header"
