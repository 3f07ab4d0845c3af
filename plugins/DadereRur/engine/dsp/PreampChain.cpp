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
    incomingPass.setSize (dryCopy.getNumChannels(), dryCopy.getNumSamples());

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
    for (auto& voice : voices)
    {
        voice.select (characterAt (preamp));
        voice.setModelReady (quality != 0 && models.isReady (characterAt (preamp)));
    }
    outputGain.setTargetDb (parameters.outputDb());
}

void PreampChain::followCharacter (int quality) noexcept
{
    characterSwitch.request (parameters.preampIndex());
    heardVoice().select (characterAt (characterSwitch.getCurrentIndex()));
    if (characterSwitch.takeIncomingStart())
    {
        const auto incoming = characterAt (characterSwitch.getIncomingIndex());
        auto& voice = incomingVoice();
        voice.setModelReady (quality != 0 && models.isReady (incoming));
        voice.start (incoming, heardVoice());
    }
}

float PreampChain::runVoices (juce::AudioBuffer<float>& buffer, int numChannels, const CharacterVoice::PassContext& voiceContext) noexcept
{
    const bool changing = characterSwitch.hasIncoming();
    if (changing)
    {
        incomingPass.setSize (numChannels, buffer.getNumSamples(), false, false, true);
        for (int c = 0; c < numChannels; ++c)
            incomingPass.copyFrom (c, 0, buffer, c, 0, buffer.getNumSamples());
    }
    const float activity = heardVoice().process (buffer, numChannels, models, voiceContext);
    if (changing)
    {
        incomingVoice().process (incomingPass, numChannels, models, voiceContext);
        characterSwitch.crossfade (buffer, incomingPass, numChannels);
    }
    return activity;
}

void PreampChain::updateMeters (CharacterId character, int numChannels, float inputPeak, float outputPeak, float activity,
                                const CharacterPush& push) noexcept
{
    decayMeter (outputs.inputPeakMeter, peakMeterDecay, inputPeak);
    decayMeter (outputs.outputPeakMeter, peakMeterDecay, outputPeak);
    decayMeter (outputs.characterActivityMeter, activityMeterDecay, activity);
    decayMeter (outputs.driveMeter, driveMeterDecay,
                driveMeterValue (character, &heardVoice().getKernelPath().getState (0), numChannels, push.headroomUsed.end, push.inputHeat.end));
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
    followCharacter (context.quality);
    const CharacterId character = characterAt (characterSwitch.getCurrentIndex());
    const int incomingIndex = characterSwitch.getIncomingIndex();

    const auto courses = smoothers.advance (parameters.headroomDb(), parameters.texturePercent(), parameters.mixFraction(), passLength);
    const float outputDb = parameters.outputDb();
    const bool aliveOn = parameters.aliveOn();
    outputs.gainMatch.setSwitch (parameters.gainMatchOn());

    bound (buffer, n);
    dryCopy.setSize (dryCopy.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < n; ++c)
        dryCopy.copyFrom (c, 0, buffer, c, 0, passLength);

    // Input gain and console pre-drive.
    const bool preDriveActive = preDrive.setTargetDb (context.tonePreDriveDb, passLength);
    const float heatBefore = inputGain.getInputHeat();
    const float inputPeak = inputGain.process (buffer, n, preDrive, preDriveActive);
    bound (buffer, n);
    const CharacterPush push { courses.headroomUsed, { heatBefore, inputGain.getInputHeat() } };

    // Console load of the other linked PREs, then the alive sag.
    const bool readLoad = context.mixLinked && context.consoleActive && context.telemetry != nullptr;
    aliveEngine.setCharacter (character);
    aliveEngine.setConsoleLoad (readLoad ? context.telemetry->readConsoleLoad (false).sum : 0.0f);
    const bool sagRan = aliveSag.process (aliveEngine, buffer, n, aliveOn, aliveDriveScale (push));

    if (context.publishTelemetry && context.telemetry != nullptr)
        context.telemetry->publishLevel (context.mixLinked, static_cast<float> (aliveEngine.getTelemetryLevel()));

    dryWet.pushDry (dryCopy, n);
    const float activity = runVoices (buffer, n, { push, courses.texture, context.quality, context.offline });

    if (sagRan)
        aliveSag.applyPostGain (buffer, n);
    if (preDriveActive)
        preDrive.applyCompensation (buffer, n);
    if (n == 2)
    {
        aliveWidth.configure (context.toneAlive, aliveOn, character);
        if (incomingIndex >= 0)
            aliveWidth.followChange (characterAt (incomingIndex), characterSwitch.fadeShares());
        aliveWidth.process (buffer.getWritePointer (0), buffer.getWritePointer (1), passLength);
    }

    dryWet.setMix (courses.mix.end);
    dryWet.mixWet (buffer, n);

    lowCut.followParameters (parameters.lowCutEnabled(), parameters.lowCutFrequency(), parameters.legacyLowCutIndex(), parameters.lowCutSlope());
    lowCut.process (buffer);
    outputGain.setTargetDb (outputDb);
    outputGain.process (buffer, n);
    bound (buffer, n);

    const float outputPeak = scanPassOutput (buffer, dryCopy, n, outputs.gainMatch);
    outputs.gainMatch.evaluate (sampleRate, outputDb, outputs.matchResultCount, outputs.matchSucceeded);
    updateMeters (characterAt (characterSwitch.getCurrentIndex()), n, inputPeak, outputPeak, activity, push);
}
} // namespace zarvek::pre
