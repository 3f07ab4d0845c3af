/*
 * Mixes the channels of each frame independently of other frames, either by a block-diagonal
 * matrix or, when every group holds one channel, by one gain per channel. The constructor fixes
 * the shape and zeroes the weights, set_weights fills them from the shared cursor, and
 * set_max_buffer_size must provide enough output columns before process runs.
 */
#include "nam/wavenet/conv1x1.h"

#include "nam/wavenet/conv_shape.h"

namespace nam
{
void Conv1x1::check_shape (int in_channels_, int out_channels_, int groups_)
{
    check_grouped_shape (in_channels_, out_channels_, groups_, "Conv1x1");
}

std::int64_t Conv1x1::weight_count (int in_channels_, int out_channels_, bool do_bias_, int groups_)
{
    return grouped_weight_count (in_channels_, out_channels_, 1, do_bias_, groups_);
}

Conv1x1::Conv1x1 (int in_channels_, int out_channels_, bool do_bias_, int groups_)
{
    // Checking first guarantees a positive group count that divides both channel counts, which the
    // divisions in set_weights rely on.
    check_shape (in_channels_, out_channels_, groups_);
    groups = groups_;
    do_bias = do_bias_;
    in_channels = in_channels_;
    out_channels = out_channels_;
    is_depthwise = in_channels == groups && groups == out_channels;
    if (is_depthwise)
    {
        channels = in_channels;
        depthwise_weight = Eigen::VectorXf::Zero (channels);
        weight.resize (0, 0);
    }
    else
    {
        channels = 0;
        weight = Eigen::MatrixXf::Zero (out_channels, in_channels);
    }
    if (do_bias)
        bias = Eigen::VectorXf::Zero (out_channels);
}

void Conv1x1::set_weights (WeightCursor& weights)
{
    if (is_depthwise)
    {
        for (int c = 0; c < channels; ++c)
            depthwise_weight (c) = weights.next();
    }
    else if (weight.size() > 0)
    {
        // Only the diagonal blocks are read from the list. With 4 in, 4 out and 2 groups, group 0
        // fills rows and columns 0 to 1, group 1 fills 2 to 3, and the other 8 entries stay zero.
        const int out_per_group = out_channels / groups;
        const int in_per_group = in_channels / groups;
        for (int g = 0; g < groups; ++g)
            for (int r = 0; r < out_per_group; ++r)
                for (int i = 0; i < in_per_group; ++i)
                    weight (g * out_per_group + r, g * in_per_group + i) = weights.next();
    }
    if (do_bias)
        for (int o = 0; o < out_channels; ++o)
            bias (o) = weights.next();
}

void Conv1x1::set_max_buffer_size (int max_buffer_size)
{
    // The contents are left unset after a resize, since process overwrites the columns it reports.
    if (output.rows() != out_channels || output.cols() != max_buffer_size)
        output.resize (out_channels, max_buffer_size);
}

void Conv1x1::process (const Eigen::Ref<const Eigen::MatrixXf>& input, int num_frames)
{
    // The matrix product is written straight into the output without a temporary, so `input` must
    // not refer to this object's own output.
    auto result = output.leftCols (num_frames);
    if (is_depthwise)
        result = input.leftCols (num_frames).array().colwise() * depthwise_weight.array();
    else
        result.noalias() = weight * input.leftCols (num_frames);
    if (do_bias)
        result.colwise() += bias;
}
} // namespace nam
