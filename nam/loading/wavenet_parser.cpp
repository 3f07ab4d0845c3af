/*
 * Chooses which kind of WaveNet a JSON configuration becomes. The parser tests for a slimmable
 * configuration, then for the A2 shape, and falls back to the general network. The result is a
 * ModelConfig whose create builds the model later, once the weights are at hand.
 */
#include "nam/loading/wavenet_parser.h"

#include "nam/a2/a2_fast.h"
#include "nam/a2/a2_fast_shape.h"
#include "nam/json_access.h"
#include "nam/slimmable/slimmable_wavenet.h"
#include "nam/wavenet/wavenet_config_reader.h"

#include <stdexcept>

namespace nam::wavenet
{
bool is_slimmable_config (const nlohmann::json& config)
{
    const auto& layers = json_access::field (config, "layers");
    if (! layers.is_array())
        return false;
    for (const auto& array : layers)
    {
        // An array without a "slimmable" object, or with one whose method is missing or empty,
        // does not count, and the search goes on.
        const auto& slimmable = json_access::field (array, "slimmable");
        if (! slimmable.is_object())
            continue;
        const auto method = slimmable.value ("method", std::string());
        // The first matching array decides, so the methods of later arrays are not checked here;
        // SlimmableWavenetConfig::create checks them.
        if (method == slimmable_wavenet::slice_channels_uniform)
            return true;
        if (! method.empty())
            throw std::runtime_error ("SlimmableWavenet: unsupported slimmable method '" + method + "'");
    }
    return false;
}

std::unique_ptr<ModelConfig> parse_wavenet_config (const nlohmann::json& config, double expected_sample_rate)
{
    // Tested before the A2 shape, so a configuration that meets both conditions keeps its
    // adjustable width.
    if (is_slimmable_config (config))
        return slimmable_wavenet::parse_slimmable_wavenet_config (config, expected_sample_rate);
    if (a2_fast::matches_a2_shape (config, nullptr))
        return a2_fast::create_a2_fast_config (config, expected_sample_rate);
    return std::make_unique<WaveNetConfig> (parse_wavenet_params (config, expected_sample_rate));
}
} // namespace nam::wavenet
