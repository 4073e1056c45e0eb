/*
 * Turns a block of real samples into magnitudes with a mixed radix-4 and radix-2 transform. The
 * constructor works out everything that depends only on the size: the twiddle table, the factors,
 * the order in which samples are gathered, and one twiddle run per stage. Each transform then
 * gathers the input into the split rows re and im, runs the stages over them in place, and writes
 * the magnitudes back over the input. The SSE2 paths do the scalar loops' operations four lanes at
 * a time, so a change to one butterfly has to be made in its counterpart too.
 */
#include "dsp/StagedFft.h"

#include "dsp/FftButterflies.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Defined as 1 or 0 in both branches, so it is tested with #if and not #ifdef. MSVC does not
// define __SSE2__ for x64, hence the second condition above.
#define STAGED_FFT_SSE2 1
#else
#define STAGED_FFT_SSE2 0
#endif

namespace
{
// The framework's radix-4 butterfly over one block of 4 * length points, split rows.
void radix4Row (float* __restrict re0, float* __restrict im0, const float* __restrict t1r, const float* __restrict t1i,
                int length) noexcept
{
    // The block is four rows of length points one after another. Each output overwrites the row it
    // came from, so no second buffer is needed.
    float* __restrict r0 = re0;
    float* __restrict i0 = im0;
    float* __restrict r1 = re0 + length;
    float* __restrict i1 = im0 + length;
    float* __restrict r2 = re0 + 2 * length;
    float* __restrict i2 = im0 + 2 * length;
    float* __restrict r3 = re0 + 3 * length;
    float* __restrict i3 = im0 + 3 * length;
    // The constructor appends the twiddles for q = 1, 2 and 3 in that order, so the rows for the
    // second and third factor start length and 2 * length entries further on.
    const float* __restrict t2r = t1r + length;
    const float* __restrict t2i = t1i + length;
    const float* __restrict t3r = t1r + 2 * length;
    const float* __restrict t3i = t1i + 2 * length;
    int i = 0;
#if STAGED_FFT_SSE2
    // Four points of each row at a time, each lane the loop's own products and sums.
    for (; i + 4 <= length; i += 4)
    {
        // Complex product: (xr + i xi)(cr + i ci) has the real part xr cr - xi ci and the
        // imaginary part xr ci + xi cr.
        const auto product = [i] (const float* ar, const float* ai, const float* wr, const float* wi)
        {
            const __m128 xr = _mm_loadu_ps (ar + i), xi = _mm_loadu_ps (ai + i);
            const __m128 cr = _mm_loadu_ps (wr + i), ci = _mm_loadu_ps (wi + i);
            return std::pair { _mm_sub_ps (_mm_mul_ps (xr, cr), _mm_mul_ps (xi, ci)),
                               _mm_add_ps (_mm_mul_ps (xr, ci), _mm_mul_ps (xi, cr)) };
        };
        const auto [s0r, s0i] = product (r1, i1, t1r, t1i);
        const auto [s1r, s1i] = product (r2, i2, t2r, t2i);
        const auto [s2r, s2i] = product (r3, i3, t3r, t3i);
        const __m128 s3r = _mm_add_ps (s0r, s2r), s3i = _mm_add_ps (s0i, s2i);
        const __m128 s4r = _mm_sub_ps (s0r, s2r), s4i = _mm_sub_ps (s0i, s2i);
        // Row 0 has no twiddle. It is loaded before the first store below, because the same
        // addresses are overwritten.
        const __m128 a0r = _mm_loadu_ps (r0 + i), a0i = _mm_loadu_ps (i0 + i);
        const __m128 s5r = _mm_sub_ps (a0r, s1r), s5i = _mm_sub_ps (a0i, s1i);
        const __m128 d0r = _mm_add_ps (a0r, s1r), d0i = _mm_add_ps (a0i, s1i);
        _mm_storeu_ps (r2 + i, _mm_sub_ps (d0r, s3r));
        _mm_storeu_ps (i2 + i, _mm_sub_ps (d0i, s3i));
        _mm_storeu_ps (r0 + i, _mm_add_ps (d0r, s3r));
        _mm_storeu_ps (i0 + i, _mm_add_ps (d0i, s3i));
        // Rows 1 and 3 add and subtract -i * s4. Since -i (a + ib) = b - ia, the imaginary part
        // goes to the real row and the real part, negated, to the imaginary row. Swapping these
        // signs would give the inverse direction.
        _mm_storeu_ps (r1 + i, _mm_add_ps (s5r, s4i));
        _mm_storeu_ps (i1 + i, _mm_sub_ps (s5i, s4r));
        _mm_storeu_ps (r3 + i, _mm_sub_ps (s5r, s4i));
        _mm_storeu_ps (i3 + i, _mm_add_ps (s5i, s4r));
    }
#endif
    // With SSE2 this loop does work only for length 2, the stage that follows a radix-2 stage; the
    // greater lengths are multiples of four. Without SSE2 it does every point.
    for (; i < length; ++i)
    {
        const float s0r = r1[i] * t1r[i] - i1[i] * t1i[i];
        const float s0i = r1[i] * t1i[i] + i1[i] * t1r[i];
        const float s1r = r2[i] * t2r[i] - i2[i] * t2i[i];
        const float s1i = r2[i] * t2i[i] + i2[i] * t2r[i];
        const float s2r = r3[i] * t3r[i] - i3[i] * t3i[i];
        const float s2i = r3[i] * t3i[i] + i3[i] * t3r[i];
        const float s3r = s0r + s2r, s3i = s0i + s2i;
        const float s4r = s0r - s2r, s4i = s0i - s2i;
        const float s5r = r0[i] - s1r, s5i = i0[i] - s1i;
        const float d0r = r0[i] + s1r, d0i = i0[i] + s1i;
        r2[i] = d0r - s3r;
        i2[i] = d0i - s3i;
        r0[i] = d0r + s3r;
        i0[i] = d0i + s3i;
        r1[i] = s5r + s4i;
        i1[i] = s5i - s4r;
        r3[i] = s5r - s4i;
        i3[i] = s5i + s4r;
    }
}

// The same butterfly on four points with twiddles of one; x * (1, 0) is x but for the sign of a zero.
inline void radix4Unit (float* __restrict r, float* __restrict im) noexcept
{
    // All sums are taken before the first write, as the outputs replace the inputs. For r = 1, 2,
    // 3, 4 and im = 0: s3r = 6, s4r = -2, s5r = -2, d0r = 4, so the results are 10, -2 + 2i, -2
    // and -2 - 2i.
    const float s3r = r[1] + r[3], s3i = im[1] + im[3];
    const float s4r = r[1] - r[3], s4i = im[1] - im[3];
    const float s5r = r[0] - r[2], s5i = im[0] - im[2];
    const float d0r = r[0] + r[2], d0i = im[0] + im[2];
    r[2] = d0r - s3r;
    im[2] = d0i - s3i;
    r[0] = d0r + s3r;
    im[0] = d0i + s3i;
    r[1] = s5r + s4i;
    im[1] = s5i - s4r;
    r[3] = s5r - s4i;
    im[3] = s5i + s4r;
}
#if STAGED_FFT_SSE2
// radix4Unit on four blocks at once: the blocks' points transposed into lanes, the same sums, and back.
inline void radix4UnitFour (float* __restrict r, float* __restrict im) noexcept
{
    __m128 r0 = _mm_loadu_ps (r), r1 = _mm_loadu_ps (r + 4), r2 = _mm_loadu_ps (r + 8), r3 = _mm_loadu_ps (r + 12);
    __m128 i0 = _mm_loadu_ps (im), i1 = _mm_loadu_ps (im + 4), i2 = _mm_loadu_ps (im + 8), i3 = _mm_loadu_ps (im + 12);
    // Each register held one whole block; now r0 holds point 0 of all four blocks, r1 point 1, and
    // so on, which lets the butterfly run without shuffles.
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    _MM_TRANSPOSE4_PS (i0, i1, i2, i3);
    const __m128 s3r = _mm_add_ps (r1, r3), s3i = _mm_add_ps (i1, i3);
    const __m128 s4r = _mm_sub_ps (r1, r3), s4i = _mm_sub_ps (i1, i3);
    const __m128 s5r = _mm_sub_ps (r0, r2), s5i = _mm_sub_ps (i0, i2);
    const __m128 d0r = _mm_add_ps (r0, r2), d0i = _mm_add_ps (i0, i2);
    r2 = _mm_sub_ps (d0r, s3r);
    i2 = _mm_sub_ps (d0i, s3i);
    r0 = _mm_add_ps (d0r, s3r);
    i0 = _mm_add_ps (d0i, s3i);
    r1 = _mm_add_ps (s5r, s4i);
    i1 = _mm_sub_ps (s5i, s4r);
    r3 = _mm_sub_ps (s5r, s4i);
    i3 = _mm_add_ps (s5i, s4r);
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    _MM_TRANSPOSE4_PS (i0, i1, i2, i3);
    _mm_storeu_ps (r, r0);
    _mm_storeu_ps (r + 4, r1);
    _mm_storeu_ps (r + 8, r2);
    _mm_storeu_ps (r + 12, r3);
    _mm_storeu_ps (im, i0);
    _mm_storeu_ps (im + 4, i1);
    _mm_storeu_ps (im + 8, i2);
    _mm_storeu_ps (im + 12, i3);
}
#endif
} // namespace

