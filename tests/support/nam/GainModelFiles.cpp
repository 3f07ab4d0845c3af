#include "support/nam/GainModelFiles.h"

namespace zarvek::test
{
namespace
{
constexpr int headTaps = 16;
constexpr int firstKernelSize = 6;
constexpr double highRate = 96000.0;
/** The files' LeakyReLU slope below zero. */
constexpr float negativeSlope = 0.01f;

/** Where the first layer's mix-in and the head's weights start in the stream. Stream
    order: rechannel, then per layer conv, conv bias, mix-in, 1x1, 1x1 bias; then the
    head (channel by channel, tap by tap), head bias, head scale. */
size_t firstMixinOf (size_t channels) { return channels + static_cast<size_t> (firstKernelSize) * channels * channels + channels; }
size_t headOf (const std::vector<float>& weights, size_t channels) { return weights.size() - (static_cast<size_t> (headTaps) * channels + 2); }

std::string containerOf (std::optional<double> sampleRate, const std::vector<float>& smallWeights, const std::vector<float>& fullWeights)
{
    const bool doubledDilations = sampleRate == highRate;
    return containerFile ({ { 0.5, modelFile ("WaveNet", a2Config (3, doubledDilations), smallWeights, sampleRate) },
                            { 1.0, modelFile ("WaveNet", a2Config (8, doubledDilations), fullWeights, sampleRate) } },
                          sampleRate)
        .dump();
}
} // namespace

std::vector<float> a2GainWeights (int channels, float gain, float offset, float scale)
{
    std::vector<float> weights (a2WeightCount (channels), 0.0f);
    const auto c = static_cast<size_t> (channels);
    const size_t firstMixin = firstMixinOf (c);
    const size_t head = headOf (weights, c);

    weights[firstMixin] = 1.0f;
    weights[head + headTaps - 1] = gain;
    weights[weights.size() - 2] = offset;
    weights[weights.size() - 1] = scale;
    return weights;
}

std::vector<float> a2PassThroughWeights (int channels)
{
    std::vector<float> weights (a2WeightCount (channels), 0.0f);
    const auto c = static_cast<size_t> (channels);
    const size_t firstMixin = firstMixinOf (c);
    const size_t head = headOf (weights, c);
    constexpr float unbend = 1.0f / (1.0f + negativeSlope);

    weights[firstMixin] = 1.0f;
    weights[firstMixin + 1] = -1.0f;
    weights[head + headTaps - 1] = unbend;
    weights[head + 2 * headTaps - 1] = -unbend;
    weights[weights.size() - 1] = 1.0f; // head scale
    return weights;
}

std::string passThroughContainerFile (double sampleRate)
{
    return containerOf (sampleRate, a2PassThroughWeights (3), a2PassThroughWeights (8));
}

std::string gainContainerFile (std::optional<double> sampleRate, float smallGain, float fullGain, float offset, float scale)
{
    return containerOf (sampleRate, a2GainWeights (3, smallGain, offset, scale), a2GainWeights (8, fullGain, offset, scale));
}
} // namespace zarvek::test
