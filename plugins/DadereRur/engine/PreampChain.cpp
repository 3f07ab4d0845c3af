/*
 * Runs one audio pass through the preamp: input gain, sag, character EQ, the kernel path with the
 * neural model blended in, dry/wet mix, low cut and output gain. process() reads the parameters at
 * its start and keeps a copy of the bounded input, which serves the dry mix, the transparent path
 * and the final level scan. The stages hand each other state as well as audio, such as the active
 * pre-drive, the sag flag and the model decision, so their order matters. prepare() must come
 * first, since it sizes the buffers; reset() returns to a fresh start without resizing dryCopy.
 */
#include "PreampChain.h"

#include "CharacterShaping.h"
#include "Meters.h"
#include "console/Connection.h"
#include "plugins/shared/Gain.h"
#include "plugins/shared/SampleBound.h"

#include <array>
#include <cmath>

namespace zarvek::pre
{
namespace
{
    /** Cutoffs of the low cut's old stepped switch, by its index. */
    constexpr std::array<float, 13> legacyLowCutHertz { 50, 30, 40, 50, 60, 70, 80, 100, 120, 160, 220, 300, 400 };

    constexpr float maximumHeadroomDb = 24.0f;
    constexpr float inputHeatScale = 0.2f;
    constexpr float inputHeatStartDb = 12.0f;
    constexpr float inputHeatRangeDb = 12.0f;

    int roundHalfAwayFromZero (float value) noexcept { return static_cast<int> (std::lround (value)); }

    /** Where one absurd finite sample could otherwise drive the chain for seconds: its
        input, the signal entering the characters after the input gain, and its output. */
    void bound (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            boundSamples (buffer.getWritePointer (c), buffer.getNumSamples());
    }
} // namespace

PreampChain::PreampChain (juce::AudioProcessorValueTreeState& state, Outputs chainOutputs) : parameters (state), outputs (chainOutputs) {}

float chainLatencyFor (double sampleRate, int modelLatency)
{
    return static_cast<float> (modelLatency) + kernelOversamplerLatency (sampleRate);
}

void PreampChain::prepare (const StageSpec& spec, bool modelReady)
{
    sampleRate = spec.sampleRate;
    chainLatency = spec.latency;
    reportedLatency = roundHalfAwayFromZero (chainLatency);
    dryCopy.setSize (std::max (1, spec.numChannels), std::max (1, spec.maximumBlockSize));

    // The current parameter values and model readiness go in first, so the stages are prepared
    // with these and not with values from an earlier run; reset() keeps the same order.
    followParameters (modelReady);
    std::apply ([&spec] (auto&... stage) { prepareStages (spec, stage...); }, stages());
    dryCopy.clear();
    outputs.levelMatch.clear();
}

void PreampChain::reset (bool modelReady) noexcept
{
    followParameters (modelReady);
    std::apply ([] (auto&... stage) { resetStages (stage...); }, stages());
    dryCopy.clear();
    outputs.levelMatch.clear();
}

void PreampChain::followParameters (bool modelReady) noexcept
{
    inputGain.setTargetDb (parameters.inputDb());
    smoothers.setTargets (parameters.headroomDb(), parameters.texturePercent(), parameters.mixPercent() * 0.01f);
    // The parameter is in percent, the mixer takes a fraction: 25 becomes 0.25.
    dryWet.setMix (parameters.mixPercent() * 0.01f);
    characterSwitch.select (parameters.preampIndex());
    modelPath.setModelReady (modelReady);
    outputGain.setTargetDb (parameters.outputDb());
}

void PreampChain::configureLowCut() noexcept
{
    float frequency = 0.0f;
    bool on = false;
    if (parameters.lowCutEnabled())
    {
        frequency = parameters.lowCutFrequency();
        on = true;
    }
    else
    {
        const int index = parameters.legacyLowCutIndex();
        frequency = legacyLowCutHertz[(size_t) index];
        // Index 0 means off, yet its 50 Hz entry is still passed on as the frequency; index 4
        // gives 60 Hz switched on. The old switch counts only while the newer low cut is disabled.
        on = index > 0;
    }
    lowCut.setParameters (on, juce::jlimit (LowCutFilter::minimumFrequency, LowCutFilter::maximumFrequency, frequency),
                          parameters.lowCutSlope());
}

void PreampChain::updateMeters (CharacterId character, int numChannels, float inputPeak, float outputPeak, float activity, float headroomNorm,
                                float inputHeat) noexcept
{
    float largestEnvelope = 0.0f;
    for (int c = 0; c < numChannels; ++c)
        largestEnvelope = std::max (largestEnvelope, kernelPath.getState (c).envelope);
    // Compares the first and last channel; in mono both reads hit channel 0. numChannels must be
    // at least 1, which the early return in process() ensures.
    const float transformerLevel = std::max (kernelPath.getState (numChannels - 1).trLevel, kernelPath.getState (0).trLevel);

    decayMeter (outputs.inputPeakMeter, peakMeterDecay, inputPeak);
    decayMeter (outputs.outputPeakMeter, peakMeterDecay, outputPeak);
    decayMeter (outputs.characterActivityMeter, activityMeterDecay, activity);
    decayMeter (outputs.driveMeter, driveMeterDecay, driveMeterValue (character, largestEnvelope, transformerLevel, headroomNorm, inputHeat));
}

void PreampChain::process (juce::AudioBuffer<float>& buffer, const PassContext& context) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int passLength = buffer.getNumSamples();
    const int n = juce::jmin (buffer.getNumChannels(), maxChannels);
    // Channels beyond the second are not processed, so they are silenced, even on a pass that
    // returns early below.
    for (int c = maxChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, passLength);
    if (n == 0 || passLength == 0)
        return;

