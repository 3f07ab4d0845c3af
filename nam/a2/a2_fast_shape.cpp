/*
 * Compares a parsed configuration with the one network layout the fast kernels are built for,
 * giving up at the first difference. Small helpers each judge one value or one per-layer list, and
 * matches_a2_shape chains them from the outer object down to the single layer array. Nothing is
 * kept between calls. A mismatch gives false, but a value of the wrong kind, such as a string for
 * a channel count, can make the JSON library throw, so a caller has to expect both.
 */
#include "nam/a2/a2_fast_shape.h"

#include "nam/json_access.h"

#include <cmath>
#include <optional>
#include <string>

namespace nam::wavenet::a2_fast
{
namespace
{
    using nlohmann::json;
    using json_access::field;

    /** An integer key read with a default: absent gives the default, a JSON integer its
        value, a floating-point number nothing (it is not an integer). Other kinds go
        through the library's conversion, which throws for them. */
    std::optional<long long> integer_or (const json& object, const char* key, long long fallback)
    {
        if (! object.contains (key))
            return fallback;
        const auto& value = object.at (key);
        if (value.is_number_float())
            return std::nullopt;
        return value.get<long long>();
    }

    // An empty result equals no number, so a value written as 1.0 fails even where 1 is expected.
    bool integer_is (const json& object, const char* key, long long fallback, long long expected)
    {
        return integer_or (object, key, fallback) == expected;
    }

    bool integer_array_equals (const json& value, const std::array<int, a2_layer_count>& expected)
    {
        // The size test comes first, so that the loop never indexes past the end of the JSON
        // array.
        if (! value.is_array() || value.size() != expected.size())
            return false;
        for (size_t i = 0; i < expected.size(); ++i)
            if (! value[i].is_number_integer() || value[i].get<long long>() != expected[i])
                return false;
        return true;
    }

    bool is_a2_activation (const json& activation)
    {
        if (! activation.is_object())
            return false;
        if (activation.value ("type", std::string()) != "LeakyReLU")
            return false;
        // A missing slope reads as 0, which is 0.01 away from the wanted slope and so is refused.
        const float slope = activation.value ("negative_slope", 0.0f);
        return std::fabs (slope - a2_leaky_slope) <= a2_slope_tolerance;
    }

    template <typename Predicate>
    bool every_layer (const json& value, Predicate&& predicate)
    {
        if (! value.is_array() || value.size() != a2_layer_count)
            return false;
        for (const auto& element : value)
            if (! predicate (element))
                return false;
        return true;
    }

    bool absent_or_null (const json& object, const char* key) { return field (object, key).is_null(); }

    bool inactive_object (const json& value) { return value.is_object() && ! value.value ("active", false); }

    bool film_inactive (const json& layer_array, const char* key)
    {
        const auto& value = field (layer_array, key);
        // Null, false and an object whose "active" is missing or false all count as off; true, a
        // number or a string does not.
        return value.is_null() || (value.is_boolean() && ! value.get<bool>()) || inactive_object (value);
    }

    constexpr const char* film_keys[] = { "conv_pre_film",         "conv_post_film",       "input_mixin_pre_film",
                                          "input_mixin_post_film", "activation_pre_film",  "activation_post_film",
                                          "layer1x1_post_film",    "head1x1_post_film" };
} // namespace

bool matches_a2_shape (const json& config, int* channels_out)
{
    const auto& layers = field (config, "layers");
    if (! layers.is_array() || layers.size() != 1 || ! layers[0].is_object())
        return false;
    const auto& array = layers[0];

    // Only the kind of head_scale matters here: the model takes the scale it applies from the end
    // of the weight stream.
    if (! absent_or_null (config, "head") || ! field (config, "head_scale").is_number())
        return false;
    if (! integer_is (config, "in_channels", 1, 1))
        return false;
    // The default 0 differs from the expected 1, so these keys must be present.
    if (! integer_is (array, "input_size", 0, 1) || ! integer_is (array, "condition_size", 0, 1))
        return false;

    const auto channels = integer_or (array, "channels", 0);
    // The empty test must precede the dereference. With channels 3 and no bottleneck, 3 is
    // compared with 0 and refused.
    if (! channels || channels != integer_or (array, "bottleneck", 0) || (*channels != 3 && *channels != 8))
        return false;

    if (! integer_array_equals (field (array, "kernel_sizes"), a2_kernel_sizes))
        return false;
    const auto& dilations = field (array, "dilations");
    // The whole list must follow one table; a mix of base and doubled dilations matches neither.
    if (! integer_array_equals (dilations, a2_dilations_base) && ! integer_array_equals (dilations, a2_dilations_doubled))
        return false;
    if (! every_layer (field (array, "activation"), is_a2_activation))
        return false;

    const auto& gating = field (array, "gating_mode");
    if (! gating.is_null() && ! every_layer (gating, [] (const json& mode) { return mode.is_string() && mode.get<std::string>() == "none"; }))
        return false;
    const auto& secondary = field (array, "secondary_activation");
    if (! secondary.is_null() && ! every_layer (secondary, [] (const json& activation) { return activation.is_null(); }))
        return false;

    const auto& head1x1 = field (array, "head1x1");
    if (head1x1.is_object() && head1x1.value ("active", false))
        return false;
    const auto& layer1x1 = field (array, "layer1x1");
    // Must be switched on explicitly, because the model reads these weights for every layer.
    if (! layer1x1.is_object() || ! layer1x1.value ("active", false) || ! integer_is (layer1x1, "groups", 1, 1))
        return false;

    const auto& head = field (array, "head");
    // The bias is required since the weight stream is read with one head bias after the taps.
    if (! head.is_object() || ! integer_is (head, "out_channels", 0, 1) || ! integer_is (head, "kernel_size", 0, a2_head_taps)
        || ! head.value ("bias", false))
        return false;

    // The layer kernels receive no FiLM weights, so a single active entry rules the fast path out.
    for (const char* key : film_keys)
        if (! film_inactive (array, key))
            return false;

    if (! integer_is (array, "groups_input", 1, 1) || ! integer_is (array, "groups_input_mixin", 1, 1))
        return false;
    if (! absent_or_null (array, "slimmable"))
        return false;

    // Written only after every check has passed, so a refused configuration leaves the caller's
    // value untouched.
    if (channels_out != nullptr)
        *channels_out = static_cast<int> (*channels);
    return true;
}
} // namespace nam::wavenet::a2_fast
