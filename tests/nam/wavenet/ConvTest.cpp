/*
 * Checks the two convolutions on hand-computed signals: how they consume weights, how groups shape
 * the matrices and how blocks are joined. A Conv1D is sized, given weights from a cursor, given a
 * maximum block length and then run block by block, carrying earlier frames over in its input
 * buffer. Conv1x1 takes its shape in the constructor and carries nothing between blocks.
 */
#include "nam/wavenet/conv1d.h"
#include "nam/wavenet/conv1x1.h"

#include "support/nam/Render.h"

#include <gtest/gtest.h>

namespace
{
// Counts from step, not from zero: with step 1 the value at index n is n + 1, so a weight shows
// its own place in the file.
std::vector<float> sequence (size_t count, float step)
{
    std::vector<float> values (count);
    for (size_t i = 0; i < count; ++i)
        values[i] = step * static_cast<float> (i + 1);
    return values;
}

/** Feeds a one-row signal through a convolution in blocks of the given lengths. */
std::vector<float> convolve (nam::Conv1D& conv, const std::vector<float>& input, const std::vector<int>& blocks)
{
    std::vector<float> output;
    size_t at = 0;
    // The map reads input without a bounds check, so the lengths must not add up to more than its
    // size. The callers also keep each length within the maximum they set.
    for (const int n : blocks)
    {
        Eigen::MatrixXf block = Eigen::Map<const Eigen::MatrixXf> (input.data() + at, 1, n);
        conv.process (block, n);
        for (int t = 0; t < n; ++t)
            output.push_back (conv.output (0, t));
        at += static_cast<size_t> (n);
    }
    return output;
}

TEST (Conv1D, GroupsMustDivideBothChannelCounts)
{
    struct Case
    {
        int in, out, groups;
        std::string error;
    };
    const std::vector<Case> cases {
        { 6, 4, 4, "in_channels (6) must be divisible by numGroups (4)" },
        { 8, 6, 4, "out_channels (6) must be divisible by numGroups (4)" },
        { 8, 8, 0, "Conv1D: numGroups (0) must be >= 1" },
        { -1, 8, 1, "Conv1D: channel counts must not be negative (-1 in, 8 out)" },
    };
    for (const auto& c : cases)
    {
        try
        {
            nam::Conv1D conv;
            conv.set_size (c.in, c.out, 3, true, 1, c.groups);
            FAIL() << c.error;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ (error.what(), c.error);
        }
        // Conv1x1 checks its counts in the constructor and must refuse the same combinations.
        EXPECT_THROW (nam::Conv1x1 (c.in, c.out, true, c.groups), std::runtime_error);
    }
}

TEST (Conv1D, DepthwiseAndGroupedWeightCounts)
{
    // More weights than either convolution needs, so consumed() shows what was really taken: 32
    // for the depthwise one, and 2 groups of 4 x 4 x 2 taps = 64 for the grouped one.
    const auto weights = sequence (200, 1.0f);
    nam::WeightCursor depthwiseCursor (weights);
    nam::Conv1D depthwise;
    depthwise.set_size (8, 8, 3, true, 1, 8);
    depthwise.set_weights (depthwiseCursor);
    EXPECT_TRUE (depthwise.is_depthwise);
    EXPECT_EQ (depthwiseCursor.consumed(), 8u * 3 + 8);

    nam::WeightCursor groupedCursor (weights);
    nam::Conv1D grouped;
    grouped.set_size (8, 8, 2, false, 1, 2);
    grouped.set_weights (groupedCursor);
    EXPECT_FALSE (grouped.is_depthwise);
    EXPECT_EQ (groupedCursor.consumed(), 2u * 4 * 4 * 2);
    EXPECT_EQ (grouped.weight[0] (0, 4), 0.0f) << "off the diagonal blocks stays zero";
    // The first group uses up 4 * 4 * 2 = 32 values, so the second starts with the 33rd.
    EXPECT_EQ (grouped.weight[0] (4, 4), 33.0f) << "second group, first row, first column, first tap";
    EXPECT_EQ (nam::Conv1D::weight_count (8, 8, 2, false, 2), 64);
}

TEST (Conv1D, DilatedTapsReadEarlierFrames)
{
    // Kernel 3, dilation 2: y[j] = 1 x[j-4] + 10 x[j-2] + 100 x[j] + 0.5, zeros before the start.
    const std::vector<float> weights { 1.0f, 10.0f, 100.0f, 0.5f };
    nam::WeightCursor cursor (weights);
    nam::Conv1D conv;
    conv.set_size (1, 1, 3, true, 2, 1);
    conv.set_weights (cursor);
    conv.set_max_buffer_size (4);

    const std::vector<float> input { 1, 2, 3, 4, 5, 6 };
    // The oldest tap comes first in the weights. Frame 4 gives 1 * 1 + 10 * 3 + 100 * 5 + 0.5 =
    // 531.5; it lies in the second block and reads frames 0 and 2 from the first.
    const std::vector<float> expected { 100.5f, 200.5f, 310.5f, 420.5f, 531.5f, 642.5f };
    EXPECT_EQ (convolve (conv, input, { 4, 2 }), expected);
}

TEST (Conv1D, BlockLengthsDoNotChangeTheResult)
{
    const auto weights = zarvek::test::noise (2 * 2 * 5 + 2, 1, 0.5f);
    // Kernel 5 with dilation 3 looks back 4 * 3 = 12 frames, which is more than a block of 1 or 7,
    // so the history has to survive across several blocks.
    auto run = [&] (const std::vector<int>& blocks, int maxBlock)
    {
        nam::WeightCursor cursor (weights);
        nam::Conv1D conv;
        conv.set_size (1, 1, 5, true, 3, 1);
        conv.set_weights (cursor);
        conv.set_max_buffer_size (maxBlock);
        return convolve (conv, sequence (60, 0.1f), blocks);
    };
    const auto reference = run ({ 60 }, 60);
    EXPECT_LT (zarvek::test::relativeDifference (run (std::vector<int> (60, 1), 1), reference), 1e-6);
    EXPECT_LT (zarvek::test::relativeDifference (run ({ 7, 7, 7, 7, 7, 7, 7, 7, 4 }, 7), reference), 1e-6);

    nam::Conv1D pointwise;
    pointwise.set_size (1, 1, 1, false, 1, 1);
    pointwise.set_max_buffer_size (3);
    // A kernel of one tap needs no earlier frames. Nine frames then pass through a buffer set up
    // for blocks of three.
    EXPECT_EQ (pointwise.input_buffer.get_max_lookback(), 0);
    EXPECT_NO_THROW (convolve (pointwise, sequence (9, 1.0f), { 3, 3, 3 }));
}

TEST (Conv1x1, KeepsNoStateAndAddsItsBias)
{
    const std::vector<float> weights { 1, 2, 3, 4, 5, 6, 0.5f, -0.5f };
    nam::WeightCursor cursor (weights);
    nam::Conv1x1 conv (3, 2, true, 1);
    conv.set_weights (cursor);
    conv.set_max_buffer_size (2);
    Eigen::MatrixXf input (3, 2);
    // The columns are the frames (1, 0, 0) and (0, 1, 0), so each output column shows one weight
    // column plus the bias. The weights are read row by row: frame 0 gives 1 + 0.5 and 4 - 0.5.
    input << 1, 0, 0, 1, 0, 0;
    conv.process (input, 2);
    // Copies the result, since the next call to process writes to conv.output again.
    const Eigen::MatrixXf first = conv.output;
    conv.process (input, 2);
    EXPECT_EQ (first, conv.output);
    EXPECT_EQ (conv.output (0, 0), 1.5f);
    EXPECT_EQ (conv.output (1, 0), 3.5f);
    EXPECT_EQ (conv.output (0, 1), 2.5f);
    EXPECT_EQ (conv.output (1, 1), 4.5f);
}
} // namespace
