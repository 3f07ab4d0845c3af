/*
 * Cuts each block into passes and runs the stages over them in place. Preparation loads the models
 * first, because their latency is part of the delay the other stages are prepared for. In process
 * the parameters are taken and the input bounded once per block, while the dry copy, the control
 * courses and the findings are made anew for each pass.
 */
#include "PreampChain.h"

#include "plugins/shared/dsp/SampleBound.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
    int roundHalfAwayFromZero (float value) noexcept { return static_cast<int> (std::lround (value)); }
} // namespace

PreampChain::PreampChain (juce::AudioProcessorValueTreeState& state, MeterReadouts& readouts, GainMatch& gainMatch,
                          const CharacterModels::Files& modelFiles)
    : parameters (state), models (modelFiles), output (gainMatch), meters (readouts, gainMatch)
{
}

float chainLatencyFor (double sampleRate, int modelLatency)
{
    return static_cast<float> (modelLatency) + kernelOversamplerLatency (sampleRate);
}

void PreampChain::prepare (const StageSpec& spec, int quality)
{
    models.prepare (spec);
    chainLatency = chainLatencyFor (spec.sampleRate, models.getLatency());
    // The stages get the unrounded latency: a chain latency of 32.5 is reported as 33 but prepared
    // for as 32.5.
    reportedLatency = roundHalfAwayFromZero (chainLatency);

    startFromParameters (quality);
    const auto chainSpec = spec.withLatency (chainLatency);
    dryCopy.setSize (std::max (1, spec.numChannels), std::max (1, spec.maximumBlockSize));
    std::apply ([&chainSpec] (auto&... stage) { prepareStages (chainSpec, stage...); }, stages());
    firstPass.expect();
}

void PreampChain::reset (int quality) noexcept
{
    models.reset();
    restart (quality);
    firstPass.expect();
}

void PreampChain::restart (int quality) noexcept
{
    // Targets come before the stage resets, because a reset can jump to the target, as the output
    // gain's does; the other way round it would start from the old value.
    startFromParameters (quality);
    dryCopy.clear();
    std::apply ([] (auto&... stage) { resetStages (stage...); }, stages());
}

void PreampChain::followParameters() noexcept
{
    std::apply ([this] (auto&... stage) { zarvek::followParameters (parameters, stage...); }, stages());
}

void PreampChain::startFromParameters (int quality) noexcept
{
    followParameters();
    characters.getCharacters().select (parameters.preampIndex(), quality);
}

void PreampChain::process (juce::AudioBuffer<float>& buffer, const BlockContext& block) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int passLength = buffer.getNumSamples();
    const int n = juce::jmin (buffer.getNumChannels(), maxChannels);
    // Runs before the early return, so channels past the second come out silent.
    for (int c = maxChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, passLength);
    if (n == 0 || passLength == 0)
        return;

    // An empty block has returned above and so does not use up the first pass.
    if (firstPass.begin())
        restart (block.quality);
    characters.getCharacters().pace (block);
    followParameters();
    // One absurd finite sample could otherwise drive the chain for seconds.
    boundChannels (buffer, n);

    for (int start = 0; start < passLength;)
    {
        // The loop relies on a length of at least 1 here. The pass buffer refers to the block's
        // own samples, so nothing is copied back.
        const int length = controls.passWithin (passLength - start);
        juce::AudioBuffer<float> pass (buffer.getArrayOfWritePointers(), n, start, length);
        processPass (pass, block);
        start += length;
    }
}

void PreampChain::processPass (juce::AudioBuffer<float>& pass, const BlockContext& block) noexcept
{
    const int n = pass.getNumChannels();
    const int passLength = pass.getNumSamples();
    // The last argument keeps the memory already allocated, so a pass within the prepared block
    // size does not allocate.
    dryCopy.setSize (dryCopy.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < n; ++c)
        dryCopy.copyFrom (c, 0, pass, c, 0, passLength);

    const auto& heard = characters.getCharacters();
    // controls.advance moves the controls on, so it belongs here exactly once per pass.
    const PassContext context { block, n, heard.getHeardCharacter(), heard.takeoverWithin (passLength), controls.advance (passLength), dryCopy };
    PassFindings findings;
    // The comma fold calls the stages from left to right, in the order of the tuple.
    std::apply ([&] (auto&... stage) { (stage.process (pass, context, findings), ...); }, audioStages());
}
} // namespace zarvek::pre
