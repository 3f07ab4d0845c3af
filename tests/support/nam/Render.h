#pragma once

#include "nam/dsp.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvek::test
{
/** Runs a mono signal through a one-in, one-out model in blocks of at most `blockSize`. */
std::vector<float> render (nam::DSP& model, const std::vector<float>& input, int blockSize);

/** A "WaveNet" model file built as the general WaveNet, whatever its shape. */
std::unique_ptr<nam::DSP> loadAsGeneralWaveNet (const nlohmann::json& file);

/** The number of weights a "WaveNet" config needs, as the loader counts them. */
size_t requiredWeightCount (const nlohmann::json& config, std::optional<double> sampleRate = std::nullopt);

/** The engine's message for a file that does not load, or "loaded". */
std::string loadError (const nlohmann::json& file);

/** Seeded white noise in [-amplitude, amplitude]. */
std::vector<float> noise (size_t samples, unsigned seed, float amplitude);

/** The largest absolute difference, relative to max(1, largest |expected|). */
double relativeDifference (const std::vector<float>& actual, const std::vector<float>& expected);
} // namespace zarvek::test
