#include "PreampChain.h"

#include "Meters.h"
#include "console/Connection.h"
#include "plugins/shared/dsp/SampleBound.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    int roundHalfAwayFromZero (float value) noexcept { return static_cast<int> (std::lround (value)); }

    /** Where one absurd finite sample could otherwise drive the chain for seconds: its
        input, the signal entering the characters after the input gain, and its output. */
    void bound (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            boundSamples (buffer.getWritePointer (c), buffer.getNumSamples());
    }
} // namespace

PreampChain::PreampChain (juce::AudioProcessorValueTreeState& state, Outputs chainOutputs, const ModelStage::Files& modelFiles)
    : parameters (state), outputs (chainOutputs), models (modelFiles)
{
}

float chainLatencyFor (double sampleRate, int modelLatency)
{
    return static_cast<float> (modelLatency) + kernelOversamplerLatency (sampleRate);
}

void PreampChain::prepare (const StageSpec& spec, int quality)
{
    models.prepare (spec);

    sampleRate = spec.sampleRate;
    chainLatency = chainLatencyFor (sampleRate, models.getLatency());
    reportedLatency = roundHalfAwayFromZero (chainLatency);
    dryCopy.setSize (std::max (1, spec.numChannels), std::max (1, spec.maximumBlockSize));

    followParameters (quality);
    const auto chainSpec = spec.withLatency (chainLatency);
    std::apply ([&chainSpec] (auto&... stage) { prepareStages (chainSpec, stage...); }, stagesAfterModels());
    dryCopy.clear();
    outputs.gainMatch.clear();
}

void PreampChain::reset (int quality) noexcept
{
    followParameters (quality);
    models.reset();
    std::apply ([] (auto&... stage) { resetStages (stage...); }, stagesAfterModels());
    dryCopy.clear();
    outputs.gainMatch.clear();
}

void PreampChain::followParameters (int quality) noexcept
{
    const int preamp = parameters.preampIndex();
    inputGain.setTargetDb (parameters.inputDb());
    smoothers.setTargets (parameters.headroomDb(), parameters.texturePercent(), parameters.mixFraction());
    dryWet.setMix (parameters.mixFraction());
    characterSwitch.select (preamp);
    modelPath.setModelReady (quality != 0 && models.isReady (characterAt (preamp)));
    outputGain.setTargetDb (parameters.outputDb());
}

void PreampChain::updateMeters (CharacterId character, int numChannels, float inputPeak, float outputPeak, float activity,
                                const CharacterPush& push) noexcept
{
    decayMeter (outputs.inputPeakMeter, peakMeterDecay, inputPeak);
    decayMeter (outputs.outputPeakMeter, peakMeterDecay, outputPeak);
    decayMeter (outputs.characterActivityMeter, activityMeterDecay, activity);
    decayMeter (outputs.driveMeter, driveMeterDecay,
                driveMeterValue (character, &kernelPath.getState (0), numChannels, push.headroomUsed, push.inputHeat));
}

void PreampChain::process (juce::AudioBuffer<float>& buffer, const PassContext& context) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int passLength = buffer.getNumSamples();
    const int n = juce::jmin (buffer.getNumChannels(), maxChannels);
    for (int c = maxChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, passLength);
    if (n == 0 || passLength == 0)
        return;

    inputGain.setTargetDb (parameters.inputDb());
    characterSwitch.request (parameters.preampIndex(), reportedLatency);
    const CharacterId character = characterAt (characterSwitch.currentIndex);

    smoothers.advance (parameters.headroomDb(), parameters.texturePercent(), parameters.mixFraction(), passLength);
    const float texture = smoothers.texture.getCurrentValue();
    const float mix = smoothers.mix.getCurrentValue();
    const float outputDb = parameters.outputDb();
    const bool aliveOn = parameters.aliveOn();
    outputs.gainMatch.setSwitch (parameters.gainMatchOn());

    bound (buffer, n);
    dryCopy.setSize (dryCopy.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < n; ++c)
        dryCopy.copyFrom (c, 0, buffer, c, 0, passLength);

    // Input gain and console pre-drive.
    const bool preDriveActive = preDrive.setTargetDb (context.tonePreDriveDb, passLength);
    const float inputPeak = inputGain.process (buffer, n, preDrive, preDriveActive);
    bound (buffer, n);
    const CharacterPush push { smoothers.headroomUsed(), inputGain.getInputHeat() };

    // Console load of the other linked PREs, then the alive sag.
    const bool readLoad = context.mixLinked && context.consoleActive && context.telemetry != nullptr;
    aliveEngine.setCharacter (character);
    aliveEngine.setConsoleLoad (readLoad ? context.telemetry->readConsoleLoad (false).sum : 0.0f);

    transparent.process (buffer, dryCopy, n, mix, preDriveActive ? &preDrive : nullptr);
    const bool sagRan = aliveSag.process (aliveEngine, buffer, n, aliveOn, aliveDriveScale (push));

    if (context.publishTelemetry && context.telemetry != nullptr)
        context.telemetry->publishLevel (context.mixLinked, static_cast<float> (aliveEngine.getTelemetryLevel()));

    // Model decision, then the kernel path.
    const bool modelRunning = context.quality != 0 && models.isReady (character);
    const auto decision = modelPath.decide (modelRunning, context.offline, buffer, n);
    const bool useSide = modelPath.usesSide (character);
    kernelPath.useSide (useSide);

    dryWet.pushDry (dryCopy, n);
    characterEq.apply (buffer, n, character);
    float activity = kernelPath.process (buffer, n, character, makeKernelBlockValues (character, push.headroomUsed, push.inputHeat, texture));

    // Model path, blended into the kernel path.
    bool modelPlayed = false;
    if (decision.needed)
    {
        const float driveGain = modelPath.driveInput (character, push.headroomUsed, texture);
        if (models.process (character, modelPath.getModelBuffer(), n, context.quality, context.offline))
        {
            activity = std::max (activity, modelPath.blend (buffer, kernelPath.getSideBuffer(), useSide, character, push.headroomUsed,
                                                            push.inputHeat, driveGain, fir));
            modelPlayed = true;
        }
    }
    if (! modelPlayed)
        modelPath.modelDidNotRun (passLength);

    if (sagRan)
        aliveSag.applyPostGain (buffer, n);
    if (preDriveActive)
        preDrive.applyCompensation (buffer, n);
    if (n == 2)
    {
        aliveWidth.configure (context.toneAlive, aliveOn, character);
        aliveWidth.process (buffer.getWritePointer (0), buffer.getWritePointer (1), passLength);
    }

    dryWet.setMix (mix);
    dryWet.mixWet (buffer, n);

    characterSwitch.crossfade (buffer, transparent.getBuffer(), n);
    lowCut.followParameters (parameters.lowCutEnabled(), parameters.lowCutFrequency(), parameters.legacyLowCutIndex(), parameters.lowCutSlope());
    lowCut.process (buffer);
    outputGain.setTargetDb (outputDb);
    outputGain.process (buffer, n);
    bound (buffer, n);
    characterSwitch.started = true;

    const float outputPeak = scanPassOutput (buffer, dryCopy, n, outputs.gainMatch);
    outputs.gainMatch.evaluate (sampleRate, outputDb, outputs.matchResultCount, outputs.matchSucceeded);
    updateMeters (character, n, inputPeak, outputPeak, activity, push);
}
} // namespace zarvek::pre
