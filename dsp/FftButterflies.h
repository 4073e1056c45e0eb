#pragma once

namespace fftbutterflies
{
/** Radix-2 butterflies over split real and imaginary rows of n: b times the twiddle w is added to a and taken
    from it, in place. */
inline void radix2 (float* ar, float* ai, float* br, float* bi, const float* wr, const float* wi, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        const float tr = wr[j] * br[j] - wi[j] * bi[j];
        const float ti = wr[j] * bi[j] + wi[j] * br[j];
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] += tr;
        ai[j] += ti;
    }
}
} // namespace fftbutterflies
