#pragma once

#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace zarvek::pre
{
/** Each character's fixed tonal tilt before the kernel: up to two shelving
    biquads in double precision at the host rate. */
class CharacterEqualiser
{
public:
    static constexpr int numStages = 2;
    static constexpr int numChannels = 2;

    using Coefficients = juce::dsp::IIR::Coefficients<double>;

    /** Allocates: every character's stages designed for the host rate. Then reset. */
    void prepare (const StageSpec& spec);
    /** Filters cleared; the next pass selects its character afresh. */
    void reset() noexcept;

    /** Gives the filters the character's coefficients and clears their states. */
    void select (CharacterId character) noexcept;

    /** Runs the character's stages over the first channels of the buffer. */
    void apply (juce::AudioBuffer<float>& buffer, int numChannelsToProcess, CharacterId character) noexcept;

    /** How many stages of the selected character run (0..2). */
    int getActiveStages() const noexcept { return activeStages; }
    /** The selected character, -1 before the first selection. */
    int getSelected() const noexcept { return selected; }
    const Coefficients& getCoefficients (CharacterId character, int stage) const
    {
        return *coefficients[static_cast<size_t> (character)][(size_t) stage];
    }

private:
    /** b0, b1, b2, a1, a2 of a second-order section, normalised. */
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    std::array<std::array<Coefficients::Ptr, numStages>, numCharacters> coefficients;
    std::array<Section, numStages> sections {};
    std::array<std::array<std::array<double, 2>, numStages>, numChannels> states {};
    int selected = -1;
    int activeStages = 0;
};
} // namespace zarvek::pre
