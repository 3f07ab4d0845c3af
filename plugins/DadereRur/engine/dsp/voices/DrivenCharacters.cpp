/*
 * Nests the characters between level changes: input and aliveEngine work on the pass before them,
 * then their sag and pre-drive are taken off last-in, first-out.
 */
#include "DrivenCharacters.h"

namespace zarvek::pre
{
void DrivenCharacters::prepare (const StageSpec& spec)
{
    prepareStages (spec, input, aliveEngine, characters);
}

void DrivenCharacters::reset() noexcept
{
    resetStages (input, aliveEngine, characters);
}

void DrivenCharacters::follow (const ChainParameters& parameters) noexcept
{
    followParameters (parameters, input, aliveEngine, characters);
}

void DrivenCharacters::process (juce::AudioBuffer<float>& pass, const PassContext& context, PassFindings& findings) noexcept
{
    input.process (pass, context, findings);
    aliveEngine.process (pass, context, findings);
    characters.process (pass, context, findings);
    // Comes after the characters, so they still receive the signal with the sag in it.
    aliveEngine.takeSagOff (pass, context.numChannels);
    input.takePreDriveOff (pass, context.numChannels);
}
} // namespace zarvek::pre
