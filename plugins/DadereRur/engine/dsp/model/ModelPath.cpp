/*
 * Prepares a copy of the signal for the neural model and fades the model's return into the kernel
 * path. In a pass, decide sets the fade target and copies the signal, driveInput scales and limits
 * the copy, and the caller runs the model on it in place. Then blend takes the drive off, blocks
 * DC, aligns the return and mixes it, or modelDidNotRun keeps the fade in time. These steps share
 * modelBuffer and the drive gains, so their order is fixed. A stopped model fades out on real
 * signal first and is then fed silence.
 */
#include "ModelPath.h"

#include "plugins/DadereRur/engine/dsp/characters/CharacterShaping.h"
#include "plugins/shared/dsp/DelaySizing.h"
#include "plugins/DadereRur/engine/dsp/oversampling/Fir256.h"
#include "plugins/DadereRur/engine/dsp/oversampling/KernelOversampling.h"
#include "plugins/shared/dsp/Gain.h"
#include "plugins/shared/dsp/SampleBound.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    constexpr double weightRampSeconds = 0.12;
    /** After the model stops it is fed this much silence, so it does not ring on. */
    constexpr double releaseSeconds = 0.35;
    constexpr float audibleWeight = 0.0001f;
    constexpr int usualAlignDelay = 512;
    constexpr float dcBlockerHertz = 7.0f;
    constexpr float smallestDriveGain = 0.001f;
    /** The model's drive in dB at the default headroom (0.15 of it used) and texture. */
    constexpr float baseDriveDb = -12.0f;
    constexpr float defaultHeadroomUsed = 0.15f;
    constexpr float textureDbPerPercent = 0.025f;

    /** Above 1 the signal bends into a 0.35-wide tanh knee. */
    float softLimit (float x) noexcept
    {
        // The tanh starts with slope 1, so the curve joins the straight part without a corner and
        // stays within 1.35. An input of 1.35 gives 1 + 0.35 x tanh (1), about 1.27.
        constexpr float knee = 0.35f;
        const float magnitude = std::abs (x);
        if (magnitude <= 1.0f)
            return x;
        return std::copysign (1.0f + knee * std::tanh ((magnitude - 1.0f) / knee), x);
    }

    float driveDb (const ModelBlend& blend, float headroomUsed, float texturePercent) noexcept
    {
        // With 0.15 of the headroom used, texture 100 and no offset this is -12 dB. Texture 140
        // adds 1 dB; headroom use of 0.65 adds half of driveHeadroomDb.
        return (headroomUsed - defaultHeadroomUsed) * blend.driveHeadroomDb + (blend.driveOffsetDb + baseDriveDb)
               + (texturePercent - 100.0f) * textureDbPerPercent;
    }
} // namespace

ModelBlendWeights modelBlendWeights (const ModelBlend& blend, float headroomUsed, float inputHeat) noexcept
{
    // The hotter of the two sources counts, not their sum. Headroom starts to act at 0.75 and
    // reaches the end of its curve at 1; input heat reaches it at 0.2.
    const float heat = std::max (smoothStep01 ((headroomUsed - 0.75f) * 4.0f), smoothStep01 (inputHeat / 0.2f));
    // At full heat a heatDuck of 0.4 leaves 0.6 of the scaled weights; the fixed weights are not
    // ducked.
    const float scale = 1.0f - blend.heatDuck * heat;
    constexpr float liftSpan = 0.85f; // from the default headroom to none
    const float lift = smoothStep01 ((headroomUsed - defaultHeadroomUsed) / liftSpan);
    return { blend.modelWeight + blend.modelWeightScaled * scale + blend.modelWeightLift * lift,
             blend.sideWeight + blend.sideWeightScaled * scale };
}

void ModelPath::prepare (const StageSpec& spec)
{
    const int channels = juce::jlimit (1, maxChannels, spec.numChannels);
    modelWet.reset (rampSteps (spec.sampleRate, weightRampSeconds));
    modelBuffer.setSize (channels, std::max (1, spec.maximumBlockSize));
    // Sized here so that a moving drive needs no allocation on the audio thread.
    driveGains.assign ((size_t) std::max (1, spec.maximumBlockSize), 1.0f);

    // The model's own latency and this delay together make the chain's.
    const float alignment = kernelOversamplerLatency (spec.sampleRate);
    prepareDelay (modelPathDelay, channels, alignment, usualAlignDelay);

    // One-pole coefficient for a 7 Hz corner: at 48 kHz it is about 0.99908, and closer to 1 at
    // higher rates.
    modelDcCoefficient = std::exp (-juce::MathConstants<float>::twoPi * dcBlockerHertz / static_cast<float> (spec.sampleRate));
    releaseLength = static_cast<int> (std::lround (spec.sampleRate * releaseSeconds));
    reset();
}

