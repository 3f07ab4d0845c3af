#pragma once

#include "nam/wavenet/wavenet.h"

#include <nlohmann/json.hpp>

namespace nam::wavenet
{
/** Reads the "config" object of a "WaveNet" model file, loading its condition model. */
WaveNetConfig parse_wavenet_params (const nlohmann::json& config, double expected_sample_rate);
} // namespace nam::wavenet
