/*
 * Runs up to two channels through a low shelf, a peak and a high shelf in series and crossfades
 * the trimmed result against the plain input. Both channels of a filter share one coefficients
 * object, so one redesign reaches both, while each keeps its own state. Setting targets moves only
 * the smoothers; process advances them and redesigns on the way. prepare has to come first, as
 * designs and ramps depend on its rate.
 */
#include "SweetStage.h"

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"
#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/Gain.h"

namespace zarvek::bus
{
namespace
{
    constexpr double rampSeconds = 0.06;

    // The amount scales decibels, not gain: the low shelf's 2.8 dB becomes 1.4 dB at 0.5 and 5.6
    // dB at 2.
    float gainFor (float dB, float amount) noexcept { return gainFromDb (dB * amount); }

    /** A design in floats, as the recursion in doubles takes it. */
    std::array<double, 6> inDoubles (const std::array<float, 6>& design) noexcept
    {
        std::array<double, 6> coefficients {};
        std::copy (design.begin(), design.end(), coefficients.begin());
        return coefficients;
    }
} // namespace

const SweetStage::Curve SweetStage::curve {
    76.0f, 0.6f, 2.8f,          // low shelf: Hz, Q, dB
    620.0f, 0.55f, -0.5f,       // peak
    6800.0f, 0.49f, 0.58f, 2.1f, // high shelf: Hz, at most this share of the rate, Q, dB
    -0.18f,                     // trim, dB
};

void SweetStage::prepare (const StageSpec& spec)
{
    sampleRate = spec.sampleRate;
    sweetOnSmoother.reset (rampSteps (sampleRate, rampSeconds));
    sweetAmountSmoother.reset (rampSteps (sampleRate, rampSeconds));
    // Each coefficients object gets its full storage now; redesigns only overwrite it.
    for (auto* coefficients : { lowShelfCoefficients.get(), peakCoefficients.get(), highShelfCoefficients.get() })
        *coefficients = std::array<double, 6> { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 };
    // Amounts run from 0 to 2, so -1 matches none of them and forces reset to redesign for the new
    // rate even when the amount has not changed.
    lastSweetAmount = -1.0f;
    reset();
}

void SweetStage::reset() noexcept
{
    // Both smoothers jump before the redesign below, which reads the amount's current value.
    sweetOnSmoother.setCurrentAndTargetValue (sweetOnSmoother.getTargetValue());
    sweetAmountSmoother.setCurrentAndTargetValue (sweetAmountSmoother.getTargetValue());
    updateSweetFilters (sweetAmountSmoother.getCurrentValue());
    for (int c = 0; c < maxChannels; ++c)
    {
        sweetLowShelf[c].reset();
        sweetPeak[c].reset();
        sweetHighShelf[c].reset();
    }
}

void SweetStage::setTargets (bool on, float amount) noexcept
{
    sweetAmountSmoother.setTargetValue (amount);
    // At amount 0 each band and the trim are at 0 dB, so the stage fades out as if switched off.
    sweetOnSmoother.setTargetValue (on && amount > 0.0f ? 1.0f : 0.0f);
}

void SweetStage::follow (const ChainParameters& parameters) noexcept
{
    setTargets (parameters.sweetOn(), parameters.sweetAmount());
}

void SweetStage::updateSweetFilters (float amount) noexcept
{
    if (amount == lastSweetAmount)
        return;

    // Designed in floats: the curve is the float design's; only the recursion runs in doubles.
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto rate = sampleRate;
    // Keeps the corner under half the rate: at 48 kHz the limit is 23520 Hz and 6800 Hz stands, at
    // 8 kHz it becomes 3920 Hz.
    const float highShelfHz = std::min (curve.highShelfRateShare * static_cast<float> (rate), curve.highShelfHz);
    *lowShelfCoefficients = inDoubles (Design::makeLowShelf (rate, curve.lowShelfHz, curve.lowShelfQ, gainFor (curve.lowShelfDb, amount)));
    *peakCoefficients = inDoubles (Design::makePeakFilter (rate, curve.peakHz, curve.peakQ, gainFor (curve.peakDb, amount)));
    *highShelfCoefficients = inDoubles (Design::makeHighShelf (rate, highShelfHz, curve.highShelfQ, gainFor (curve.highShelfDb, amount)));
    sweetTrimGain = gainFor (curve.trimDb, amount);
    lastSweetAmount = amount;
}

void SweetStage::process (juce::AudioBuffer<float>& buffer, const PieceContext&) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), maxChannels);

    // With the amount at rest the loop never redesigns, so the filters have to fit it before the
    // first sample.
    updateSweetFilters (sweetAmountSmoother.getCurrentValue());
    for (int i = 0; i < n; ++i)
    {
        if (sweetAmountSmoother.isSmoothing())
            updateSweetFilters (sweetAmountSmoother.getNextValue());

        const float b = sweetOnSmoother.getNextValue();
        for (int c = 0; c < channels; ++c)
        {
            float* samples = buffer.getWritePointer (c);
            const float x = samples[i];
            const auto y = static_cast<float> (sweetHighShelf[c].processSample (sweetPeak[c].processSample (sweetLowShelf[c].processSample (x))));
            // b = 0 gives x and b = 1 the trimmed curve; x = 0.4 against 0.6 at b = 0.25 gives
            // 0.45.
            samples[i] = boundedSample (x + (y * sweetTrimGain - x) * b);
        }
    }
}
} // namespace zarvek::bus
