#pragma once

#include "GainMatch.h"
#include "MeterReadouts.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::pre
{
/** The pass's last look: cleans and scans the output, feeds the gain match the
    dry input and the output, and decays the meters the editor reads. */
class ChainMeters
{
public:
    ChainMeters (MeterReadouts& meterReadouts, GainMatch& gainMatch) : readouts (meterReadouts), gainMatch (gainMatch) {}

    void prepare (const StageSpec& spec) noexcept;
    /** Drops a measurement under way. */
    void reset() noexcept { gainMatch.clear(); }

    void follow (const ChainParameters& parameters) noexcept;

    void process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings& findings) noexcept;

private:
    MeterReadouts& readouts;
    GainMatch& gainMatch;
    double sampleRate = 48000.0;
    float outputDb = 0.0f;
};
} // namespace zarvek::pre
