/*
 * Wraps the characters in gain stages that are undone in reverse order: input, then alive, raise
 * the signal, and after the characters the sag comes off before the pre-drive.
 */
#include "DrivenCharacterStage.h"

namespace zarvek::pre
{
void DrivenCharacterStage::prepare (const StageSpec& spec)
{
    prepareStages (spec, input, alive, characters);
}

void DrivenCharacterStage::reset() noexcept
{
    resetStages (input, alive, characters);
}

void DrivenCharacterStage::follow (const ChainParameters& parameters) noexcept
{
    followParameters (parameters, input, alive, characters);
}

void DrivenCharacterStage::process (juce::AudioBuffer<float>& pass, const PassContext& context, PassFindings& findings) noexcept
{
    input.process (pass, context, findings);
    alive.process (pass, context, findings);
    characters.process (pass, context, findings);
    // Needs this pass's alive.process to have run first, as the pre-drive removal needs
    // input.process.
    alive.takeSagOff (pass, context.numChannels);
    input.takePreDriveOff (pass, context.numChannels);
}
} // namespace zarvek::pre
