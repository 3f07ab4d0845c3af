/*
 * Compares a specialised implementation of the 3-channel and 8-channel A2 networks with slower
 * references that compute the same thing. Whole models are loaded from generated files and
 * rendered beside the general WaveNet, within a small relative error, or beside a second instance
 * of themselves, to the bit. Further down, the single layer and head kernels are called directly,
 * with each vector set the CPU can run held against the portable one. Models carry history from
 * call to call, so the order of renders, resets and clones is part of what many of these tests
 * say.
 */
#include "nam/a2/a2_fast.h"
#include "nam/a2/a2_fast_kernels.h"
#include "nam/get_dsp.h"

#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace zarvek::test;
using nam::wavenet::a2_fast::fast_model_channels;

std::unique_ptr<nam::DSP> loadPrepared (const json& file, int maxBlock)
{
    auto model = nam::load_dsp (file, false);
    // Resetting at the rate the file names keeps the helper right for both the 48000 and the 96000
    // models; the block size must be known before the first render.
    model->reset (model->get_expected_sample_rate(), maxBlock);
    return model;
}

TEST (A2FastModel, WeightCountsAndStreamErrors)
{
    EXPECT_EQ (a2WeightCount (3), 1871u);
    EXPECT_EQ (a2WeightCount (8), 12146u);

    struct Case
    {
        // An empty error means that the file must load; extraWeights is added to the right count,
        // so -1 leaves 1870 of the 1871 weights for 3 channels.
        int channels;
        long extraWeights;
        std::string error;
    };
    const std::vector<Case> cases {
        { 3, 0, "" },
        { 8, 0, "" },
        { 3, -1, "A2FastModel: weight stream exhausted" },
        { 3, 1, "A2FastModel: weight stream has 1 trailing bytes" },
        { 8, 5, "A2FastModel: weight stream has 5 trailing bytes" },
    };
    for (const auto& c : cases)
    {
        auto file = a2ModelFile (c.channels, 48000.0, 7);
        auto weights = file["weights"].get<std::vector<float>>();
        // The sum is formed in signed arithmetic so that -1 shortens the list, and added entries
        // take the value 0.5.
        weights.resize (static_cast<size_t> (static_cast<long> (weights.size()) + c.extraWeights), 0.5f);
        file["weights"] = weights;
        try
        {
            const auto model = nam::load_dsp (file);
            // Reached only when loading succeeded, so a case that expected an error fails here.
            EXPECT_EQ (c.error, "");
            // Shows that the loader really chose the fast model and did not fall back to the
            // general one.
            EXPECT_EQ (fast_model_channels (*model), c.channels);
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ (error.what(), c.error);
        }
    }
}

TEST (A2FastModel, PrewarmCoversTheReceptiveField)
{
    EXPECT_EQ (nam::load_dsp (a2ModelFile (8, 48000.0, 1))->prewarm_samples(), 6346);
    // The doubled network is not simply twice as long: 2 * 6346 would be 12692.
    EXPECT_EQ (nam::load_dsp (a2ModelFile (3, 96000.0, 1, true))->prewarm_samples(), 12648);
    // The general WaveNet counts one frame more for the same file.
    EXPECT_EQ (loadAsGeneralWaveNet (a2ModelFile (8, 48000.0, 1))->prewarm_samples(), 6347);
}

struct EquivalenceCase
{
    int channels;
    bool doubled;
    int block;
};

TEST (A2FastModel, MatchesTheGeneralWaveNetOnTheSameFile)
{
    // Besides round sizes, the blocks include 1000, 37 and 5, which do not fit whole vectors; 37
    // also leaves a last block of 16 from the 16000 samples.
    const std::vector<EquivalenceCase> cases { { 3, false, 512 }, { 8, false, 512 }, { 8, true, 256 }, { 8, true, 1000 }, { 8, false, 37 }, { 3, true, 5 } };
    // 16000 samples exceed the longest receptive field here, 12648, so the end of the output
    // depends on played input alone.
    const auto input = noise (16000, 3, 0.5f);
    for (const auto& c : cases)
    {
        const auto file = a2ModelFile (c.channels, c.doubled ? 96000.0 : 48000.0, 11, c.doubled);
        const auto fast = loadPrepared (file, c.block);
        ASSERT_EQ (fast_model_channels (*fast), c.channels);
        auto general = loadAsGeneralWaveNet (file);
        general->set_prewarm_on_reset (false);
        general->reset (48000.0, c.block);

        const auto expected = render (*general, input, c.block);
        EXPECT_LT (relativeDifference (render (*fast, input, c.block), expected), 1e-5) << c.channels << " channels, block " << c.block;
        // Without this, two silent models would agree and the comparison above would prove
        // nothing.
        EXPECT_GT (relativeDifference (expected, std::vector<float> (expected.size(), 0.0f)), 1e-3) << "the model should not be silent";
    }
}

