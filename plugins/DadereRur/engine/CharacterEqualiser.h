#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace zarvek::pre
{
/** Each character's fixed tonal tilt before the kernel: up to two shelving
    biquads in double precision at the host rate, one row per kernel index. */
class CharacterEqualiser
{
public:
    static constexpr int numRows = 8;
    static constexpr int numStages = 4;
    static constexpr int numChannels = 2;

    using Coefficients = juce::dsp::IIR::Coefficients<double>;

    /** Designs all rows for the host rate and clears the filters. Allocates. */
    void design (double sampleRate);

    /** Gives the filters the coefficients of row k and clears their states. */
    void select (int k) noexcept;

    /** Runs the active stages of row k over the first channels of the buffer. */
    void apply (juce::AudioBuffer<float>& buffer, int numChannelsToProcess, int k) noexcept;

    /** How many stages of the selected row run (0..2). */
    int getActiveStages() const noexcept { return activeStages; }
    int getSelectedRow() const noexcept { return selectedRow; }
    const Coefficients& getCoefficients (int row, int stage) const { return *coefficients[(size_t) row][(size_t) stage]; }

private:
    std::array<std::array<Coefficients::Ptr, numStages>, numRows> coefficients;
    std::array<std::array<juce::dsp::IIR::Filter<double>, numStages>, numChannels> filters;
    int selectedRow = -1;
    int activeStages = 0;
};
} // namespace zarvek::pre
