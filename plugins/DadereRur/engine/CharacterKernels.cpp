#include "CharacterKernels.h"

#include "CharacterShaping.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The kernels run per oversampled sample: their shared steps must inline into each loop.
#if defined(__GNUC__)
 #define ZARVEK_KERNEL_INLINE inline __attribute__ ((always_inline))
#else
 #define ZARVEK_KERNEL_INLINE inline
#endif

namespace zarvek::pre
{
namespace
{
    constexpr float twoPi = 6.2831853f;

    float timeConstantPole (float rate, float seconds) noexcept { return std::exp (-1.0f / (rate * seconds)); }
    float frequencyPole (float rate, float hertz) noexcept { return std::exp (-twoPi * hertz / rate); }

    float cleaned (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

    float chebyshev2 (float t) noexcept { return 2.0f * t * t - 1.0f; }
    float chebyshev3 (float t) noexcept { return (4.0f * t * t - 3.0f) * t; }
    float chebyshev5 (float t) noexcept
    {
        const float t2 = t * t;
        return ((16.0f * t2 - 20.0f) * t2 + 5.0f) * t;
    }
    float chebyshev7 (float t) noexcept
    {
        const float t2 = t * t;
        return (((64.0f * t2 - 112.0f) * t2 + 56.0f) * t2 - 7.0f) * t;
    }

    /** Attack/release follower. */
    ZARVEK_KERNEL_INLINE float follow (const KernelCoefficients& c, float state, float value) noexcept
    {
        return (state - value) * (state < value ? c.attack : c.release) + value;
    }

    /** The envelopes and band filters every kernel keeps running. */
    ZARVEK_KERNEL_INLINE void updateFollowers (const KernelCoefficients& c, float x, CharacterKernelState& s) noexcept
    {
        const float magnitude = std::abs (x);
        s.envelope = follow (c, s.envelope, magnitude);
        s.peak = std::max (s.peak * c.peakDecay, magnitude);
        s.slowEnvelope = (s.slowEnvelope - s.envelope) * c.slowCoef + s.envelope;
        s.smoothed = (s.smoothed - x) * c.smoothCoef + x;
        s.low1 = (s.low1 - x) * c.pole28 + x;
        s.low2 = (s.low2 - s.low1) * c.pole28 + s.low1;
        s.mid = (s.mid - x) * c.pole1800 + x;
        s.lowEnvelope = follow (c, s.lowEnvelope, std::abs (s.low1));
        s.midEnvelope = follow (c, s.midEnvelope, std::abs (s.mid));
    }

    constexpr float envelopeFloorDb = -120.0f;
    /** The heat rises over 36 dB of envelope from -15 dBFS ((envDb - 12) + 27):
        a 0 dBFS envelope alone gives 15/36 of full heat. */
    constexpr float heatOffsetDb = -12.0f + 27.0f;
    constexpr float heatRangeDb = 36.0f;

    /** How a kernel compresses and saturates: steps of the common prelude. */
    struct KernelTuning
    {
        float compressionHot, compressionBase, saturationLowShare, saturationThreshold;
        float inverseSaturationSpan = 1.0f / (1.0f - saturationThreshold);
    };

    /** What the common prelude leaves for a kernel's own part. */
    struct Prelude
    {
        float pk, t, envDb, lowShare, midShare, heat;
    };

    ZARVEK_KERNEL_INLINE Prelude runPrelude (const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelBlockValues& b) noexcept
    {
        constexpr float smallestPeak = 0.0001f;
        constexpr float smallestEnvelope = 0.00001f;

        updateFollowers (c, x, s);

        Prelude p {};
        p.pk = std::max (s.peak, smallestPeak);
        p.t = clampBetween (x / p.pk, -1.0f, 1.0f);
        p.envDb = fastGainToDb (s.envelope, envelopeFloorDb);

        const float e = std::max (s.envelope, smallestEnvelope);
        const float inverseEnvelope = 1.0f / e;
        const float r = clamp01 (s.lowEnvelope * inverseEnvelope * 1.23f);
        const float r2 = r * r;
        p.lowShare = clamp01 ((0.45f * r * (1.0f - r) + r2 * (0.6f * r2 * r2 + 0.4f) - 0.0154f) * (1.0f / 0.9846f));
        p.midShare = clamp01 (s.midEnvelope * inverseEnvelope * (1.0f / 0.875f));
        p.heat = clamp01 ((p.envDb + heatOffsetDb) * (1.0f / heatRangeDb) + b.headroomNorm + b.inputHeat);
        return p;
    }

    /** The steps of the common prelude and output that depend on the heat alone. */
    struct HeatTerms
    {
        float hot = 0.0f, lowPassScale = 0.0f, compressionDb = 0.0f, saturationRamp = 0.0f;

        static HeatTerms from (float heat, const KernelTuning& tuning) noexcept
        {
            HeatTerms terms;
            terms.hot = smoothStep01 ((heat - 0.75f) * 4.0f);
            terms.lowPassScale = terms.hot * 0.012f + 0.0012f;
            terms.compressionDb = -(terms.hot * tuning.compressionHot + tuning.compressionBase);
            terms.saturationRamp = smoothStep01 ((heat - tuning.saturationThreshold) * tuning.inverseSaturationSpan);
            return terms;
        }
    };

    /** A kernel's values that depend on the heat alone. Below its threshold the
        heat rests at 0 for long stretches, so a pass keeps the last values and
        recomputes them only when the heat moves: the same values, bit for bit. */
    template <typename Terms>
    class HeatMemo
    {
    public:
        template <typename Compute>
        ZARVEK_KERNEL_INLINE const Terms& get (float heat, Compute&& compute) noexcept
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &heat, sizeof (bits));
            if (! valid || bits != key)
            {
                terms = compute (heat);
                key = bits;
                valid = true;
            }
            return terms;
        }

