#error "core/AudioPipeline.h reached through the processor's header"
