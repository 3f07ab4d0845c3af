// Counts every allocation and free of the calling thread, Eigen's included (Eigen
// allocates with malloc, not operator new), to show that processing a block touches
// no allocator: not for blocks longer than the model was sized for, not when a
// slimmable model takes up a new width.
#include "nam/get_dsp.h"
#include "nam/slimmable/slimmable.h"

#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"
#include "tools/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <memory>

namespace
{
using namespace zarvek::test;

json featureRichConfig()
{
    auto first = smallLayerArray (1, 4, { 1, 2, 4 }, 3, 2, "Tanh");
    first["gating_mode"] = { "gated", "blended", "none" };
    first["secondary_activation"] = { "Sigmoid", "Hardtanh", nullptr };
    first["head1x1"] = { { "active", true }, { "out_channels", 3 }, { "groups", 1 } };
    first["conv_pre_film"] = json::object();
    first["activation_post_film"] = { { "shift", false } };
    first["layer1x1_post_film"] = json::object();
    first["head1x1_post_film"] = json::object();
    first.erase ("head_size");
    first.erase ("head_bias");
    first["head"] = { { "out_channels", 2 }, { "kernel_size", 2 }, { "bias", true } };
    auto second = smallLayerArray (4, 2, { 1, 8 }, 2, 1, "ReLU");
    second["activation"] = { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2 } } };
    auto config = wavenetConfig ({ first, second });
    config["head"] = { { "channels", 2 }, { "out_channels", 1 }, { "kernel_sizes", { 2, 1 } }, { "activation", "SiLU" } };
    return config;
}

std::int64_t allocationsWhileProcessing (nam::DSP& model, int block)
{
    const auto input = noise (static_cast<size_t> (block) * 6, 1, 0.5f);
    std::vector<float> output (input.size());
    const zarvek::allocation::ScopedCount count;
    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (block))
    {
        float* in = const_cast<float*> (input.data()) + start;
        float* out = output.data() + start;
        model.process (&in, &out, block);
    }
    return count.count();
}

TEST (Realtime, TheCounterSeesEigen)
{
    const zarvek::allocation::ScopedCount count;
    {
        Eigen::MatrixXf matrix (16, 16);
        matrix.setZero();
    }
    EXPECT_EQ (count.allocations(), 1);
    EXPECT_EQ (count.frees(), 1);
}

TEST (Realtime, ProcessingAllocatesNothing)
{
    const auto config = featureRichConfig();
    std::vector<std::pair<const char*, json>> files {
        { "A2 container", preampContainerFile (96000.0, 1) },
        { "A2 as general WaveNet", a2ModelFile (8, 48000.0, 2) },
        { "gated, blended, FiLM and head", modelFile ("WaveNet", config, randomWeights (requiredWeightCount (config), 3, 0.2f)) },
    };
    auto slimmable = a2ModelFile (3, 48000.0, 4);
    slimmable["config"]["layers"][0]["slimmable"] = { { "method", "slice_channels_uniform" } };
    files.emplace_back ("slimmable", slimmable);

    // Sized for the block, and sized for a quarter of it: the longer block runs in pieces.
    for (const auto& [name, file] : files)
        for (const int block : { 1, 64, 512, 4096 })
            for (const int sizedFor : { block, std::max (1, block / 4) })
            {
                auto model = std::string (name) == "A2 as general WaveNet" ? loadAsGeneralWaveNet (file) : nam::load_dsp (file);
                model->reset (model->get_expected_sample_rate(), sizedFor);
                EXPECT_EQ (allocationsWhileProcessing (*model, block), 0) << name << ", block " << block << " sized for " << sizedFor;
            }
}

TEST (Realtime, AdoptingANewWidthFreesNothingOnTheAudioThread)
{
    auto array = smallLayerArray (1, 4, { 1, 2 }, 3, 1);
    array["slimmable"] = { { "method", "slice_channels_uniform" } };
    const auto config = wavenetConfig ({ array });
    auto model = nam::load_dsp (modelFile ("WaveNet", config, randomWeights (requiredWeightCount (config), 5, 0.3f), 48000.0));
    model->reset (48000.0, 64);
    EXPECT_EQ (allocationsWhileProcessing (*model, 64), 0);

    // The narrower network is built here, then taken up by the next block.
    dynamic_cast<nam::SlimmableModel&> (*model).set_slimmable_size (0.0);
    EXPECT_EQ (allocationsWhileProcessing (*model, 64), 0);
    dynamic_cast<nam::SlimmableModel&> (*model).set_slimmable_size (1.0);
    EXPECT_EQ (allocationsWhileProcessing (*model, 64), 0);
}
} // namespace
