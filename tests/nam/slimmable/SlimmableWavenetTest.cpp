/*
 * Checks that a network can be narrowed at run time: a size picks one of the allowed channel
 * counts, the narrower network is staged, and the next rendered block swaps it in. The helpers
 * build one-array model files with a matching number of weights, and adopt renders a silent block
 * to trigger the swap. The later tests cover refused configurations and compare a sliced network
 * with one loaded from hand-picked weights.
 */
#include "nam/get_dsp.h"
#include "nam/slimmable/slimmable_wavenet.h"
#include "nam/wavenet/wavenet.h"
#include "nam/wavenet/wavenet_config_reader.h"

#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace zarvek::test;
using nam::slimmable_wavenet::SlimmableWavenet;

// The array has two layers, with dilations 1 and 2 and kernel 3. A null allowed leaves kwargs out
// altogether, which tests the widths used when none are listed.
json slimmableArray (int channels, const json& allowed)
{
    auto array = smallLayerArray (1, channels, { 1, 2 }, 3, 1);
    array["slimmable"] = { { "method", "slice_channels_uniform" } };
    if (! allowed.is_null())
        array["slimmable"]["kwargs"] = { { "allowed_channels", allowed } };
    return array;
}

// Mirrors the layout of slimmableArray and must change with it, as the factor 2 is its two layers
// and the 3 its kernel size. For c = 8 a layer takes 192 + 8 + 8 + 64 + 8 = 280 values, so the
// file needs 8 + 560 + 9 + 1 = 578.
size_t fullWeightCount (int c)
{
    const size_t perLayer = static_cast<size_t> (c * c * 3 + c + c + c * c + c);
    return static_cast<size_t> (c) + 2 * perLayer + static_cast<size_t> (c + 1) + 1;
}

json slimmableFile (int channels, const json& allowed)
{
    return modelFile ("WaveNet", wavenetConfig ({ slimmableArray (channels, allowed) }), randomWeights (fullWeightCount (channels), 5, 0.3f), 48000.0);
}

// The cast to a reference throws std::bad_cast if the loader returned another type, which fails
// the test. The result is valid only while model keeps owning the network.
SlimmableWavenet& asSlimmable (std::unique_ptr<nam::DSP>& model) { return dynamic_cast<SlimmableWavenet&> (*model); }

/** Runs one block so that a staged network is adopted. */
void adopt (nam::DSP& model)
{
    std::vector<float> block (8, 0.0f);
    render (model, block, 8);
}

