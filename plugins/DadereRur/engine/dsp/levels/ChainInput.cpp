/*
 * Raises a pass to the level the characters receive, with input gain and pre-drive multiplied in
 * one loop, and takes the pre-drive part back off behind them.
 */
#include "ChainInput.h"

#include "plugins/shared/dsp/SampleBound.h"


namespace zarvek::pre
{
void ChainInput::prepare (const StageSpec& spec)
{
    prepareStages (spec, inputGain, preDrive);
    reset();
}

void ChainInput::reset() noexcept
{
    resetStages (inputGain, preDrive);
}

void ChainInput::process (juce::AudioBuffer<float>& pass, const PassContext& context, PassFindings& findings) noexcept
{
    const int n = context.numChannels;
    const bool preDriveActive = preDrive.setTargetDb (context.block.tonePreDriveDb, pass.getNumSamples());
    // Needs the pre-drive target set above, and reads the peak before the bounding.
    findings.input.peak = inputGain.process (pass, n, preDrive, preDriveActive);
    boundChannels (pass, n);
}

void ChainInput::takePreDriveOff (juce::AudioBuffer<float>& pass, int numChannels) const noexcept
{
    if (preDrive.isActive())
        preDrive.applyCompensation (pass, numChannels);
}
} // namespace zarvek::pre
