/*
 * Builds model files as JSON in memory, from weight streams and layer configs up to complete files
 * and containers of several submodels. modelFile makes the outer object for single models and
 * containers alike. An A2 file joins a config with a weight stream of matching length, so the
 * kernel size table, the head's shape and a2WeightCount have to change together. Nothing is kept
 * between calls: equal arguments give equal files.
 */
#include "support/nam/ModelFiles.h"

#include <cmath>
#include <random>

namespace zarvek::test
{
namespace
{
    // Both tables below hold one entry per layer, and a2LayerArray makes its activation and gating
    // lists this long too.
    constexpr int a2Layers = 23;
    const std::vector<int> a2KernelSizes { 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 15, 15, 6, 6, 6, 6, 6, 6, 6 };
    const std::vector<int> a2DilationsBase { 1, 3, 7, 17, 41, 101, 239, 1, 3, 7, 17, 41, 101, 239, 1, 13, 1, 3, 7, 17, 41, 101, 239 };

    // A dilation of 1 stays 1 and the others double: 1, 3, 13 becomes 1, 6, 26.
    std::vector<int> doubled (const std::vector<int>& dilations)
    {
        std::vector<int> result;
        for (const int d : dilations)
            result.push_back (d == 1 ? 1 : 2 * d);
        return result;
    }
} // namespace

// The generator is local, so a seed and scale repeat their values, and a shorter run is the start
// of a longer one. scale must not be negative.
std::vector<float> randomWeights (size_t count, unsigned seed, float scale)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-scale, scale);
    std::vector<float> weights (count);
    for (auto& weight : weights)
        weight = distribution (generator);
    return weights;
}

json modelFile (const std::string& architecture, const json& config, const std::vector<float>& weights, std::optional<double> sampleRate,
                const std::string& version)
{
    json file { { "version", version }, { "architecture", architecture }, { "config", config }, { "weights", weights } };
    // Without a rate the key is left out, not written as null.
    if (sampleRate)
        file["sample_rate"] = *sampleRate;
    return file;
}

json a2LayerArray (int channels, bool doubledDilations)
{
    json activation = json::array();
    for (int l = 0; l < a2Layers; ++l)
        activation.push_back ({ { "type", "LeakyReLU" }, { "negative_slope", 0.01 } });
    return {
        { "input_size", 1 },
        { "condition_size", 1 },
        { "channels", channels },
        { "bottleneck", channels },
        { "kernel_sizes", a2KernelSizes },
        { "dilations", doubledDilations ? doubled (a2DilationsBase) : a2DilationsBase },
        { "activation", activation },
        { "gating_mode", std::vector<std::string> (a2Layers, "none") },
        { "layer1x1", { { "active", true }, { "groups", 1 } } },
        { "head1x1", { { "active", false }, { "out_channels", channels }, { "groups", 1 } } },
        { "head", { { "out_channels", 1 }, { "kernel_size", 16 }, { "bias", true } } },
    };
}

json a2Config (int channels, bool doubledDilations)
{
    return { { "layers", json::array ({ a2LayerArray (channels, doubledDilations) }) }, { "head", nullptr }, { "head_scale", 0.02 } };
}

size_t a2WeightCount (int channels)
{
    // The rechannel has one weight per channel. Each layer adds its convolution, three weights per
    // channel (convolution bias, mix-in, 1x1 bias) and the square 1x1; the head adds 16 taps per
    // channel, a bias and a scale. For 3 channels that is 3 + 1404 + 414 + 50 = 1871.
    size_t count = static_cast<size_t> (channels);
    for (const int kernelSize : a2KernelSizes)
        count += static_cast<size_t> (kernelSize * channels * channels + 3 * channels + channels * channels);
    return count + static_cast<size_t> (16 * channels + 2);
}

json a2ModelFile (int channels, double sampleRate, unsigned seed, bool doubledDilations)
{
    // About 1 / sqrt(fan-in) of a 6-tap layer, halved so 23 residual layers stay tame.
    const float scale = 0.5f / std::sqrt (6.0f * static_cast<float> (channels));
    auto weights = randomWeights (a2WeightCount (channels), seed, scale);
    // Left random, this factor would be at most about 0.12 for 3 channels and could be negative,
    // shrinking or inverting the output.
    weights.back() = 1.0f; // head scale
    return modelFile ("WaveNet", a2Config (channels, doubledDilations), weights, sampleRate);
}

json containerFile (const std::vector<std::pair<double, json>>& submodels, std::optional<double> sampleRate)
{
    json list = json::array();
    for (const auto& [maxValue, model] : submodels)
        list.push_back ({ { "max_value", maxValue }, { "model", model } });
    // The container's own weight list is empty, since each submodel carries its weights.
    return modelFile ("SlimmableContainer", { { "submodels", list } }, {}, sampleRate);
}

json preampContainerFile (double sampleRate, unsigned seed)
{
    // 48000 still gets the plain dilations, 96000 the doubled ones; the next seed gives the larger
    // submodel a random sequence of its own.
    const bool doubledDilations = sampleRate > 48000.0;
    return containerFile ({ { 0.5, a2ModelFile (3, sampleRate, seed, doubledDilations) },
                            { 1.0, a2ModelFile (8, sampleRate, seed + 1, doubledDilations) } },
                          sampleRate);
}

// One kernel size and one activation name serve all layers here, where a2LayerArray lists them per
// layer.
json smallLayerArray (int inputSize, int channels, const std::vector<int>& dilations, int kernelSize, int headSize, const std::string& activation)
{
    return {
        { "input_size", inputSize },
        { "condition_size", 1 },
        { "channels", channels },
        { "kernel_size", kernelSize },
        { "dilations", dilations },
        { "activation", activation },
        { "head_size", headSize },
        { "head_bias", true },
    };
}

json wavenetConfig (const std::vector<json>& layerArrays, double headScale)
{
    return { { "layers", layerArrays }, { "head_scale", headScale } };
}
} // namespace zarvek::test
