// The character kernels' pass, compiled once per instruction set: CharacterKernelsAvx512.cpp
// builds it for AVX-512 (sixteen lanes), CharacterKernelsAvx2.cpp for AVX2 (eight),
// CharacterKernelsPortable.cpp for any CPU (eight), each into its own unnamed namespace so the
// builds never share a symbol. It calls no inline function of another header (an out-of-line
// copy could come from a vector build) and reads the tables through TableView.
//
// A pass works in chunks: the followers (envelopes, peak hold, band filters), whose every
// sample depends on the one before, run sample by sample for both channels at once, and
// alongside them the DC blocker over the previous chunk's output; then the shaping, which
// depends only on the followers' values, runs a vector of samples at a time. While the pass's
// values (headroom, input heat, texture) move, each chunk first takes their course sample by
// sample from KernelCourse::at, which is out of line. All builds keep
// multiplications and additions apart (no fused multiply-add), so every step rounds as the
// scalar formulas do and the output is theirs to the bit, but for tanh, which is an
// approximation of its own within about a unit in the last place. Lane by lane every build
// takes the same steps, so their outputs are one another's to the bit.
#pragma once

#include "CharacterKernelPasses.h"

#if defined(__AVX2__) || defined(__AVX512F__)
 #include <immintrin.h>
#endif

#if defined(__GNUC__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

#define ZARVEK_LANES_INLINE inline __attribute__ ((always_inline))

namespace zarvek::pre::kernels
{
namespace
{
#if defined(__AVX512F__)
    constexpr int width = 16;
#else
    constexpr int width = 8;
#endif
    constexpr int vectorBytes = width * static_cast<int> (sizeof (float));
    typedef float Vec __attribute__ ((vector_size (vectorBytes)));
    /** Comparison results (all bits set or none) and table indices. */
    typedef int Lanes __attribute__ ((vector_size (vectorBytes)));
    /** Oversampled samples per chunk: the followers' values of a chunk stay in the first-level cache. */
    constexpr int chunkLength = 128;

    constexpr float envelopeFloorDb = -120.0f;
    /** The heat rises over 36 dB of envelope from -15 dBFS ((envDb - 12) + 27). */
    constexpr float heatOffsetDb = -12.0f + 27.0f;
    constexpr float heatRangeDb = 36.0f;

    // Lane helpers. Minimum and maximum keep std::min and std::max's choice of
    // operand, so NaN and signed zeros come out as in the scalar formulas.

    ZARVEK_LANES_INLINE Vec splat (float value) noexcept { return Vec {} + value; }
    ZARVEK_LANES_INLINE Lanes splatLanes (int value) noexcept { return Lanes {} + value; }

    ZARVEK_LANES_INLINE Vec load (const float* p) noexcept
    {
        Vec v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    ZARVEK_LANES_INLINE void store (float* p, Vec v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }

    ZARVEK_LANES_INLINE Vec maxOf (Vec a, Vec b) noexcept { return a < b ? b : a; }
    ZARVEK_LANES_INLINE Vec minOf (Vec a, Vec b) noexcept { return b < a ? b : a; }
    ZARVEK_LANES_INLINE Vec clampBetween (Vec x, float low, float high) noexcept { return minOf (maxOf (x, splat (low)), splat (high)); }
    ZARVEK_LANES_INLINE Vec clamp01 (Vec x) noexcept { return clampBetween (x, 0.0f, 1.0f); }

    ZARVEK_LANES_INLINE Vec smoothStep01 (Vec x) noexcept
    {
        const Vec s = clamp01 (x);
        return s * s * (3.0f - 2.0f * s);
    }

    ZARVEK_LANES_INLINE Vec absOf (Vec x) noexcept { return (Vec) ((Lanes) x & 0x7fffffff); }
    ZARVEK_LANES_INLINE Lanes isFinite (Vec x) noexcept { return ((Lanes) x & 0x7f800000) != 0x7f800000; }
    ZARVEK_LANES_INLINE Vec cleaned (Vec x) noexcept { return isFinite (x) ? x : Vec {}; }

    /** Toward zero, as a static_cast does. */
    ZARVEK_LANES_INLINE Lanes truncated (Vec x) noexcept { return __builtin_convertvector (x, Lanes); }
    ZARVEK_LANES_INLINE Vec toFloat (Lanes x) noexcept { return __builtin_convertvector (x, Vec); }

    ZARVEK_LANES_INLINE bool anyOf (Lanes mask) noexcept
    {
#if defined(__AVX512F__)
        return _mm512_test_epi32_mask ((__m512i) mask, (__m512i) mask) != 0;
#elif defined(__AVX2__)
        return _mm256_movemask_ps ((__m256) mask) != 0;
#else
        int any = 0;
        for (int lane = 0; lane < width; ++lane)
            any |= mask[lane];
        return any != 0;
#endif
    }

#if defined(__AVX512F__)
    /** base[index] and base[index + 1] of each lane: both floats of a lane are one
        eight-byte element of two gathers (lanes 0-7, 8-15), split into the two vectors by
        permutes; half the elements of two float gathers. */
    ZARVEK_LANES_INLINE void gatherPairs (const float* base, Lanes index, Vec& first, Vec& second) noexcept
    {
        constexpr int floatBytes = sizeof (float);
        constexpr __mmask8 allElements = 0xff;
        // Halves and gathers written without the intrinsics' undefined sources, which
        // GCC 12 reports as read uninitialised.
        __m256i lowAt, highAt;
        __builtin_memcpy (&lowAt, &index, sizeof (lowAt));
        __builtin_memcpy (&highAt, reinterpret_cast<const char*> (&index) + sizeof (lowAt), sizeof (highAt));
        const __m512d none = _mm512_setzero_pd();
        const __m512 low = _mm512_castpd_ps (_mm512_mask_i32gather_pd (none, allElements, lowAt, base, floatBytes));
        const __m512 high = _mm512_castpd_ps (_mm512_mask_i32gather_pd (none, allElements, highAt, base, floatBytes));
        const __m512i evens = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i odds = _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        first = (Vec) _mm512_permutex2var_ps (low, evens, high);
        second = (Vec) _mm512_permutex2var_ps (low, odds, high);
    }
#endif

    /** base[index] and base[index + 1] of each lane: on AVX2 one small load per lane
        and a transpose, cheaper than two gathers. */
    ZARVEK_LANES_INLINE void fetchPairs (const float* base, Lanes index, Vec& first, Vec& second) noexcept
    {
#if defined(__AVX512F__)
        gatherPairs (base, index, first, second);
#elif defined(__AVX2__)
        alignas (32) int at[width];
        __builtin_memcpy (at, &index, sizeof (at));
        // The low pair is copied out as a double rather than read through a double pointer:
        // two floats need not sit on an eight-byte boundary. The same single load either way.
        const auto pair = [base] (int i, int j)
        {
            double low;
            __builtin_memcpy (&low, base + i, sizeof (low));
            return _mm_loadh_pi (_mm_castpd_ps (_mm_set_sd (low)), reinterpret_cast<const __m64*> (base + j));
        };
        const __m256 lanes0145 = _mm256_insertf128_ps (_mm256_castps128_ps256 (pair (at[0], at[1])), pair (at[4], at[5]), 1);
        const __m256 lanes2367 = _mm256_insertf128_ps (_mm256_castps128_ps256 (pair (at[2], at[3])), pair (at[6], at[7]), 1);
        first = (Vec) _mm256_shuffle_ps (lanes0145, lanes2367, 0x88);
        second = (Vec) _mm256_shuffle_ps (lanes0145, lanes2367, 0xdd);
#else
        for (int lane = 0; lane < width; ++lane)
        {
            first[lane] = base[index[lane]];
            second[lane] = base[index[lane] + 1];
        }
#endif
    }

    /** Points index and index + 1 of a Hermite table, each lane's four floats
        loaded at once and transposed. */
    struct HermiteStep
    {
        Vec v0, s0, v1, s1;
    };

    ZARVEK_LANES_INLINE HermiteStep fetchHermite (const HermitePoint* points, Lanes index) noexcept
    {
        const auto* base = reinterpret_cast<const float*> (points);
#if defined(__AVX512F__)
        // A point is two floats: value and slope.
        HermiteStep step;
        gatherPairs (base, index * 2, step.v0, step.s0);
        gatherPairs (base, index * 2 + 2, step.v1, step.s1);
        return step;
#elif defined(__AVX2__)
        alignas (32) int at[width];
        const Lanes offset = index * 2;
        __builtin_memcpy (at, &offset, sizeof (at));
        const auto halves = [base, &at] (int low, int high)
        { return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (base + at[low])), _mm_loadu_ps (base + at[high]), 1); };
        const __m256 r0 = halves (0, 4), r1 = halves (1, 5), r2 = halves (2, 6), r3 = halves (3, 7);
        const __m256 t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
        return { (Vec) _mm256_shuffle_ps (t0, t2, 0x44), (Vec) _mm256_shuffle_ps (t0, t2, 0xee), (Vec) _mm256_shuffle_ps (t1, t3, 0x44),
                 (Vec) _mm256_shuffle_ps (t1, t3, 0xee) };
#else
        HermiteStep step;
        for (int lane = 0; lane < width; ++lane)
        {
            const float* point = base + 2 * index[lane];
            step.v0[lane] = point[0];
            step.s0[lane] = point[1];
            step.v1[lane] = point[2];
            step.s1[lane] = point[3];
        }
        return step;
#endif
    }

