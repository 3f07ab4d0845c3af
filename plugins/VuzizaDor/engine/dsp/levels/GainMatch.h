#pragma once

#include "plugins/shared/dsp/StageSpec.h"

#include <cstdint>
#include <optional>

namespace zarvek::bus
{
class ChainParameters;

/** "Gain Match": once switched on, compares the energy of the chain's output
    with that of its lined-up input over the next 0.65 s of programme (hops
    whose input is above -55 dBFS), and gives up after 4 s without enough.
    It weighs and decides per analysis hop, not per piece, so the hosts'
    blocks do not move where it finishes. */
class GainMatch
{
public:
    /** A measurement that has ended. */
    struct Result
    {
        /** dB to add to "output" so the output matches the input; empty when
            there was too little programme. */
        std::optional<double> correctionDb;
    };

    /** Lengths for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Idle, sums cleared, the switch seen as off. */
    void reset() noexcept;

    /** With "gainmatch", at the first sample of every piece (where a host's
        values change): switching on starts a measurement, off abandons it. */
    void arm (bool on) noexcept;
    void follow (const ChainParameters& parameters) noexcept;

    bool isMeasuring() const noexcept { return measuring; }

    /** After the output stage of a measured piece of n samples: the lined-up
        input's and the output's sums of squares over both channels. */
    void addPiece (double dryEnergy, double wetEnergy, int numSamples) noexcept;

    /** At the end of a hop: the hop counts when its input was above the floor;
        returns the measurement when it ends here. */
    std::optional<Result> closeHop() noexcept;

private:
    void clearSums() noexcept;

    bool wasOn = false;
    bool measuring = false;
    double hopDryEnergy = 0.0, hopWetEnergy = 0.0;
    int hopSamples = 0;
    double dryEnergySum = 0.0, wetEnergySum = 0.0;
    std::int64_t activeSamples = 0, seenSamples = 0;
    std::int64_t programmeNeeded = 1, patience = 1;
};
} // namespace zarvek::bus
