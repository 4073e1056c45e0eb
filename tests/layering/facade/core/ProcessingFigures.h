#error "core/ProcessingFigures.h reached through the processor's header"