void ModelPath::reset() noexcept
{
    modelWet.setCurrentAndTargetValue (modelWet.getTargetValue());
    // Taken from the target, so that a model expected to play but missing in the first pass still
    // counts as having stopped.
    modelWasRunning = modelWet.getTargetValue() > 0.0f;
    modelBuffer.clear();
    modelPathDelay.reset();
    modelDelayActive = false;
    decision = {};
    dcIn.fill (0.0f);
    dcOut.fill (0.0f);
    modelReleaseSamples = 0;
    decidedSinceReset = false;
}

void ModelPath::setModelReady (bool ready) noexcept
{
    modelWet.setTargetValue (ready ? 1.0f : 0.0f);
}

ModelPath::Decision ModelPath::decide (bool modelRunning, bool offline, const juce::AudioBuffer<float>& signal, int numChannels) noexcept
{
    // Only the change from running to stopped starts the release; a restart cancels what is left
    // of it.
    if (modelWasRunning && ! modelRunning)
        modelReleaseSamples = releaseLength;
    else if (! modelWasRunning && modelRunning)
        modelReleaseSamples = 0;
    modelWasRunning = modelRunning;

    // A render starts with the model of its quality; a later change fades, also
    // offline, as a model that starts from rest would otherwise click in.
    const float target = modelRunning ? 1.0f : 0.0f;
    if (offline && ! decidedSinceReset)
        modelWet.setCurrentAndTargetValue (target);
    else
        modelWet.setTargetValue (target);
    decidedSinceReset = true;

    decision = {};
    decision.running = modelRunning;
    // Silence waits until the fade has become inaudible, since until then the model's output is
    // still heard and needs the real signal. At 48 kHz the release is 16800 samples, or 35 passes
    // of 480.
    decision.zeroFill = ! modelRunning && modelWet.getCurrentValue() <= audibleWeight && modelReleaseSamples > 0;
    decision.needed = modelRunning || modelWet.getCurrentValue() > audibleWeight || decision.zeroFill;

    if (decision.needed)
    {
        // Needed for a silent pass too: it sets the buffer's length and channel count before the
        // samples are cleared.
        takeSignal (signal, numChannels);
        if (decision.zeroFill)
            modelBuffer.clear();
    }
    return decision;
}

void ModelPath::takeSignal (const juce::AudioBuffer<float>& signal, int numChannels) noexcept
{
    const int length = signal.getNumSamples();
    numChannelsInPass = juce::jlimit (1, maxChannels, numChannels);
    // The last argument keeps the memory already held, so a pass within the prepared size does not
    // allocate. The signal must have at least numChannelsInPass channels.
    modelBuffer.setSize (numChannelsInPass, length, false, false, true);
    for (int c = 0; c < numChannelsInPass; ++c)
        modelBuffer.copyFrom (c, 0, signal, c, 0, length);
}

bool ModelPath::isWeightAudible() const noexcept
{
    return modelWet.getCurrentValue() > audibleWeight;
}

bool ModelPath::usesSide (CharacterId character) const noexcept
{
    // The side part stays on while a stopped model fades, or it would break off at once. Valid
    // only after decide has run for this pass.
    return characterOf (character).model.usesSide() && (decision.running || isWeightAudible());
}

float ModelPath::driveInput (CharacterId character, const PieceRamp& headroomUsed, const PieceRamp& texture) noexcept
{
    const auto& blendConstants = characterOf (character).model;
    const int n = modelBuffer.getNumSamples();
    // The value at the end of the pass serves the whole pass when nothing moves, and its last
    // sample when something does.
    driveGain = gainFromDb (driveDb (blendConstants, headroomUsed.end, texture.end));
    // A pass longer than the prepared gains falls back to the steady gain instead of writing past
    // the array.
    driveMoving = (! headroomUsed.isSteady() || ! texture.isSteady()) && n <= static_cast<int> (driveGains.size());
    if (driveMoving)
        for (int i = 0; i < n; ++i)
            driveGains[(size_t) i] = i + 1 < n ? gainFromDb (driveDb (blendConstants, headroomUsed.at (i, n), texture.at (i, n))) : driveGain;

    // A cleared buffer is skipped so that it keeps its clear mark; drive would not change silence
    // anyway.
    if (! modelBuffer.hasBeenCleared())
    {
        for (int c = 0; c < numChannelsInPass; ++c)
        {
            float* samples = modelBuffer.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                samples[i] = softLimit (samples[i] * driveGainAt (i));
        }
    }
    return driveGain;
}

void ModelPath::modelDidNotRun (int passLength) noexcept
{
    // Ends the release as well, so no silent passes are owed to a model that was not run.
    modelReleaseSamples = 0;
    modelWet.skip (passLength);
}