    ZARVEK_LANES_INLINE Vec squareRoot (Vec x) noexcept
    {
#if defined(__AVX512F__)
        constexpr __mmask16 allLanes = 0xffff;
        // The zeroing form: the plain one's undefined source reads as uninitialised to GCC 12.
        return (Vec) _mm512_maskz_sqrt_ps (allLanes, (__m512) x);
#elif defined(__AVX2__)
        return (Vec) _mm256_sqrt_ps ((__m256) x);
#else
        Vec v;
        for (int lane = 0; lane < width; ++lane)
            v[lane] = __builtin_sqrtf (x[lane]);
        return v;
#endif
    }

    /** e^x to about one unit in the last place, for x up to 88 (beyond, the largest float). */
    ZARVEK_LANES_INLINE Vec expOf (Vec x) noexcept
    {
        constexpr float largest = 88.3762626647949f;
        const Vec v = minOf (x, splat (largest));
        const Vec scaled = v * 1.44269504088896341f + 0.5f; // log2 e
        Lanes whole = truncated (scaled);
        whole += toFloat (whole) > scaled; // floor below 0
        const Vec octaves = toFloat (whole);
        // v minus octaves x ln 2, with ln 2 split in two for precision.
        Vec r = v - octaves * 0.693359375f;
        r = r - octaves * -2.12194440e-4f;
        Vec y = r * 1.9875691500e-4f + 1.3981999507e-3f;
        y = y * r + 8.3334519073e-3f;
        y = y * r + 4.1665795894e-2f;
        y = y * r + 1.6666665459e-1f;
        y = y * r + 5.0000001201e-1f;
        y = y * (r * r) + r + 1.0f;
        return y * (Vec) ((whole + 127) << 23);
    }

    /** tanh within about a unit in the last place: a rational function below
        0.625, (e^2|x| - 1) / (e^2|x| + 1) above, where no cancellation is left;
        one division either way. */
    ZARVEK_LANES_INLINE Vec tanhOf (Vec x) noexcept
    {
        constexpr float rationalLimit = 0.625f;
        const Vec magnitude = absOf (x);
        const Lanes small = magnitude < rationalLimit;

        Vec numerator {}, denominator {};
        if (anyOf (small))
        {
            const Vec v = clampBetween (x, -rationalLimit, rationalLimit);
            const Vec v2 = v * v;
            Vec p = v2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
            p = v2 * p + -8.60467152213735e-11f;
            p = v2 * p + 5.12229709037114e-08f;
            p = v2 * p + 1.48572235717979e-05f;
            p = v2 * p + 6.37261928875436e-04f;
            p = v2 * p + 4.89352455891786e-03f;
            Vec q = v2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
            q = v2 * q + 2.26843463243900e-03f;
            q = v2 * q + 4.89352518554385e-03f;
            numerator = v * p;
            denominator = q;
        }
        if (anyOf (~small))
        {
            const Vec e = expOf (2.0f * magnitude);
            const Vec signBit = (Vec) ((Lanes) x & static_cast<int> (0x80000000u));
            numerator = small ? numerator : (Vec) ((Lanes) (e - 1.0f) | (Lanes) signBit);
            denominator = small ? denominator : e + 1.0f;
        }
        // Below 0.0004, tanh x is x in single precision.
        return magnitude < 0.0004f ? x : numerator / denominator;
    }

    // The lanes the tables do not cover, computed exactly: rare, so kept out of
    // the vector code's way.

    __attribute__ ((noinline, cold)) void exactPowerCurve (Vec& result, Vec t, Lanes lanes, float exponent) noexcept
    {
        for (int lane = 0; lane < width; ++lane)
            if (lanes[lane])
                result[lane] = __builtin_powf (t[lane], exponent);
    }

    __attribute__ ((noinline, cold)) void exactGainToDb (Vec& result, Vec a, Lanes lanes, float floor) noexcept
    {
        for (int lane = 0; lane < width; ++lane)
            if (lanes[lane])
            {
                const float exact = 20.0f * __builtin_log10f (a[lane]);
                result[lane] = exact < floor ? floor : exact;
            }
    }

    __attribute__ ((noinline, cold)) void exactDbToGain (Vec& result, Vec db, Lanes lanes) noexcept
    {
        for (int lane = 0; lane < width; ++lane)
            if (lanes[lane])
                result[lane] = __builtin_powf (10.0f, db[lane] * 0.05f);
    }

    /** Cubic Hermite step between points i and i + 1, f in 0..1. */
    ZARVEK_LANES_INLINE Vec hermite (const HermitePoint* points, Lanes index, Vec f) noexcept
    {
        const auto [v0, s0, v1, s1] = fetchHermite (points, index);
        const Vec rise = v1 - v0;
        return (((s1 + s0 - 2.0f * rise) * f + (3.0f * rise - 2.0f * s0 - s1)) * f + s0) * f + v0;
    }

    /** A Chebyshev shaper table at x; outside -1..1 the value at the nearer end.
        The position (x + 1) x 8192 is split into whole and fraction exactly. */
    ZARVEK_LANES_INLINE Vec lookupShaper (const HermitePoint* points, Vec x) noexcept
    {
        constexpr int lastStart = 16383;
        constexpr float pointsPerUnit = 8192.0f;
        const Vec clamped = x < 1.0f ? (x > -1.0f ? x : splat (-1.0f)) : splat (1.0f);
        const Vec scaled = clamped * pointsPerUnit;
        Lanes whole = truncated (scaled);
        whole += toFloat (whole) > scaled; // floor below 0
        Vec fraction = scaled - toFloat (whole);
        Lanes index = whole + static_cast<int> (pointsPerUnit);
        const Lanes atEnd = index > lastStart;
        index = atEnd ? splatLanes (lastStart) : index;
        fraction = atEnd ? splat (1.0f) : fraction;
        return hermite (points, index, fraction);
    }

