#pragma once

#include "InputGainStage.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "PreDriveStage.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::pre
{
/** The pass as the characters receive it: bounded, kept as it came (the dry
    signal the mix and the gain match read), then raised by "input" and the
    console's pre-drive and bounded again. Says how hot the input gain runs
    the characters (the input's heat) over the pass. */
class ChainInput
{
public:
    /** Allocates: the dry copy for the spec's channels and block; the input
        gain and the pre-drive for its rate and latency. Then reset. */
    void prepare (const StageSpec& spec);
    void reset() noexcept;

    void follow (const ChainParameters& parameters) noexcept { inputGain.setTargetDb (parameters.inputDb()); }

    /** Into the context: the dry pass, the input peak and the input's heat. */
    void process (juce::AudioBuffer<float>& pass, PassContext& context) noexcept;

    /** What takes the pre-drive back off behind the characters reads. */
    const PreDriveStage& getPreDrive() const noexcept { return preDrive; }

private:
    InputGainStage inputGain;
    PreDriveStage preDrive;
    juce::AudioBuffer<float> dry;
};

/** Takes the console's pre-drive back off behind the characters, delayed by
    the chain latency, in a pass where the input raised the signal by it. */
class PreDriveCompensation
{
public:
    explicit PreDriveCompensation (const ChainInput& chainInput) : input (chainInput) {}

    void process (juce::AudioBuffer<float>& pass, PassContext& context) const noexcept
    {
        if (input.getPreDrive().isActive())
            input.getPreDrive().applyCompensation (pass, context.numChannels);
    }

private:
    const ChainInput& input;
};
} // namespace zarvek::pre
