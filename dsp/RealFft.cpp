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

#if REAL_FFT_SSE2
namespace
{
/** Four butterflies of radix2: b times w added to a and taken from it. */
inline void fourButterflies (__m128& ar, __m128& ai, __m128& br, __m128& bi, __m128 wr, __m128 wi) noexcept
{
    const __m128 tr = _mm_sub_ps (_mm_mul_ps (wr, br), _mm_mul_ps (wi, bi));
    const __m128 ti = _mm_add_ps (_mm_mul_ps (wr, bi), _mm_mul_ps (wi, br));
    br = _mm_sub_ps (ar, tr);
    bi = _mm_sub_ps (ai, ti);
    ar = _mm_add_ps (ar, tr);
    ai = _mm_add_ps (ai, ti);
}

/** Four butterflies of span h along a block: a at p, b at q, twiddles at w. */
inline void butterfliesAlong (float* pr, float* pi, float* qr, float* qi, const float* wr, const float* wi) noexcept
{
    __m128 ar = _mm_loadu_ps (pr), ai = _mm_loadu_ps (pi), br = _mm_loadu_ps (qr), bi = _mm_loadu_ps (qi);
    fourButterflies (ar, ai, br, bi, _mm_loadu_ps (wr), _mm_loadu_ps (wi));
    _mm_storeu_ps (pr, ar);
    _mm_storeu_ps (pi, ai);
    _mm_storeu_ps (qr, br);
    _mm_storeu_ps (qi, bi);
}

/** The butterflies of span 1 (two blocks of two per four points) or 2 (one block of four) over eight points. */
inline void butterfliesInFour (float* r, float* i, const float* wr, const float* wi, int h) noexcept
{
    const __m128 r0 = _mm_loadu_ps (r), r1 = _mm_loadu_ps (r + 4), i0 = _mm_loadu_ps (i), i1 = _mm_loadu_ps (i + 4);
    __m128 ar, br, ai, bi, tr, ti;
    if (h == 1)
    {
        // Points a b a b | a b a b: the a's, then the b's.
        ar = _mm_shuffle_ps (r0, r1, _MM_SHUFFLE (2, 0, 2, 0));
        br = _mm_shuffle_ps (r0, r1, _MM_SHUFFLE (3, 1, 3, 1));
        ai = _mm_shuffle_ps (i0, i1, _MM_SHUFFLE (2, 0, 2, 0));
        bi = _mm_shuffle_ps (i0, i1, _MM_SHUFFLE (3, 1, 3, 1));
        tr = _mm_set1_ps (wr[0]);
        ti = _mm_set1_ps (wi[0]);
    }
    else
    {
        // Points a a b b | a a b b.
        ar = _mm_movelh_ps (r0, r1);
        br = _mm_movehl_ps (r1, r0);
        ai = _mm_movelh_ps (i0, i1);
        bi = _mm_movehl_ps (i1, i0);
        tr = _mm_setr_ps (wr[0], wr[1], wr[0], wr[1]);
        ti = _mm_setr_ps (wi[0], wi[1], wi[0], wi[1]);
    }
    fourButterflies (ar, ai, br, bi, tr, ti);
    if (h == 1)
    {
        _mm_storeu_ps (r, _mm_unpacklo_ps (ar, br));
        _mm_storeu_ps (r + 4, _mm_unpackhi_ps (ar, br));
        _mm_storeu_ps (i, _mm_unpacklo_ps (ai, bi));
        _mm_storeu_ps (i + 4, _mm_unpackhi_ps (ai, bi));
    }
    else
    {
        _mm_storeu_ps (r, _mm_movelh_ps (ar, br));
        _mm_storeu_ps (r + 4, _mm_movehl_ps (br, ar));
        _mm_storeu_ps (i, _mm_movelh_ps (ai, bi));
        _mm_storeu_ps (i + 4, _mm_movehl_ps (bi, ai));
    }
}
} // namespace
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
    int h = 1;
#if REAL_FFT_SSE2
    // The butterflies four at a time, each with the products and sums radix2 takes: spans of 1 and 2 pair the
    // points of neighbouring blocks, wider spans run along the block.
    if (half >= 8)
    {
        for (; h <= 2; wc += h, ws += h, h *= 2)
            for (int s = 0; s < half; s += 8)
                butterfliesInFour (xr + s, xi + s, wc, ws, h);
        for (; h < half; wc += h, ws += h, h *= 2)
            for (int s = 0; s < half; s += 2 * h)
                for (int j = 0; j < h; j += 4)
                    butterfliesAlong (xr + s + j, xi + s + j, xr + s + h + j, xi + s + h + j, wc + j, ws + j);
    }
#endif
    for (; h < half; h *= 2)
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
