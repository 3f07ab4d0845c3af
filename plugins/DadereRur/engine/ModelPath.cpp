/*
 * Fades the neural model's output in and out over the kernel path and flushes the model with
 * silence after it stops. A pass starts with decide(), which fills modelBuffer; if the model is
 * needed, driveInput() scales that buffer, the caller runs the model on it in place, and blend()
 * undoes the drive and mixes the result in. A pass that does not reach blend() must call
 * modelDidNotRun() instead, because exactly one of the two has to move the fade weight on by the
 * pass length. The drive gain returned by driveInput() has to reach blend() unchanged, or the
 * levels no longer match.
 */
#include "ModelPath.h"

#include "CharacterShaping.h"
#include "DelaySizing.h"
#include "Fir256.h"
#include "plugins/shared/Gain.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    constexpr double weightRampSeconds = 0.12;
    /** After the model stops it is fed this much silence, so it does not ring on. */
    constexpr double releaseSeconds = 0.35;
    // Equals -80 dB; at or below it the faded model counts as silent and no longer has to follow
    // the signal.
    constexpr float audibleWeight = 0.0001f;
    constexpr int usualAlignDelay = 512;
    constexpr float dcBlockerHertz = 7.0f;
    constexpr float smallestDriveGain = 0.001f;
    constexpr int plainDelayKernel = 2;
    constexpr int transformerKernel = 5;
    /** The transformer's model runs its two sides 0.08 dB apart: 10^(+-0.04 x 0.05). */
    constexpr float transformerLeftGain = 1.0046158f;
    constexpr float transformerRightGain = 0.99540542f;

    /** Gains that bring each character's model back to the kernel path's level. */
    constexpr std::array<float, numKernels> makeup { 2.0f, 1.88318f, 4.29027f, 3.221f, 2.1451f, 2.53803f, 2.85794f, 3.75944f };

    // NaN and infinity become 0. Without this one NaN from the model would stay in the DC blocker,
    // where each output feeds the next.
    float cleaned (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

    /** Above 1 the signal bends into a 0.35-wide tanh knee. */
    float softLimit (float x) noexcept
    {
        constexpr float knee = 0.35f;
        const float magnitude = std::abs (x);
        if (magnitude <= 1.0f)
            return x;
        // The tanh has slope 1 at the threshold, so the curve joins the straight part without a
        // corner, and the result stays within 1.35. For x = 1.35 it gives 1 + 0.35 x tanh (1) =
        // 1.267.
        return std::copysign (1.0f + knee * std::tanh ((magnitude - 1.0f) / knee), x);
    }

    float driveDb (int k, float headroomNorm, float texturePercent) noexcept
    {
        float headroomScale = 14.0f, offsetDb = 0.0f;
        if (k == 1)
        {
            headroomScale = 9.0f;
            offsetDb = -6.0f;
        }
        else if (k == 3)
        {
            headroomScale = 12.0f;
        }
        // With kernel 0, headroomNorm 0.15 and texture 100 this is -12 dB; headroomNorm 1 raises
        // it to 0.85 x 14 - 12 = -0.1 dB. Texture 50 takes off another 1.25 dB.
        return (headroomNorm - 0.15f) * headroomScale + (offsetDb - 12.0f) + (texturePercent - 100.0f) * 0.025f;
    }

    struct BlendWeights
    {
        float model, side;
    };

    BlendWeights blendWeights (int k, float headroomNorm, float inputHeat) noexcept
    {
        // The stronger of two drives counts: the first argument runs from 0 to 1 between
        // headroomNorm 0.75 and 1, the second between inputHeat 0 and 0.2. At hot = 1 kernel 2
        // keeps a model weight of 0.32 and kernel 6 keeps 0.7 x 0.48 = 0.336, so the kernel path
        // takes over as the drive rises.
        const float hot = std::max (smoothStep01 ((headroomNorm - 0.75f) * 4.0f), smoothStep01 (inputHeat / 0.2f));
        float scale = 1.0f;
        if (k == 2 || k == 4 || k == 5 || k == 7)
            scale = 1.0f - 0.68f * hot;
        else if (k == 6)
            scale = 1.0f - 0.52f * hot;

        switch (k)
        {
            case 0: return { 0.2f, 0.2f };
            case 1: return { 0.25f + 0.2f * smoothStep01 ((headroomNorm - 0.15f) / 0.85f), 0.0f };
            case 2: return { scale, 0.0f };
            case 3: return { 0.2f, 0.0f };
            case 4: return { scale, scale };
            case 5: return { scale, 0.55f };
            case 6: return { 0.7f * scale, 0.0f };
            default: return { scale, 0.22f };
        }
    }
} // namespace