    private:
        Terms terms {};
        std::uint32_t key = 0;
        bool valid = false;
    };

    /** A kernel's own contribution to the common output step. */
    struct KernelPart
    {
        float input, harmonics, extra = 0.0f, gain = 1.0f;
    };

    template <CharacterId character, bool writesSide>
    ZARVEK_KERNEL_INLINE float finishKernel (float x, const Prelude& p, const HeatTerms& heat, const KernelTuning& tuning,
                                             const CharacterKernelState& s, const KernelBlockValues& b, const KernelPart& part,
                                             float* side) noexcept
    {
        const float compression = fastDbToGain (heat.compressionDb * clamp01 (s.slowEnvelope));
        // With no saturation ramp the amount is 0 and the stage passes its input through.
        float saturated = part.input;
        if (heat.saturationRamp != 0.0f)
        {
            const float amount = ((std::sqrt (p.lowShare) * 0.68f + 0.32f - 1.0f) * tuning.saturationLowShare + 1.0f) * heat.saturationRamp;
            saturated = characterSaturate (part.input, character, amount);
        }

        const float textureScale = b.texture * 0.01f;
        const float lowPass = (s.smoothed - x) * heat.lowPassScale;
        const float y = saturated + textureScale * (part.harmonics + lowPass + part.extra);

        if constexpr (writesSide)
            if (side != nullptr)
                *side = cleaned (textureScale * part.harmonics * compression * part.gain);

        return y * compression * part.gain;
    }

    ZARVEK_KERNEL_INLINE float blendedShapers (const ChebyshevShaperTable& a, const ChebyshevShaperTable& b, float t, float weight) noexcept
    {
        const float valueA = lookupChebyshevShaper (a, t);
        // Below their drive range the weight is 0 and the second shaper adds
        // only a signed zero, which leaves any other value as it is.
        if (weight == 0.0f && valueA != 0.0f)
            return valueA;
        return (lookupChebyshevShaper (b, t) - valueA) * weight + valueA;
    }

