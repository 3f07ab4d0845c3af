/*
 * Checks the WaveNet model against outputs worked out by hand, then its weight counting, prewarm
 * count, refusal messages, condition model and one-time building. Tests put a JSON model together
 * from a layer array config and a flat weight list, and run() loads it and feeds the input
 * through. Weights are told apart by position alone: input projection, then per layer the
 * convolution, its bias, the condition mixin and the 1x1 pair, then the head, and last the scale.
 * A change to that order gives the hand-written lists here another meaning.
 */
#include "nam/get_dsp.h"
#include "nam/wavenet/wavenet.h"
#include "nam/wavenet/wavenet_config_reader.h"

#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvek::test;

// Loads a new model on each call, so no convolution history carries over between runs. The block
// size goes to both reset() and render(); callers vary it to show that the output does not depend
// on it.
std::vector<float> run (const json& file, const std::vector<float>& input, int block)
{
    auto model = nam::load_dsp (file, false);
    model->reset (48000.0, block);
    return render (*model, input, block);
}

void expectNear (const std::vector<float>& actual, const std::vector<float>& expected)
{
    // ASSERT_EQ returns from this helper alone, not from the calling test, and keeps the loop from
    // reading past a short output.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-5f) << "frame " << i;
}

// One ReLU layer of kernel 2 on one channel:
// y = s (hb + h relu(bc + a0 r[t-1] + a1 r[t] + m x[t])), r = w x.
const std::vector<float> oneLayerWeights { 2.0f, 0.5f, -1.0f, 0.1f, 3.0f, 7.0f, 9.0f, 2.0f, -0.5f, 0.5f };
// The 7 and 9 are the layer's 1x1 weight and bias. They feed the residual for a next layer, so
// with a single layer they do not reach the output.
json oneLayerFile() { return modelFile ("WaveNet", wavenetConfig ({ smallLayerArray (1, 1, { 1 }, 2, 1, "ReLU") }), oneLayerWeights); }

TEST (WaveNetByHand, OneLayer)
{
    // Frame 0: r = 2, so 0.1 - 2 + 3 = 1.1, and 0.5 * (2 * 1.1 - 0.5) = 0.85. Frame 3: 0.1 - 1 - 1
    // + 1.5 = -0.4 is cut to 0, which leaves 0.5 * -0.5 = -0.25.
    const std::vector<float> input { 1.0f, 2.0f, -1.0f, 0.5f };
    for (const int block : { 4, 1, 3 })
        expectNear (run (oneLayerFile(), input, block), { 0.85f, 2.85f, 0.85f, -0.25f });
}

TEST (WaveNetByHand, TwoLayersPassTheResidualOn)
{
    // Layer 0 hands x + 2 relu(x) + 1 on; layer 1 (dilation 2) sees that two frames back
    // plus the condition: y = relu(x) + relu(out0[t-2] + x).
    const std::vector<float> weights { 1, /* layer 0 */ 0, 1, 0, 0, 2, 1, /* layer 1 */ 1, 0, 0, 1, 0, 0, /* head */ 1, 0, 1 };
    // Frame 2: layer 0 handed on 1 + 2 + 1 = 4 at frame 0, so y = 3 + relu(4 + 3) = 10. Frame 4:
    // it handed on 3 + 6 + 1 = 10 at frame 2, so y = 0.5 + 10.5 = 11.
    const auto file = modelFile ("WaveNet", wavenetConfig ({ smallLayerArray (1, 1, { 1, 2 }, 2, 1, "ReLU") }), weights);
    for (const int block : { 5, 2 })
        expectNear (run (file, { 1.0f, -2.0f, 3.0f, -1.0f, 0.5f }, block), { 2.0f, 0.0f, 10.0f, 0.0f, 11.0f });
    // The count is 1 plus (kernel - 1) * dilation per layer: 1 + 1 + 2 = 4.
    EXPECT_EQ (nam::load_dsp (file)->prewarm_samples(), 4);
}

TEST (WaveNetByHand, GatedAndBlendedLayers)
{
    // Kernel 1: the first half sees the input, the second half is 0, so the gate is sigmoid(0) = 1/2.
    const std::vector<float> weights { 1, /* conv rows */ 1, 0, /* conv bias */ 0, 0, /* mixin */ 0, 0, /* layer1x1 */ 1, 0, /* head */ 1, 0, 1 };
    struct Case
    {
        const char* mode;
        std::vector<float> expected;
    };
    // Gated multiplies the rectified value by the gate: relu(2) / 2 = 1 and relu(-1) / 2 = 0.
    // Blended mixes the rectified and the raw value half and half: 1 + 1 = 2 and 0 - 0.5 = -0.5.
    for (const auto& c : std::vector<Case> { { "gated", { 1.0f, 0.0f } }, { "blended", { 2.0f, -0.5f } } })
    {
        auto array = smallLayerArray (1, 1, { 1 }, 1, 1, "ReLU");
        array["gating_mode"] = c.mode;
        expectNear (run (modelFile ("WaveNet", wavenetConfig ({ array }), weights), { 2.0f, -1.0f }, 2), c.expected);
    }
}

