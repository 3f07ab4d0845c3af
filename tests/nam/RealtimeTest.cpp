// Counts every malloc of the calling thread, Eigen's included (Eigen allocates with
// malloc, not operator new), to show that processing a block allocates nothing.
#include "nam/get_dsp.h"

#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cstddef>
#include <memory>

extern "C" void* __libc_malloc (std::size_t size);

namespace
{
thread_local long mallocCount = 0;
} // namespace

// Interposes glibc's malloc for this test program; everything else of glibc's
// allocator stays as it is, so memory from here is freed by the ordinary free.
extern "C" void* malloc (std::size_t size)
{
    ++mallocCount;
    return __libc_malloc (size);
}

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

long mallocsWhileProcessing (nam::DSP& model, int block)
{
    const auto input = noise (static_cast<size_t> (block) * 6, 1, 0.5f);
    std::vector<float> output (input.size());
    const long before = mallocCount;
    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (block))
    {
        float* in = const_cast<float*> (input.data()) + start;
        float* out = output.data() + start;
        model.process (&in, &out, block);
    }
    return mallocCount - before;
}

TEST (Realtime, TheCounterSeesMallocAndNew)
{
    const long before = mallocCount;
    auto vector = std::make_unique<std::vector<float>> (100);
    Eigen::MatrixXf matrix (16, 16);
    EXPECT_GE (mallocCount - before, 3);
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

    for (const auto& [name, file] : files)
        for (const int block : { 1, 64, 512, 4096 })
        {
            auto model = std::string (name) == "A2 as general WaveNet" ? loadAsGeneralWaveNet (file) : nam::load_dsp (file);
            model->reset (model->get_expected_sample_rate(), block);
            EXPECT_EQ (mallocsWhileProcessing (*model, block), 0) << name << ", block " << block;
        }
}
} // namespace