    /** The drive of kernels 1 to 4 on their power curve, its blend weight
        between the two shapers, the harmonic level and the gain reduction. */
    struct DriveTerms
    {
        HeatTerms heat;
        float blend = 0.0f, level = 0.0f, gain = 1.0f;
    };

    // Per-kernel constants of the compression and saturation steps.
    constexpr KernelTuning tuningDiscrete12 { 1.763f, 0.07f, 0.3f, 0.91f };
    constexpr KernelTuning tuningClassA73 { 0.883f, 0.049f, 0.72f, 0.86f };
    constexpr KernelTuning tuningPureOne { 0.384f, 0.066f, 0.58f, 0.88f };
    constexpr KernelTuning tuningVintage25 { 1.03f, 0.14f, 0.44f, 0.87f };
    constexpr KernelTuning tuningGraphiteRack { 0.266f, 0.09f, 0.68f, 0.83f };
    constexpr KernelTuning tuningRedChannel { 0.18f, 0.1995f, 0.76f, 0.95f };
    constexpr KernelTuning tuningConsole4K { 0.72f, 0.2796f, 0.08f, 0.89f };

    // "12": third harmonic that follows the mid and low shares, tanh pre-shaping when hot.
    struct Discrete12Kernel
    {
        struct Terms
        {
            HeatTerms heat;
            float shape = 0.0f, thirdHot = 0.0f, secondHot = 0.0f;
        };
        using Memo = HeatMemo<Terms>;

        static Terms fromHeat (float heat) noexcept
        {
            Terms terms { HeatTerms::from (heat, tuningDiscrete12) };
            const float hot = terms.heat.hot;
            terms.shape = 2.8f * hot * hot + 0.35f;
            terms.thirdHot = (hot * 0.07f + 0.006f) * hot;
            terms.secondHot = hot * 0.018f;
            return terms;
        }

        ZARVEK_KERNEL_INLINE static float process (const KernelCoefficients& c, float x, CharacterKernelState& s, int,
                                                   const KernelBlockValues& b, float* side, Memo& memo) noexcept
        {
            // Cancels the table's own third-harmonic coefficient so the third follows the shares.
            constexpr float tableThird = 0.0000690317f;

            const auto p = runPrelude (c, x, s, b);
            const auto& terms = memo.get (p.heat, fromHeat);
            float input = x;
            if (terms.heat.hot > 0.000001f)
                input = std::tanh (x * terms.shape) / terms.shape;

            const float t2 = chebyshev2 (p.t), t3 = chebyshev3 (p.t);
            const float m2 = p.midShare * p.midShare;
            const float third = m2 * m2 * 0.0000448f + 0.0000242f - tableThird
                                + (1.0f - 0.35f * smoothStep01 ((p.lowShare - 0.25f) * (1.0f / 0.35f))) * p.lowShare * 0.001936f;
            const float series = lookupChebyshevShaper (shaper12, p.t) + std::sqrt (p.lowShare) * p.lowShare * 0.001192f * t2 + third * t3;
            const float harmonics = series * p.pk * (smoothStep01 ((p.envDb + 62.0f) * (1.0f / 22.0f)) * 0.5f + 0.5f)
                                    + (terms.thirdHot * t3 + terms.secondHot * t2) * p.pk;

            return finishKernel<CharacterId::discrete12, true> (x, p, terms.heat, tuningDiscrete12, s, b, { input, harmonics }, side);
        }
    };

    // "73"
    struct ClassA73Kernel
    {
        using Memo = HeatMemo<DriveTerms>;

        static DriveTerms fromHeat (float heat) noexcept
        {
            DriveTerms terms { HeatTerms::from (heat, tuningClassA73) };
            const float drive = lookupPowerCurve (powerCurve73, heat) * 4.0f + 12.0f;
            terms.blend = smoothStep01 (drive - 15.0f);
            terms.level = interpolateTable16 (harmonicLevel73, drive) * 0.01f;
            terms.gain = fastDbToGain (terms.blend * -0.118f);
            return terms;
        }