    /** t^p of a power-curve table; 0 at or below 0, 1 at or above 1, exact below the first step. */
    ZARVEK_LANES_INLINE Vec lookupPowerCurve (const PowerCurveView& curve, Vec t) noexcept
    {
        constexpr float pointsPerUnit = 4096.0f;
        const Lanes positive = t > 0.0f;
        const Lanes belowOne = t < 1.0f;
        const Lanes belowTable = positive & (t < 1.0f / pointsPerUnit);
        const Lanes inTable = positive & belowOne & ~belowTable;

        Vec result = splat (1.0f);
        if (anyOf (inTable))
        {
            const Vec position = (inTable ? t : splat (0.5f)) * pointsPerUnit;
            const Lanes index = truncated (position);
            result = belowOne ? hermite (curve.points, index, position - toFloat (index)) : result;
        }
        if (anyOf (belowTable))
            exactPowerCurve (result, t, belowTable, curve.exponent);
        return positive ? result : Vec {};
    }

    /** Linear interpolation in a measured table, one point per dB. Where every
        lane lies within the table's flat start the value is its first point,
        which the interpolation would give to the bit. */
    ZARVEK_LANES_INLINE Vec interpolateLevels (const LevelTableView& table, Vec x) noexcept
    {
        const int last = table.last;
        const Vec clamped = x > 0.0f ? minOf (x, splat (static_cast<float> (last))) : Vec {};
        if (! anyOf (clamped >= static_cast<float> (table.flatPoints - 1)))
            return splat (table.points[0]);
        const Lanes index = truncated (clamped);
        // The last point has no next one: its pair starts a point earlier.
        const Lanes atLast = index == last;
        Vec low, high;
        fetchPairs (table.points, atLast ? splatLanes (last - 1) : index, low, high);
        return atLast ? high : low + (high - low) * (clamped - toFloat (index));
    }

    /** fastGainToDb: one table step on the mantissa plus the exponent's octaves. */
    ZARVEK_LANES_INLINE Vec gainToDb (Vec a, float floor, const float* decibels) noexcept
    {
        constexpr float decibelsPerOctave = 6.0206f;
        constexpr int exponentBias = 127;
        const Lanes bits = (Lanes) a;
        const Lanes exponent = (bits >> 23) & 0xff;
        const Lanes index = (bits >> 12) & 0x7ff;
        const Vec fraction = toFloat (bits & 0xfff) * (1.0f / 4096.0f);
        Vec low, high;
        fetchPairs (decibels, index, low, high);
        const Vec db = low + (high - low) * fraction + toFloat (exponent - exponentBias) * decibelsPerOctave;
        Vec result = maxOf (db, splat (floor));

        const Lanes positive = a > 0.0f;
        const Lanes subnormalOrInfinite = positive & ((exponent == 0) | (exponent == 0xff));
        if (anyOf (subnormalOrInfinite))
            exactGainToDb (result, a, subnormalOrInfinite, floor);
        return positive ? result : splat (floor);
    }

    /** fastDbToGain: the table from 0 to -6 dB, the exact power below, 0 at -100 dB. */
    ZARVEK_LANES_INLINE Vec dbToGain (Vec db, const float* gains) noexcept
    {
        // 0 dB (either sign) reads the table's first point, unity, to the bit.
        if (! anyOf (db != 0.0f))
            return splat (1.0f);
        constexpr float stepsPerDb = 341.33334f;
        constexpr int lastStart = 2047;
        const Lanes inTable = (db >= -6.0f) & (db <= 0.0f);
        const Vec position = (inTable ? -db : Vec {}) * stepsPerDb;
        const Lanes whole = truncated (position);
        const Lanes index = lastStart < whole ? splatLanes (lastStart) : whole;
        Vec low, high;
        fetchPairs (gains, index, low, high);
        Vec result = inTable ? low + (high - low) * (position - toFloat (index)) : Vec {};

        const Lanes exact = ~inTable & (db > -100.0f);
        if (anyOf (exact))
            exactDbToGain (result, db, exact);
        return result;
    }

    /** A character's saturation constants, with the reciprocals of its norm and range. */
    struct SaturationDrive
    {
        float drive, bias, asymmetryWeight, bias0, inverseNorm, inverseRange;

        explicit SaturationDrive (const CharacterDrive& d) noexcept
            : drive (d.drive), bias (d.bias), asymmetryWeight (d.asymmetryWeight), bias0 (d.bias0), inverseNorm (1.0f / d.norm),
              inverseRange (1.0f / d.range)
        {
        }
    };

    /** characterSaturate: below an audible amount the input passes unchanged. */
    ZARVEK_LANES_INLINE Vec saturate (Vec x, Vec amount, const SaturationDrive& drive) noexcept
    {
        const Vec s = smoothStep01 (amount);
        const Lanes passes = s <= 1.0e-6f;
        if (! anyOf (~passes))
            return x;
        const Vec symmetric = tanhOf (drive.drive * x) * drive.inverseNorm;
        const Vec asymmetric = (tanhOf ((x + drive.bias) * drive.drive) - drive.bias0) * drive.inverseRange;
        const Vec y = clampBetween ((asymmetric - symmetric) * drive.asymmetryWeight + symmetric, -1.35f, 1.35f);
        return passes ? x : (y - x) * s + x;
    }

    ZARVEK_LANES_INLINE Vec blendedShapers (const HermitePoint* a, const HermitePoint* b, Vec t, Vec weight) noexcept
    {
        const Vec valueA = lookupShaper (a, t);
        // Where the weight is 0 the blend is valueA itself.
        if (! anyOf (weight != 0.0f))
            return valueA;
        return (lookupShaper (b, t) - valueA) * weight + valueA;
    }

    ZARVEK_LANES_INLINE Vec chebyshev2 (Vec t) noexcept { return 2.0f * t * t - 1.0f; }
    ZARVEK_LANES_INLINE Vec chebyshev3 (Vec t) noexcept { return (4.0f * t * t - 3.0f) * t; }
    ZARVEK_LANES_INLINE Vec chebyshev5 (Vec t) noexcept
    {
        const Vec t2 = t * t;
        return ((16.0f * t2 - 20.0f) * t2 + 5.0f) * t;
    }
    ZARVEK_LANES_INLINE Vec chebyshev7 (Vec t) noexcept
    {
        const Vec t2 = t * t;
        return (((64.0f * t2 - 112.0f) * t2 + 56.0f) * t2 - 7.0f) * t;
    }

    // The followers, sample by sample, both channels side by side: lanes 0 and 1
    // of a Quad are the two channels' values of one follower, lanes 2 and 3 the
    // two channels' values of another that has the same formula. Lane by lane
    // the arithmetic is the scalar formulas'.

    typedef float Quad __attribute__ ((vector_size (16)));
    typedef int QuadLanes __attribute__ ((vector_size (16)));