TEST (SlimmableWavenet, SizeChoosesTheWidth)
{
    auto model = nam::load_dsp (slimmableFile (8, { 2, 4, 8 }), false);
    auto& slim = asSlimmable (model);
    model->reset (48000.0, 8);
    const auto breakpoints = slim.size_breakpoints();
    ASSERT_EQ (breakpoints.size(), 2u);
    EXPECT_DOUBLE_EQ (breakpoints[0], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ (breakpoints[1], 2.0 / 3.0);

    // Three widths divide the range at 1/3 and 2/3, so 0.2 falls in the first part, 0.34 just
    // inside the second and 0.67 just inside the third. A size above 1, such as 5.0, gives the
    // widest network.
    const std::vector<std::pair<double, int>> cases { { 0.0, 2 }, { 0.34, 4 }, { 0.67, 8 }, { 1.0, 8 }, { 0.2, 2 }, { 5.0, 8 } };
    for (const auto& [size, width] : cases)
    {
        slim.set_slimmable_size (size);
        adopt (*model);
        EXPECT_EQ (slim.get_active_widths(), std::vector<int> { width }) << size;
    }

    // Without a list of allowed channels, size 0 goes down to a single channel.
    auto uniform = nam::load_dsp (slimmableFile (4, nullptr));
    asSlimmable (uniform).set_slimmable_size (0.0);
    adopt (*uniform);
    EXPECT_EQ (asSlimmable (uniform).get_active_widths(), std::vector<int> { 1 });
}

// The full width is active after loading, so asking for 1.0 stages nothing. Going to 0.0 stages
// width 2, and returning to 1.0 before a block has run must drop that staged network, or adopt
// would switch to it.
TEST (SlimmableWavenet, StagesOnlyWhatDiffersFromTheActiveNetwork)
{
    auto model = nam::load_dsp (slimmableFile (8, { 2, 4, 8 }));
    auto& slim = asSlimmable (model);
    slim.set_slimmable_size (1.0);
    EXPECT_FALSE (slim.has_staged_model());
    slim.set_slimmable_size (0.0);
    EXPECT_TRUE (slim.has_staged_model());
    slim.set_slimmable_size (1.0);
    EXPECT_FALSE (slim.has_staged_model());
    adopt (*model);
    EXPECT_EQ (slim.get_active_widths(), std::vector<int> { 8 });
}

TEST (SlimmableWavenet, RefusesSizesThatNameNoWidth)
{
    auto model = nam::load_dsp (slimmableFile (8, { 2, 4, 8 }));
    // NaN needs its own case because it compares false with everything, so a plain test for size <
    // 0 would let it through.
    for (const double size : { -0.1, std::nan (""), -HUGE_VAL })
        EXPECT_THROW (asSlimmable (model).set_slimmable_size (size), std::invalid_argument) << size;
    EXPECT_FALSE (asSlimmable (model).has_staged_model());
}

TEST (SlimmableWavenet, AllowedChannelErrors)
{
    auto twoArrays = wavenetConfig ({ slimmableArray (8, { 2, 8 }), smallLayerArray (1, 1, { 1 }, 1, 1) });
    twoArrays["layers"][0]["head_size"] = 1;
    // An empty method is refused here because the other array has already selected slimming.
    twoArrays["layers"][1]["slimmable"] = { { "method", "" } };
    auto withHead = wavenetConfig ({ slimmableArray (8, { 2, 8 }) });
    withHead["head"] = { { "channels", 1 }, { "out_channels", 1 }, { "kernel_sizes", { 1 } }, { "activation", "Tanh" } };

    // The 500 weights of the last case are fewer than the 577 its first array takes, so the
    // expected message can appear only if the method is checked before the weights run short.
    const std::vector<std::pair<json, std::string>> cases {
        { slimmableFile (8, { 4, 2, 8 }), "SlimmableWavenet: allowed_channels must be sorted ascending" },
        { slimmableFile (8, { 2, 2, 8 }), "SlimmableWavenet: allowed_channels must be sorted ascending" },
        { slimmableFile (8, { 2, 4 }), "SlimmableWavenet: last allowed_channels entry must equal the full channel count for that array" },
        { slimmableFile (8, { -2, 8 }), "SlimmableWavenet: allowed_channels entries must be >= 1" },
        { modelFile ("WaveNet", withHead, std::vector<float> (fullWeightCount (8) + 4, 0.1f)), "SlimmableWavenet: post-stack head is not supported" },
        { modelFile ("WaveNet", twoArrays, std::vector<float> (500, 0.1f)), "SlimmableWavenet: unsupported slimmable method ''" },
    };
    for (const auto& [file, message] : cases)
    {
        try
        {
            nam::load_dsp (file);
            // ADD_FAILURE does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << message;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ (error.what(), message);
        }
    }
}

TEST (SlimmableWavenet, SlicingKeepsTheLeadingChannels)
{
    // One array, C = B = 8 sliced to 4, one ungated layer of kernel 3, layer 1x1, head of
    // one output with bias: 4 + (48 + 4) + 4 + (16 + 4) + (4 + 1) + 1 = 86 kept values.
    auto array = smallLayerArray (1, 8, { 1 }, 3, 1);
    array["slimmable"] = { { "method", "slice_channels_uniform" }, { "kwargs", { { "allowed_channels", { 4, 8 } } } } };
    std::vector<float> full (8 + (8 * 8 * 3 + 8) + 8 + (64 + 8) + (8 + 1) + 1);
    // The values run from -0.18 to 0.18 and repeat after 37 entries, not after a multiple of 8, so
    // a slice taken from the wrong row or column picks up different numbers.
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = 0.01f * static_cast<float> (i % 37) - 0.18f;

    std::vector<float> kept;
    size_t at = 0;
    // Walks one weight block in file order: row, column, tap, then one bias per row. The position
    // advances for dropped values too, so the next call starts at the right place. For example,
    // keep (8, 8, 3, 4, 4, true) passes 200 values and keeps 48 + 4 = 52.
    auto keep = [&] (int rows, int columns, int taps, int keptRows, int keptColumns, bool bias)
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                for (int t = 0; t < taps; ++t, ++at)
                    if (r < keptRows && c < keptColumns)
                        kept.push_back (full[at]);
        for (int r = 0; bias && r < rows; ++r, ++at)
            if (r < keptRows)
                kept.push_back (full[at]);
    };
    // These calls must follow the order of the blocks in the file. Together they pass 8 + 200 + 8
    // + 72 + 9 = 297 values, which leaves the last of the 298; it does not depend on the width and
    // is kept as it is.
    keep (8, 1, 1, 4, 1, false);
    keep (8, 8, 3, 4, 4, true);
    keep (8, 1, 1, 4, 1, false);
    keep (8, 8, 1, 4, 4, true);
    keep (1, 8, 1, 1, 4, true);
    kept.push_back (full.back());
    ASSERT_EQ (kept.size(), 86u);

    auto model = nam::load_dsp (modelFile ("WaveNet", wavenetConfig ({ array }), full, 48000.0), false);
    model->reset (48000.0, 16);
    asSlimmable (model).set_slimmable_size (0.0);

    auto narrowArray = smallLayerArray (1, 4, { 1 }, 3, 1);
    auto narrow = nam::load_dsp (modelFile ("WaveNet", wavenetConfig ({ narrowArray }), kept, 48000.0), false);
    narrow->reset (48000.0, 16);

    const auto input = noise (64, 8, 0.5f);
    // The outputs must match exactly, so a first block still rendered at full width would already
    // fail the comparison.
    EXPECT_EQ (render (*model, input, 16), render (*narrow, input, 16));
}

TEST (SlimmableWavenet, BottleneckFollowsTheWidth)
{
    // B = 3 of C = 8 at width 4 keeps max(1, 12 / 8) = 1 bottleneck channel; the narrow
    // network only builds when the slice has exactly its weight count.
    for (const int bottleneck : { 8, 3 })
    {
        auto array = slimmableArray (8, { 4, 8 });
        array["bottleneck"] = bottleneck;
        // The convolution goes from 8 channels to the bottleneck and the 1x1 goes back to 8, while
        // the head reads the bottleneck. A bottleneck of 3 gives 72 + 3 + 3 + 24 + 8 = 110 values
        // per layer and 8 + 220 + 4 + 1 = 233 in all; 8 gives 578.
        const size_t perLayer = static_cast<size_t> (bottleneck * 8 * 3 + bottleneck + bottleneck + 8 * bottleneck + 8);
        const size_t weights = 8 + 2 * perLayer + static_cast<size_t> (bottleneck + 1) + 1;
        auto model = nam::load_dsp (modelFile ("WaveNet", wavenetConfig ({ array }), randomWeights (weights, 3, 0.3f)));
        EXPECT_NO_THROW (asSlimmable (model).set_slimmable_size (0.0)) << bottleneck;
    }
}
} // namespace