        ZARVEK_KERNEL_INLINE static float process (const KernelCoefficients& c, float x, CharacterKernelState& s, int,
                                                   const KernelBlockValues& b, float*, Memo& memo) noexcept
        {
            const auto p = runPrelude (c, x, s, b);
            const auto& terms = memo.get (p.heat, fromHeat);
            const float harmonics = terms.level * (p.midShare * 0.08f + 0.92f + p.lowShare * 0.04f)
                                    * blendedShapers (shaper73a, shaper73b, p.t, terms.blend) * p.pk;
            return finishKernel<CharacterId::classA73, false> (x, p, terms.heat, tuningClassA73, s, b, { x, harmonics, 0.0f, terms.gain }, nullptr);
        }
    };

    // "P1"
    struct PureOneKernel
    {
        using Memo = HeatMemo<DriveTerms>;

        static DriveTerms fromHeat (float heat) noexcept
        {
            DriveTerms terms { HeatTerms::from (heat, tuningPureOne) };
            const float drive = lookupPowerCurve (powerCurveP1, heat) * 14.0f + 2.0f;
            terms.blend = smoothStep01 ((drive - 8.0f) * 0.125f);
            terms.level = interpolateTable16 (harmonicLevelP1, drive) * 0.01f;
            return terms;
        }

        ZARVEK_KERNEL_INLINE static float process (const KernelCoefficients& c, float x, CharacterKernelState& s, int,
                                                   const KernelBlockValues& b, float*, Memo& memo) noexcept
        {
            const auto p = runPrelude (c, x, s, b);
            const auto& terms = memo.get (p.heat, fromHeat);
            const float harmonics = blendedShapers (shaperP1a, shaperP1b, p.t, terms.blend) * (terms.level * (p.midShare * 0.04f + 0.96f)) * p.pk;
            return finishKernel<CharacterId::pureOne, false> (x, p, terms.heat, tuningPureOne, s, b, { x, harmonics }, nullptr);
        }
    };

    // "25"
    struct Vintage25Kernel
    {
        using Memo = HeatMemo<DriveTerms>;

        static DriveTerms fromHeat (float heat) noexcept
        {
            DriveTerms terms { HeatTerms::from (heat, tuningVintage25) };
            const float drive = lookupPowerCurve (powerCurve25, heat) * 8.0f + 8.0f;
            terms.blend = smoothStep01 (drive - 14.0f);
            terms.level = interpolateTable16 (harmonicLevel25, drive) * 0.01f;
            terms.gain = fastDbToGain (interpolateTable16 (gainReduction25, drive));
            return terms;
        }

        ZARVEK_KERNEL_INLINE static float process (const KernelCoefficients& c, float x, CharacterKernelState& s, int,
                                                   const KernelBlockValues& b, float*, Memo& memo) noexcept
        {
            const auto p = runPrelude (c, x, s, b);
            const auto& terms = memo.get (p.heat, fromHeat);
            const float harmonics = blendedShapers (shaper25a, shaper25b, p.t, terms.blend)
                                    * (terms.level * (p.midShare * 0.06f + 0.94f + p.lowShare * 0.03f)) * p.pk;
            const float extra = ((x - s.mid) * 0.01f + s.low2 * 0.012f) * terms.heat.hot;
            return finishKernel<CharacterId::vintage25, false> (x, p, terms.heat, tuningVintage25, s, b, { x, harmonics, extra, terms.gain }, nullptr);
        }
    };

    // "GR"
    struct GraphiteRackKernel
    {
        using Memo = HeatMemo<DriveTerms>;