TEST (WaveNetByHand, PostStackHeadScalesItsInput)
{
    auto config = wavenetConfig ({ smallLayerArray (1, 1, { 1 }, 2, 1, "ReLU") });
    config["head"] = { { "channels", 1 }, { "out_channels", 1 }, { "kernel_sizes", { 1 } }, { "activation", "ReLU" } };
    auto weights = oneLayerWeights;
    // The post-stack head's weights come before the scale, so the old last value is overwritten
    // and the scale is appended again at the end.
    weights.back() = 3.0f; // head conv weight
    weights.push_back (1.0f);  // head conv bias
    weights.push_back (0.5f);  // head scale
    // The layer array's head gives 1.7, 5.7, 1.7, -0.5; scaled, rectified, then 3 y + 1.
    expectNear (run (modelFile ("WaveNet", config, weights), { 1.0f, 2.0f, -1.0f, 0.5f }, 4), { 3.55f, 9.55f, 3.55f, 1.0f });
}

TEST (WaveNetModel, TheLastWeightIsTheHeadScale)
{
    auto other = oneLayerFile();
    // The scale in the weight list wins over this one, so both runs do the same arithmetic and can
    // be compared exactly.
    other["config"]["head_scale"] = 123.0;
    const auto input = noise (64, 2, 1.0f);
    EXPECT_EQ (run (oneLayerFile(), input, 16), run (other, input, 16));
}

TEST (WaveNetModel, WeightCountMustMatch)
{
    auto longer = oneLayerFile();
    longer["weights"].push_back (1.0f);
    auto shorter = oneLayerFile();
    // Index 9 is the last of the ten weights, the scale.
    shorter["weights"].erase (9);
    EXPECT_EQ (loadError (longer), "Weight mismatch: assigned 10 weights, but 11 were provided.");
    EXPECT_EQ (loadError (shorter), "Weight mismatch: provided 9 weights, but the model expects more.");

    // A huge layer with few weights is refused before anything that size is allocated.
    auto huge = oneLayerFile();
    huge["config"]["layers"][0]["channels"] = 60000;
    EXPECT_EQ (loadError (huge), "Weight mismatch: provided 10 weights, but the model expects more.");
}

TEST (WaveNetModel, PrewarmCountStartsFromOne)
{
    // Kernel 1 looks back (1 - 1) * 1 = 0 frames in both layers, so the starting 1 is all that is
    // left. The 14 weights are 1 for the projection, 5 per layer, 2 for the head and 1 scale.
    const auto file = modelFile ("WaveNet", wavenetConfig ({ smallLayerArray (1, 1, { 1, 1 }, 1, 1) }), std::vector<float> (14, 0.1f));
    EXPECT_EQ (nam::load_dsp (file)->prewarm_samples(), 1);
}

