#pragma once

#include "nam/dsp.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nam
{
/** An architecture's parsed configuration; builds the model from the flat weight list. */
class ModelConfig
{
public:
    virtual ~ModelConfig() = default;
    virtual std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) = 0;
};

using ConfigParser = std::function<std::unique_ptr<ModelConfig> (const nlohmann::json& config, double sample_rate)>;
} // namespace nam
