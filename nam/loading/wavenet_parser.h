#pragma once

#include "nam/model_config.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace nam::wavenet
{
/** The parser registered under "WaveNet": a slimmable configuration becomes a slimmable
    WaveNet, an A2-shaped one a fast model, any other the general WaveNet. */
std::unique_ptr<ModelConfig> parse_wavenet_config (const nlohmann::json& config, double expected_sample_rate);

/** Some layer array carries "slimmable" with the method "slice_channels_uniform";
    throws on any other non-empty method. */
bool is_slimmable_config (const nlohmann::json& config);
} // namespace nam::wavenet