// Prepares all tables and the scratch, so that the transform itself allocates nothing. An order
// outside 1 .. 16 is clamped, so the size lies between 2 and 65536.
StagedFft::StagedFft (int order)
{
    order = std::clamp (order, 1, 16);
    size = 1 << order;

    // The framework's table, built the same way.
    std::vector<std::complex<float>> table ((size_t) size);
    const double factor = -2.0 * 3.141592653589793238462643383279502884 / (double) size;
    if (size <= 4)
    {
        for (int i = 0; i < size; ++i)
            table[(size_t) i] = { (float) std::cos (i * factor), (float) std::sin (i * factor) };
    }
    else
    {
        // Only the first quarter is computed. The second is the first turned by -90 degrees, (re,
        // im) becoming (im, -re), so both quarters share the same rounded values.
        for (int i = 0; i < size / 4; ++i)
            table[(size_t) i] = { (float) std::cos (i * factor), (float) std::sin (i * factor) };
        for (int i = size / 4; i < size / 2; ++i)
        {
            const auto other = table[(size_t) (i - size / 4)];
            table[(size_t) i] = { other.imag(), -other.real() };
        }
        // Has to be set before the loop below, whose first step reads this very entry. That loop
        // mirrors the first half: for size 8, entry 6 is the conjugate of entry 2.
        table[(size_t) size / 2] = { -1.0f, 0.0f };
        for (int i = size / 2; i < size; ++i)
            table[(size_t) i] = std::conj (table[(size_t) (size / 2 - (i - size / 2))]);
    }

    // Factors outermost first: fours while they divide, then a two.
    struct Factor
    {
        int radix, length;
    };
    std::vector<Factor> factors;
    // Size 32 gives { 4, 8 }, { 4, 2 }, { 2, 1 } and size 16 gives { 4, 4 }, { 4, 1 }. A two can
    // only come last, with length 1, and only for odd orders.
    for (int n = size; n > 1;)
    {
        const int radix = n % 4 == 0 ? 4 : 2;
        n /= radix;
        factors.push_back ({ radix, n });
    }

    // Where each position's sample comes from, as the framework's recursion copies them.
    source.assign ((size_t) size, 0);
    // A std::function because the lambda calls itself. For size 8 the outer level splits the input
    // into four pairs at stride 4, so source becomes 0, 4, 1, 5, 2, 6, 3, 7.
    std::function<void (int, int, int, size_t)> place = [&] (int in, int out, int stride, size_t level)
    {
        const auto f = factors[level];
        for (int i = 0; i < f.radix; ++i)
        {
            if (f.length == 1)
                source[(size_t) (out + i)] = in + stride * i;
            else
                place (in + stride * i, out + i * f.length, stride * f.radix, level + 1);
        }
    };
    place (0, 0, 1, 0);

    // Stride of a level: the product of the radices outside it.
    int stride = 1;
    std::vector<Stage> outerFirst;
    for (const auto& f : factors)
    {
        // The start is kept as an offset, taken before this stage's entries are appended; a
        // pointer would dangle when the vectors grow.
        Stage s { f.radix, f.length, twRe.size() };
        for (int q = 1; q < f.radix; ++q)
            for (int i = 0; i < f.length; ++i)
            {
                const auto& w = table[(size_t) ((q * stride * i) % size)];
                twRe.push_back (w.real());
                twIm.push_back (w.imag());
            }
        outerFirst.push_back (s);
        stride *= f.radix;
    }
    // The innermost stage runs first, since each stage combines the shorter transforms that the
    // one before it has finished.
    stages.assign (outerFirst.rbegin(), outerFirst.rend());

    re.resize ((size_t) size);
    im.resize ((size_t) size);
}

