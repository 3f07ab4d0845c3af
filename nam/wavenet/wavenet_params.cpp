/*
 * Turns the JSON settings of a layer array into plain structs and rejects values the layers could
 * not be built from. The parse functions read single settings, and the LayerArrayParams
 * constructor takes the collected values and throws on the first one that breaks a rule. Its layer
 * method then cuts out the settings of one layer, relying on the list lengths the constructor has
 * compared.
 */
#include "nam/wavenet/wavenet_params.h"

#include "nam/json_access.h"

#include <cstdint>
#include <stdexcept>

namespace nam::wavenet
{
namespace
{
    // Longest history one layer may look back, in frames (about 87 s at 48 kHz): far
    // beyond any real model, and small enough that the histories and the prewarm count
    // stay within memory and int range.
    constexpr std::int64_t max_layer_lookback = 1 << 22;

    // Widest signal a layer array may carry; keeps every product of channel counts
    // within int range.
    constexpr int max_channel_count = 1 << 16;

    // Both ends are allowed. Zero has to pass because head1x1.out_channels is 0 by default, when
    // that part is inactive.
    void check_channel_count (const char* name, int count)
    {
        if (count < 0 || count > max_channel_count)
            throw std::invalid_argument (std::string ("LayerArrayParams: ") + name + " (" + std::to_string (count) + ") must lie between 0 and "
                                         + std::to_string (max_channel_count));
    }

    // Builds only the text; the length of dilations is the layer count that the other lists are
    // measured against.
    std::string size_mismatch (size_t dilations, const char* what, size_t size)
    {
        return "LayerArrayParams: dilations size (" + std::to_string (dilations) + ") must match " + what + " size ("
               + std::to_string (size) + ")";
    }

