/*
 * Turns the JSON configuration of a model into typed layer-array and head parameters, and throws
 * when the shape is inconsistent. The entry point first loads the nested condition model, then
 * reads the layer arrays in order, then the model-wide values and the optional head, whose input
 * width comes from the last array. For each array the number of dilations fixes the layer count,
 * and kernel sizes, activations and gating are expanded to it or checked against it. The helpers
 * share no mutable state, and the order of the reads decides which error a file with several
 * mistakes reports.
 */
#include "nam/wavenet/wavenet_config_reader.h"

#include "nam/get_dsp.h"
#include "nam/json_access.h"

#include <sstream>
#include <stdexcept>

namespace nam::wavenet
{
namespace
{
    using nlohmann::json;
    using activations::ActivationConfig;
    using json_access::field;

    std::runtime_error array_error (size_t index, const std::string& text)
    {
        return std::runtime_error ("Layer array " + std::to_string (index) + ": " + text);
    }

    // With what = kernel_sizes, count = 3 and layers = 4 the text is: kernel_sizes array size (3)
    // must match dilations size (4).
    std::string count_mismatch (const char* what, size_t count, size_t layers)
    {
        return std::string (what) + " array size (" + std::to_string (count) + ") must match dilations size (" + std::to_string (layers) + ")";
    }

    /** A key the format requires inside an object that is present. */
    const json& required (const json& object, const char* key, const std::string& where)
    {
        // A value that is not an object fails with the same message as a missing key, so at()
        // below finds its key. A key holding null passes here and is left to the caller's
        // conversion.
        if (! object.is_object() || ! object.contains (key))
            throw std::runtime_error (where + " requires '" + key + "'");
        return object.at (key);
    }

    // The secondary activation of a layer without gating, which it never uses.
    const ActivationConfig unused_secondary = ActivationConfig::of_type (activations::ActivationType::Tanh);
    const ActivationConfig default_secondary = ActivationConfig::of_type (activations::ActivationType::Sigmoid);

    struct LayerHead
    {
        int size = 0;
        int kernel_size = 1;
        bool bias = false;
    };

    // Accepts two spellings and returns one form. The head object wins when it has a value, and
    // head_size and head_bias are then not looked at. Otherwise the older pair is read, which
    // carries no kernel size, so 1 is used.
    LayerHead read_layer_head (const json& array, size_t index)
    {
        LayerHead head;
        if (json_access::has_value (array, "head"))
        {
            const auto& object = array.at ("head");
            if (! object.is_object())
                throw array_error (index, "'head' must be a JSON object");
            const auto where = "Layer array " + std::to_string (index) + ": head";
            head.size = json_access::integer (required (object, "out_channels", where));
            head.kernel_size = json_access::integer (required (object, "kernel_size", where));
            head.bias = required (object, "bias", where).get<bool>();
            if (head.kernel_size < 1)
                throw array_error (index, "head.kernel_size must be >= 1");
            return head;
        }
        if (! array.contains ("head_size"))
            throw array_error (index, "expected 'head' object with out_channels, kernel_size, and bias, or legacy 'head_size' and 'head_bias'");
        head.size = json_access::integer (array.at ("head_size"));
        head.kernel_size = 1;
        const auto& bias = field (array, "head_bias");
        // Raises the JSON library's own type_error, id 302, with the type that was found, so a
        // wrong head_bias is reported like a failed conversion to bool.
        if (! bias.is_boolean())
            throw json::type_error::create (302, std::string ("type must be boolean, but is ") + bias.type_name(), &bias);
        head.bias = bias.get<bool>();
        return head;
    }

    // Returns one size per dilation. A single kernel_size of 3 with 4 dilations gives 3, 3, 3, 3,
    // while a kernel_sizes list is taken entry by entry and must have the same length. Exactly one
    // of the two keys may be present, since with both it would be unclear which one applies.
    std::vector<int> read_kernel_sizes (const json& array, size_t index, size_t layers)
    {
        const bool single = array.contains ("kernel_size");
        const bool listed = array.contains ("kernel_sizes");
        if (single && listed)
            throw array_error (index, "only one of kernel_size (int) or kernel_sizes (array) may be provided");
        if (! single && ! listed)
            throw array_error (index, "either kernel_size (int) or kernel_sizes (array) must be provided");
        if (single)
            return std::vector<int> (layers, json_access::integer (array.at ("kernel_size")));

        const auto& list = array.at ("kernel_sizes");
        if (! list.is_array())
            throw array_error (index, "kernel_sizes must be an array");
        std::vector<int> sizes;
        for (const auto& entry : list)
            sizes.push_back (json_access::integer (entry));
        if (sizes.size() != layers)
            throw array_error (index, count_mismatch ("kernel_sizes", sizes.size(), layers));
        return sizes;
    }