void StagedFft::performFrequencyOnlyForwardTransform (float* data) noexcept
{
    float* const xr = re.data();
    float* const xi = im.data();
    // The input is copied out completely before anything is written to data, which is what allows
    // the magnitudes to replace it.
    for (int n = 0; n < size; ++n)
    {
        xr[n] = data[source[(size_t) n]];
        xi[n] = 0.0f;
    }

    for (const auto& stage : stages)
    {
        const int length = stage.length;
        const int block = stage.radix * length;
        const float* t1r = twRe.data() + stage.twiddleStart;
        const float* t1i = twIm.data() + stage.twiddleStart;
        if (stage.radix == 2)
        {
            for (int b = 0; b < size; b += block)
            {
                // The framework's products and sums, in its order but for two that commute exactly.
                fftbutterflies::radix2 (xr + b, xi + b, xr + b + length, xi + b + length, t1r, t1i, length);
            }
            continue;
        }

        if (length == 1)
        {
            // Twiddles of one: the products are the samples themselves.
            int b = 0;
#if STAGED_FFT_SSE2
            // Four blocks of four points per step. A radix-4 stage of length 1 occurs for sizes 4,
            // 16, 64 and so on, so only size 4 is left to the loop below.
            for (; b + 16 <= size; b += 16)
                radix4UnitFour (xr + b, xi + b);
#endif
            for (; b < size; b += 4)
                radix4Unit (xr + b, xi + b);
            continue;
        }
        for (int b = 0; b < size; b += block)
            radix4Row (xr + b, xi + b, t1r, t1i, length);
    }

    // A real input has a mirrored upper half, so bins 0 .. N / 2 are enough: 5 of them for size 8.
    const int limit = size / 2 + 1;
    int k = 0;
#if STAGED_FFT_SSE2
    // The library's hypotf of finite parts: the root of the sum of squares in double, rounded once to float.
    for (; k + 4 <= limit; k += 4)
    {
        // x - x is zero for a finite x and NaN for an infinity or a NaN, so one unordered compare
        // finds any such part among the four bins. Those groups go through std::abs, which gives
        // infinity for an infinite part even beside a NaN, where the plain root would give NaN.
        const __m128 r = _mm_loadu_ps (xr + k), i = _mm_loadu_ps (xi + k);
        if (_mm_movemask_ps (_mm_cmpunord_ps (_mm_sub_ps (r, r), _mm_sub_ps (i, i))) != 0)
        {
            for (int j = k; j < k + 4; ++j)
                data[j] = std::abs (std::complex<float> (xr[j], xi[j]));
            continue;
        }
        const auto magnitudes = [] (__m128 a, __m128 b)
        {
            // Converts the two low lanes only. The square of the largest float is about 1.2e77,
            // well within double, so no scaling is needed against overflow.
            const __m128d ad = _mm_cvtps_pd (a), bd = _mm_cvtps_pd (b);
            return _mm_cvtpd_ps (_mm_sqrt_pd (_mm_add_pd (_mm_mul_pd (ad, ad), _mm_mul_pd (bd, bd))));
        };
        const __m128 low = magnitudes (r, i);
        const __m128 high = magnitudes (_mm_movehl_ps (r, r), _mm_movehl_ps (i, i));
        _mm_storeu_ps (data + k, _mm_movelh_ps (low, high));
    }
#endif
    // With SSE2 and size 8 or more this is just the last bin, N / 2.
    for (; k < limit; ++k)
        data[k] = std::abs (std::complex<float> (xr[k], xi[k]));
    std::memset (data + limit, 0, sizeof (float) * (size_t) (2 * size - limit));
}
