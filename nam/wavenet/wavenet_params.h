#pragma once

#include "nam/wavenet/activations.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace nam::wavenet
{
enum class GatingMode : int
{
    none = 0,
    gated = 1,
    blended = 2
};

/** Only the exact lower-case names "none", "gated" and "blended". */
GatingMode parse_gating_mode (const std::string& name);

struct FiLMParams
{
    bool active = false;
    bool shift = false;
    int groups = 1;
};

/** One FiLM key of a layer-array object: absent, null or false is inactive; anything else is
    an object with "active" (default true), "shift" (default true), "groups" (default 1). */
FiLMParams parse_film_params (const nlohmann::json& layer_array, const std::string& key);

/** A layer's FiLMs, one for each place where the condition may scale (and
    shift) what passes there; a layer array's layers have the same. */
struct LayerFiLMs
{
    FiLMParams conv_pre_film;
    FiLMParams conv_post_film;
    FiLMParams input_mixin_pre_film;
    FiLMParams input_mixin_post_film;
    FiLMParams activation_pre_film;
    FiLMParams activation_post_film;
    FiLMParams layer1x1_post_film;
    FiLMParams head1x1_post_film;
};

/** The FiLM keys of a layer-array object, named as the members. */
LayerFiLMs parse_layer_films (const nlohmann::json& layer_array);

struct Layer1x1Params
{
    bool active = true;
    int groups = 1;
};

struct Head1x1Params
{
    bool active = false;
    int out_channels = 0;
    int groups = 1;
};

/** Everything one residual layer is built from. */
struct LayerParams
{
    int condition_size = 0;
    int channels = 0;
    int bottleneck = 0;
    int kernel_size = 0;
    int dilation = 1;
    activations::ActivationConfig activation;
    GatingMode gating_mode = GatingMode::none;
    int groups_input = 1;
    int groups_input_mixin = 1;
    Layer1x1Params layer1x1;
    Head1x1Params head1x1;
    activations::ActivationConfig secondary_activation;
    LayerFiLMs films;
};

/** One layer array: a stack of layers sharing everything but kernel size, dilation and
    activations. The constructor checks that every per-layer list has one entry per layer. */
struct LayerArrayParams
{
    LayerArrayParams (int input_size, int condition_size, int head_size, int head_kernel_size, int channels, int bottleneck,
                      std::vector<int> kernel_sizes, std::vector<int> dilations,
                      std::vector<activations::ActivationConfig> activation_configs, std::vector<GatingMode> gating_modes,
                      bool head_bias, int groups_input, int groups_input_mixin, Layer1x1Params layer1x1, Head1x1Params head1x1,
                      std::vector<activations::ActivationConfig> secondary_activation_configs, LayerFiLMs films);

    int input_size;
    int condition_size;
    int head_size;
    int head_kernel_size;
    int channels;
    int bottleneck;
    std::vector<int> kernel_sizes;
    std::vector<int> dilations;
    std::vector<activations::ActivationConfig> activation_configs;
    std::vector<GatingMode> gating_modes;
    bool head_bias;
    int groups_input;
    int groups_input_mixin;
    Layer1x1Params layer1x1;
    Head1x1Params head1x1;
    std::vector<activations::ActivationConfig> secondary_activation_configs;
    LayerFiLMs films;

    /** The row count of every layer's head output. */
    int head_width() const { return head1x1.active ? head1x1.out_channels : bottleneck; }
    LayerParams layer (size_t index) const;
};

/** The post-stack head. */
struct HeadParams
{
    int in_channels = 0;
    int channels = 0;
    int out_channels = 0;
    std::vector<int> kernel_sizes;
    activations::ActivationConfig activation;
};
} // namespace nam::wavenet
