#include "dsp/RealFft.h"

#include "dsp/FftButterflies.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define REAL_FFT_SSE2 1
#else
#define REAL_FFT_SSE2 0
#endif

RealFft::RealFft (int order)
{
    order = std::clamp (order, 1, 16);
    size = 1 << order;
    half = size / 2;
    const double twoPi = 6.283185307179586476925286766559;

    reversed.resize ((size_t) half);
    int bits = 0;
    while ((1 << bits) < half)
        ++bits;
    for (int n = 0; n < half; ++n)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((n >> b) & 1) << (bits - 1 - b);
        reversed[(size_t) n] = r;
    }

    for (int h = 1; h < half; h *= 2)
        for (int j = 0; j < h; ++j)
        {
            const double a = -twoPi * (double) j / (double) (2 * h);
            stageCos.push_back ((float) std::cos (a));
            stageSin.push_back ((float) std::sin (a));
        }

    splitCos.resize ((size_t) half);
    splitSin.resize ((size_t) half);
    for (int k = 0; k < half; ++k)
    {
        const double a = -twoPi * (double) k / (double) size;
        splitCos[(size_t) k] = (float) std::cos (a);
        splitSin[(size_t) k] = (float) std::sin (a);
    }

    re.resize ((size_t) half);
    im.resize ((size_t) half);
}

void RealFft::performFrequencyOnlyForwardTransform (float* data) noexcept
{
    float* const xr = re.data();
    float* const xi = im.data();
    const int* const rev = reversed.data();

    // Even samples as the real parts, odd ones as the imaginary parts, in bit-reversed order.
    for (int n = 0; n < half; ++n)
    {
        xr[rev[n]] = data[2 * n];
        xi[rev[n]] = data[2 * n + 1];
    }

    const float* wc = stageCos.data();
    const float* ws = stageSin.data();
    for (int h = 1; h < half; h *= 2)
    {
        for (int s = 0; s < half; s += 2 * h)
        {
            fftbutterflies::radix2 (xr + s, xi + s, xr + s + h, xi + s + h, wc, ws, h);
        }
        wc += h;
        ws += h;
    }

    // X[k] = E[k] + W^k O[k], E[k] = (Z[k] + conj Z[M-k]) / 2, O[k] = -i (Z[k] - conj Z[M-k]) / 2.
    data[0] = std::abs (xr[0] + xi[0]);
    data[half] = std::abs (xr[0] - xi[0]);
    int k = 1;
#if REAL_FFT_SSE2
    // Four bins at a time, each with the same products and sums as one alone.
    for (; k + 4 <= half; k += 4)
    {
        const auto reversedAt = [] (const float* p)
        {
            const __m128 v = _mm_loadu_ps (p);
            return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3));
        };
        const __m128 rK = _mm_loadu_ps (xr + k), iK = _mm_loadu_ps (xi + k);
        const __m128 rM = reversedAt (xr + half - k - 3), iM = reversedAt (xi + half - k - 3);
        const __m128 halfOf = _mm_set1_ps (0.5f);
        const __m128 er = _mm_mul_ps (halfOf, _mm_add_ps (rK, rM));
        const __m128 ei = _mm_mul_ps (halfOf, _mm_sub_ps (iK, iM));
        const __m128 orr = _mm_mul_ps (halfOf, _mm_add_ps (iK, iM));
        const __m128 oi = _mm_mul_ps (_mm_set1_ps (-0.5f), _mm_sub_ps (rK, rM));
        const __m128 c = _mm_loadu_ps (splitCos.data() + k), sn = _mm_loadu_ps (splitSin.data() + k);
        const __m128 yr = _mm_add_ps (er, _mm_sub_ps (_mm_mul_ps (c, orr), _mm_mul_ps (sn, oi)));
        const __m128 yi = _mm_add_ps (ei, _mm_add_ps (_mm_mul_ps (c, oi), _mm_mul_ps (sn, orr)));
        _mm_storeu_ps (data + k, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (yr, yr), _mm_mul_ps (yi, yi))));
    }
#endif
    for (; k < half; ++k)
    {
        const int m = half - k;
        const float er = 0.5f * (xr[k] + xr[m]);
        const float ei = 0.5f * (xi[k] - xi[m]);
        const float orr = 0.5f * (xi[k] + xi[m]);
        const float oi = -0.5f * (xr[k] - xr[m]);
        const float c = splitCos[(size_t) k], s = splitSin[(size_t) k];
        const float yr = er + (c * orr - s * oi);
        const float yi = ei + (c * oi + s * orr);
        data[k] = std::sqrt (yr * yr + yi * yi);
    }
    std::memset (data + half + 1, 0, sizeof (float) * (size_t) (2 * size - half - 1));
}
