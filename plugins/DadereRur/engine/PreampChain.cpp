#include "PreampChain.h"

#include "CharacterShaping.h"
#include "DelaySizing.h"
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
    constexpr std::array<int, 8> kernelOfPreampTable { 0, 5, 4, 2, 1, 3, 6, 7 };
    /** Cutoffs of the low cut's old stepped switch, by its index. */
    constexpr std::array<float, 13> legacyLowCutHertz { 50, 30, 40, 50, 60, 70, 80, 100, 120, 160, 220, 300, 400 };

    constexpr int usualMixerLatency = 2048;
    constexpr int usualTransparentDelay = 2048;
    constexpr float maximumHeadroomDb = 24.0f;
    constexpr float inputHeatScale = 0.2f;
    constexpr float inputHeatStartDb = 12.0f;
    constexpr float inputHeatRangeDb = 12.0f;

    float cleaned (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

    int roundHalfAwayFromZero (float value) noexcept { return static_cast<int> (std::lround (value)); }

    /** Where one absurd finite sample could otherwise drive the chain for seconds: its
        input, the signal entering the characters after the input gain, and its output. */
    void bound (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            boundSamples (buffer.getWritePointer (c), buffer.getNumSamples());
    }
} // namespace

int PreampChain::kernelOfPreamp (int preampIndex) noexcept
{
    return kernelOfPreampTable[(size_t) juce::jlimit (0, 7, preampIndex)];
}

PreampChain::PreampChain (juce::AudioProcessorValueTreeState& state, Outputs chainOutputs)
    : parameters (state), outputs (chainOutputs), dryWetMixer (std::make_unique<juce::dsp::DryWetMixer<float>> (usualMixerLatency))
{
}

void PreampChain::prepareOversampling (double rate, int maximumBlock, int numChannels)
{
    sampleRate = rate;
    blockSize = std::max (1, maximumBlock);
    kernelPath.prepare (sampleRate, blockSize, numChannels);
    fir.design (std::max (1, numChannels), blockSize, kernelPath.getNumStages());
}

void PreampChain::prepare (const Preparation& p)
{
    const int channels = std::max (1, p.numChannels);
    const int pairChannels = juce::jmin (channels, maxChannels);
    const float oversamplerLatency = kernelPath.getOversamplerLatency();
    chainLatency = static_cast<float> (p.modelLatency) + oversamplerLatency;
    reportedLatency = roundHalfAwayFromZero (chainLatency);

    kernelPath.setModelLatency (channels, p.modelLatency);
    modelPath.prepare (sampleRate, blockSize, pairChannels, oversamplerLatency, p.modelReady);

    transparentDelay.prepare (channels, delayCapacityFor (chainLatency, usualTransparentDelay));
    transparentDelay.setDelay (chainLatency);

    // The mixer's dry delay cannot grow after construction; at very high rates a larger one is made.
    const int mixerCapacity = delayCapacityFor (chainLatency, usualMixerLatency);
    if (mixerCapacity > usualMixerLatency)
        dryWetMixer = std::make_unique<juce::dsp::DryWetMixer<float>> (mixerCapacity);
    dryWetMixer->prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) channels });
    dryWetMixer->setMixingRule (juce::dsp::DryWetMixingRule::linear);
    // Resetting after the proportion is set starts the mixer at the present
    // mix instead of ramping from its construction default.
    dryWetMixer->setWetMixProportion (juce::jlimit (0.0f, 1.0f, parameters.mixPercent() * 0.01f));
    dryWetMixer->reset();
    dryWetMixer->setWetLatency (chainLatency);

    dryCopy.setSize (channels, blockSize);
    transparentBuffer.setSize (channels, blockSize);
    dryCopy.clear();
    transparentBuffer.clear();

    characterEq.design (sampleRate);
    lowCut.prepare (sampleRate, channels);

    aliveEngine.prepare (sampleRate, channels);
    aliveWidth.prepare (sampleRate);
    aliveSag.prepare (sampleRate, blockSize, chainLatency);
    preDrive.prepare (sampleRate, blockSize, chainLatency);

    outputGain.prepare (parameters.outputDb());
    inputGain.prepare (sampleRate, parameters.inputDb());
    smoothers.prepare (sampleRate, parameters.headroomDb(), parameters.texturePercent(), parameters.mixPercent() * 0.01f);
    outputs.levelMatch.clear();

    characterSwitch.prepare (parameters.preampIndex(), sampleRate);
}

void PreampChain::fillTransparent (const juce::AudioBuffer<float>& buffer, int numChannels, float mix, bool preDriveActive) noexcept
{
    const int passLength = buffer.getNumSamples();
    transparentBuffer.setSize (transparentBuffer.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < numChannels; ++c)
    {
        const float* input = buffer.getReadPointer (c);
        const float* dry = dryCopy.getReadPointer (c);
        float* out = transparentBuffer.getWritePointer (c);
        for (int i = 0; i < passLength; ++i)
        {
            const float withoutDrive = preDriveActive ? input[i] * preDrive.inverseGain (i) : input[i];
            out[i] = cleaned (transparentDelay.processSample (c, mix * withoutDrive + (1.0f - mix) * dry[i]));
        }
    }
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
        on = index > 0;
    }
    lowCut.setParameters (on, juce::jlimit (LowCutFilter::minimumFrequency, LowCutFilter::maximumFrequency, frequency),
                          parameters.lowCutSlope());
}