TEST (A2FastModel, SteadyInputGivesTheNetworksOutput)
{
    // Constant runs long enough to reach the short cut, a change of constant, a
    // non-finite block and a sign change of zero: the fast model must keep answering
    // what the full network computes.
    constexpr int block = 2048;
    std::vector<float> input;
    auto append = [&] (float value, int blocks) { input.insert (input.end(), static_cast<size_t> (blocks * block), value); };
    // Five blocks are 10240 samples. The network needs 6346 to fill with the constant, which
    // leaves more than one whole block in the steady state.
    append (0.25f, 5);
    append (-0.5f, 5);
    append (std::numeric_limits<float>::infinity(), 1);
    // Eight blocks of zeros, 16384 samples, first flush the infinity out of the history and then
    // hold still long enough to be steady again.
    append (0.0f, 8);
    // Compares equal to 0.0 although its sign bit differs, so a check by value and a check by bits
    // would part ways here.
    append (-0.0f, 1);
    auto tail = noise (block, 5, 0.3f);
    input.insert (input.end(), tail.begin(), tail.end());

    const auto file = a2ModelFile (8, 48000.0, 21);
    const auto fast = loadPrepared (file, block);
    auto general = loadAsGeneralWaveNet (file);
    general->set_prewarm_on_reset (false);
    general->reset (48000.0, block);
    const auto expected = render (*general, input, block);
    const auto actual = render (*fast, input, block);

    const auto firstNonFinite = static_cast<size_t> (10 * block);
    // The infinite block covers samples 20480 to 22527, and each output looks back over 6346
    // samples, so sample 28874 is the first that no longer sees it.
    const auto finiteAgain = firstNonFinite + static_cast<size_t> (block + 6346);
    for (size_t i = 0; i < input.size(); ++i)
    {
        // Inside this stretch the output only has to be non-finite. Outside it, the tolerance is
        // 1e-5 for small values and grows with the expected value above 1.
        if (i >= firstNonFinite && i < finiteAgain)
            EXPECT_FALSE (std::isfinite (actual[i])) << i;
        else
            ASSERT_NEAR (actual[i], expected[i], 1e-5f * std::max (1.0f, std::fabs (expected[i]))) << i;
    }
    // Samples 10239 and 10240 lie on either side of the step from 0.25 to -0.5; a steady output
    // carried over would make them equal.
    EXPECT_NE (actual[static_cast<size_t> (5 * block)], actual[static_cast<size_t> (5 * block - 1)]) << "a new constant must restart the count";
}

TEST (A2FastModel, ZeroFramesWriteNothingAndLongBlocksContinueTheHistory)
{
    const auto file = a2ModelFile (3, 48000.0, 4);
    const auto model = loadPrepared (file, 64);
    float in = 1.0f, out = 42.0f;
    float* inPointer = &in;
    float* outPointer = &out;
    // The same model is rendered below, so this call must leave its history alone as well as the
    // output.
    model->process (&inPointer, &outPointer, 0);
    EXPECT_EQ (out, 42.0f);

    // A block longer than the model was sized for runs on from the same history, as the
    // same samples in blocks of the prepared size would.
    const auto input = noise (1024 + 320, 1, 0.5f);
    const auto inBlocks = render (*loadPrepared (file, 64), input, 64);
    const std::vector<float> history (input.begin(), input.begin() + 1024);
    const std::vector<float> longBlock (input.begin() + 1024, input.end());
    // Feeds the first 1024 samples in 16 blocks of 64, which brings the model to the point where
    // the long block begins.
    const auto continued = render (*model, history, 64);
    // 320 samples in one call are five times the prepared size, and must equal the last five
    // blocks of the reference exactly.
    const auto afterHistory = render (*model, longBlock, static_cast<int> (longBlock.size()));
    EXPECT_EQ (afterHistory, std::vector<float> (inBlocks.begin() + 1024, inBlocks.end()));
}

TEST (A2FastModel, ClonesShareWeightsButNotState)
{
    const auto file = a2ModelFile (8, 96000.0, 12, true);
    const auto original = nam::load_dsp (file, false);
    // Set before cloning, since the clone is expected to carry the loudness along with the rate.
    original->set_loudness (-18.5);
    auto clone = original->clone_sharing_weights();
    ASSERT_NE (clone, nullptr);
    EXPECT_EQ (fast_model_channels (*clone), 8);
    EXPECT_EQ (clone->get_expected_sample_rate(), 96000.0);
    EXPECT_TRUE (clone->has_loudness);
    EXPECT_EQ (clone->loudness, -18.5);

    original->reset (96000.0, 128);
    clone->reset (96000.0, 128);
    const auto input = noise (3000, 8, 0.5f);
    // The original plays first on purpose: if the two shared a ring, the clone would start from
    // the end of this noise.
    const auto first = render (*original, input, 128);
    // The original has run on; the clone's history must still be silence.
    EXPECT_EQ (render (*clone, input, 128), first);
}

