#include "ChainMeters.h"

#include "Meters.h"

namespace zarvek::pre
{
void ChainMeters::prepare (const StageSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    reset();
}

void ChainMeters::follow (const ChainParameters& parameters) noexcept
{
    gainMatch.setSwitch (parameters.gainMatchOn());
    outputDb = parameters.outputDb();
}

void ChainMeters::process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings& findings) noexcept
{
    const float outputPeak = scanPassOutput (pass, context.dryCopy, context.numChannels, gainMatch);
    gainMatch.evaluate (sampleRate, outputDb, readouts.matchResultCount, readouts.matchSucceeded, context.block.offline);
    decayMeter (readouts.inputPeakMeter, peakMeterDecay, findings.input.peak);
    decayMeter (readouts.outputPeakMeter, peakMeterDecay, outputPeak);
    decayMeter (readouts.characterActivityMeter, activityMeterDecay, findings.character.activity);
    decayMeter (readouts.driveMeter, driveMeterDecay, findings.character.drive);
}
} // namespace zarvek::pre