void ModelPath::returnGain (const ModelBlend& blend) noexcept
{
    // Takes the drive back off: a drive gain of 0.25 with a makeup of 1 is returned at 4. The
    // floor limits this to 1000 times the makeup.
    const float steadyDown = blend.makeup / std::max (driveGain, smallestDriveGain);
    // The model's two sides sit apart by twice the character's offset.
    const float leftGain = std::pow (10.0f, blend.channelOffsetDb * 0.05f);
    const float rightGain = std::pow (10.0f, -blend.channelOffsetDb * 0.05f);
    for (int c = 0; c < numChannelsInPass; ++c)
    {
        // A mono pass gets the left gain.
        const float channelGain = c == 0 ? leftGain : rightGain;

        float* samples = modelBuffer.getWritePointer (c);
        auto& previousIn = dcIn[(size_t) c];
        auto& previousOut = dcOut[(size_t) c];
        for (int i = 0; i < modelBuffer.getNumSamples(); ++i)
        {
            const float down = driveMoving ? blend.makeup / std::max (driveGains[(size_t) i], smallestDriveGain) : steadyDown;
            // A model sample that is not finite becomes 0 before it enters the filter, whose
            // feedback would carry it on into later samples.
            const float y = finiteOrZero (samples[i]) * down * channelGain;
            // DC blocker: the difference removes a constant, and the feedback keeps all but the
            // lowest frequencies. A step to 1 comes out as 1 and then decays by the coefficient
            // per sample.
            const float z = y - previousIn + modelDcCoefficient * previousOut;
            previousIn = y;
            previousOut = z;
            samples[i] = finiteOrZero (z);
        }
    }
}

void ModelPath::align (const ModelBlend& blend, Fir256& fir) noexcept
{
    if (! blend.alignedByDelay)
    {
        fir.process (modelBuffer);
        // The delay line stands still while the FIR aligns, so it is marked stale.
        modelDelayActive = false;
        return;
    }

    // On the first delayed pass after a pause the line still holds old audio, which must not be
    // heard.
    if (! modelDelayActive)
        modelPathDelay.reset();
    modelDelayActive = true;

    for (int c = 0; c < numChannelsInPass; ++c)
    {
        float* samples = modelBuffer.getWritePointer (c);
        modelPathDelay.process (c, samples, samples, modelBuffer.getNumSamples());
    }
}

void ModelPath::settle (CharacterId character, Fir256& fir) noexcept
{
    const auto& blendConstants = characterOf (character).model;
    // Uses the gains of the last driveInput, so that call must belong to the same signal. The DC
    // blocker runs before the alignment, and both keep memory across passes.
    returnGain (blendConstants);
    align (blendConstants, fir);
}

float ModelPath::blend (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& side, bool useSide, CharacterId character,
                        const CharacterPush& push, Fir256& fir) noexcept
{
    settle (character, fir);
    const auto& blendConstants = characterOf (character).model;

    const int n = buffer.getNumSamples();
    const bool weightsMove = ! push.isSteady();
    const auto steadyWeights = modelBlendWeights (blendConstants, push.headroomUsed.end, push.inputHeat.end);
    // Limited to channels that exist in both the model's return and the output.
    const int channels = std::min (numChannelsInPass, buffer.getNumChannels());
    float* const* out = buffer.getArrayOfWritePointers();
    const float* const* model = modelBuffer.getArrayOfReadPointers();
    const float* const* sides = side.getArrayOfReadPointers();
    float activity = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto weights = weightsMove ? modelBlendWeights (blendConstants, push.headroomUsed.at (i, n), push.inputHeat.at (i, n)) : steadyWeights;
        // Drawn once per sample, outside the channel loop, so that the channels fade together and
        // the ramp keeps its length.
        const float w = juce::jlimit (0.0f, 1.0f, modelWet.getNextValue());
        const float modelWeight = weights.model * w;
        // Squared, so the side part falls faster than the model: halfway through the fade it has a
        // quarter of its weight.
        const float sideWeight = useSide ? weights.side * w * w : 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float x = out[c][i];
            // A crossfade from the kernel signal: x = 0.2, a model sample of 0.6 and a weight of
            // 0.5 give 0.4.
            float y = x + (model[c][i] - x) * modelWeight;
            if (useSide)
                y += sideWeight * sides[c][i];
            y = finiteOrZero (y);
            out[c][i] = y;
            // Measured against the kernel signal, after the side part and the finite check.
            activity = std::max (activity, std::abs (y - x));
        }
    }

    // Only silent passes use up the release; the fade on real signal does not count.
    if (decision.zeroFill)
        modelReleaseSamples = std::max (0, modelReleaseSamples - buffer.getNumSamples());
    return activity;
}
} // namespace zarvek::pre
