#pragma once

#include "plugins/shared/dsp/StageSpec.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zarvek::bus
{
/** The two K-weighting biquads (a high shelf, then a high-pass) of ITU-R
    BS.1770 at a given rate, as normalised (b0, b1, b2, a0 = 1, a1, a2). */
struct KWeightingCoefficients
{
    std::array<float, 6> shelf, highPass;
};
KWeightingCoefficients kWeightingFor (double sampleRate) noexcept;

/** Loudness after ITU-R BS.1770-4, fed one K-weighted energy (summed over the
    channels) per sample: momentary over the last 400 ms, short-term over the
    last 3 s taken every 100 ms step (as often as the standard asks; a
    per-sample 3 s ring would hold 2.3 MB at 192 kHz), and gated integrated
    loudness from 400 ms blocks every 100 ms with the absolute gate at -70 LUFS
    and the relative gate 10 LU down. The integrated value comes from a
    histogram of 0.01 LU bins, so its cost does not grow with time. */
class LoudnessMeter
{
public:
    static constexpr float silenceLufs = -100.0f;
    static constexpr float loudestLufs = 12.0f;

    /** Window and step lengths for the rate, the ring and histograms (allocates); then reset. */
    void prepare (const StageSpec& spec);
    /** Forgets everything measured. */
    void reset() noexcept;

    /** One sample's K-weighted energy (negative or not a number counts 0). */
    void pushSample (double energy) noexcept;

    /** LUFS within -100..12: -100 until the window is full. */
    float momentary() const noexcept;
    /** As of the last completed 100 ms step. */
    float shortTerm() const noexcept;
    /** Gated over every block since the reset; -100 while no block passes the gates. */
    float computeIntegrated() const noexcept;

    /** A block was added since the integrated value was last taken. */
    bool takeIntegratedChange() noexcept;

private:
    static constexpr int binCount = 10001; ///< -70 to +30 LUFS in 0.01 LU

    /** Ends a 100 ms step: the short-term window moves on, and a block for the
        integrated loudness is taken once the momentary window is full. */
    void completeStep() noexcept;

    std::vector<double> ring;     ///< the momentary window's energies, one per sample
    std::vector<double> stepSums; ///< the short-term window's energies, one per step
    std::vector<double> blockEnergy;
    std::vector<std::uint64_t> blockCount;
    std::size_t writePosition = 0, stepPosition = 0;
    std::int64_t samplesPushed = 0, stepsCompleted = 0;
    int stepCount = 0;
    int momentaryWindow = 1, blockStep = 1;
    double momentarySum = 0.0, stepSum = 0.0, shortTermSum = 0.0;
    bool integratedDirty = false;
};
} // namespace zarvek::bus