        static DriveTerms fromHeat (float heat) noexcept
        {
            DriveTerms terms { HeatTerms::from (heat, tuningGraphiteRack) };
            const float drive = lookupPowerCurve (powerCurveGRa, heat) * 36.0f + 12.0f;
            terms.blend = smoothStep01 (clamp01 (lookupPowerCurve (powerCurveGRb, clamp01 ((drive - 39.0f) * (1.0f / 9.0f)))));
            terms.level = interpolateTable48 (harmonicLevelGR, drive) * 0.01f;
            terms.gain = fastDbToGain (interpolateTable48 (gainReductionGR, drive));
            return terms;
        }

        ZARVEK_KERNEL_INLINE static float process (const KernelCoefficients& c, float x, CharacterKernelState& s, int,
                                                   const KernelBlockValues& b, float* side, Memo& memo) noexcept
        {
            const auto p = runPrelude (c, x, s, b);
            const auto& terms = memo.get (p.heat, fromHeat);
            const float harmonics = (p.midShare * 0.05f + 0.95f + p.lowShare * 0.05f) * terms.level
                                    * blendedShapers (shaperGRa, shaperGRb, p.t, terms.blend) * p.pk;
            const float extra = ((x - s.mid) * 0.055f + s.low2 * 0.02f) * terms.heat.hot;
            return finishKernel<CharacterId::graphiteRack, true> (x, p, terms.heat, tuningGraphiteRack, s, b, { x, harmonics, extra, terms.gain }, side);
        }
    };

    // "TR": works on the signal raised by up to 24 dB and brings it back down.
    // Its heat follows its own level and rarely rests, so it keeps nothing.
    struct TransformerKernel
    {
        struct Memo
        {
        };

        ZARVEK_KERNEL_INLINE static float process (const KernelCoefficients& c, float x, CharacterKernelState& s, int channel,
                                                   const KernelBlockValues& b, float* side, Memo&) noexcept
        {
            constexpr float levelFloorDb = -100.0f;
            constexpr float smallestMagnitude = 0.001f;
            constexpr float smallestPeak = 0.025f;
            constexpr float rightChannelTrim = 0.99083194f; // 10^-0.004: the right side sits 0.08 dB lower
            constexpr float outputLimit = 8.0f;

            updateFollowers (c, x, s);

            const float xg = x * b.gain;
            const float a = std::abs (xg);
            const float levelCoef = a > s.trLevel ? c.trAttack : c.release;
            s.trLevel = (1.0f - levelCoef) * a + levelCoef * s.trLevel;
            s.trPeak = std::max (s.trPeak * c.peakDecay, a);
            s.trLow1 = (1.0f - c.pole180) * xg + c.pole180 * s.trLow1;
            s.trLow2 = (1.0f - c.pole180) * s.trLow1 + c.pole180 * s.trLow2;

            const float heat = smoothStep01 ((fastGainToDb (s.trLevel, levelFloorDb) - 12.0f + 30.0f) * (1.0f / 24.0f));
            const float lowShare = clamp01 (std::abs (s.trLow2) / std::max (a, smallestMagnitude) * 1.3f);
            const float tp = std::max (s.trPeak, smallestPeak);
            const float t = clampBetween (xg / tp, -1.0f, 1.0f);

            const float series = transformerHarmonics (t, heat, lowShare, b.gainDrive);
            const float compression = fastDbToGain (heat * -0.05f * std::clamp (b.gainDrive, 0.35f, 4.0f));
            const float harmonics = b.texture * 0.01f * (series * tp);
            if (side != nullptr)
                *side = cleaned (harmonics * b.gainInverse * compression);

            const float level = clamp01 ((fastGainToDb (s.envelope, envelopeFloorDb) + heatOffsetDb) * (1.0f / heatRangeDb) + b.headroomNorm + b.inputHeat);
            const float amount = (smoothStep01 (lowShare) * 0.72f + 0.28f) * ((level - 0.84f) * (1.0f / 0.16f));

            float y = characterSaturate ((harmonics + xg) * b.gainInverse * compression, CharacterId::transformer, amount);
            if (channel == 1)
                y *= rightChannelTrim;
            return std::isfinite (y) ? clampBetween (y, -outputLimit, outputLimit) : 0.0f;
        }
    };

