#pragma once

#include "DotProduct.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zarvek
{
/** Mono polyphase FIR converter between two whole-number rates.

    The rate ratio is reduced to L/M; a table of windowed-sinc phases is built once
    (Kaiser-windowed with a lowered cutoff when converting down, Lanczos-windowed
    otherwise), input goes into a mirrored power-of-two ring, and each output sample
    is one dot product of a phase with a contiguous window of that ring. Output k
    lies exactly at input time k * M / L; the filter reaches halfTaps samples ahead.

    Construction allocates (the phase table is shared by every converter of the same two
    rates in the process); reset, push, pull and inputNeeded do not.
*/
class RationalResampler
{
public:
    /** Throws std::invalid_argument for rates that are not whole numbers in 1 .. 1 MHz,
        or whose ratio lies outside 1/32 .. 32. */
    RationalResampler (double inputRate, double outputRate, std::int64_t maxBlock);

    /** Empties the ring and restarts the counters. */
    void reset() noexcept;

    /** Appends count samples of input[0]. */
    void push (const float* const* input, std::int64_t count) noexcept;

    /** Writes up to count samples to output[0]; returns how many were written. */
    std::int64_t pull (float* const* output, std::int64_t count) noexcept;

    /** How many more input samples must be pushed before count outputs can be pulled. */
    std::int64_t inputNeeded (std::int64_t count) const noexcept;

    /** Moves the counters back by whole rings, so they stay small on endless streams. */
    void rebase() noexcept;

    int getHalfTaps() const noexcept { return halfTaps; }
    int getTaps() const noexcept { return taps; }
    int getPhaseCount() const noexcept { return phaseCount; }
    bool hasExactPhases() const noexcept { return exactPhases; }
    std::int64_t getInStep() const noexcept { return inStep; }
    std::int64_t getOutStep() const noexcept { return outStep; }
    std::int64_t getRingSize() const noexcept { return ringSize; }
    int getPhaseRows() const noexcept { return exactPhases ? phaseCount : phaseCount + 1; }
    const float* getPhase (int row) const noexcept { return coefficients->data() + static_cast<std::size_t> (row) * static_cast<std::size_t> (taps); }

private:
    std::vector<float> buildTable (double cutoff, bool kaiserWindow) const;

    std::shared_ptr<const std::vector<float>> coefficients;
    /** Chosen at construction, so the audio thread never initialises the choice. */
    resampling::DotProduct dotProduct = resampling::selectedDotProduct();
    std::vector<float> ring;
    std::int64_t ringSize = 1;
    std::int64_t writeIndex = 0;
    std::int64_t inStep = 1;
    std::int64_t outStep = 1;
    std::int64_t inputCount = 0;
    std::int64_t timeAccumulator = 0;
    int halfTaps = 0;
    int taps = 0;
    int phaseCount = 1;
    bool exactPhases = true;
};
} // namespace zarvek
