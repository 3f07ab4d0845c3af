#include "IncomingPriming.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarvek::pre
{
namespace
{
    /** Work per sample of each stretch against the whole voice's: with a model
        playing, the kernel at the host's rate (no oversamplers) costs about a
        sixteenth of the voice and the model about three quarters; without, the
        kernel at the host's rate about a fifth of the voice. */
    constexpr std::array<std::int64_t, 3> workWithModel { 2, 24, 32 };
    constexpr std::array<std::int64_t, 3> workWithoutModel { 1, 1, 5 };
    /** The model's first pass after its restart costs about as much again as this
        many of its samples (its memory cleared, its weights fetched afresh): the
        passes before it leave that much work for it. */
    constexpr std::int64_t modelStartSamples = 200;
    /** The kernel at the host's rate takes its stretch in pieces this long however
        short the host's blocks (each call has its cost); the model and the voice
        take at most a block, as they were prepared. */
    constexpr int kernelPiece = 1024;

    /** What the model heard before its stretch is gone (silence, or a sound long
        past): a signal cut in mid-flight would reach its deep layers as a step,
        and after a loud transient that step moves its output 5 to 7 dB more than
        the memory lost. Its stretch starts with a raised-cosine fade-in this long. */
    constexpr double modelFadeInSeconds = 0.01;

    /** A course held at the value it starts from. */
    PieceRamp heldAtStart (const PieceRamp& course) noexcept { return PieceRamp::steady (course.start); }
} // namespace

void IncomingPriming::prepare (const StageSpec& spec)
{
    passLength = std::max (1, spec.maximumBlockSize);
    // What a change reads lies at most its kernel span back from the warm-up's
    // end, and the passes go at most one past that end.
    heard.setSize (maxChannels, ChangePlan::longestReach (spec.sampleRate) + passLength);
    work.setSize (maxChannels, std::max (passLength, kernelPiece));
    modelFadeIn.resize ((size_t) std::max (1, static_cast<int> (std::lround (spec.sampleRate * modelFadeInSeconds))));
    for (size_t i = 0; i < modelFadeIn.size(); ++i)
        modelFadeIn[i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * static_cast<float> (i) / static_cast<float> (modelFadeIn.size()));
    reset();
}

void IncomingPriming::reset() noexcept
{
    heard.clear();
    written = changeStart = position = 0;
    lastPassLength = 0;
    priming = false;
}

void IncomingPriming::append (const juce::AudioBuffer<float>& pass, int channels) noexcept
{
    numChannels = juce::jlimit (1, maxChannels, channels);
    lastPassLength = pass.getNumSamples();
    const int size = heard.getNumSamples();
    for (int done = 0; done < lastPassLength;)
    {
        const int at = static_cast<int> ((written + done) % size);
        const int run = std::min (lastPassLength - done, size - at);
        for (int c = 0; c < numChannels; ++c)
            heard.copyFrom (c, at, pass, c, done, run);
        done += run;
    }
    written += lastPassLength;
}

void IncomingPriming::begin (const VoiceSettings& passSettings, const ChangePlan& changePlan) noexcept
{
    settings = passSettings;
    settings.push.headroomUsed = heldAtStart (passSettings.push.headroomUsed);
    settings.push.inputHeat = heldAtStart (passSettings.push.inputHeat);
    settings.texture = heldAtStart (passSettings.texture);

    plan = changePlan;
    workPerSample = passSettings.quality != 0 ? workWithModel : workWithoutModel;
    modelStartWork = passSettings.quality != 0 && plan.modelSpan > plan.voiceSpan ? modelStartSamples * workWithModel[1] : 0;
    changeStart = written - lastPassLength;
    position = startOf (Stretch::kernel);
    priming = true;
}

std::int64_t IncomingPriming::startOf (Stretch stretch) const noexcept
{
    switch (stretch)
    {
        case Stretch::kernel: return warmUpEnd() - plan.kernelSpan;
        case Stretch::model: return warmUpEnd() - plan.modelSpan;
        case Stretch::wholeVoice: return warmUpEnd() - plan.voiceSpan;
    }
    return warmUpEnd();
}

std::int64_t IncomingPriming::positionAfter (std::int64_t done) const noexcept
{
    const std::array<std::int64_t, 4> bounds { startOf (Stretch::kernel), startOf (Stretch::model), startOf (Stretch::wholeVoice), warmUpEnd() };
    for (size_t s = 0; s < workPerSample.size(); ++s)
    {
        if (s == static_cast<size_t> (Stretch::model))
        {
            if (done < modelStartWork)
                return bounds[s];
            done -= modelStartWork;
        }
        const auto stretchWork = (bounds[s + 1] - bounds[s]) * workPerSample[s];
        if (done <= stretchWork)
            return bounds[s] + done / workPerSample[s];
        done -= stretchWork;
    }
    return bounds.back();
}

int IncomingPriming::catchUp (CharacterVoice& voice, CharacterModels& models) noexcept
{
    if (! priming)
        return 0;

    // The change's work in proportion to the samples of the warm-up heard so far,
    // all of it by the warm-up's end, whatever the passes do.
    const std::int64_t level = warmUpEnd();
    const std::int64_t totalWork = (startOf (Stretch::model) - startOf (Stretch::kernel)) * workPerSample[0] + modelStartWork
                                   + (startOf (Stretch::wholeVoice) - startOf (Stretch::model)) * workPerSample[1]
                                   + (level - startOf (Stretch::wholeVoice)) * workPerSample[2];
    const std::int64_t heardOfWarmUp = std::min<std::int64_t> (written - changeStart, plan.warmUp);
    const std::int64_t due = std::min (written, positionAfter (totalWork * heardOfWarmUp / plan.warmUp));

    while (position < due)
    {
        const auto stretch = position < startOf (Stretch::model)        ? Stretch::kernel
                             : position < startOf (Stretch::wholeVoice) ? Stretch::model
                                                                        : Stretch::wholeVoice;
        const auto next = stretch == Stretch::kernel ? startOf (Stretch::model)
                          : stretch == Stretch::model ? startOf (Stretch::wholeVoice)
                                                      : level;
        run (stretch, std::min (due, next), voice, models);
    }

    const std::int64_t passStart = written - lastPassLength;
    if (position < level)
        return lastPassLength;
    priming = false;
    return static_cast<int> (std::max<std::int64_t> (0, level - passStart));
}

void IncomingPriming::run (Stretch stretch, std::int64_t end, CharacterVoice& voice, CharacterModels& models) noexcept
{
    while (position < end)
    {
        const int piece = stretch == Stretch::kernel ? work.getNumSamples() : passLength;
        const int length = static_cast<int> (std::min<std::int64_t> (piece, end - position));
        auto samples = recall (position, length);
        if (stretch == Stretch::wholeVoice)
            voice.process (samples, numChannels, models, settings);
        else
        {
            if (stretch == Stretch::model)
            {
                // The model takes its own copy before the equaliser and kernel work in place.
                const bool fading = fadeInModel (samples, position - startOf (Stretch::model));
                voice.primeModel (samples, numChannels, models, settings);
                if (fading)
                    samples = recall (position, length);
            }
            voice.primeKernel (samples, numChannels, settings);
        }
        position += length;
    }
}

bool IncomingPriming::fadeInModel (juce::AudioBuffer<float>& samples, std::int64_t into) const noexcept
{
    const auto fadeLength = static_cast<std::int64_t> (modelFadeIn.size());
    if (into >= fadeLength)
        return false;
    for (int c = 0; c < samples.getNumChannels(); ++c)
    {
        float* data = samples.getWritePointer (c);
        for (int i = 0; i < samples.getNumSamples() && into + i < fadeLength; ++i)
            data[i] *= modelFadeIn[(size_t) (into + i)];
    }
    return true;
}

juce::AudioBuffer<float> IncomingPriming::recall (std::int64_t from, int length) noexcept
{
    const int size = heard.getNumSamples();
    for (int done = 0; done < length;)
    {
        // Before the first pass the store holds silence, as the voices heard.
        const int at = static_cast<int> (((from + done) % size + size) % size);
        const int run = std::min (length - done, size - at);
        for (int c = 0; c < numChannels; ++c)
            work.copyFrom (c, done, heard, c, at, run);
        done += run;
    }
    return juce::AudioBuffer<float> (work.getArrayOfWritePointers(), numChannels, length);
}
} // namespace zarvek::pre
