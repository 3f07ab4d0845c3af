/*
 * Reads WaveNet JSON configurations into parameter structures and checks the defaults filled in,
 * the older and newer spellings accepted and the exact error messages. Most tests start from one
 * valid array of three layers, change a few keys through a lambda and parse the result. readArray
 * returns the parsed configuration, while readError turns the outcome into text so that a table of
 * cases can be compared. Errors that concern the whole model are tested on complete configurations
 * at the end.
 */
#include "nam/wavenet/wavenet_config_reader.h"

#include "support/nam/ModelFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace zarvek::test;
using nam::wavenet::GatingMode;
using nam::wavenet::parse_wavenet_params;

// One input, 4 channels, dilations 1, 2 and 4, kernel size 3 and head size 1. The expected values
// and messages below depend on these numbers.
json threeLayers() { return smallLayerArray (1, 4, { 1, 2, 4 }, 3, 1); }

// The change is made to a fresh array before it is wrapped in a model, so cases cannot affect one
// another.
nam::wavenet::WaveNetConfig readArray (const std::function<void (json&)>& mutate)
{
    auto array = threeLayers();
    mutate (array);
    return parse_wavenet_params (wavenetConfig ({ array }), 48000.0);
}

// Returns the word "read" when parsing succeeds, so accepted and refused input can be checked with
// the same string comparison.
std::string readError (const std::function<void (json&)>& mutate)
{
    try
    {
        readArray (mutate);
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "read";
}

TEST (WaveNetConfigReader, DefaultsAndSingleValues)
{
    const auto config = readArray ([] (json&) {});
    ASSERT_EQ (config.layer_arrays.size(), 1u);
    const auto& array = config.layer_arrays[0];
    // The single kernel_size of 3 is repeated for the three dilations. The bottleneck and the
    // head1x1 output count are not set here and take the channel count, 4.
    EXPECT_EQ (array.kernel_sizes, (std::vector<int> { 3, 3, 3 }));
    EXPECT_EQ (array.bottleneck, 4);
    EXPECT_TRUE (array.layer1x1.active);
    EXPECT_FALSE (array.head1x1.active);
    EXPECT_EQ (array.head1x1.out_channels, 4);
    EXPECT_EQ (array.head_kernel_size, 1);
    EXPECT_EQ (array.gating_modes, std::vector<GatingMode> (3, GatingMode::none));
    EXPECT_EQ (config.in_channels, 1);
    EXPECT_FALSE (config.with_head);

    // A null head counts as absent, so the reader falls back to head_size and head_bias.
    const auto legacyHead = readArray ([] (json& a) { a["head"] = nullptr; });
    EXPECT_TRUE (legacyHead.layer_arrays[0].head_bias);

    // The array still has its head_size of 1, but the head object takes precedence and gives 2.
    const auto modernHead = readArray ([] (json& a) { a["head"] = { { "out_channels", 2 }, { "kernel_size", 4 }, { "bias", false } }; });
    EXPECT_EQ (modernHead.layer_arrays[0].head_size, 2);
    EXPECT_EQ (modernHead.layer_arrays[0].head_kernel_size, 4);

    // With the boolean gated flag the secondary activation is Sigmoid, even though the array names
    // ReLU.
    const auto gated = readArray ([] (json& a) { a["gated"] = true; a["secondary_activation"] = "ReLU"; });
    EXPECT_EQ (gated.layer_arrays[0].gating_modes, std::vector<GatingMode> (3, GatingMode::gated));
    EXPECT_EQ (gated.layer_arrays[0].secondary_activation_configs[0].type, nam::activations::ActivationType::Sigmoid);

    // Per-layer lists are matched by index. The null belongs to the layer without gating, which
    // needs no secondary activation.
    const auto perLayer = readArray ([] (json& a) {
        a["gating_mode"] = { "none", "gated", "blended" };
        a["secondary_activation"] = { nullptr, "ReLU", "Tanh" };
    });
    EXPECT_EQ (perLayer.layer_arrays[0].gating_modes, (std::vector<GatingMode> { GatingMode::none, GatingMode::gated, GatingMode::blended }));
    EXPECT_EQ (perLayer.layer_arrays[0].secondary_activation_configs[1].type, nam::activations::ActivationType::ReLU);

    // False switches a FiLM entry off, while an empty object switches it on with shift enabled by
    // default.
    const auto films = readArray ([] (json& a) { a["conv_pre_film"] = false; a["conv_post_film"] = json::object(); a["activation_post_film"] = { { "groups", 2 } }; });
    EXPECT_FALSE (films.layer_arrays[0].films.conv_pre_film.active);
    EXPECT_TRUE (films.layer_arrays[0].films.conv_post_film.active && films.layer_arrays[0].films.conv_post_film.shift);
    EXPECT_EQ (films.layer_arrays[0].films.activation_post_film.groups, 2);
}

TEST (WaveNetConfigReader, TopLevelValues)
{
    auto config = wavenetConfig ({ threeLayers() }, 0.01);
    EXPECT_EQ (parse_wavenet_params (config, 48000.0).head_scale, 0.01f);
    // A boolean is accepted as a number here, so true is read as 1.
    config["head_scale"] = true;
    EXPECT_EQ (parse_wavenet_params (config, 48000.0).head_scale, 1.0f);

    // A null in_channels is filled in from the head_size of the last layer array, which is 1.
    config["head"] = { { "in_channels", nullptr }, { "channels", 2 }, { "out_channels", 1 }, { "kernel_sizes", { 1, 3 } }, { "activation", "Tanh" } };
    const auto withHead = parse_wavenet_params (config, 48000.0);
    ASSERT_TRUE (withHead.with_head && withHead.head);
    EXPECT_EQ (withHead.head->in_channels, 1);
    EXPECT_EQ (withHead.head->kernel_sizes, (std::vector<int> { 1, 3 }));
}

TEST (WaveNetConfigReader, LayerArrayErrors)
{
    struct Case
    {
        std::function<void (json&)> mutate;
        std::string error;
    };
    // The base array already has kernel_size, so the kernel_sizes cases erase it first or they
    // would stop at the conflict between the two. In the secondary_activation cases the gated
    // layer has index 1: a list of one entry has nothing for it and must hold at least 2, while a
    // list of two passes that check and then fails against the three dilations. Both 1e300 and
    // 3000000000 exceed the 32-bit int limit of 2147483647, and the message repeats the number.
    const std::vector<Case> cases {
        { [] (json& a) { a["kernel_sizes"] = { 3, 3, 3 }; }, "Layer array 0: only one of kernel_size (int) or kernel_sizes (array) may be provided" },
        { [] (json& a) { a.erase ("kernel_size"); }, "Layer array 0: either kernel_size (int) or kernel_sizes (array) must be provided" },
        { [] (json& a) { a.erase ("kernel_size"); a["kernel_sizes"] = 3; }, "Layer array 0: kernel_sizes must be an array" },
        { [] (json& a) { a.erase ("kernel_size"); a["kernel_sizes"] = { 3, 3 }; }, "Layer array 0: kernel_sizes array size (2) must match dilations size (3)" },
        { [] (json& a) { a["activation"] = { "Tanh", "Tanh" }; }, "Layer array 0: activation array size (2) must match dilations size (3)" },
        { [] (json& a) { a["gating_mode"] = { "none", "gated", "none" }; a["secondary_activation"] = { "ReLU" }; },
          "Layer array 0: secondary_activation array size must be at least 2" },
        { [] (json& a) { a["gating_mode"] = { "none", "gated" }; }, "Layer array 0: gating_mode array size (2) must match dilations size (3)" },
        { [] (json& a) { a["gating_mode"] = { "none", "gated", "none" }; a["secondary_activation"] = { nullptr, "ReLU" }; },
          "Layer array 0: secondary_activation array size (2) must match dilations size (3)" },
        { [] (json& a) { a["gating_mode"] = "Gated"; }, "Invalid gating_mode: Gated" },
        { [] (json& a) { a["layer1x1"] = { { "active", false }, { "groups", 1 } }; a["layer1x1_post_film"] = { { "active", true } }; },
          "Layer array 0: layer1x1_post_film cannot be active when layer1x1.active is false" },
        { [] (json& a) { a["head"] = 5; }, "Layer array 0: 'head' must be a JSON object" },
        { [] (json& a) { a["head"] = { { "out_channels", 1 }, { "kernel_size", 0 }, { "bias", true } }; }, "Layer array 0: head.kernel_size must be >= 1" },
        { [] (json& a) { a.erase ("head_size"); },
          "Layer array 0: expected 'head' object with out_channels, kernel_size, and bias, or legacy 'head_size' and 'head_bias'" },
        { [] (json& a) { a["layer1x1"] = { { "active", true } }; }, "Layer array 0: layer1x1 requires 'groups'" },
        { [] (json& a) { a["channels"] = -4; }, "LayerArrayParams: channels (-4) must lie between 0 and 65536" },
        { [] (json& a) { a["channels"] = 1e300; }, "JSON number 1e+300 is outside the integer range" },
        { [] (json& a) { a["dilations"] = { 1, 2, 3000000000 }; }, "JSON number 3000000000 is outside the integer range" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readError (c.mutate), c.error);

    // These two are the valid counterparts of cases above: nulls are fine for layers without
    // gating, and the post FiLM is allowed because layer1x1 is active by default.
    EXPECT_EQ (readError ([] (json& a) { a["gating_mode"] = { "none", "gated", "none" }; a["secondary_activation"] = { nullptr, "ReLU", nullptr }; }), "read");
    EXPECT_EQ (readError ([] (json& a) { a["layer1x1_post_film"] = { { "active", true } }; }), "read");
    // The legacy head_bias must be a real boolean, so 1 is refused. This and a missing channels
    // key surface as the JSON library's type_error, not as a message that names the layer array.
    EXPECT_THROW (readArray ([] (json& a) { a["head"] = nullptr; a["head_bias"] = 1; }), nlohmann::json::type_error);
    EXPECT_THROW (readArray ([] (json& a) { a.erase ("channels"); }), nlohmann::json::type_error);
}

TEST (WaveNetConfigReader, ModelLevelErrors)
{
    // Does the work of readError for a complete configuration, so the keys outside the layer
    // arrays can be changed as well.
    auto error = [] (const json& config)
    {
        try
        {
            parse_wavenet_params (config, 48000.0);
        }
        catch (const std::exception& e)
        {
            return std::string (e.what());
        }
        return std::string ("read");
    };
    auto noLayers = wavenetConfig ({});
    EXPECT_EQ (error (noLayers), "WaveNet config requires at least one layer array");
    // Layers of the wrong type get the same message as an empty list.
    noLayers["layers"] = json::object();
    EXPECT_EQ (error (noLayers), "WaveNet config requires at least one layer array");

    auto config = wavenetConfig ({ threeLayers() });
    config["head"] = { { "in_channels", 2 }, { "channels", 2 }, { "out_channels", 1 }, { "kernel_sizes", { 1 } }, { "activation", "Tanh" } };
    EXPECT_EQ (error (config), "WaveNet config: head.in_channels (2) must equal last layer's head_size (1)");
    // Corrects the channel count so that parsing gets past the previous error and reaches the
    // check on kernel_sizes.
    config["head"]["in_channels"] = 1;
    config["head"]["kernel_sizes"] = json::array();
    EXPECT_EQ (error (config), "WaveNet config: head.kernel_sizes must be non-empty");

    // Starts from a new configuration because the one above still has an invalid head, whose error
    // could hide the missing head_scale.
    auto noScale = wavenetConfig ({ threeLayers() });
    noScale.erase ("head_scale");
    EXPECT_EQ (error (noScale), "WaveNet config requires 'head_scale'");
}
} // namespace