    /** What the followers leave for the shaping of one chunk of one channel. */
    struct Chunk
    {
        alignas (vectorBytes) float x[chunkLength];
        alignas (vectorBytes) float envelope[chunkLength];
        alignas (vectorBytes) float peak[chunkLength];
        alignas (vectorBytes) float slowEnvelope[chunkLength];
        alignas (vectorBytes) float smoothed[chunkLength];
        alignas (vectorBytes) float lowEnvelope[chunkLength];
        alignas (vectorBytes) float midEnvelope[chunkLength];
        alignas (vectorBytes) float mid[chunkLength];
        alignas (vectorBytes) float low2[chunkLength];
        alignas (vectorBytes) float trLevel[chunkLength];
        alignas (vectorBytes) float trPeak[chunkLength];
        alignas (vectorBytes) float trLow2[chunkLength];
        /** The kernel's output, before the DC blocker. */
        alignas (vectorBytes) float y[chunkLength];
    };

    ZARVEK_LANES_INLINE Quad quad (float a, float b, float c, float d) noexcept { return Quad { a, b, c, d }; }
    /** Lanes 0 and 1 (or 2 and 3) of a Quad into the channels' fields at sample i. */
    using ChunkField = float (Chunk::*)[chunkLength];

    template <int numChannels, int firstLane = 0>
    ZARVEK_LANES_INLINE void storeChannels (Chunk* chunks, ChunkField field, int i, Quad v) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
            (chunks[ch].*field)[i] = v[firstLane + ch];
    }
    ZARVEK_LANES_INLINE Quad quadMax (Quad a, Quad b) noexcept { return a < b ? b : a; }

    /** follow (state, input) = (state - input) x (state < input ? attack : release) + input,
        which with equal coefficients is a plain one-pole. */
    ZARVEK_LANES_INLINE Quad follow (Quad state, Quad input, Quad attack, Quad release) noexcept
    {
        return (state - input) * (state < input ? attack : release) + input;
    }

    /** All followers of a pass, both channels. */
    struct Followers
    {
        Quad envelopeLow1;          ///< envelope (follower of |x|), low1 (28 Hz one-pole of x)
        Quad smoothedMid;           ///< smoothed (6.5 ms one-pole of x), mid (1800 Hz one-pole of x)
        Quad peakTrPeak;            ///< peak hold of |x|, "TR"'s peak hold of its raised signal
        Quad lowEnvelopeLow2;       ///< follower of |low1|, 28 Hz one-pole of low1
        Quad midEnvelopeSlow;       ///< follower of |mid|, slow follower of the envelope
        Quad trLevelTrLow1;         ///< "TR"'s level of its raised signal, its 180 Hz one-pole
        Quad trLow2;                ///< "TR"'s 180 Hz one-pole of trLow1, lanes 0 and 1
        Quad dcIn, dcOut;           ///< the DC blocker, lanes 0 and 1
    };

    Followers loadFollowers (const CharacterKernelState* s, int numChannels) noexcept
    {
        const auto& a = s[0];
        const auto& b = s[numChannels - 1];
        return { quad (a.envelope, b.envelope, a.low1, b.low1),
                 quad (a.smoothed, b.smoothed, a.mid, b.mid),
                 quad (a.peak, b.peak, a.trPeak, b.trPeak),
                 quad (a.lowEnvelope, b.lowEnvelope, a.low2, b.low2),
                 quad (a.midEnvelope, b.midEnvelope, a.slowEnvelope, b.slowEnvelope),
                 quad (a.trLevel, b.trLevel, a.trLow1, b.trLow1),
                 quad (a.trLow2, b.trLow2, 0.0f, 0.0f),
                 quad (a.dcIn, b.dcIn, 0.0f, 0.0f),
                 quad (a.dcOut, b.dcOut, 0.0f, 0.0f) };
    }

    void storeFollowers (const Followers& f, CharacterKernelState* s, int numChannels) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = s[ch];
            state.envelope = f.envelopeLow1[ch];
            state.low1 = f.envelopeLow1[ch + 2];
            state.smoothed = f.smoothedMid[ch];
            state.mid = f.smoothedMid[ch + 2];
            state.peak = f.peakTrPeak[ch];
            state.trPeak = f.peakTrPeak[ch + 2];
            state.lowEnvelope = f.lowEnvelopeLow2[ch];
            state.low2 = f.lowEnvelopeLow2[ch + 2];
            state.midEnvelope = f.midEnvelopeSlow[ch];
            state.slowEnvelope = f.midEnvelopeSlow[ch + 2];
            state.trLevel = f.trLevelTrLow1[ch];
            state.trLow1 = f.trLevelTrLow1[ch + 2];
            state.trLow2 = f.trLow2[ch];
            state.dcIn = f.dcIn[ch];
            state.dcOut = f.dcOut[ch];
        }
    }

    /** The coefficients of each Quad of Followers, lane by lane. */
    struct FollowerCoefficients
    {
        Quad attackLow1, releaseLow1;     // envelope's attack and release; pole28 twice
        Quad smoothedMid;                 // smoothCoef, pole1800
        Quad peakDecay;
        Quad attackSlow, releaseSlow;     // midEnvelope's attack and release; slowCoef twice
        Quad attackTr, releaseTr;         // trLevel's attack and release; pole180 twice
        Quad pole180;

        explicit FollowerCoefficients (const KernelCoefficients& c) noexcept
            : attackLow1 (quad (c.attack, c.attack, c.pole28, c.pole28)),
              releaseLow1 (quad (c.release, c.release, c.pole28, c.pole28)),
              smoothedMid (quad (c.smoothCoef, c.smoothCoef, c.pole1800, c.pole1800)),
              peakDecay (quad (c.peakDecay, c.peakDecay, c.peakDecay, c.peakDecay)),
              attackSlow (quad (c.attack, c.attack, c.slowCoef, c.slowCoef)),
              releaseSlow (quad (c.release, c.release, c.slowCoef, c.slowCoef)),
              attackTr (quad (c.trAttack, c.trAttack, c.pole180, c.pole180)),
              releaseTr (quad (c.release, c.release, c.pole180, c.pole180)),
              pole180 (quad (c.pole180, c.pole180, c.pole180, c.pole180))
        {
        }
    };

    /** One sample of both channels; x holds them in lanes 0 and 1 and again in 2 and 3. */
    template <bool transformer>
    ZARVEK_LANES_INLINE void followSample (Followers& f, Quad x, float gain, const FollowerCoefficients& c) noexcept
    {
        const QuadLanes lowLanesMagnitude { 0x7fffffff, 0x7fffffff, -1, -1 };
        const Quad magnitude = (Quad) ((QuadLanes) x & 0x7fffffff);
        const Quad magnitudeThenX = __builtin_shuffle (magnitude, x, QuadLanes { 0, 1, 6, 7 });

        f.envelopeLow1 = follow (f.envelopeLow1, magnitudeThenX, c.attackLow1, c.releaseLow1);
        f.smoothedMid = (f.smoothedMid - x) * c.smoothedMid + x;

        Quad peakInput = magnitude;
        if constexpr (transformer)
        {
            const Quad xg = x * gain;
            const Quad levelInput = __builtin_shuffle ((Quad) ((QuadLanes) xg & 0x7fffffff), xg, QuadLanes { 0, 1, 6, 7 });
            const Quad level = f.trLevelTrLow1;
            const Quad coefficient = levelInput > level ? c.attackTr : c.releaseTr;
            f.trLevelTrLow1 = (1.0f - coefficient) * levelInput + coefficient * level;
            f.trLow2 = (1.0f - c.pole180) * __builtin_shuffle (f.trLevelTrLow1, QuadLanes { 2, 3, 2, 3 }) + c.pole180 * f.trLow2;
            peakInput = __builtin_shuffle (magnitude, levelInput, QuadLanes { 0, 1, 4, 5 });
        }
        const Quad peaks = quadMax (f.peakTrPeak * c.peakDecay, peakInput);
        // "TR"'s own followers move only while it runs.
        f.peakTrPeak = transformer ? peaks : __builtin_shuffle (peaks, f.peakTrPeak, QuadLanes { 0, 1, 6, 7 });

        const Quad low1 = __builtin_shuffle (f.envelopeLow1, QuadLanes { 2, 3, 2, 3 });
        f.lowEnvelopeLow2 = follow (f.lowEnvelopeLow2, (Quad) ((QuadLanes) low1 & lowLanesMagnitude), c.attackLow1, c.releaseLow1);
        const Quad midThenEnvelope = __builtin_shuffle (f.smoothedMid, f.envelopeLow1, QuadLanes { 2, 3, 4, 5 });
        f.midEnvelopeSlow = follow (f.midEnvelopeSlow, (Quad) ((QuadLanes) midThenEnvelope & lowLanesMagnitude), c.attackSlow, c.releaseSlow);
    }

    /** The DC blocker on one sample of both channels, into the pass. */
    template <int numChannels>
    ZARVEK_LANES_INLINE void blockDcSample (Followers& f, const Chunk* chunks, int i, float dcCoefficient, const Pass& pass, int at) noexcept
    {
        const Quad in = quad (chunks[0].y[i], chunks[numChannels - 1].y[i], 0.0f, 0.0f);
        const Quad z = in - f.dcIn + dcCoefficient * f.dcOut;
        f.dcIn = in;
        f.dcOut = z;
        for (int ch = 0; ch < numChannels; ++ch)
            pass.samples[ch][at] = __builtin_isfinite (z[ch]) ? z[ch] : 0.0f;
    }

    template <CharacterId character>
    constexpr bool readsBands = character == CharacterId::vintage25 || character == CharacterId::graphiteRack
                                || character == CharacterId::console4K;

    /** The followers over a chunk of length samples from start, into the chunk,
        with "TR"'s gain (each sample's from gains while it moves); alongside,
        the DC blocker over the previous chunk's output (dcLength samples from
        dcStart, none at the first chunk). */
    template <CharacterId character, int numChannels>
    void followChunk (Followers& f, const FollowerCoefficients& c, float gain, const float* gains, float dcCoefficient, const Pass& pass,
                      int start, int length, int dcStart, int dcLength, Chunk* chunks) noexcept
    {
        constexpr bool transformer = character == CharacterId::transformer;
        const int both = length < dcLength ? length : dcLength;
        for (int i = 0; i < length; ++i)
        {
            const float in0 = pass.samples[0][start + i];
            const float in1 = pass.samples[numChannels - 1][start + i];
            const Quad input = quad (in0, in1, in0, in1);
            const Quad x = ((QuadLanes) input & 0x7f800000) != 0x7f800000 ? input : Quad {};
            followSample<transformer> (f, x, gains != nullptr ? gains[i] : gain, c);

            storeChannels<numChannels> (chunks, &Chunk::x, i, x);
            storeChannels<numChannels> (chunks, &Chunk::envelope, i, f.envelopeLow1);
            if constexpr (transformer)
            {
                storeChannels<numChannels> (chunks, &Chunk::trLevel, i, f.trLevelTrLow1);
                storeChannels<numChannels, 2> (chunks, &Chunk::trPeak, i, f.peakTrPeak);
                storeChannels<numChannels> (chunks, &Chunk::trLow2, i, f.trLow2);
            }
            else
            {
                storeChannels<numChannels> (chunks, &Chunk::peak, i, f.peakTrPeak);
                storeChannels<numChannels, 2> (chunks, &Chunk::slowEnvelope, i, f.midEnvelopeSlow);
                storeChannels<numChannels> (chunks, &Chunk::smoothed, i, f.smoothedMid);
                storeChannels<numChannels> (chunks, &Chunk::lowEnvelope, i, f.lowEnvelopeLow2);
                storeChannels<numChannels> (chunks, &Chunk::midEnvelope, i, f.midEnvelopeSlow);
                if constexpr (readsBands<character>)
                {
                    storeChannels<numChannels, 2> (chunks, &Chunk::mid, i, f.smoothedMid);
                    storeChannels<numChannels, 2> (chunks, &Chunk::low2, i, f.lowEnvelopeLow2);
                }
            }

            if (i < both)
                blockDcSample<numChannels> (f, chunks, i, dcCoefficient, pass, dcStart + i);
        }
        for (int i = both; i < dcLength; ++i)
            blockDcSample<numChannels> (f, chunks, i, dcCoefficient, pass, dcStart + i);
    }

    /** Silence beyond the chunk's end up to the next whole group of lanes. */
    void padChunk (Chunk& chunk, int length) noexcept
    {
        for (int i = length; i % width != 0; ++i)
        {
            chunk.x[i] = chunk.envelope[i] = chunk.peak[i] = chunk.slowEnvelope[i] = chunk.smoothed[i] = 0.0f;
            chunk.lowEnvelope[i] = chunk.midEnvelope[i] = chunk.mid[i] = chunk.low2[i] = 0.0f;
            chunk.trLevel[i] = chunk.trPeak[i] = chunk.trLow2[i] = 0.0f;
        }
    }

    // The shaping, eight samples at a time.

    struct Shaped
    {
        Vec y, side;
    };

    /** One channel's follower values for eight samples. */
    struct FollowerLanes
    {
        Vec x, envelope, peak, slowEnvelope, smoothed, lowEnvelope, midEnvelope, mid, low2, trLevel, trPeak, trLow2;
    };

    /** The fields the character reads, from sample i of a channel's chunk. */
    template <CharacterId character>
    ZARVEK_LANES_INLINE FollowerLanes readLanes (const Chunk& chunk, int i) noexcept
    {
        FollowerLanes lanes {};
        lanes.x = load (chunk.x + i);
        lanes.envelope = load (chunk.envelope + i);
        if constexpr (character == CharacterId::transformer)
        {
            lanes.trLevel = load (chunk.trLevel + i);
            lanes.trPeak = load (chunk.trPeak + i);
            lanes.trLow2 = load (chunk.trLow2 + i);
        }
        else
        {
            lanes.peak = load (chunk.peak + i);
            lanes.slowEnvelope = load (chunk.slowEnvelope + i);
            lanes.smoothed = load (chunk.smoothed + i);
            lanes.lowEnvelope = load (chunk.lowEnvelope + i);
            lanes.midEnvelope = load (chunk.midEnvelope + i);
            if constexpr (readsBands<character>)
            {
                lanes.mid = load (chunk.mid + i);
                lanes.low2 = load (chunk.low2 + i);
            }
        }
        return lanes;
    }

    /** A chunk's kernel values, sample by sample, while the pass's values move. */
    struct ValueChunk
    {
        alignas (vectorBytes) float headroomUsed[chunkLength];
        alignas (vectorBytes) float inputHeat[chunkLength];
        alignas (vectorBytes) float texture[chunkLength];
        alignas (vectorBytes) float gain[chunkLength];
        alignas (vectorBytes) float gainInverse[chunkLength];
        alignas (vectorBytes) float gainDrive[chunkLength];
    };

    /** The course's values for length samples from start of a pass of n, and
        beyond them the last one's up to the next whole group of lanes. */
    void fillValues (ValueChunk& values, CharacterId character, const KernelCourse& course, int start, int length, int n) noexcept
    {
        for (int i = 0; i < length || i % width != 0; ++i)
        {
            const KernelValues v = course.at (character, start + (i < length ? i : length - 1), n);
            values.headroomUsed[i] = v.headroomUsed;
            values.inputHeat[i] = v.inputHeat;
            values.texture[i] = v.texture;
            values.gain[i] = v.gain;
            values.gainInverse[i] = v.gainInverse;
            values.gainDrive[i] = v.gainDrive;
        }
    }

    /** Eight samples' kernel values. */
    struct ValueLanes
    {
        Vec headroomUsed, inputHeat, texture, gain, gainInverse, gainDrive;
    };

    ZARVEK_LANES_INLINE ValueLanes steadyLanes (const KernelValues& v) noexcept
    {
        return { splat (v.headroomUsed), splat (v.inputHeat), splat (v.texture), splat (v.gain), splat (v.gainInverse), splat (v.gainDrive) };
    }

    ZARVEK_LANES_INLINE ValueLanes readValues (const ValueChunk& values, int i) noexcept
    {
        return { load (values.headroomUsed + i), load (values.inputHeat + i), load (values.texture + i),
                 load (values.gain + i),         load (values.gainInverse + i), load (values.gainDrive + i) };
    }

    /** Steps 8 to 13 of the common prelude for eight samples. */
    struct Prelude
    {
        Vec x, pk, t, envDb, lowShare, midShare, heat, hot, compression, lowPass, saturationRamp;
    };

    ZARVEK_LANES_INLINE Prelude prelude (const FollowerLanes& f, const ValueLanes& b, const KernelTuning& tuning,
                                         const TableView& tables) noexcept
    {
        Prelude p;
        p.x = f.x;
        p.pk = maxOf (f.peak, splat (0.0001f));
        p.t = clampBetween (p.x / p.pk, -1.0f, 1.0f);
        p.envDb = gainToDb (f.envelope, envelopeFloorDb, tables.decibels);

        const Vec inverseEnvelope = 1.0f / maxOf (f.envelope, splat (0.00001f));
        const Vec r = clamp01 (f.lowEnvelope * inverseEnvelope * 1.23f);
        const Vec r2 = r * r;
        p.lowShare = clamp01 ((0.45f * r * (1.0f - r) + r2 * (0.6f * r2 * r2 + 0.4f) - 0.0154f) * (1.0f / 0.9846f));
        p.midShare = clamp01 (f.midEnvelope * inverseEnvelope * (1.0f / 0.875f));
        p.heat = clamp01 ((p.envDb + heatOffsetDb) * (1.0f / heatRangeDb) + b.headroomUsed + b.inputHeat);

        p.hot = smoothStep01 ((p.heat - 0.75f) * 4.0f);
        p.compression = dbToGain (-(p.hot * tuning.compressionHot + tuning.compressionBase) * clamp01 (f.slowEnvelope), tables.gains);
        p.lowPass = (f.smoothed - p.x) * (p.hot * 0.012f + 0.0012f);
        p.saturationRamp = smoothStep01 ((p.heat - tuning.saturationThreshold) * (1.0f / (1.0f - tuning.saturationThreshold)));
        return p;
    }

    /** Steps 14 to 16: saturation, output and side part. */
    ZARVEK_LANES_INLINE Shaped finish (const Prelude& p, const KernelTuning& tuning, const SaturationDrive& drive, const ValueLanes& b,
                                       Vec input, Vec harmonics, Vec extra, Vec gain) noexcept
    {
        Vec saturated = input;
        if (anyOf (p.saturationRamp != 0.0f))
        {
            const Vec amount = ((squareRoot (p.lowShare) * 0.68f + 0.32f - 1.0f) * tuning.saturationLowShare + 1.0f) * p.saturationRamp;
            saturated = saturate (input, amount, drive);
        }
        const Vec textureScale = b.texture * 0.01f;
        const Vec y = saturated + textureScale * (harmonics + p.lowPass + extra);
        return { y * p.compression * gain, cleaned (textureScale * harmonics * p.compression * gain) };
    }

    /** "12": a third harmonic that follows the mid and low shares, tanh pre-shaping when hot. */
    ZARVEK_LANES_INLINE Shaped discrete12 (const FollowerLanes& f, const ValueLanes& b, const TableView& tables, const SaturationDrive& drive) noexcept
    {
        const auto& tuning = kernelTuning::discrete12;
        const auto p = prelude (f, b, tuning, tables);
        // The tanh pre-shaping fades in over the first twentieth of the heat: switched
        // on whole, at its threshold it stepped the signal by up to a tenth.
        Vec input = p.x;
        if (anyOf (p.hot > 0.0f))
        {
            const Vec shape = 2.8f * p.hot * p.hot + 0.35f;
            const Vec shaped = tanhOf (p.x * shape) / shape;
            const Vec share = smoothStep01 (p.hot * (1.0f / 0.05f));
            input = share >= 1.0f ? shaped : p.x + (shaped - p.x) * share;
        }
        const Vec t2 = chebyshev2 (p.t), t3 = chebyshev3 (p.t);
        const Vec m2 = p.midShare * p.midShare;
        // The -0.0000690317 cancels the table's own third harmonic, so the third follows the shares.
        const Vec third = m2 * m2 * 0.0000448f + 0.0000242f - 0.0000690317f
                          + (1.0f - 0.35f * smoothStep01 ((p.lowShare - 0.25f) * (1.0f / 0.35f))) * p.lowShare * 0.001936f;
        const Vec series = lookupShaper (tables.shapers.shaper12, p.t) + squareRoot (p.lowShare) * p.lowShare * 0.001192f * t2 + third * t3;
        const Vec harmonics = series * p.pk * (smoothStep01 ((p.envDb + 62.0f) * (1.0f / 22.0f)) * 0.5f + 0.5f)
                              + ((p.hot * 0.07f + 0.006f) * p.hot * t3 + p.hot * 0.018f * t2) * p.pk;
        return finish (p, tuning, drive, b, input, harmonics, Vec {}, splat (1.0f));
    }

    /** A character's values that depend on the heat alone, for eight samples:
        the blend between its two shapers, its harmonic level and its gain. */
    struct HeatOnly
    {
        Vec blend, level, gain;
    };

    /** The heat-only values of the last group. Where the heat rests (silence,
        or a headroom that pins it at 0 or 1) the next group takes them over:
        the same values to the bit, without the table lookups. */
    class HeatMemo
    {
    public:
        template <typename Compute>
        ZARVEK_LANES_INLINE const HeatOnly& get (Vec heat, Compute&& compute) noexcept
        {
            if (! valid || anyOf (heat != lastHeat))
            {
                values = compute (heat);
                lastHeat = heat;
                valid = true;
            }
            return values;
        }

    private:
        Vec lastHeat {};
        HeatOnly values {};
        bool valid = false;
    };

    ZARVEK_LANES_INLINE Shaped classA73 (const FollowerLanes& f, const ValueLanes& b, const TableView& tables, const SaturationDrive& drive,
                                         HeatMemo& memo) noexcept
    {
        const auto& tuning = kernelTuning::classA73;
        const auto p = prelude (f, b, tuning, tables);
        const auto& heatOnly = memo.get (p.heat, [&tables] (Vec heat)
        {
            const Vec driveDb = lookupPowerCurve (tables.powerCurves.classA73, heat) * 4.0f + 12.0f;
            const Vec blend = smoothStep01 (driveDb - 15.0f);
            return HeatOnly { blend, interpolateLevels (tables.levels16.harmonicLevel73, driveDb) * 0.01f, dbToGain (blend * -0.118f, tables.gains) };
        });
        const Vec harmonics = heatOnly.level * (p.midShare * 0.08f + 0.92f + p.lowShare * 0.04f)
                              * blendedShapers (tables.shapers.shaper73a, tables.shapers.shaper73b, p.t, heatOnly.blend) * p.pk;
        return finish (p, tuning, drive, b, p.x, harmonics, Vec {}, heatOnly.gain);
    }

    ZARVEK_LANES_INLINE Shaped pureOne (const FollowerLanes& f, const ValueLanes& b, const TableView& tables, const SaturationDrive& drive,
                                        HeatMemo& memo) noexcept
    {
        const auto& tuning = kernelTuning::pureOne;
        const auto p = prelude (f, b, tuning, tables);
        const auto& heatOnly = memo.get (p.heat, [&tables] (Vec heat)
        {
            const Vec driveDb = lookupPowerCurve (tables.powerCurves.pureOne, heat) * 14.0f + 2.0f;
            return HeatOnly { smoothStep01 ((driveDb - 8.0f) * 0.125f), interpolateLevels (tables.levels16.harmonicLevelP1, driveDb) * 0.01f,
                              splat (1.0f) };
        });
        const Vec harmonics = blendedShapers (tables.shapers.shaperP1a, tables.shapers.shaperP1b, p.t, heatOnly.blend)
                              * (heatOnly.level * (p.midShare * 0.04f + 0.96f)) * p.pk;
        return finish (p, tuning, drive, b, p.x, harmonics, Vec {}, splat (1.0f));
    }

    ZARVEK_LANES_INLINE Shaped vintage25 (const FollowerLanes& f, const ValueLanes& b, const TableView& tables, const SaturationDrive& drive,
                                          HeatMemo& memo) noexcept
    {
        const auto& tuning = kernelTuning::vintage25;
        const auto p = prelude (f, b, tuning, tables);
        const auto& heatOnly = memo.get (p.heat, [&tables] (Vec heat)
        {
            const Vec driveDb = lookupPowerCurve (tables.powerCurves.vintage25, heat) * 8.0f + 8.0f;
            return HeatOnly { smoothStep01 (driveDb - 14.0f), interpolateLevels (tables.levels16.harmonicLevel25, driveDb) * 0.01f,
                              dbToGain (interpolateLevels (tables.levels16.gainReduction25, driveDb), tables.gains) };
        });
        const Vec harmonics = blendedShapers (tables.shapers.shaper25a, tables.shapers.shaper25b, p.t, heatOnly.blend)
                              * (heatOnly.level * (p.midShare * 0.06f + 0.94f + p.lowShare * 0.03f)) * p.pk;
        const Vec extra = ((p.x - f.mid) * 0.01f + f.low2 * 0.012f) * p.hot;
        return finish (p, tuning, drive, b, p.x, harmonics, extra, heatOnly.gain);
    }

    ZARVEK_LANES_INLINE Shaped graphiteRack (const FollowerLanes& f, const ValueLanes& b, const TableView& tables,
                                             const SaturationDrive& drive, HeatMemo& memo) noexcept
    {
        const auto& tuning = kernelTuning::graphiteRack;
        const auto p = prelude (f, b, tuning, tables);
        const auto& heatOnly = memo.get (p.heat, [&tables] (Vec heat)
        {
            const Vec driveDb = lookupPowerCurve (tables.powerCurves.graphiteRackDrive, heat) * 36.0f + 12.0f;
            const Vec blend = smoothStep01 (clamp01 (lookupPowerCurve (tables.powerCurves.graphiteRackBlend, clamp01 ((driveDb - 39.0f) * (1.0f / 9.0f)))));
            return HeatOnly { blend, interpolateLevels (tables.levels48.harmonicLevelGR, driveDb) * 0.01f,
                              dbToGain (interpolateLevels (tables.levels48.gainReductionGR, driveDb), tables.gains) };
        });
        const Vec harmonics = (p.midShare * 0.05f + 0.95f + p.lowShare * 0.05f) * heatOnly.level
                              * blendedShapers (tables.shapers.shaperGRa, tables.shapers.shaperGRb, p.t, heatOnly.blend) * p.pk;
        const Vec extra = ((p.x - f.mid) * 0.055f + f.low2 * 0.02f) * p.hot;
        return finish (p, tuning, drive, b, p.x, harmonics, extra, heatOnly.gain);
    }

    ZARVEK_LANES_INLINE Shaped redChannel (const FollowerLanes& f, const ValueLanes& b, const TableView& tables, const SaturationDrive& drive) noexcept
    {
        const auto& tuning = kernelTuning::redChannel;
        const auto p = prelude (f, b, tuning, tables);
        const Vec harmonics = (chebyshev3 (p.t) * 0.88f + chebyshev2 (p.t) * 0.36f) * ((p.hot * 0.002f + 0.0025f) * p.pk * 0.01f);
        return finish (p, tuning, drive, b, p.x, harmonics, Vec {}, splat (1.0f));
    }

    ZARVEK_LANES_INLINE Shaped console4K (const FollowerLanes& f, const ValueLanes& b, const TableView& tables, const SaturationDrive& drive,
                                          HeatMemo& memo) noexcept
    {
        const auto& tuning = kernelTuning::console4K;
        const auto p = prelude (f, b, tuning, tables);
        const auto& heatOnly = memo.get (p.heat, [&tables] (Vec heat)
        {
            const Vec base = smoothStep01 ((heat - 0.3f) * (1.0f / 0.7f));
            return HeatOnly { base, lookupPowerCurve (tables.powerCurves.console4K, base) * 1.98f + 0.02f, dbToGain (base * -0.93f, tables.gains) };
        });
        const Vec harmonics = heatOnly.level * p.pk * 0.01f * (chebyshev7 (p.t) * 0.16f + (chebyshev5 (p.t) * 0.36f + chebyshev3 (p.t) * 0.91f));
        const Vec extra = ((p.x - f.mid) * 0.018f + f.low2 * 0.008f) * p.hot;
        return finish (p, tuning, drive, b, p.x, harmonics, extra, heatOnly.gain);
    }

    /** "TR": works on the signal raised by up to 24 dB (its gain) and brings it back down. */
    ZARVEK_LANES_INLINE Shaped transformer (const FollowerLanes& f, int channel, const ValueLanes& b, const TableView& tables, const SaturationDrive& drive) noexcept
    {
        constexpr float rightChannelTrim = 0.99083194f; // 10^-0.004: the right side sits 0.08 dB lower
        constexpr float outputLimit = 8.0f;
        const Vec driveLimited = clampBetween (b.gainDrive, 0.35f, 4.0f);

        const Vec xg = f.x * b.gain;
        const Vec a = absOf (xg);
        const Vec heat = smoothStep01 ((gainToDb (f.trLevel, -100.0f, tables.decibels) - 12.0f + 30.0f) * (1.0f / 24.0f));
        const Vec lowShare = clamp01 (absOf (f.trLow2) / maxOf (a, splat (0.001f)) * 1.3f);
        const Vec tp = maxOf (f.trPeak, splat (0.025f));
        const Vec t = clampBetween (xg / tp, -1.0f, 1.0f);

        const Vec series = (lookupShaper (tables.shapers.shaperTRb, t) * smoothStep01 (clamp01 (lowShare)) + lookupShaper (tables.shapers.shaperTRa, t))
                           * ((heat * 0.55f + 0.45f) * heat * b.gainDrive);
        const Vec compression = dbToGain (heat * -0.05f * driveLimited, tables.gains);
        const Vec harmonics = b.texture * 0.01f * (series * tp);
        const Vec side = cleaned (harmonics * b.gainInverse * compression);

        const Vec level = clamp01 ((gainToDb (f.envelope, envelopeFloorDb, tables.decibels) + heatOffsetDb) * (1.0f / heatRangeDb)
                                   + b.headroomUsed + b.inputHeat);
        const Vec amount = (smoothStep01 (lowShare) * 0.72f + 0.28f) * ((level - 0.84f) * (1.0f / 0.16f));

        Vec y = saturate ((harmonics + xg) * b.gainInverse * compression, amount, drive);
        if (channel == 1)
            y *= rightChannelTrim;
        return { isFinite (y) ? clampBetween (y, -outputLimit, outputLimit) : Vec {}, side };
    }

    template <CharacterId character>
    constexpr bool writesSide = character == CharacterId::discrete12 || character == CharacterId::graphiteRack
                                || character == CharacterId::transformer || character == CharacterId::console4K;

    template <CharacterId character>
    ZARVEK_LANES_INLINE Shaped shape (const FollowerLanes& f, int channel, const ValueLanes& b, const TableView& tables,
                                      const SaturationDrive& drive, HeatMemo& memo) noexcept
    {
        if constexpr (character == CharacterId::discrete12)
            return discrete12 (f, b, tables, drive);
        else if constexpr (character == CharacterId::transformer)
            return transformer (f, channel, b, tables, drive);
        else if constexpr (character == CharacterId::graphiteRack)
            return graphiteRack (f, b, tables, drive, memo);
        else if constexpr (character == CharacterId::pureOne)
            return pureOne (f, b, tables, drive, memo);
        else if constexpr (character == CharacterId::classA73)
            return classA73 (f, b, tables, drive, memo);
        else if constexpr (character == CharacterId::vintage25)
            return vintage25 (f, b, tables, drive, memo);
        else if constexpr (character == CharacterId::redChannel)
            return redChannel (f, b, tables, drive);
        else
            return console4K (f, b, tables, drive, memo);
    }

    /** The shaping of one channel's chunk of length samples from start: the
        kernel's output into the chunk, the side part into the pass; returns the
        largest change. */
    template <CharacterId character>
    Vec shapeChunk (Chunk& chunk, int channel, const Pass& pass, int start, int length, const KernelValues& steady,
                    const ValueChunk* moving, const TableView& tables, const SaturationDrive& drive) noexcept
    {
        Vec laneOffsets;
        for (int lane = 0; lane < width; ++lane)
            laneOffsets[lane] = static_cast<float> (lane);
        padChunk (chunk, length);
        float* sides = pass.sides != nullptr ? pass.sides[channel] + start : nullptr;
        HeatMemo memo;
        Vec activity {};
        const ValueLanes steadyValues = steadyLanes (steady);
        for (int i = 0; i < length; i += width)
        {
            const auto lanes = readLanes<character> (chunk, i);
            const auto shaped = shape<character> (lanes, channel, moving != nullptr ? readValues (*moving, i) : steadyValues, tables, drive, memo);
            store (chunk.y + i, shaped.y);
            const Lanes inChunk = (laneOffsets + static_cast<float> (i)) < static_cast<float> (length);
            activity = maxOf (activity, inChunk ? absOf (shaped.y - lanes.x) : Vec {});
            if (sides != nullptr)
            {
                const Vec side = writesSide<character> ? shaped.side : Vec {};
                if (length - i >= width)
                    store (sides + i, side);
                else
                    for (int lane = 0; lane < length - i; ++lane)
                        sides[i + lane] = side[lane];
            }
        }
        return activity;
    }

    template <CharacterId character, int numChannels>
    float runPass (const KernelCoefficients& c, float dcCoefficient, const Pass& pass, const PassValues& values,
                   const TableView& tables) noexcept
    {
        const SaturationDrive drive (tables.drives[static_cast<int> (character)]);
        const FollowerCoefficients coefficients (c);
        auto followers = loadFollowers (pass.states, numChannels);
        Chunk chunks[numChannels];
        ValueChunk movingValues;
        const ValueChunk* moving = values.moving ? &movingValues : nullptr;
        const KernelValues& steady = values.course->end;
        Vec activity {};

        int previousStart = 0, previousLength = 0;
        for (int start = 0; start < pass.numSamples; start += chunkLength)
        {
            const int length = pass.numSamples - start < chunkLength ? pass.numSamples - start : chunkLength;
            if (moving != nullptr)
                fillValues (movingValues, character, *values.course, start, length, pass.numSamples);
            followChunk<character, numChannels> (followers, coefficients, steady.gain, moving != nullptr ? movingValues.gain : nullptr,
                                                 dcCoefficient, pass, start, length, previousStart, previousLength, chunks);
            for (int ch = 0; ch < numChannels; ++ch)
                activity = maxOf (activity, shapeChunk<character> (chunks[ch], ch, pass, start, length, steady, moving, tables, drive));
            previousStart = start;
            previousLength = length;
        }
        for (int i = 0; i < previousLength; ++i)
            blockDcSample<numChannels> (followers, chunks, i, dcCoefficient, pass, previousStart + i);
        storeFollowers (followers, pass.states, numChannels);

        float largest = 0.0f;
        for (int lane = 0; lane < width; ++lane)
            largest = largest < activity[lane] ? activity[lane] : largest;
        return largest;
    }

    template <CharacterId character>
    float runCharacter (const KernelCoefficients& c, float dcCoefficient, const Pass& pass, const PassValues& values,
                        const TableView& tables) noexcept
    {
        return pass.numChannels == 2 ? runPass<character, 2> (c, dcCoefficient, pass, values, tables)
                                     : runPass<character, 1> (c, dcCoefficient, pass, values, tables);
    }

    float run (CharacterId character, const KernelCoefficients& c, float dcCoefficient, const Pass& pass, const PassValues& values,
               const TableView& tables) noexcept
    {
        switch (character)
        {
            case CharacterId::discrete12: return runCharacter<CharacterId::discrete12> (c, dcCoefficient, pass, values, tables);
            case CharacterId::transformer: return runCharacter<CharacterId::transformer> (c, dcCoefficient, pass, values, tables);
            case CharacterId::graphiteRack: return runCharacter<CharacterId::graphiteRack> (c, dcCoefficient, pass, values, tables);
            case CharacterId::pureOne: return runCharacter<CharacterId::pureOne> (c, dcCoefficient, pass, values, tables);
            case CharacterId::classA73: return runCharacter<CharacterId::classA73> (c, dcCoefficient, pass, values, tables);
            case CharacterId::vintage25: return runCharacter<CharacterId::vintage25> (c, dcCoefficient, pass, values, tables);
            case CharacterId::redChannel: return runCharacter<CharacterId::redChannel> (c, dcCoefficient, pass, values, tables);
            case CharacterId::console4K: break;
        }
        return runCharacter<CharacterId::console4K> (c, dcCoefficient, pass, values, tables);
    }
} // namespace
} // namespace zarvek::pre::kernels

#undef ZARVEK_LANES_INLINE
