#error "core/AnalysisTaps.h reached through the processor's header"
