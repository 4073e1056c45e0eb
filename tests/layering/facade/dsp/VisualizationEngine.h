#error "dsp/VisualizationEngine.h reached through the processor's header"
