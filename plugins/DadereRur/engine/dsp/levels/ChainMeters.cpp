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

void ChainMeters::process (juce::AudioBuffer<float>& pass, PassContext& context) noexcept
{
    const float outputPeak = scanPassOutput (pass, *context.dry, context.numChannels, gainMatch);
    gainMatch.evaluate (sampleRate, outputDb, readouts.matchResultCount, readouts.matchSucceeded, context.block.offline);
    decayMeter (readouts.inputPeakMeter, peakMeterDecay, context.inputPeak);
    decayMeter (readouts.outputPeakMeter, peakMeterDecay, outputPeak);
    decayMeter (readouts.characterActivityMeter, activityMeterDecay, context.activity);
    decayMeter (readouts.driveMeter, driveMeterDecay, context.drive);
}
} // namespace zarvek::pre