void ModelPath::prepare (double sampleRate, int blockSize, int numChannels, float oversamplerLatency, bool ready)
{
    const int channels = juce::jlimit (1, maxChannels, numChannels);
    modelWet.reset (rampSteps (sampleRate, weightRampSeconds));
    modelWet.setCurrentAndTargetValue (ready ? 1.0f : 0.0f);
    modelBuffer.setSize (channels, std::max (1, blockSize));
    modelBuffer.clear();

    modelPathDelay.prepare (channels, delayCapacityFor (oversamplerLatency, usualAlignDelay));
    modelPathDelay.setDelay (oversamplerLatency);
    modelDelayActive = false;

    dcIn.fill (0.0f);
    dcOut.fill (0.0f);
    // Feedback factor of the one-pole DC blocker in returnGain(); at 48 kHz it is exp (-2 pi x 7 /
    // 48000) = 0.99908.
    modelDcCoefficient = std::exp (-juce::MathConstants<float>::twoPi * dcBlockerHertz / static_cast<float> (sampleRate));
    releaseLength = static_cast<int> (std::lround (sampleRate * releaseSeconds));
    modelReleaseSamples = 0;
    // Has to agree with the starting weight, so that a first decide() with the same readiness sees
    // neither a start nor a stop.
    modelWasRunning = ready;
}

ModelPath::Decision ModelPath::decide (bool modelRunning, bool offline, const juce::AudioBuffer<float>& signal, int numChannels) noexcept
{
    // Only the change from running to stopped loads the countdown, 16800 samples at 48 kHz; passes
    // that stay stopped do not reload it, and a restart cancels it.
    if (modelWasRunning && ! modelRunning)
        modelReleaseSamples = releaseLength;
    else if (! modelWasRunning && modelRunning)
        modelReleaseSamples = 0;
    modelWasRunning = modelRunning;

    const float target = modelRunning ? 1.0f : 0.0f;
    // An offline render takes the new weight at once instead of fading.
    if (offline)
        modelWet.setCurrentAndTargetValue (target);
    else
        modelWet.setTargetValue (target);

    Decision decision;
    decision.running = modelRunning;
    // Silence is fed only after the fade-out has ended. Until then the model is still heard and
    // must go on receiving the signal.
    decision.zeroFill = ! modelRunning && modelWet.getCurrentValue() <= audibleWeight && modelReleaseSamples > 0;
    decision.needed = modelRunning || modelWet.getCurrentValue() > audibleWeight || decision.zeroFill;

    if (decision.needed)
    {
        const int passLength = signal.getNumSamples();
        numChannelsInPass = juce::jlimit (1, maxChannels, numChannels);
        // The last argument reuses the memory from prepare(), so the audio thread does not
        // allocate while passes stay within the prepared size.
        modelBuffer.setSize (numChannelsInPass, passLength, false, false, true);
        if (decision.zeroFill)
            modelBuffer.clear();
        else
            for (int c = 0; c < numChannelsInPass; ++c)
                modelBuffer.copyFrom (c, 0, signal, c, 0, passLength);
    }
    return decision;
}

bool ModelPath::isWeightAudible() const noexcept
{
    return modelWet.getCurrentValue() > audibleWeight;
}

float ModelPath::driveInput (int k, float headroomNorm, float texturePercent) noexcept
{
    const float gain = gainFromDb (driveDb (k, headroomNorm, texturePercent));
    // A buffer cleared for flushing holds only zeros, so the drive is skipped; the gain is still
    // returned because blend() divides by it.
    if (! modelBuffer.hasBeenCleared())
    {
        for (int c = 0; c < numChannelsInPass; ++c)
        {
            float* samples = modelBuffer.getWritePointer (c);
            for (int i = 0; i < modelBuffer.getNumSamples(); ++i)
                samples[i] = softLimit (samples[i] * gain);
        }
    }
    return gain;
}

