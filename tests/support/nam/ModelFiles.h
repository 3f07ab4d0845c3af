#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace zarvek::test
{
using nlohmann::json;

/** Reproducible weights, uniform in [-scale, scale]. */
std::vector<float> randomWeights (size_t count, unsigned seed, float scale);

/** A top-level model file around an architecture's config. */
json modelFile (const std::string& architecture, const json& config, const std::vector<float>& weights,
                std::optional<double> sampleRate = std::nullopt, const std::string& version = "0.5.4");

/** The one layer array of an A2-shaped WaveNet (3 or 8 channels; the doubled dilations
    are those of the 96 kHz models). */
json a2LayerArray (int channels, bool doubledDilations = false);
json a2Config (int channels, bool doubledDilations = false);
size_t a2WeightCount (int channels);
/** A complete A2 model file with random weights small enough to stay stable. */
json a2ModelFile (int channels, double sampleRate, unsigned seed, bool doubledDilations = false);

/** A "SlimmableContainer" file of (max_value, model) pairs. */
json containerFile (const std::vector<std::pair<double, json>>& submodels, std::optional<double> sampleRate);
/** The shape of the product's embedded files: 3 channels below 0.5, 8 channels up to 1. */
json preampContainerFile (double sampleRate, unsigned seed);

/** A small general WaveNet layer array: ungated, no head 1x1, head 1x1-kernel with bias. */
json smallLayerArray (int inputSize, int channels, const std::vector<int>& dilations, int kernelSize, int headSize,
                      const std::string& activation = "Tanh");
json wavenetConfig (const std::vector<json>& layerArrays, double headScale = 1.0);

} // namespace zarvek::test
