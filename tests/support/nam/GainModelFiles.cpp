#include "support/nam/GainModelFiles.h"

namespace zarvek::test
{
namespace
{
constexpr int headTaps = 16;
constexpr int firstKernelSize = 6;
constexpr double highRate = 96000.0;
} // namespace

std::vector<float> a2GainWeights (int channels, float gain, float offset, float scale)
{
    std::vector<float> weights (a2WeightCount (channels), 0.0f);
    const auto c = static_cast<size_t> (channels);

    // Stream order: rechannel, then per layer conv, conv bias, mix-in, 1x1, 1x1 bias;
    // then the head (channel by channel, tap by tap), head bias, head scale.
    const size_t firstMixin = c + static_cast<size_t> (firstKernelSize) * c * c + c;
    const size_t head = weights.size() - (static_cast<size_t> (headTaps) * c + 2);

    weights[firstMixin] = 1.0f;
    weights[head + headTaps - 1] = gain;
    weights[weights.size() - 2] = offset;
    weights[weights.size() - 1] = scale;
    return weights;
}

std::string gainContainerFile (std::optional<double> sampleRate, float smallGain, float fullGain, float offset, float scale)
{
    const bool doubledDilations = sampleRate == highRate;
    const auto submodel = [&] (int channels, float gain)
    {
        return modelFile ("WaveNet", a2Config (channels, doubledDilations), a2GainWeights (channels, gain, offset, scale), sampleRate);
    };

    return containerFile ({ { 0.5, submodel (3, smallGain) }, { 1.0, submodel (8, fullGain) } }, sampleRate).dump();
}
} // namespace zarvek::test