    // A value that is not a list is parsed once and copied for every layer. A list's length is
    // compared after its entries are parsed, so a bad entry is reported before a wrong length.
    std::vector<ActivationConfig> read_activations (const json& array, size_t index, size_t layers)
    {
        const auto& value = field (array, "activation");
        if (! value.is_array())
            return std::vector<ActivationConfig> (layers, ActivationConfig::from_json (value));
        std::vector<ActivationConfig> configs;
        for (const auto& entry : value)
            configs.push_back (ActivationConfig::from_json (entry));
        if (configs.size() != layers)
            throw array_error (index, count_mismatch ("activation", configs.size(), layers));
        return configs;
    }

    struct Gating
    {
        std::vector<GatingMode> modes;
        std::vector<ActivationConfig> secondary;
    };

    // Tries three spellings in turn: a gating_mode list with one mode per layer, a single
    // gating_mode for all layers, and the older boolean gated, which counts only when gating_mode
    // is null. With none of them the layers are ungated.
    Gating read_gating (const json& array, size_t index, size_t layers)
    {
        Gating gating;
        const bool has_secondary = array.contains ("secondary_activation");
        const auto& secondary = field (array, "secondary_activation");

        // null reads like an absent key, as the A2 shape test reads it.
        const auto& gating_mode = field (array, "gating_mode");
        if (gating_mode.is_array())
        {
            const auto& modes = gating_mode;
            for (size_t k = 0; k < modes.size(); ++k)
            {
                const auto mode = parse_gating_mode (modes[k].get<std::string>());
                gating.modes.push_back (mode);
                // An ungated layer still gets an entry, so that index k means the same layer in
                // both lists.
                if (mode == GatingMode::none)
                    gating.secondary.push_back (unused_secondary);
                else if (has_secondary && secondary.is_array())
                {
                    // The length is checked before indexing because operator[] on a const JSON
                    // array does not check bounds. Ungated layers skip this test, so a list that
                    // is too short can still get through the loop.
                    if (secondary.size() < k + 1)
                        throw array_error (index, "secondary_activation array size must be at least " + std::to_string (k + 1));
                    gating.secondary.push_back (ActivationConfig::from_json (secondary[k]));
                }
                else if (has_secondary)
                    gating.secondary.push_back (ActivationConfig::from_json (secondary));
                else
                    gating.secondary.push_back (default_secondary);
            }
            if (gating.modes.size() != layers)
                throw array_error (index, count_mismatch ("gating_mode", gating.modes.size(), layers));
            // Catches what the loop lets pass, and lists that are too long. Modes gated, none with
            // one secondary entry satisfy the loop, as index 0 exists and the second layer needs
            // no entry, yet 1 differs from 2 and throws here.
            if (has_secondary && secondary.is_array() && secondary.size() != layers)
                throw array_error (index, count_mismatch ("secondary_activation", secondary.size(), layers));
            return gating;
        }

        GatingMode mode = GatingMode::none;
        ActivationConfig secondary_config = unused_secondary;
        if (! gating_mode.is_null())
        {
            mode = parse_gating_mode (gating_mode.get<std::string>());
            if (mode != GatingMode::none)
                secondary_config = has_secondary ? ActivationConfig::from_json (secondary) : default_secondary;
        }
        else if (array.contains ("gated") && array.at ("gated").get<bool>())
        {
            // This spelling ignores secondary_activation and takes the default.
            mode = GatingMode::gated;
            secondary_config = default_secondary;
        }
        gating.modes.assign (layers, mode);
        gating.secondary.assign (layers, secondary_config);
        return gating;
    }

