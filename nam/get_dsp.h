#pragma once

#include "nam/dsp.h"
#include "nam/model_config.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nam
{
/** The top level of a model file. */
struct ModelRecord
{
    std::string version;
    std::string architecture;
    nlohmann::json config;
    nlohmann::json metadata;
    std::vector<float> weights;
    double expected_sample_rate = -1.0;
};

/** Turns a parsed model file into a ready model. With a value, `prewarm_on_reset` is the
    prewarm default of everything built during the load and the loaded model's flag. */
std::unique_ptr<DSP> load_dsp (const nlohmann::json& model, std::optional<bool> prewarm_on_reset = std::nullopt);

ModelRecord parse_model_record (const nlohmann::json& model);
std::unique_ptr<DSP> create_dsp (ModelRecord record);

std::vector<float> read_weights (const nlohmann::json& model);
double read_sample_rate (const nlohmann::json& model);
std::optional<double> metadata_number (const ModelRecord& record, const std::string& key);

void register_config_parser (const std::string& architecture, ConfigParser parser);
std::unique_ptr<ModelConfig> parse_config (const std::string& architecture, const nlohmann::json& config, double sample_rate);
} // namespace nam