TEST (WaveNetModel, ShapeErrors)
{
    // The first array has 2 channels and a head_size of 4, so a second array fits with input size
    // 2 and 4 channels.
    const auto twoArrays = [] (int secondChannels, int secondInput)
    {
        return wavenetConfig ({ smallLayerArray (1, 2, { 1 }, 1, 4), smallLayerArray (secondInput, secondChannels, { 1 }, 1, 1) });
    };
    auto wrongInput = wavenetConfig ({ smallLayerArray (2, 1, { 1 }, 1, 1) });
    auto wrongCondition = wavenetConfig ({ smallLayerArray (1, 1, { 1 }, 1, 1) });
    wrongCondition["layers"][0]["condition_size"] = 3;
    auto headWidth = twoArrays (4, 2);
    // The 4 channels still match the preceding head_size; the narrower bottleneck is what sets the
    // head width to 2.
    headWidth["layers"][1]["bottleneck"] = 2;
    auto unsliceable = wavenetConfig ({ smallLayerArray (1, 8, { 1 }, 2, 1) });
    unsliceable["layers"][0]["layer1x1"] = { { "active", false }, { "groups", 1 } };
    unsliceable["layers"][0]["bottleneck"] = 4;
    auto postHeadFilm = wavenetConfig ({ smallLayerArray (1, 1, { 1 }, 1, 1) });
    postHeadFilm["layers"][0]["head1x1_post_film"] = json::object();
    auto gatedEmpty = wavenetConfig ({ smallLayerArray (1, 1, { 1 }, 1, 1) });
    gatedEmpty["layers"][0]["gating_mode"] = "gated";
    gatedEmpty["layers"][0]["bottleneck"] = 0;
    auto shortSlopes = wavenetConfig ({ smallLayerArray (1, 4, { 1 }, 1, 1) });
    shortSlopes["layers"][0]["activation"] = { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2 } } };
    auto badGroups = wavenetConfig ({ smallLayerArray (1, 6, { 1 }, 1, 1) });
    badGroups["layers"][0]["groups_input"] = 4;
    auto zeroDilation = wavenetConfig ({ smallLayerArray (1, 1, { 0 }, 2, 1) });

    const std::vector<std::pair<json, std::string>> cases {
        { twoArrays (8, 2), "channels of layer 1 (8) doesn't match head_size of preceding layer (4!\n" },
        { twoArrays (4, 3), "WaveNet: input_size of layer array 1 (3) must equal channels of layer array 0 (2)" },
        { headWidth, "WaveNet: head width of layer array 1 (2) must equal head_size of layer array 0 (4)" },
        { wrongInput, "WaveNet: input_size of layer array 0 (2) must equal the model's in_channels (1)" },
        { wrongCondition, "WaveNet: condition_size of layer array 0 (3) must equal in_channels without a condition DSP (1)" },
        { unsliceable, "When layer1x1.active is false, bottleneck (4) must equal channels (8)" },
        { postHeadFilm, "Do not use post-head 1x1 FiLM if there is no head 1x1" },
        { gatedEmpty, "GatingActivation: number of input channels must be positive" },
        { shortSlopes, "Layer: PReLU has 2 negative_slopes for 4 channels" },
        { badGroups, "in_channels (6) must be divisible by numGroups (4)" },
        { zeroDilation, "LayerArrayParams: dilations entries must be >= 1" },
    };
    // 500 weights are more than these small shapes take, so running out of them cannot be the
    // reason for a refusal. The whole text is compared, including the newline that ends some
    // messages.
    for (const auto& [config, message] : cases)
        EXPECT_EQ (loadError (modelFile ("WaveNet", config, std::vector<float> (500, 0.1f))), message) << config.dump();
}

TEST (WaveNetModel, ConditionModel)
{
    const auto condition = modelFile ("WaveNet", wavenetConfig ({ smallLayerArray (1, 1, { 1 }, 3, 1) }), std::vector<float> (11, 0.1f), 44100.0);
    auto config = wavenetConfig ({ smallLayerArray (1, 1, { 1 }, 2, 1) });
    config["condition_dsp"] = condition;

    EXPECT_EQ (loadError (modelFile ("WaveNet", config, oneLayerWeights, 48000.0)),
               "Condition DSP expected sample rate (44100) doesn't match WaveNet expected sample rate (48000!\n");

    const auto model = nam::load_dsp (modelFile ("WaveNet", config, oneLayerWeights, 44100.0));
    // The condition model's own prewarm (1 + 2) replaces the 1 the count starts from.
    EXPECT_EQ (model->prewarm_samples(), 3 + 1);

    auto wide = config;
    // With a condition model, condition_size is held against that model's output channels instead
    // of in_channels.
    wide["layers"][0]["condition_size"] = 2;
    EXPECT_EQ (loadError (modelFile ("WaveNet", wide, oneLayerWeights, 44100.0)),
               "condition_size of layer 0 (2) doesn't match output channels of condition DSP (1!\n");
}

TEST (WaveNetModel, AConfigBuildsOneModel)
{
    auto config = wavenetConfig ({ smallLayerArray (1, 1, { 1 }, 2, 1, "ReLU") });
    config["head"] = { { "channels", 1 }, { "out_channels", 1 }, { "kernel_sizes", { 1 } }, { "activation", "ReLU" } };
    auto parsed = nam::wavenet::parse_wavenet_params (config, 48000.0);
    auto weights = oneLayerWeights;
    weights.insert (weights.end() - 1, { 3.0f, 1.0f });
    EXPECT_NO_THROW (parsed.create (weights, 48000.0));
    // The first create() leaves the parsed head without its kernel sizes, so a second call on the
    // same object is refused. Building another model takes another parse.
    try
    {
        parsed.create (weights, 48000.0);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "WaveNet Head: kernel_sizes must be non-empty");
    }

    auto noHead = nam::wavenet::parse_wavenet_params (config, 48000.0);
    // The head is dropped after parsing while the weights still hold its two values. Here the
    // exception's type is checked, not its text.
    noHead.head.reset();
    EXPECT_THROW (noHead.create (weights, 48000.0), std::runtime_error);
}
} // namespace
