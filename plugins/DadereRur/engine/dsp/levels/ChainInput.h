#pragma once

#include "InputGainStage.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "PreDriveStage.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::pre
{
/** The pass as the characters receive it: raised by "input" and the
    console's pre-drive and bounded; behind the characters, the pre-drive
    taken back off. Reports the input peak and how hot the input gain runs the
    characters (the input's heat) over the pass. */
class ChainInput
{
public:
    /** Allocates: the input gain and the pre-drive for the spec's rate and
        latency. Then reset. */
    void prepare (const StageSpec& spec);
    void reset() noexcept;

    void follow (const ChainParameters& parameters) noexcept { inputGain.setTargetDb (parameters.inputDb()); }

    /** Into the findings: the input peak and the input's heat. */
    void process (juce::AudioBuffer<float>& pass, const PassContext& context, PassFindings& findings) noexcept;

    /** Behind the characters: takes the console's pre-drive back off, delayed by
        the chain latency, in a pass where the input raised the signal by it. */
    void takePreDriveOff (juce::AudioBuffer<float>& pass, int numChannels) const noexcept;

private:
    InputGainStage inputGain;
    PreDriveStage preDrive;
};

} // namespace zarvek::pre
