/*
 * Closes a pass by scanning the output, letting the gain match judge its sums and decaying the
 * meters. The gain match and the readouts are references to objects owned elsewhere, so preparing
 * or resetting here also clears that gain match.
 */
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
    // Must precede evaluate: the scan adds this pass to the sums evaluate then judges.
    const float outputPeak = scanPassOutput (pass, context.dryCopy, context.numChannels, gainMatch);
    gainMatch.evaluate (sampleRate, outputDb, readouts.matchResultCount, readouts.matchSucceeded, context.block.offline);
    const int n = pass.getNumSamples();
    decayMeter (readouts.inputPeakMeter, peakMeterDecay, findings.input.peak, n, sampleRate);
    decayMeter (readouts.outputPeakMeter, peakMeterDecay, outputPeak, n, sampleRate);
    decayMeter (readouts.characterActivityMeter, activityMeterDecay, findings.character.activity, n, sampleRate);
    decayMeter (readouts.driveMeter, driveMeterDecay, findings.character.drive, n, sampleRate);
}
} // namespace zarvek::pre