struct RestCase
{
    const char* name;
    int channels;
    bool doubled;
    int heardBeforeRest; ///< samples of noise the model hears before its state is kept; 0: silence only
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo (const RestCase& c, std::ostream* os) { *os << c.name; }

class A2FastModelRest : public testing::TestWithParam<RestCase>
{
};

/** A model that has played, returned to the state it kept, plays on as a model that
    kept the same state and never played, to the bit: after its prewarm (one value per
    channel kept), and after noise (the rings copied whole). Before, nothing brought a
    model back short of a preparation. */
TEST_P (A2FastModelRest, ReturnsToItExactly)
{
    const auto& c = GetParam();
    constexpr int block = 128;
    const auto file = a2ModelFile (c.channels, c.doubled ? 96000.0 : 48000.0, 31, c.doubled);
    const auto heard = noise (static_cast<size_t> (c.heardBeforeRest), 8, 0.5f);
    // Builds the same model twice with the same past and the same kept state, so that the two
    // differ only in what is played afterwards.
    const auto prepared = [&]
    {
        auto model = loadPrepared (file, block);
        // With heardBeforeRest at 0 the input is empty and nothing runs, so the state kept is the
        // one the reset left.
        render (*model, heard, block);
        EXPECT_TRUE (model->remember_rest_state());
        return model;
    };
    const auto probe = noise (4000, 9, 0.5f);
    const auto fresh = prepared();
    const auto expected = render (*fresh, probe, block);

    const auto played = prepared();
    // Blocks of 100 instead of 128 move the rings by other steps, so the return must restore
    // positions as well as contents.
    render (*played, noise (30000, 10, 0.8f), 100);
    played->return_to_rest_state();
    EXPECT_EQ (render (*played, probe, block), expected);
}

INSTANTIATE_TEST_SUITE_P (Models, A2FastModelRest,
                          testing::Values (RestCase { "ThreeChannelsAtRest", 3, false, 0 }, RestCase { "EightChannelsAtRest", 8, false, 0 },
                                           RestCase { "EightChannelsAt96kHzAtRest", 8, true, 0 },
                                           RestCase { "ThreeChannelsAfterNoise", 3, false, 700 },
                                           RestCase { "EightChannelsAt96kHzAfterNoise", 8, true, 1500 }),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace a2 = nam::wavenet::a2_fast;

/** A signal of `channels` channels laid out as the models keep it, one plane per
    channel, with room for `frames` frames and the vector a kernel may run on past them. */
struct KernelSignal
{
    // Declared before samples because members are initialised in this order and the size of
    // samples is computed from both.
    int channels, stride;
    std::vector<float> samples;

    KernelSignal (int channels_, int frames, unsigned seed)
        : channels (channels_), stride (frames + a2::max_vector_lanes), samples (noise (static_cast<size_t> (stride * channels), seed, 1.0f))
    {
    }

    // Points into channel 0; channel c of the same frame lies c * stride floats further on, which
    // is why kernels are given the stride with the pointer.
    float* frame (int j) { return samples.data() + j; }
    float at (int j, int c) const { return samples[static_cast<size_t> (c * stride + j)]; }

    /** The first `frames` frames, channel by channel. */
    std::vector<float> written (int frames) const
    {
        // Leaves out the padding after each channel, where a vector kernel may have written values
        // the portable one did not.
        std::vector<float> values;
        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < frames; ++j)
                values.push_back (at (j, c));
        return values;
    }
};

/** The vector sets this CPU runs, each to be held against the portable one. */
std::vector<const a2::Kernels*> vectorKernelSets()
{
    std::vector<const a2::Kernels*> sets;
    // The CPU is asked first because running instructions it does not have would end the process.
    if (a2::cpu_has_avx2_fma())
        sets.push_back (&a2::avx2_kernels());
    if (a2::cpu_has_avx512_fma())
        sets.push_back (&a2::avx512_kernels());
    return sets;
}

/** Blocks of one pass that end on a run of vectors, inside a run and inside a vector,
    from shorter than any vector to a whole pass. */
constexpr int kernelBlockLengths[] = { 5, 16, 37, 48, 64 };

struct LayerKernelCase
{
    bool skipStarts; // the first layer sets the skip sum
    bool lastLayer;  // the last layer writes no residual
};

TEST (A2FastModel, VectorAndPortableLayerKernelsAgree)
{
    const auto vectorSets = vectorKernelSets();
    if (vectorSets.empty())
        GTEST_SKIP() << "this CPU runs only the portable kernels";

    constexpr int dilation = 3;
    const LayerKernelCase cases[] = { { false, false }, { true, false }, { false, true } };
    for (const int channels : { 3, 8 })
        for (const int kernelSize : { 6, 15 })
            for (const int frames : kernelBlockLengths)
                for (const auto& kind : cases)
                {
                    const auto c = static_cast<size_t> (channels);
                    const auto conv = noise (static_cast<size_t> (kernelSize) * c * c, 1, 0.4f);
                    // Three vectors of c floats lie end to end; the weights below point at offsets
                    // 0, c and 2 * c.
                    const auto vectors = noise (3 * c, 2, 0.4f);
                    const auto layer1x1 = noise (c * c, 3, 0.4f);
                    const a2::LayerWeights weights { conv.data(), vectors.data(), vectors.data() + c, layer1x1.data(), vectors.data() + 2 * c };
                    // Long enough for the oldest and the newest tap together: 6 taps at dilation 3
                    // and 64 frames need 64 + 15 = 79 frames, and the last tap reads frames 15 to
                    // 78.
                    KernelSignal history (channels, frames + (kernelSize - 1) * dilation, 4);
                    std::vector<const float*> taps;
                    for (int k = 0; k < kernelSize; ++k)
                        taps.push_back (history.frame (k * dilation));
                    const auto condition = noise (static_cast<size_t> (frames + a2::max_vector_lanes), 5, 1.0f);

                    auto run = [&] (const a2::Kernels& kernels)
                    {
                        // Filled from the same seeds on each run, so every kernel set starts from
                        // equal contents. Starting from noise, not zeros, shows whether the skip
                        // sum is set or added to.
                        KernelSignal residual (channels, frames, 6), skip (channels, frames, 7);
                        const auto kernel = channels == 3 ? (kernelSize == 6 ? kernels.layer3_k6 : kernels.layer3_k15)
                                                          : (kernelSize == 6 ? kernels.layer8_k6 : kernels.layer8_k15);
                        // The last layer gets no residual to write; its buffer keeps the noise it
                        // began with and so compares equal.
                        kernel (weights, { taps.data(), history.stride, condition.data(), kind.lastLayer ? nullptr : residual.frame (0),
                                           residual.stride, skip.frame (0), skip.stride, kind.skipStarts, frames });
                        auto values = residual.written (frames);
                        const auto skipValues = skip.written (frames);
                        values.insert (values.end(), skipValues.begin(), skipValues.end());
                        return values;
                    };
                    const auto expected = run (a2::portable_kernels());
                    for (const auto* set : vectorSets)
                        EXPECT_LT (relativeDifference (run (*set), expected), 1e-5)
                            << set->name << " " << channels << " x " << kernelSize << ", " << frames << " frames, skip starts " << kind.skipStarts
                            << ", last layer " << kind.lastLayer;
                }
}

TEST (A2FastModel, VectorAndPortableHeadKernelsAgree)
{
    const auto vectorSets = vectorKernelSets();
    if (vectorSets.empty())
        GTEST_SKIP() << "this CPU runs only the portable kernels";

    for (const int channels : { 3, 8 })
        for (const int frames : kernelBlockLengths)
        {
            const auto headWeights = noise (16 * static_cast<size_t> (channels), 8, 0.4f);
            // Sixteen taps one frame apart: tap t starts at frame t, so the last one reads up to
            // frame frames + 14.
            KernelSignal history (channels, frames + 16, 9);
            std::vector<const float*> taps;
            for (int t = 0; t < 16; ++t)
                taps.push_back (history.frame (t));
            auto run = [&] (const a2::Kernels& kernels)
            {
                // The extra lanes take what a vector kernel writes past the end; the resize below
                // drops them before the comparison.
                std::vector<float> output (static_cast<size_t> (frames + a2::max_vector_lanes));
                (channels == 3 ? kernels.head3 : kernels.head8) ({ taps.data(), history.stride, headWeights.data(), 0.1f, 0.7f, output.data(), frames });
                output.resize (static_cast<size_t> (frames));
                return output;
            };
            const auto expected = run (a2::portable_kernels());
            for (const auto* set : vectorSets)
                EXPECT_LT (relativeDifference (run (*set), expected), 1e-5) << set->name << " head " << channels << ", " << frames << " frames";
        }
}
} // namespace
