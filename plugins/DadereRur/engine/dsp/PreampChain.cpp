#include "PreampChain.h"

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
    reportedLatency = roundHalfAwayFromZero (chainLatency);

    startFromParameters (quality);
    const auto chainSpec = spec.withLatency (chainLatency);
    std::apply ([&chainSpec] (auto&... stage) { prepareStages (chainSpec, stage...); }, stagesAfterModels());
    firstPass.expect();
}

void PreampChain::reset (int quality) noexcept
{
    restart (quality);
    firstPass.expect();
}

void PreampChain::restart (int quality) noexcept
{
    startFromParameters (quality);
    std::apply ([] (auto&... stage) { resetStages (stage...); }, stagesAfterModels());
}

void PreampChain::followParameters() noexcept
{
    std::apply ([this] (auto&... stage) { zarvek::followParameters (parameters, stage...); }, stagesAfterModels());
}

void PreampChain::startFromParameters (int quality) noexcept
{
    followParameters();
    characters.select (parameters.preampIndex(), quality);
    dryWet.setMix (parameters.mixFraction());
}

void PreampChain::process (juce::AudioBuffer<float>& buffer, const BlockContext& block) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int passLength = buffer.getNumSamples();
    const int n = juce::jmin (buffer.getNumChannels(), maxChannels);
    for (int c = maxChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, passLength);
    if (n == 0 || passLength == 0)
        return;

    if (firstPass.begin())
        restart (block.quality);
    followParameters();
    PassContext context;
    context.block = block;
    context.numChannels = n;
    context.character = characters.getHeardCharacter();
    context.takeover = characters.takeoverWithin (passLength);
    std::apply ([&] (auto&... stage) { (stage.process (buffer, context), ...); }, audioStages());
}
} // namespace zarvek::pre
