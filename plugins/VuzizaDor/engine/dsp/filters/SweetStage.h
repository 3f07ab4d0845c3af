#pragma once

#include "plugins/VuzizaDor/engine/dsp/pass/PieceContext.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

namespace zarvek::bus
{
/** "Sweet": a fixed tonal curve on the bus (a low shelf lift, a small low-mid
    dip, a high shelf lift and a tiny trim) scaled by "sweetamount" (0..2),
    switched in and out with a 60 ms crossfade. The filters run on every sample
    whatever the switch says, so their state is always current; while the
    amount moves they are designed for every sample's amount, so the curve
    glides without steps. They are designed in floats and run in doubles: the
    low shelf's poles sit close to the unit circle, where a float recursion
    turns a difference of one rounding at its input into a residual about
    85 dB under the signal for good (and the bus then sounds different
    wherever rounding does). */
class SweetStage
{
public:
    /** The curve at amount 1 (100 %). */
    struct Curve
    {
        float lowShelfHz, lowShelfQ, lowShelfDb;
        float peakHz, peakQ, peakDb;
        float highShelfHz, highShelfRateShare, highShelfQ, highShelfDb;
        float trimDb;
    };
    static const Curve curve;

    /** Smoother ramps for the rate, the filters designed for the amount target;
        then reset. */
    void prepare (const StageSpec& spec);
    /** Filter states silent, both smoothers at their targets. */
    void reset() noexcept;

    /** "sweet" on with an amount above 0 fades in; the amount is 0..2. */
    void setTargets (bool on, float amount) noexcept;
    void follow (const ChainParameters& parameters) noexcept;

    /** Designs the three filters for the amount, unless they already are. */
    void updateSweetFilters (float amount) noexcept;

    /** The first two channels of a piece in place. */
    void process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept;

    float getTrimGain() const noexcept { return sweetTrimGain; }

private:
    static constexpr int maxChannels = 2;

    using Filter = juce::dsp::IIR::Filter<double>;
    using Coefficients = juce::dsp::IIR::Coefficients<double>;

    Coefficients::Ptr lowShelfCoefficients = new Coefficients (1.0, 0.0, 1.0, 0.0);
    Coefficients::Ptr peakCoefficients = new Coefficients (1.0, 0.0, 1.0, 0.0);
    Coefficients::Ptr highShelfCoefficients = new Coefficients (1.0, 0.0, 1.0, 0.0);
    Filter sweetLowShelf[maxChannels] { Filter (lowShelfCoefficients), Filter (lowShelfCoefficients) };
    Filter sweetPeak[maxChannels] { Filter (peakCoefficients), Filter (peakCoefficients) };
    Filter sweetHighShelf[maxChannels] { Filter (highShelfCoefficients), Filter (highShelfCoefficients) };

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> sweetOnSmoother, sweetAmountSmoother;
    double sampleRate = 48000.0;
    float lastSweetAmount = -1.0f;
    float sweetTrimGain = 1.0f;
};
} // namespace zarvek::bus
