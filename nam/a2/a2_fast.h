#pragma once

#include "nam/dsp.h"
#include "nam/model_config.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace nam::wavenet::a2_fast
{
/** The configuration that builds `A2FastModel<3>` or `A2FastModel<8>`; throws when the
    configuration is not A2-shaped. */
std::unique_ptr<ModelConfig> create_a2_fast_config (const nlohmann::json& config, double expected_sample_rate);

/** The channel count of an A2 fast model, 0 for any other model. */
int fast_model_channels (const DSP& model);
} // namespace nam::wavenet::a2_fast