    LayerArrayParams read_layer_array (const json& array, size_t index)
    {
        const int groups_input = json_access::integer_or (array, "groups_input", 1);
        const int groups_input_mixin = json_access::integer_or (array, "groups_input_mixin", 1);
        const int channels = json_access::integer (field (array, "channels"));
        // Without a bottleneck key the layers keep their full width, which also meets the demand
        // of Layer::validate that bottleneck equal channels when layer1x1 is inactive.
        const int bottleneck = json_access::integer_or (array, "bottleneck", channels);

        Layer1x1Params layer1x1;
        if (array.contains ("layer1x1"))
        {
            const auto& object = array.at ("layer1x1");
            layer1x1.active = required (object, "active", "Layer array " + std::to_string (index) + ": layer1x1").get<bool>();
            layer1x1.groups = json_access::integer (required (object, "groups", "Layer array " + std::to_string (index) + ": layer1x1"));
        }

        const int input_size = json_access::integer (field (array, "input_size"));
        const int condition_size = json_access::integer (field (array, "condition_size"));
        const auto head = read_layer_head (array, index);

        const auto& dilation_values = field (array, "dilations");
        // Taken from the raw JSON so that the per-layer lists can be checked against it before the
        // dilations themselves are converted below. With 10 dilations, lists of 10 entries are
        // expected.
        const size_t layers = dilation_values.is_null() ? 0 : dilation_values.size();
        auto kernel_sizes = read_kernel_sizes (array, index, layers);
        auto activation_configs = read_activations (array, index, layers);
        auto gating = read_gating (array, index, layers);

        Head1x1Params head1x1 { false, channels, 1 };
        if (array.contains ("head1x1"))
        {
            const auto& object = array.at ("head1x1");
            head1x1.active = required (object, "active", "Layer array " + std::to_string (index) + ": head1x1").get<bool>();
            head1x1.out_channels = json_access::integer (required (object, "out_channels", "Layer array " + std::to_string (index) + ": head1x1"));
            head1x1.groups = json_access::integer (required (object, "groups", "Layer array " + std::to_string (index) + ": head1x1"));
        }

        const auto films = parse_layer_films (array);
        // Layer::validate rejects the same combination, but here the message can name the array.
        if (films.layer1x1_post_film.active && ! layer1x1.active)
            throw array_error (index, "layer1x1_post_film cannot be active when layer1x1.active is false");

        const auto dilations = json_access::integers (dilation_values);
        return LayerArrayParams (input_size, condition_size, head.size, head.kernel_size, channels, bottleneck, std::move (kernel_sizes), dilations,
                                 std::move (activation_configs), std::move (gating.modes), head.bias, groups_input, groups_input_mixin,
                                 layer1x1, head1x1, std::move (gating.secondary), films);
    }

    // Default stream formatting drops trailing zeros, so 48000.0 prints as 48000, where
    // std::to_string would give 48000.000000.
    std::string format_rate (double rate)
    {
        std::ostringstream text;
        text << rate;
        return text.str();
    }
} // namespace

WaveNetConfig parse_wavenet_params (const json& config, double expected_sample_rate)
{
    WaveNetConfig result;

    if (json_access::has_value (config, "condition_dsp"))
    {
        result.condition_dsp = load_dsp (config.at ("condition_dsp"));
        const double condition_rate = result.condition_dsp->get_expected_sample_rate();
        // The comparison is exact, with no tolerance, so 44100 against 48000 fails and so does any
        // smaller difference.
        if (condition_rate != expected_sample_rate)
            throw std::runtime_error ("Condition DSP expected sample rate (" + format_rate (condition_rate)
                                      + ") doesn't match WaveNet expected sample rate (" + format_rate (expected_sample_rate) + "!\n");
    }

    const auto& layers = field (config, "layers");
    // A null or an object counts as zero arrays, so it ends in the error about at least one layer
    // array further down rather than in a type error. The reads in between come first, so a
    // missing head_scale is reported before it.
    const size_t array_count = layers.is_null() || layers.is_object() ? 0 : layers.size();
    for (size_t index = 0; index < array_count; ++index)
        result.layer_arrays.push_back (read_layer_array (layers.at (index), index));

    result.with_head = json_access::has_value (config, "head");
    result.head_scale = required (config, "head_scale", "WaveNet config").get<float>();
    result.in_channels = json_access::integer_or (config, "in_channels", 1);

    if (result.layer_arrays.empty())
        throw std::runtime_error ("WaveNet config requires at least one layer array");

    if (result.with_head)
    {
        const auto& head = config.at ("head");
        // The head is fed by the last array, so this width decides. The file's own in_channels is
        // optional and merely compared: with a last head_size of 8, a value of 8 passes and 1
        // throws.
        const int last_head_size = result.layer_arrays.back().head_size;
        if (json_access::has_value (head, "in_channels"))
        {
            const int in_channels = json_access::integer (head.at ("in_channels"));
            if (in_channels != last_head_size)
                throw std::runtime_error ("WaveNet config: head.in_channels (" + std::to_string (in_channels) + ") must equal last layer's head_size ("
                                          + std::to_string (last_head_size) + ")");
        }
        auto& params = result.head.emplace();
        params.in_channels = last_head_size;
        params.channels = json_access::integer (required (head, "channels", "WaveNet config: head"));
        params.out_channels = json_access::integer (required (head, "out_channels", "WaveNet config: head"));
        params.kernel_sizes = json_access::integers (required (head, "kernel_sizes", "WaveNet config: head"));
        params.activation = ActivationConfig::from_json (required (head, "activation", "WaveNet config: head"));
        if (params.kernel_sizes.empty())
            throw std::runtime_error ("WaveNet config: head.kernel_sizes must be non-empty");
    }
    return result;
}
} // namespace nam::wavenet