void PreampChain::updateMeters (int k, int numChannels, float inputPeak, float outputPeak, float activity, float headroomNorm,
                                float inputHeat) noexcept
{
    float largestEnvelope = 0.0f;
    for (int c = 0; c < numChannels; ++c)
        largestEnvelope = std::max (largestEnvelope, kernelPath.getState (c).envelope);
    const float transformerLevel = std::max (kernelPath.getState (numChannels - 1).trLevel, kernelPath.getState (0).trLevel);

    decayMeter (outputs.inputPeakMeter, peakMeterDecay, inputPeak);
    decayMeter (outputs.outputPeakMeter, peakMeterDecay, outputPeak);
    decayMeter (outputs.characterActivityMeter, activityMeterDecay, activity);
    decayMeter (outputs.driveMeter, driveMeterDecay, driveMeterValue (k, largestEnvelope, transformerLevel, headroomNorm, inputHeat));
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
    const int preamp = characterSwitch.currentIndex;
    const int k = kernelOfPreamp (preamp);

    smoothers.advance (parameters.headroomDb(), parameters.texturePercent(), parameters.mixPercent() * 0.01f, passLength);
    const float headroomNorm = 1.0f - juce::jlimit (0.0f, maximumHeadroomDb, smoothers.headroom.getCurrentValue()) / maximumHeadroomDb;
    const float texture = smoothers.texture.getCurrentValue();
    const float mix = smoothers.mix.getCurrentValue();
    const float outputDb = parameters.outputDb();
    const bool aliveOn = parameters.aliveOn();
    outputs.levelMatch.setSwitch (parameters.levelMatchOn());

    bound (buffer, n);
    dryCopy.setSize (dryCopy.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < n; ++c)
        dryCopy.copyFrom (c, 0, buffer, c, 0, passLength);

    // Input gain and console pre-drive.
    const bool preDriveActive = preDrive.setTargetDb (context.tonePreDriveDb, passLength);
    const float inputPeak = inputGain.process (buffer, n, preDrive, preDriveActive);
    bound (buffer, n);
    const float inputHeat = inputHeatScale * smoothStep01 ((inputGain.getCurrentDb() - inputHeatStartDb) / inputHeatRangeDb);

    // Console load of the other linked PREs, then the alive sag.
    const bool readLoad = context.mixLinked && context.consoleActive && context.telemetry != nullptr;
    aliveEngine.setCharacter (k);
    aliveEngine.setConsoleLoad (readLoad ? context.telemetry->readConsoleLoad (false).sum : 0.0f);

    fillTransparent (buffer, n, mix, preDriveActive);
    const double driveScale = 1.0 + 1.5 * headroomNorm + inputHeat; // how hard the character is driven
    const bool sagRan = aliveSag.process (aliveEngine, buffer, n, aliveOn, driveScale);

    if (context.publishTelemetry && context.telemetry != nullptr)
        context.telemetry->publishLevel (context.mixLinked, static_cast<float> (aliveEngine.getTelemetryLevel()));

    // Model decision, then the kernel path.
    const bool modelRunning = context.models != nullptr && context.quality != 0 && context.models->isModelReady (preamp);
    const auto decision = modelPath.decide (modelRunning, context.offline, buffer, n);
    const bool useSide = KernelPath::kernelHasSide (k) && (decision.running || modelPath.isWeightAudible());
    kernelPath.useSide (useSide);

    dryWetMixer->pushDrySamples (juce::dsp::AudioBlock<const float> (dryCopy.getArrayOfReadPointers(), (size_t) n, (size_t) passLength));
    characterEq.apply (buffer, n, k);
    float activity = kernelPath.process (buffer, n, k, makeKernelBlockValues (k, headroomNorm, inputHeat, texture));

    // Model path, blended into the kernel path.
    bool modelPlayed = false;
    if (decision.needed)
    {
        const float driveGain = modelPath.driveInput (k, headroomNorm, texture);
        if (context.models != nullptr && context.models->runModel (preamp, modelPath.getModelBuffer(), n, context.quality, context.offline))
        {
            activity = std::max (activity, modelPath.blend (buffer, kernelPath.getSideBuffer(), useSide, k, headroomNorm, inputHeat, driveGain, fir, decision));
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
        aliveWidth.configure (context.toneAlive, aliveOn, k);
        aliveWidth.process (buffer.getWritePointer (0), buffer.getWritePointer (1), passLength);
    }

    dryWetMixer->setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));
    juce::dsp::AudioBlock<float> wet (buffer.getArrayOfWritePointers(), (size_t) n, (size_t) passLength);
    dryWetMixer->mixWetSamples (wet);

    characterSwitch.crossfade (buffer, transparentBuffer, n);
    configureLowCut();
    lowCut.process (buffer);
    outputGain.process (buffer, n, outputDb);
    bound (buffer, n);
    characterSwitch.started = true;

    const float outputPeak = scanPassOutput (buffer, dryCopy, n, outputs.levelMatch);
    outputs.levelMatch.evaluate (sampleRate, outputDb, outputs.matchResultCount, outputs.matchSucceeded);
    updateMeters (k, n, inputPeak, outputPeak, activity, headroomNorm, inputHeat);
}
} // namespace zarvek::pre
