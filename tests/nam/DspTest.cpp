/*
 * Pins down what the base class of the models does for a derived one: how it settles the prewarm
 * setting, checks channel counts, sizes buffers, feeds silence and passes audio through. A small
 * recording model logs the virtual calls and forwards them, so the tests can read the order and
 * size of what the base asked for. The prewarm default belongs to a thread and is copied when a
 * model is built, while reset ties the rest together: it stores the rate, sets the buffer size and
 * then prewarms if the model's own setting says so.
 */
#include "nam/dsp.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
/** Records what the base class asks of a model. */
class RecordingDsp : public nam::DSP
{
public:
    // The logs see only calls made after construction, because virtual calls from the base
    // constructor do not reach these overrides.
    RecordingDsp (int in, int out, int prewarmSamples_ = 0) : nam::DSP (in, out, 48000.0), prewarmSamples (prewarmSamples_) {}

    void process (float** input, float** output, int frames) override
    {
        blocks.push_back (frames);
        nam::DSP::process (input, output, frames);
    }
    int prewarm_samples() override { return prewarmSamples; }
    void set_max_buffer_size (int size) override
    {
        sizes.push_back (size);
        nam::DSP::set_max_buffer_size (size);
    }

    int prewarmSamples;
    std::vector<int> blocks;
    std::vector<int> sizes;
};

TEST (DspBase, NewModelsCopyTheThreadsPrewarmDefault)
{
    EXPECT_TRUE (RecordingDsp (1, 1).get_prewarm_on_reset());
    {
        // The guard changes the default for its own thread until the end of the scope.
        nam::PrewarmDefaultGuard guard (false);
        EXPECT_FALSE (RecordingDsp (1, 1).get_prewarm_on_reset());
        bool otherThread = false;
        // The thread is joined while the guard still stands, so the true it reads shows that the
        // default is kept per thread.
        std::thread ([&] { otherThread = RecordingDsp (1, 1).get_prewarm_on_reset(); }).join();
        EXPECT_TRUE (otherThread);
    }
    EXPECT_TRUE (nam::get_default_prewarm_on_reset());

    try
    {
        nam::PrewarmDefaultGuard guard (false);
        // Unwinding destroys the guard, so a failed load must not leave the thread with prewarming
        // off.
        throw std::runtime_error ("load failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_TRUE (nam::get_default_prewarm_on_reset());
}

TEST (DspBase, RefusesChannelCountsBelowOne)
{
    for (const auto& [in, out] : std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 0 }, { -1, 1 } })
    {
        try
        {
            RecordingDsp model (in, out);
            FAIL() << in << " in, " << out << " out";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ (error.what(), "Channel counts must be positive");
        }
    }
}

TEST (DspBase, PrewarmRunsWholeBlocksOfSilence)
{
    struct Case
    {
        int prewarmSamples;
        int maxBuffer;
        std::vector<int> expectedSizes;
        std::vector<int> expectedBlocks;
    };
    // The sample count is rounded up to whole blocks: 5000 at 4096 gives two, 1000 at 512 gives
    // two, and 0 gives none, though the size is still set.
    const std::vector<Case> cases {
        { 5000, 4096, { 4096 }, { 4096, 4096 } },
        { 5000, 0, { 4096 }, { 4096, 4096 } }, // unsized: the base sizes it first
        { 0, 512, { 512 }, {} },
        { 1000, 512, { 512 }, { 512, 512 } },
    };
    for (const auto& c : cases)
    {
        RecordingDsp model (1, 1, c.prewarmSamples);
        if (c.maxBuffer > 0)
            model.set_max_buffer_size (c.maxBuffer);
        model.prewarm();
        EXPECT_EQ (model.sizes, c.expectedSizes) << c.prewarmSamples << " at " << c.maxBuffer;
        EXPECT_EQ (model.blocks, c.expectedBlocks) << c.prewarmSamples << " at " << c.maxBuffer;
    }
}

TEST (DspBase, ResetRecordsTheRateSizesAndPrewarmsWhenAsked)
{
    RecordingDsp model (1, 1, 100);
    model.set_prewarm_on_reset (false);
    model.reset (44100.0, 64);
    EXPECT_TRUE (model.have_external_sample_rate);
    EXPECT_EQ (model.external_sample_rate, 44100.0);
    // Braces give a list with the single entry 64; the parentheses further down give two entries
    // of 64.
    EXPECT_EQ (model.sizes, std::vector<int> { 64 });
    EXPECT_TRUE (model.blocks.empty());

    model.set_prewarm_on_reset (true);
    model.reset (48000.0, 64);
    // 100 samples of prewarm at a block size of 64 take two blocks.
    EXPECT_EQ (model.blocks, std::vector<int> (2, 64));
}

TEST (DspBase, ProcessCopiesSharedChannelsAndSilencesTheRest)
{
    // The outputs start at 9 so that a channel left unwritten cannot be taken for silence.
    std::vector<float> a { 1, 2, 3 }, b { 4, 5, 6 }, x (3, 9.0f), y (3, 9.0f);
    {
        RecordingDsp model (1, 2);
        float* in[] = { a.data() };
        float* out[] = { x.data(), y.data() };
        model.process (in, out, 3);
        EXPECT_EQ (x, a);
        EXPECT_EQ (y, std::vector<float> (3, 0.0f));
    }
    {
        // With fewer outputs than inputs the first input passes and the second is dropped, not
        // mixed in.
        RecordingDsp model (2, 1);
        std::vector<float> only (3, 9.0f);
        float* in[] = { a.data(), b.data() };
        float* out[] = { only.data() };
        model.process (in, out, 3);
        EXPECT_EQ (only, a);
    }
}

TEST (DspBase, LevelSettersStoreFloatsAndFlags)
{
    RecordingDsp model (1, 1);
    EXPECT_FALSE (model.has_input_level || model.has_output_level || model.has_loudness);
    model.set_input_level (3.3);
    model.set_output_level (-1.5);
    model.set_loudness (-18.5);
    EXPECT_TRUE (model.has_input_level && model.has_output_level && model.has_loudness);
    // 3.3 has no exact binary form, so this holds only if the value was rounded to float when
    // stored.
    EXPECT_EQ (model.input_level, 3.3f);
    EXPECT_EQ (model.output_level, -1.5f);
    EXPECT_EQ (model.loudness, -18.5);
}
} // namespace
