/*
 * Turns a block of real samples into magnitudes in place: the constructor builds a Plan with KISS
 * FFT's tables and output bins, and a transform writes its complex bins there before the
 * magnitudes overwrite the caller's samples.
 */
#include "dsp/MagnitudeFft.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <new>

struct MagnitudeFft::Plan
{
    explicit Plan (int n) : config (kiss_fftr_alloc (n, 0, nullptr, nullptr)), bins ((size_t) n / 2 + 1)
    {
        if (config == nullptr)
            throw std::bad_alloc();
    }

    ~Plan() { kiss_fftr_free (config); }

    Plan (const Plan&) = delete;
    Plan& operator= (const Plan&) = delete;

    kiss_fftr_cfg config;
    mutable std::vector<kiss_fft_cpx> bins;
};

// size is declared before plan, so it is already set when the Plan is built from it. An order of
// 20 is clamped to 14, giving 16384 samples.
MagnitudeFft::MagnitudeFft (int order)
    : size (1 << std::clamp (order, 1, maxOrder)), plan (std::make_unique<Plan> (size))
{
}

MagnitudeFft::~MagnitudeFft() = default;

void MagnitudeFft::performFrequencyOnlyForwardTransform (float* data) const noexcept
{
    if (size == 2) // KISS FFT allocates for a transform of one complex point
    {
        const float sum = data[0] + data[1], difference = data[0] - data[1];
        data[0] = std::abs (sum);
        data[1] = std::abs (difference);
        std::fill (data + 2, data + 4, 0.0f);
        return;
    }
    auto* bins = plan->bins.data();
    kiss_fftr (plan->config, data, bins);
    const int count = size / 2 + 1;
    for (int k = 0; k < count; ++k)
        data[k] = std::sqrt (bins[k].r * bins[k].r + bins[k].i * bins[k].i);
    std::fill (data + count, data + 2 * size, 0.0f);
}
