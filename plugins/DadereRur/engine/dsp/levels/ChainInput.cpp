#include "ChainInput.h"

#include "plugins/shared/dsp/SampleBound.h"

#include <algorithm>

namespace zarvek::pre
{
namespace
{
    /** Where one absurd finite sample could otherwise drive the chain for seconds:
        its input, and the signal entering the characters after the input gain. */
    void bound (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            boundSamples (buffer.getWritePointer (c), buffer.getNumSamples());
    }
} // namespace

void ChainInput::prepare (const StageSpec& spec)
{
    dry.setSize (std::max (1, spec.numChannels), std::max (1, spec.maximumBlockSize));
    prepareStages (spec, inputGain, preDrive);
    reset();
}

void ChainInput::reset() noexcept
{
    resetStages (inputGain, preDrive);
    dry.clear();
}

void ChainInput::process (juce::AudioBuffer<float>& pass, PassContext& context) noexcept
{
    const int n = context.numChannels;
    const int passLength = pass.getNumSamples();
    bound (pass, n);
    dry.setSize (dry.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < n; ++c)
        dry.copyFrom (c, 0, pass, c, 0, passLength);
    context.dry = &dry;

    const bool preDriveActive = preDrive.setTargetDb (context.block.tonePreDriveDb, passLength);
    const float heatBefore = inputGain.getInputHeat();
    context.inputPeak = inputGain.process (pass, n, preDrive, preDriveActive);
    bound (pass, n);
    context.push.inputHeat = { heatBefore, inputGain.getInputHeat() };
}
} // namespace zarvek::pre