    inputGain.setTargetDb (parameters.inputDb());
    characterSwitch.request (parameters.preampIndex(), reportedLatency);
    // From here on the pass uses the switch's own index and not the parameter, so the switch
    // decides when a newly chosen character takes effect.
    const int preamp = characterSwitch.currentIndex;
    const CharacterId character = characterAt (preamp);

    smoothers.advance (parameters.headroomDb(), parameters.texturePercent(), parameters.mixPercent() * 0.01f, passLength);
    // Turns headroom round into drive: 24 dB gives 0, 6 dB gives 1 - 6 / 24 = 0.75, and 0 dB gives
    // 1.
    const float headroomNorm = 1.0f - juce::jlimit (0.0f, maximumHeadroomDb, smoothers.headroom.getCurrentValue()) / maximumHeadroomDb;
    const float texture = smoothers.texture.getCurrentValue();
    const float mix = smoothers.mix.getCurrentValue();
    const float outputDb = parameters.outputDb();
    const bool aliveOn = parameters.aliveOn();
    outputs.levelMatch.setSwitch (parameters.levelMatchOn());

    // Bounding comes before the copy, so the dry path gets the bounded input too.
    bound (buffer, n);
    // Takes the pass length without reallocating. The channel count stays as prepared, so
    // prepare() must have been given at least n channels.
    dryCopy.setSize (dryCopy.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < n; ++c)
        dryCopy.copyFrom (c, 0, buffer, c, 0, passLength);

    // Input gain and console pre-drive.
    const bool preDriveActive = preDrive.setTargetDb (context.tonePreDriveDb, passLength);
    const float inputPeak = inputGain.process (buffer, n, preDrive, preDriveActive);
    // Needed a second time because the input gain and pre-drive may have raised the samples again.
    bound (buffer, n);
    // Starts at an input gain of 12 dB and reaches its full 0.2 at 24 dB, the same 0.2 by which
    // the model path divides it in its blend weights.
    const float inputHeat = inputHeatScale * smoothStep01 ((inputGain.getCurrentDb() - inputHeatStartDb) / inputHeatRangeDb);

    // Console load of the other linked PREs, then the alive sag.
    const bool readLoad = context.mixLinked && context.consoleActive && context.telemetry != nullptr;
    aliveEngine.setCharacter (character);
    aliveEngine.setConsoleLoad (readLoad ? context.telemetry->readConsoleLoad (false).sum : 0.0f);

    // Has to run before the sag, EQ and kernel change the buffer, since the character switch
    // crossfades with this path below. It gets the mix here because it skips the dry/wet stage.
    transparent.process (buffer, dryCopy, n, mix, preDriveActive ? &preDrive : nullptr);
    // Ranges from 1, at full headroom and no heat, to 1 + 1.5 + 0.2 = 2.7.
    const double driveScale = 1.0 + 1.5 * headroomNorm + inputHeat; // how hard the character is driven
    const bool sagRan = aliveSag.process (aliveEngine, buffer, n, aliveOn, driveScale);

    if (context.publishTelemetry && context.telemetry != nullptr)
        context.telemetry->publishLevel (context.mixLinked, static_cast<float> (aliveEngine.getTelemetryLevel()));

    // Model decision, then the kernel path.
    const bool modelRunning = context.models != nullptr && context.quality != 0 && context.models->isModelReady (preamp);
    // Must stay ahead of the EQ: decide() copies the buffer here, so the model hears the signal
    // after the sag but without the character EQ, while the kernel path gets it equalised.
    const auto decision = modelPath.decide (modelRunning, context.offline, buffer, n);
    // The side part stays on while a stopped model fades out, because the blend still uses it
    // then.
    const bool useSide = characterOf (character).model.usesSide() && (decision.running || modelPath.isWeightAudible());
    kernelPath.useSide (useSide);

    dryWet.pushDry (dryCopy, n);
    characterEq.apply (buffer, n, character);
    float activity = kernelPath.process (buffer, n, character, makeKernelBlockValues (character, headroomNorm, inputHeat, texture));

    // Model path, blended into the kernel path.
    bool modelPlayed = false;
    if (decision.needed)
    {
        const float driveGain = modelPath.driveInput (character, headroomNorm, texture);
        // models is tested again because a pass can need the model for its fade-out or flush even
        // though none is available.
        if (context.models != nullptr && context.models->runModel (preamp, modelPath.getModelBuffer(), n, context.quality, context.offline))
        {
            // The meter shows the larger change, the kernel's or the blend's, and not their sum.
            activity = std::max (activity, modelPath.blend (buffer, kernelPath.getSideBuffer(), useSide, character, headroomNorm, inputHeat, driveGain, fir, decision));
            modelPlayed = true;
        }
    }
    // Covers both a pass that did not need the model and one whose run failed, so the weight moves
    // on once per pass.
    if (! modelPlayed)
        modelPath.modelDidNotRun (passLength);

    // The sag's post gain and the pre-drive compensation belong to the wet signal alone. After
    // mixWet() they would change the level of the dry part as well.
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
    configureLowCut();
    lowCut.process (buffer);
    outputGain.setTargetDb (outputDb);
    outputGain.process (buffer, n);
    bound (buffer, n);
    characterSwitch.started = true;

    // Scans after the last bound, so the output meter and the level match see the samples that
    // leave the chain.
    const float outputPeak = scanPassOutput (buffer, dryCopy, n, outputs.levelMatch);
    outputs.levelMatch.evaluate (sampleRate, outputDb, outputs.matchResultCount, outputs.matchSucceeded);
    updateMeters (character, n, inputPeak, outputPeak, activity, headroomNorm, inputHeat);
}
} // namespace zarvek::pre