    // Indexes dilations by the positions of kernel_sizes, so the caller must have found both lists
    // equally long first.
    void check_layer_geometry (const std::vector<int>& kernel_sizes, const std::vector<int>& dilations)
    {
        for (size_t i = 0; i < kernel_sizes.size(); ++i)
        {
            if (kernel_sizes[i] < 1)
                throw std::invalid_argument ("LayerArrayParams: kernel_sizes entries must be >= 1");
            if (dilations[i] < 1)
                throw std::invalid_argument ("LayerArrayParams: dilations entries must be >= 1");
            // The product is taken in 64 bits, because kernel 65537 at dilation 65536 gives 2^32,
            // more than an int holds. The checks above keep it from being negative. Kernel 2 at
            // dilation 4194304 just passes, while 4194305 throws.
            if (static_cast<std::int64_t> (kernel_sizes[i] - 1) * dilations[i] > max_layer_lookback)
                throw std::invalid_argument ("LayerArrayParams: (kernel_size - 1) x dilation of a layer must not exceed "
                                             + std::to_string (max_layer_lookback));
        }
    }
} // namespace

GatingMode parse_gating_mode (const std::string& name)
{
    if (name == "none")
        return GatingMode::none;
    if (name == "gated")
        return GatingMode::gated;
    if (name == "blended")
        return GatingMode::blended;
    // There is no fallback mode: "Gated" or an empty name ends here too.
    throw std::runtime_error ("Invalid gating_mode: " + name);
}

FiLMParams parse_film_params (const nlohmann::json& layer_array, const std::string& key)
{
    // contains is also false when layer_array is not an object, so that case reads as inactive as
    // well.
    if (! layer_array.contains (key))
        return {};
    const auto& value = layer_array.at (key);
    // null reads like an absent key, as the A2 shape test reads it.
    if (value.is_null() || (value.is_boolean() && ! value.get<bool>()))
        return {};
    // The defaults differ from those of the struct: an object that is present switches the FiLM on
    // unless it says otherwise. So {} gives active, shift and 1 group, and {"shift": false} gives
    // active without shift. A bare true or a number makes value() throw, as it works on objects
    // only.
    FiLMParams params;
    params.active = value.value ("active", true);
    params.shift = value.value ("shift", true);
    params.groups = json_access::integer_or (value, "groups", 1);
    return params;
}

LayerFiLMs parse_layer_films (const nlohmann::json& layer_array)
{
    // Keys are read independently, so those left out stay inactive without affecting the others.
    LayerFiLMs films;
    films.conv_pre_film = parse_film_params (layer_array, "conv_pre_film");
    films.conv_post_film = parse_film_params (layer_array, "conv_post_film");
    films.input_mixin_pre_film = parse_film_params (layer_array, "input_mixin_pre_film");
    films.input_mixin_post_film = parse_film_params (layer_array, "input_mixin_post_film");
    films.activation_pre_film = parse_film_params (layer_array, "activation_pre_film");
    films.activation_post_film = parse_film_params (layer_array, "activation_post_film");
    films.layer1x1_post_film = parse_film_params (layer_array, "layer1x1_post_film");
    films.head1x1_post_film = parse_film_params (layer_array, "head1x1_post_film");
    return films;
}

LayerArrayParams::LayerArrayParams (int input_size_, int condition_size_, int head_size_, int head_kernel_size_, int channels_,
                                    int bottleneck_, std::vector<int> kernel_sizes_, std::vector<int> dilations_,
                                    std::vector<activations::ActivationConfig> activation_configs_, std::vector<GatingMode> gating_modes_,
                                    bool head_bias_, int groups_input_, int groups_input_mixin_, Layer1x1Params layer1x1_,
                                    Head1x1Params head1x1_, std::vector<activations::ActivationConfig> secondary_activation_configs_,
                                    LayerFiLMs films_)
    : input_size (input_size_),
      condition_size (condition_size_),
      head_size (head_size_),
      head_kernel_size (head_kernel_size_),
      channels (channels_),
      bottleneck (bottleneck_),
      kernel_sizes (std::move (kernel_sizes_)),
      dilations (std::move (dilations_)),
      activation_configs (std::move (activation_configs_)),
      gating_modes (std::move (gating_modes_)),
      head_bias (head_bias_),
      groups_input (groups_input_),
      groups_input_mixin (groups_input_mixin_),
      layer1x1 (layer1x1_),
      head1x1 (head1x1_),
      secondary_activation_configs (std::move (secondary_activation_configs_)),
      films (films_)
{
    // The head's lookback is this size minus one, which must not be negative.
    if (head_kernel_size < 1)
        throw std::invalid_argument ("LayerArrayParams: head_kernel_size must be >= 1");
    // Testing one list for emptiness is enough, since the comparisons below force the others to
    // the same length.
    if (kernel_sizes.empty())
        throw std::invalid_argument ("LayerArrayParams: kernel_sizes must not be empty");
    const size_t layers = dilations.size();
    if (kernel_sizes.size() != layers)
        throw std::invalid_argument (size_mismatch (layers, "kernel_sizes", kernel_sizes.size()));
    // With 3 dilations and 2 activations the message reads "dilations size (3) must match
    // activation_configs size (2)".
    if (activation_configs.size() != layers)
        throw std::invalid_argument (size_mismatch (layers, "activation_configs", activation_configs.size()));
    if (gating_modes.size() != layers)
        throw std::invalid_argument (size_mismatch (layers, "gating_modes", gating_modes.size()));
    // An entry is required for each layer even where its gating mode is none.
    if (secondary_activation_configs.size() != layers)
        throw std::invalid_argument (size_mismatch (layers, "secondary_activation_configs", secondary_activation_configs.size()));
    // Has to come after the size comparisons, because it reads both lists by one index. The checks
    // use the members, as the list parameters have been moved from.
    check_layer_geometry (kernel_sizes, dilations);
    check_channel_count ("input_size", input_size);
    check_channel_count ("condition_size", condition_size);
    check_channel_count ("head_size", head_size);
    check_channel_count ("channels", channels);
    check_channel_count ("bottleneck", bottleneck);
    check_channel_count ("head1x1.out_channels", head1x1.out_channels);
}

// Returns an independent copy. The index is not checked and must be below dilations.size(). For
// kernel sizes 3, 3 and dilations 1, 2, layer (1) has kernel 3 and dilation 2, with the widths,
// groups and FiLMs that layer (0) has too. The input size and the head convolution's settings are
// left out, since LayerArray uses those itself.
LayerParams LayerArrayParams::layer (size_t index) const
{
    LayerParams params;
    params.condition_size = condition_size;
    params.channels = channels;
    params.bottleneck = bottleneck;
    params.kernel_size = kernel_sizes[index];
    params.dilation = dilations[index];
    params.activation = activation_configs[index];
    params.gating_mode = gating_modes[index];
    params.groups_input = groups_input;
    params.groups_input_mixin = groups_input_mixin;
    params.layer1x1 = layer1x1;
    params.head1x1 = head1x1;
    params.secondary_activation = secondary_activation_configs[index];
    params.films = films;
    return params;
}
} // namespace nam::wavenet