void ModelPath::modelDidNotRun (int passLength) noexcept
{
    // Drops what is left of a flush, while the weight still moves on by the pass, so a fade takes
    // equally long whether or not the model could run.
    modelReleaseSamples = 0;
    modelWet.skip (passLength);
}

void ModelPath::returnGain (int k, float driveGain) noexcept
{
    // Divides the drive out again and applies the character's makeup: kernel 0 driven at -12 dB
    // (0.2512) gets 2 / 0.2512 = 7.96. The lower bound keeps the division finite for a tiny gain.
    const float down = makeup[(size_t) k] / std::max (driveGain, smallestDriveGain);
    for (int c = 0; c < numChannelsInPass; ++c)
    {
        float channelGain = 1.0f;
        if (k == transformerKernel)
            channelGain = c == 0 ? transformerLeftGain : transformerRightGain;

        float* samples = modelBuffer.getWritePointer (c);
        auto& previousIn = dcIn[(size_t) c];
        auto& previousOut = dcOut[(size_t) c];
        for (int i = 0; i < modelBuffer.getNumSamples(); ++i)
        {
            const float y = cleaned (samples[i]) * down * channelGain;
            // High-pass y[n] = x[n] - x[n-1] + R y[n-1]. Both states are references into the
            // members, so the filter runs on across passes without a click.
            const float z = y - previousIn + modelDcCoefficient * previousOut;
            previousIn = y;
            previousOut = z;
            samples[i] = cleaned (z);
        }
    }
}

void ModelPath::align (int k, Fir256& fir) noexcept
{
    if (k != plainDelayKernel)
    {
        fir.process (modelBuffer);
        modelDelayActive = false;
        return;
    }

    // The delay line still holds audio from its last use; it is emptied when kernel 2 comes back,
    // or that old audio would be played.
    if (! modelDelayActive)
        modelPathDelay.reset();
    modelDelayActive = true;

    for (int c = 0; c < numChannelsInPass; ++c)
    {
        float* samples = modelBuffer.getWritePointer (c);
        modelPathDelay.process (c, samples, samples, modelBuffer.getNumSamples());
    }
}

float ModelPath::blend (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& side, bool useSide, int k, float headroomNorm,
                        float inputHeat, float driveGain, Fir256& fir, const Decision& decision) noexcept
{
    returnGain (k, driveGain);
    align (k, fir);

    const auto weights = blendWeights (k, headroomNorm, inputHeat);
    const int channels = std::min (numChannelsInPass, buffer.getNumChannels());
    float* const* out = buffer.getArrayOfWritePointers();
    const float* const* model = modelBuffer.getArrayOfReadPointers();
    const float* const* sides = side.getArrayOfReadPointers();
    float activity = 0.0f;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float w = juce::jlimit (0.0f, 1.0f, modelWet.getNextValue());
        const float modelWeight = weights.model * w;
        // The side part follows the square of the fade and so lags behind the model: at w = 0.5
        // kernel 4, when not hot, has a model weight of 0.5 but a side weight of 0.25.
        const float sideWeight = useSide ? weights.side * w * w : 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float x = out[c][i];
            // x is the kernel path, so this is a crossfade: a weight of 1 replaces it by the
            // model, 0.2 keeps 80 percent of it. The side part is added on top.
            float y = x + (model[c][i] - x) * modelWeight;
            if (useSide)
                y += sideWeight * sides[c][i];
            y = cleaned (y);
            out[c][i] = y;
            activity = std::max (activity, std::abs (y - x));
        }
    }

    // Counts flushed samples only, so the fade-out before the flush does not use up the release
    // time.
    if (decision.zeroFill)
        modelReleaseSamples = std::max (0, modelReleaseSamples - buffer.getNumSamples());
    return activity;
}
} // namespace zarvek::pre
