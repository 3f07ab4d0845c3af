/*
 * Finds how many dB bring the chain's output back to the energy of its input. arm starts a
 * measurement, addPiece gathers energies into the open hop, and closeHop weighs that hop as a
 * whole and decides whether the measurement is over. prepare comes first, as it turns the time
 * limits into samples.
 */
#include "GainMatch.h"

#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double programmeSeconds = 0.65;
    constexpr double patienceSeconds = 4.0;
    /** Mean square of -55 dBFS: quieter hops do not count. */
    constexpr double quietestMeanSquare = 3.162277660168379e-06;
    constexpr double smallestEnergy = 1.0e-12;
    constexpr int channels = 2;
} // namespace

void GainMatch::prepare (const StageSpec& spec) noexcept
{
    programmeNeeded = std::llround (programmeSeconds * spec.sampleRate);
    patience = std::llround (patienceSeconds * spec.sampleRate);
    reset();
}

void GainMatch::reset() noexcept
{
    wasOn = measuring = false;
    clearSums();
}

void GainMatch::clearSums() noexcept
{
    hopDryEnergy = hopWetEnergy = 0.0;
    hopSamples = 0;
    dryEnergySum = wetEnergySum = 0.0;
    activeSamples = seenSamples = 0;
}

void GainMatch::arm (bool on) noexcept
{
    // Only the change from off to on starts a measurement; a switch left on after a result does
    // not start another.
    if (on && ! wasOn)
    {
        measuring = true;
        clearSums();
    }
    else if (! on)
        measuring = false;
    wasOn = on;
}

void GainMatch::follow (const ChainParameters& parameters) noexcept
{
    arm (parameters.gainMatchOn());
}

void GainMatch::addPiece (double dryEnergy, double wetEnergy, int numSamples) noexcept
{
    if (! measuring)
        return;

    hopDryEnergy += dryEnergy;
    hopWetEnergy += wetEnergy;
    hopSamples += numSamples;
}

std::optional<GainMatch::Result> GainMatch::closeHop() noexcept
{
    if (! measuring)
        return std::nullopt;

    seenSamples += hopSamples;
    // The energy sums both channels, so the floor scales with channels and samples: about 0.0032
    // for 512 samples. An empty hop fails the strict comparison.
    if (hopDryEnergy > channels * hopSamples * quietestMeanSquare)
    {
        dryEnergySum += hopDryEnergy;
        wetEnergySum += hopWetEnergy;
        activeSamples += hopSamples;
    }
    hopDryEnergy = hopWetEnergy = 0.0;
    hopSamples = 0;

    const bool enough = activeSamples >= programmeNeeded;
    // Quiet hops use up patience too, but a hop that brings enough programme still yields a result
    // at the limit.
    if (! enough && seenSamples < patience)
        return std::nullopt;

    measuring = false;
    Result result;
    // An output with four times the input's energy gives about -6 dB. Otherwise the result goes
    // back empty, which still tells the caller that measuring has ended.
    if (enough && dryEnergySum > smallestEnergy && wetEnergySum > smallestEnergy)
        result.correctionDb = 10.0 * std::log10 (dryEnergySum / wetEnergySum);
    return result;
}
} // namespace zarvek::bus