    // "RED"
    struct RedChannelKernel
    {
        struct Terms
        {
            HeatTerms heat;
            float harmonicScale = 0.0f;
        };
        using Memo = HeatMemo<Terms>;

        static Terms fromHeat (float heat) noexcept
        {
            Terms terms { HeatTerms::from (heat, tuningRedChannel) };
            terms.harmonicScale = terms.heat.hot * 0.002f + 0.0025f;
            return terms;
        }

        ZARVEK_KERNEL_INLINE static float process (const KernelCoefficients& c, float x, CharacterKernelState& s, int,
                                                   const KernelBlockValues& b, float*, Memo& memo) noexcept
        {
            const auto p = runPrelude (c, x, s, b);
            const auto& terms = memo.get (p.heat, fromHeat);
            const float harmonics = (chebyshev3 (p.t) * 0.88f + chebyshev2 (p.t) * 0.36f) * (terms.harmonicScale * p.pk * 0.01f);
            return finishKernel<CharacterId::redChannel, false> (x, p, terms.heat, tuningRedChannel, s, b, { x, harmonics }, nullptr);
        }
    };

    // "4K"
    struct Console4KKernel
    {
        struct Terms
        {
            HeatTerms heat;
            float harmonicWeight = 0.0f, gain = 1.0f;
        };
        using Memo = HeatMemo<Terms>;

        static Terms fromHeat (float heat) noexcept
        {
            Terms terms { HeatTerms::from (heat, tuningConsole4K) };
            const float base = smoothStep01 ((heat - 0.3f) * (1.0f / 0.7f));
            terms.harmonicWeight = lookupPowerCurve (powerCurve4K, base) * 1.98f + 0.02f;
            terms.gain = fastDbToGain (base * -0.93f);
            return terms;
        }

        ZARVEK_KERNEL_INLINE static float process (const KernelCoefficients& c, float x, CharacterKernelState& s, int,
                                                   const KernelBlockValues& b, float* side, Memo& memo) noexcept
        {
            const auto p = runPrelude (c, x, s, b);
            const auto& terms = memo.get (p.heat, fromHeat);
            const float harmonics = terms.harmonicWeight * p.pk * 0.01f
                                    * (chebyshev7 (p.t) * 0.16f + (chebyshev5 (p.t) * 0.36f + chebyshev3 (p.t) * 0.91f));
            const float extra = ((x - s.mid) * 0.018f + s.low2 * 0.008f) * terms.heat.hot;
            return finishKernel<CharacterId::console4K, true> (x, p, terms.heat, tuningConsole4K, s, b, { x, harmonics, extra, terms.gain }, side);
        }
    };

    /** One sample on its own: nothing is kept from earlier samples. */
    template <typename Kernel>
    float runSample (const KernelCoefficients& c, float x, CharacterKernelState& s, int channel, const KernelBlockValues& b, float* side) noexcept
    {
        if (side != nullptr)
            *side = 0.0f;
        typename Kernel::Memo memo;
        return Kernel::process (c, x, s, channel, b, side, memo);
    }

    template <typename Kernel>
    float runPass (const KernelCoefficients& c, float dcCoefficient, float* samples, float* sides, int count,
                   CharacterKernelState& s, int channel, const KernelBlockValues& b) noexcept
    {
        typename Kernel::Memo memo;
        float activity = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            const float x = cleaned (samples[i]);
            float* side = nullptr;
            if (sides != nullptr)
            {
                side = sides + i;
                *side = 0.0f;
            }

            const float y = Kernel::process (c, x, s, channel, b, side, memo);
            activity = std::max (activity, std::abs (y - x));

            const float z = y - s.dcIn + dcCoefficient * s.dcOut;
            s.dcIn = y;
            s.dcOut = z;
            samples[i] = cleaned (z);
        }
        return activity;
    }
} // namespace

