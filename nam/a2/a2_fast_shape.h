#pragma once

#include <nlohmann/json.hpp>

#include <array>

namespace nam::wavenet::a2_fast
{
constexpr int a2_layer_count = 23;
constexpr int a2_head_taps = 16;

constexpr std::array<int, a2_layer_count> a2_kernel_sizes { 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 15, 15, 6, 6, 6, 6, 6, 6, 6 };
constexpr std::array<int, a2_layer_count> a2_dilations_base { 1, 3, 7, 17, 41, 101, 239, 1, 3, 7, 17, 41, 101, 239, 1, 13, 1, 3, 7, 17, 41, 101, 239 };
// The 96 kHz models: every dilation above 1 doubled.
constexpr std::array<int, a2_layer_count> a2_dilations_doubled { 1, 6, 14, 34, 82, 202, 478, 1, 6, 14, 34, 82, 202, 478, 1, 26, 1, 6, 14, 34, 82, 202, 478 };

constexpr float a2_leaky_slope = 0.01f;
// How far a file's LeakyReLU slope may lie from a2_leaky_slope and still be A2.
constexpr float a2_slope_tolerance = 1e-7f;

/** Whether a "WaveNet" configuration has the A2 shape; when it has and `channels` is
    not null, stores its channel count (3 or 8) there. */
bool matches_a2_shape (const nlohmann::json& config, int* channels);
} // namespace nam::wavenet::a2_fast
