/*
 * Shapes samples through eight character formulas in plain scalar arithmetic. Seven of them
 * advance the followers, turn these into a Prelude of shares and heat, build a harmonics sum from
 * it and pass both to finish, which saturates, compresses and may write the side sample;
 * transformer shares only the follower update and does the rest itself. Memory between samples is
 * held in the CharacterKernelState passed in, so a channel's samples have to run in order on a
 * state of their own. The pass wraps the kernel in input cleaning and a DC blocker, whose two
 * memories live in that same state.
 */
#include "CharacterKernelsReference.h"

#include "plugins/DadereRur/engine/dsp/characters/CharacterShaping.h"

#include <cmath>

namespace zarvek::test
{
namespace
{
    using namespace pre;

    constexpr float envelopeFloorDb = -120.0f;
    // The offset comes to 15 dB, so the envelope's part of the heat is 0 at -15 dB and 1 at +21
    // dB.
    constexpr float heatOffsetDb = -12.0f + 27.0f;
    constexpr float heatRangeDb = 36.0f;

    // The followers are recursive: a NaN let into one would stay there for good. Huge finite
    // values pass unchanged.
    float cleaned (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

    // Chebyshev polynomials: a sine filling -1 to 1 comes out as its harmonic of that order. Each
    // is 1 at t = 1; the even one is -1 at t = 0, so it leaves an offset.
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

    // One pole towards value, with the coefficient chosen by direction; the nearer it is to 1, the
    // slower the move. From rest towards 0.5, one step gives 0.5 (1 - attack).
    float follow (const KernelCoefficients& c, float state, float value) noexcept
    {
        return (state - value) * (state < value ? c.attack : c.release) + value;
    }

    /** Steps 1 to 7 of the common prelude. */
    void updateFollowers (const KernelCoefficients& c, float x, CharacterKernelState& s) noexcept
    {
        // The order counts: the slow envelope reads the new envelope, low2 the new low1, and both
        // band envelopes their freshly filtered bands. The tests compare these states bit for bit,
        // so even an algebraically equal rewrite can fail them through rounding.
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

    /** Steps 8 to 13 of the common prelude. */
    struct Prelude
    {
        // Worked afresh for each sample. pk is the floored peak, t is x measured against it, envDb
        // is in decibels, the shares and heat lie in 0 to 1, and lowPass is a signed amount to add
        // to the signal.
        float pk, t, envDb, lowShare, midShare, heat, hot, compression, lowPass, saturationRamp;
    };

    Prelude prelude (const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b,
                     const KernelTuning& tuning) noexcept
    {
        updateFollowers (c, x, s);

        Prelude p {};
        // The peak has just taken in this sample, so pk is at least |x| and t fills -1 to 1 at any
        // level. The floor keeps silence from dividing by zero.
        p.pk = std::max (s.peak, 0.0001f);
        p.t = clampBetween (x / p.pk, -1.0f, 1.0f);
        p.envDb = fastGainToDb (s.envelope, envelopeFloorDb);

        // The floor covers the envelope at rest, where both shares come out as 0.
        const float inverseEnvelope = 1.0f / std::max (s.envelope, 0.00001f);
        const float r = clamp01 (s.lowEnvelope * inverseEnvelope * 1.23f);
        const float r2 = r * r;
        // The offset and final scale pin the ends: r = 1 gives 0.9846 / 0.9846 = 1, r = 0.5 about
        // 0.21, and r below about 0.034 goes negative and is clamped to 0. Without that clamp the
        // later square roots of lowShare would give NaN.
        p.lowShare = clamp01 ((0.45f * r * (1.0f - r) + r2 * (0.6f * r2 * r2 + 0.4f) - 0.0154f) * (1.0f / 0.9846f));
        p.midShare = clamp01 (s.midEnvelope * inverseEnvelope * (1.0f / 0.875f));
        // The clamp is on the sum, so a quiet envelope uses up headroom heat: at -33 dB its part
        // is -0.5, which cancels a headroomUsed of 0.5.
        p.heat = clamp01 ((p.envDb + heatOffsetDb) * (1.0f / heatRangeDb) + b.headroomUsed + b.inputHeat);

        p.hot = smoothStep01 ((p.heat - 0.75f) * 4.0f);
        // The slow envelope scales the decibels, so near silence nothing is compressed however
        // high the heat; above 1 it adds no more.
        p.compression = fastDbToGain (-(p.hot * tuning.compressionHot + tuning.compressionBase) * clamp01 (s.slowEnvelope));
        // Fades out on a steady input, as smoothed reaches x; it takes a little off fast movement.
        p.lowPass = (s.smoothed - x) * (p.hot * 0.012f + 0.0012f);
        // Runs from the character's threshold to heat 1, so the threshold has to stay below 1. At
        // 0.95, a heat of 0.975 is halfway.
        p.saturationRamp = smoothStep01 ((p.heat - tuning.saturationThreshold) * (1.0f / (1.0f - tuning.saturationThreshold)));
        return p;
    }

    /** Steps 14 to 16: saturation, output and side sample. */
    float finish (CharacterId character, const Prelude& p, const KernelTuning& tuning, const KernelValues& b, float input,
                  float harmonics, float extra, float gain, bool writesSide, float* side) noexcept
    {
        // saturationLowShare sets how far a lack of lows holds saturation back: 0 ignores
        // lowShare. At lowShare 0.25 the inner term is 0.66, and a weight of 0.5 turns it into
        // 0.83.
        const float amount = ((std::sqrt (p.lowShare) * 0.68f + 0.32f - 1.0f) * tuning.saturationLowShare + 1.0f) * p.saturationRamp;
        const float textureScale = b.texture * 0.01f;
        // Texture 100 is a scale of 1. It governs the added parts only: at 0 the signal is still
        // saturated and compressed.
        const float y = characterSaturate (input, character, amount) + textureScale * (harmonics + p.lowPass + extra);
        // The side carries the harmonics alone, without lowPass and extra, but under the same
        // compression and gain as the output.
        if (writesSide && side != nullptr)
            *side = cleaned (textureScale * harmonics * p.compression * gain);
        return y * p.compression * gain;
    }

    // Linear crossfade: weight 0 is table a, weight 1 is table b.
    float blendedShapers (const ChebyshevShaperTable& a, const ChebyshevShaperTable& b, float t, float weight) noexcept
    {
        const float valueA = lookupChebyshevShaper (a, t);
        return (lookupChebyshevShaper (b, t) - valueA) * weight + valueA;
    }

    float discrete12 (const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b, float* side) noexcept
    {
        const auto& tuning = kernelTuning::discrete12;
        const auto p = prelude (c, x, s, b, tuning);
        // The tanh pre-shaping fades in over hot 0 to 0.05.
        float input = x;
        if (p.hot > 0.0f)
        {
            // Dividing by shape keeps the slope at 1 for small signals, so only large ones bend.
            // At hot 1 shape is 3.15, and 0.5 becomes tanh (1.575) / 3.15, about 0.291. The
            // harmonics below still use p.t, taken from the unbent x.
            const float shape = 2.8f * p.hot * p.hot + 0.35f;
            const float shaped = std::tanh (x * shape) / shape;
            input = x + (shaped - x) * smoothStep01 (p.hot / 0.05f);
        }
        const float t2 = chebyshev2 (p.t), t3 = chebyshev3 (p.t);
        const float m2 = p.midShare * p.midShare;
        // At midShare 1 the first three terms all but cancel, leaving the third harmonic to the
        // lows.
        const float third = m2 * m2 * 0.0000448f + 0.0000242f - 0.0000690317f
                            + (1.0f - 0.35f * smoothStep01 ((p.lowShare - 0.25f) * (1.0f / 0.35f))) * p.lowShare * 0.001936f;
        const float series = lookupChebyshevShaper (shaper12, p.t) + std::sqrt (p.lowShare) * p.lowShare * 0.001192f * t2 + third * t3;
        // The resting series grows from half at -62 dB to full at -40 dB. The hot terms are added
        // apart from it and reach 0.076 t3 + 0.018 t2 at hot 1.
        const float harmonics = series * p.pk * (smoothStep01 ((p.envDb + 62.0f) * (1.0f / 22.0f)) * 0.5f + 0.5f)
                                + ((p.hot * 0.07f + 0.006f) * p.hot * t3 + p.hot * 0.018f * t2) * p.pk;
        return finish (CharacterId::discrete12, p, tuning, b, input, harmonics, 0.0f, 1.0f, true, side);
    }

    float classA73 (const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b, float*) noexcept
    {
        const auto& tuning = kernelTuning::classA73;
        const auto p = prelude (c, x, s, b, tuning);
        const float drive = lookupPowerCurve (powerCurve73, p.heat) * 4.0f + 12.0f;
        // One blend moves both the shaper, from 73a to 73b over drive 15 to 16, and the output
        // gain, down to -0.118 dB.
        const float blend = smoothStep01 (drive - 15.0f);
        const float harmonics = interpolateTable16 (harmonicLevel73, drive) * 0.01f * (p.midShare * 0.08f + 0.92f + p.lowShare * 0.04f)
                                * blendedShapers (shaper73a, shaper73b, p.t, blend) * p.pk;
        return finish (CharacterId::classA73, p, tuning, b, x, harmonics, 0.0f, fastDbToGain (blend * -0.118f), false, nullptr);
    }

    float pureOne (const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b, float*) noexcept
    {
        const auto& tuning = kernelTuning::pureOne;
        const auto p = prelude (c, x, s, b, tuning);
        const float drive = lookupPowerCurve (powerCurveP1, p.heat) * 14.0f + 2.0f;
        // A wider crossfade than its neighbours', over drive 8 to 16. This character passes a gain
        // of 1, so the prelude's compression is its only level reduction.
        const float blend = smoothStep01 ((drive - 8.0f) * 0.125f);
        const float harmonics = blendedShapers (shaperP1a, shaperP1b, p.t, blend)
                                * (interpolateTable16 (harmonicLevelP1, drive) * 0.01f * (p.midShare * 0.04f + 0.96f)) * p.pk;
        return finish (CharacterId::pureOne, p, tuning, b, x, harmonics, 0.0f, 1.0f, false, nullptr);
    }

    float vintage25 (const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b, float*) noexcept
    {
        const auto& tuning = kernelTuning::vintage25;
        const auto p = prelude (c, x, s, b, tuning);
        const float drive = lookupPowerCurve (powerCurve25, p.heat) * 8.0f + 8.0f;
        const float blend = smoothStep01 (drive - 14.0f);
        const float harmonics = blendedShapers (shaper25a, shaper25b, p.t, blend)
                                * (interpolateTable16 (harmonicLevel25, drive) * 0.01f * (p.midShare * 0.06f + 0.94f + p.lowShare * 0.03f))
                                * p.pk;
        // x - s.mid is what the mid filter leaves out, the highs; low2 is the twice-filtered lows.
        // Scaled by hot, both are absent at moderate heat.
        const float extra = ((x - s.mid) * 0.01f + s.low2 * 0.012f) * p.hot;
        const float gain = fastDbToGain (interpolateTable16 (gainReduction25, drive));
        return finish (CharacterId::vintage25, p, tuning, b, x, harmonics, extra, gain, false, nullptr);
    }

    float graphiteRack (const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b, float* side) noexcept
    {
        const auto& tuning = kernelTuning::graphiteRack;
        const auto p = prelude (c, x, s, b, tuning);
        // Drive goes up to 48 when the curve gives 1, so this kernel reads the 48 tables. The
        // crossfade covers its last 9 dB: drive 43.5 enters the second curve at 0.5.
        const float drive = lookupPowerCurve (powerCurveGRa, p.heat) * 36.0f + 12.0f;
        const float blend = smoothStep01 (clamp01 (lookupPowerCurve (powerCurveGRb, clamp01 ((drive - 39.0f) * (1.0f / 9.0f)))));
        const float harmonics = (p.midShare * 0.05f + 0.95f + p.lowShare * 0.05f) * (interpolateTable48 (harmonicLevelGR, drive) * 0.01f)
                                * blendedShapers (shaperGRa, shaperGRb, p.t, blend) * p.pk;
        const float extra = ((x - s.mid) * 0.055f + s.low2 * 0.02f) * p.hot;
        const float gain = fastDbToGain (interpolateTable48 (gainReductionGR, drive));
        return finish (CharacterId::graphiteRack, p, tuning, b, x, harmonics, extra, gain, true, side);
    }

    float redChannel (const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b, float*) noexcept
    {
        const auto& tuning = kernelTuning::redChannel;
        const auto p = prelude (c, x, s, b, tuning);
        // No drive or tables here: hot alone raises the level, from 0.0025 to 0.0045. At t = 1, pk
        // = 0.5 and hot 0 the sum is 0.0000155.
        const float harmonics = (chebyshev3 (p.t) * 0.88f + chebyshev2 (p.t) * 0.36f) * ((p.hot * 0.002f + 0.0025f) * p.pk * 0.01f);
        return finish (CharacterId::redChannel, p, tuning, b, x, harmonics, 0.0f, 1.0f, false, nullptr);
    }

    float console4K (const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b, float* side) noexcept
    {
        const auto& tuning = kernelTuning::console4K;
        const auto p = prelude (c, x, s, b, tuning);
        // Drives harmonics and gain together. Heat 0.65 lies midway, for a base of 0.5 and a gain
        // of -0.465 dB.
        const float base = smoothStep01 ((p.heat - 0.3f) * (1.0f / 0.7f));
        const float harmonics = (lookupPowerCurve (powerCurve4K, base) * 1.98f + 0.02f) * p.pk * 0.01f
                                * (chebyshev7 (p.t) * 0.16f + (chebyshev5 (p.t) * 0.36f + chebyshev3 (p.t) * 0.91f));
        const float extra = ((x - s.mid) * 0.018f + s.low2 * 0.008f) * p.hot;
        return finish (CharacterId::console4K, p, tuning, b, x, harmonics, extra, fastDbToGain (base * -0.93f), true, side);
    }

    float transformer (const KernelCoefficients& c, float x, CharacterKernelState& s, int channel, const KernelValues& b,
                       float* side) noexcept
    {
        // The common envelope, taken from x before the gain, is still needed for level below.
        updateFollowers (c, x, s);

        // From here the work is at the raised level; gainInverse brings output and side back down.
        const float xg = x * b.gain;
        const float a = std::abs (xg);
        const float levelCoef = a > s.trLevel ? c.trAttack : c.release;
        // These weighted sums round differently from follow's form, and the tests compare these
        // states to the bit too.
        s.trLevel = (1.0f - levelCoef) * a + levelCoef * s.trLevel;
        s.trPeak = std::max (s.trPeak * c.peakDecay, a);
        s.trLow1 = (1.0f - c.pole180) * xg + c.pole180 * s.trLow1;
        s.trLow2 = (1.0f - c.pole180) * s.trLow1 + c.pole180 * s.trLow2;

        const float heat = smoothStep01 ((fastGainToDb (s.trLevel, -100.0f) - 12.0f + 30.0f) * (1.0f / 24.0f));
        // Taken from this sample's values rather than envelopes, so it swings within a cycle and
        // rises near zero crossings of xg.
        const float lowShare = clamp01 (std::abs (s.trLow2) / std::max (a, 0.001f) * 1.3f);
        // With this much higher floor, quiet signals stay in the middle of the curve: a peak of
        // 0.005 reaches only t = 0.2.
        const float tp = std::max (s.trPeak, 0.025f);
        const float t = clampBetween (xg / tp, -1.0f, 1.0f);

        const float series = transformerHarmonics (t, heat, lowShare, b.gainDrive);
        // Heat 1 costs 0.05 dB at gainDrive 1 and at most 0.2 dB, from gainDrive 4 up.
        const float compression = fastDbToGain (heat * -0.05f * std::clamp (b.gainDrive, 0.35f, 4.0f));
        const float harmonics = b.texture * 0.01f * (series * tp);
        if (side != nullptr)
            *side = cleaned (harmonics * b.gainInverse * compression);

        const float level = clamp01 ((fastGainToDb (s.envelope, envelopeFloorDb) + heatOffsetDb) * (1.0f / heatRangeDb) + b.headroomUsed
                                     + b.inputHeat);
        // Not clamped here: below level 0.84 the amount is negative, and characterSaturate
        // receives it so.
        const float amount = (smoothStep01 (lowShare) * 0.72f + 0.28f) * ((level - 0.84f) * (1.0f / 0.16f));

        float y = characterSaturate ((harmonics + xg) * b.gainInverse * compression, CharacterId::transformer, amount);
        // The side sample is already written, so the trim lowers the main output alone.
        if (channel == 1)
            y *= 0.99083194f; // 10^-0.004
        // Infinity has to be caught before the clamp, which would turn it into a full 8.
        return std::isfinite (y) ? clampBetween (y, -8.0f, 8.0f) : 0.0f;
    }
} // namespace

float referenceKernel (CharacterId character, const KernelCoefficients& c, float x, CharacterKernelState& s, int channel,
                       const KernelValues& b, float* side) noexcept
{
    // Four of the kernels never touch side, so it is cleared here for them.
    if (side != nullptr)
        *side = 0.0f;
    switch (character)
    {
        case CharacterId::discrete12: return discrete12 (c, x, s, b, side);
        case CharacterId::transformer: return transformer (c, x, s, channel, b, side);
        case CharacterId::graphiteRack: return graphiteRack (c, x, s, b, side);
        case CharacterId::pureOne: return pureOne (c, x, s, b, side);
        case CharacterId::classA73: return classA73 (c, x, s, b, side);
        case CharacterId::vintage25: return vintage25 (c, x, s, b, side);
        case CharacterId::redChannel: return redChannel (c, x, s, b, side);
        // Leaves the switch for the return below, so a value outside the enumeration also gets a
        // kernel.
        case CharacterId::console4K: break;
    }
    return console4K (c, x, s, b, side);
}

float referenceKernelPass (CharacterId character, const KernelCoefficients& c, float dcCoefficient, float* samples, float* sides,
                           int count, CharacterKernelState& s, int channel, const KernelCourse& course) noexcept
{
    float activity = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float x = cleaned (samples[i]);
        const float y = referenceKernel (character, c, x, s, channel, course.at (character, i, count), sides != nullptr ? sides + i : nullptr);
        // Measured against the cleaned input and ahead of the DC blocker, so the offset it removes
        // doesn't count as the kernel's change.
        activity = std::max (activity, std::abs (y - x));

        // A constant 1 with coefficient 0.5 gives 1, 0.5, 0.25 and so on towards 0. With
        // coefficient 1 and a state at rest the differences add back up to y, which the tests use
        // to see the bare kernel.
        const float z = y - s.dcIn + dcCoefficient * s.dcOut;
        s.dcIn = y;
        s.dcOut = z;
        samples[i] = cleaned (z);
    }
    return activity;
}
} // namespace zarvek::test