KernelCoefficients KernelCoefficients::forRate (double oversampledRate) noexcept
{
    const auto rate = static_cast<float> (oversampledRate);
    KernelCoefficients c;
    c.attack = timeConstantPole (rate, 0.0015f);
    c.release = timeConstantPole (rate, 0.18f);
    c.peakDecay = timeConstantPole (rate, 0.08f);
    c.slowCoef = timeConstantPole (rate, 0.18f);
    c.smoothCoef = timeConstantPole (rate, 0.0065f);
    c.pole28 = frequencyPole (rate, 28.0f);
    c.pole1800 = frequencyPole (rate, 1800.0f);
    c.pole180 = frequencyPole (rate, 180.0f);
    c.trAttack = timeConstantPole (rate, 0.01f);
    return c;
}

KernelBlockValues makeKernelBlockValues (CharacterId character, float headroomNorm, float inputHeat, float texture) noexcept
{
    constexpr float headroomDecades = 1.2f; // 24 dB of headroom as a power of ten
    constexpr float smallestGain = 0.001f;
    constexpr float driveExponent = 0.55f;

    KernelBlockValues values { headroomNorm, inputHeat, texture };
    if (character == CharacterId::transformer)
    {
        const float gain = std::pow (10.0f, headroomDecades * headroomNorm);
        values.gain = gain;
        values.gainInverse = 1.0f / std::max (gain, smallestGain);
        values.gainDrive = std::pow (gain, driveExponent);
    }
    return values;
}

float characterKernel (CharacterId character, const KernelCoefficients& c, float x, CharacterKernelState& s, int channel,
                       const KernelBlockValues& b, float* side) noexcept
{
    switch (character)
    {
        case CharacterId::discrete12: return runSample<Discrete12Kernel> (c, x, s, channel, b, side);
        case CharacterId::transformer: return runSample<TransformerKernel> (c, x, s, channel, b, side);
        case CharacterId::graphiteRack: return runSample<GraphiteRackKernel> (c, x, s, channel, b, side);
        case CharacterId::pureOne: return runSample<PureOneKernel> (c, x, s, channel, b, side);
        case CharacterId::classA73: return runSample<ClassA73Kernel> (c, x, s, channel, b, side);
        case CharacterId::vintage25: return runSample<Vintage25Kernel> (c, x, s, channel, b, side);
        case CharacterId::redChannel: return runSample<RedChannelKernel> (c, x, s, channel, b, side);
        case CharacterId::console4K: break;
    }
    return runSample<Console4KKernel> (c, x, s, channel, b, side);
}

float processKernelPass (CharacterId character, const KernelCoefficients& c, float dcCoefficient, float* samples, float* sides, int count,
                         CharacterKernelState& s, int channel, const KernelBlockValues& b) noexcept
{
    switch (character)
    {
        case CharacterId::discrete12: return runPass<Discrete12Kernel> (c, dcCoefficient, samples, sides, count, s, channel, b);
        case CharacterId::transformer: return runPass<TransformerKernel> (c, dcCoefficient, samples, sides, count, s, channel, b);
        case CharacterId::graphiteRack: return runPass<GraphiteRackKernel> (c, dcCoefficient, samples, sides, count, s, channel, b);
        case CharacterId::pureOne: return runPass<PureOneKernel> (c, dcCoefficient, samples, sides, count, s, channel, b);
        case CharacterId::classA73: return runPass<ClassA73Kernel> (c, dcCoefficient, samples, sides, count, s, channel, b);
        case CharacterId::vintage25: return runPass<Vintage25Kernel> (c, dcCoefficient, samples, sides, count, s, channel, b);
        case CharacterId::redChannel: return runPass<RedChannelKernel> (c, dcCoefficient, samples, sides, count, s, channel, b);
        case CharacterId::console4K: break;
    }
    return runPass<Console4KKernel> (c, dcCoefficient, samples, sides, count, s, channel, b);
}
} // namespace zarvek::pre
