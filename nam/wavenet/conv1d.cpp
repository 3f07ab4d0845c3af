/*
 * Computes a dilated, grouped convolution block by block and keeps past input in a ring buffer, so
 * that blocks join without gaps. set_size must come first, because it fixes the shape and the
 * storage layout that set_weights fills and that set_max_buffer_size derives its history length
 * from. process then stores the new block, sums one product per tap, adds the bias and moves the
 * history on.
 */
#include "nam/wavenet/conv1d.h"

#include "nam/wavenet/conv_shape.h"

#include <stdexcept>
#include <string>

namespace nam
{
void Conv1D::check_shape (int in_channels_, int out_channels_, int kernel_size_, int groups_)
{
    check_grouped_shape (in_channels_, out_channels_, groups_, "Conv1D");
    // Zero passes: process then adds no taps and yields just the bias, or silence without one.
    if (kernel_size_ < 0)
        throw std::runtime_error ("Conv1D: kernel_size (" + std::to_string (kernel_size_) + ") must not be negative");
}

std::int64_t Conv1D::weight_count (int in_channels_, int out_channels_, int kernel_size_, bool do_bias, int groups_)
{
    return grouped_weight_count (in_channels_, out_channels_, kernel_size_, do_bias, groups_);
}

void Conv1D::set_size (int in_channels_, int out_channels_, int kernel_size_, bool do_bias, int dilation_, int groups_)
{
    check_shape (in_channels_, out_channels_, kernel_size_, groups_);
    dilation = dilation_;
    groups = groups_;
    in_channels = in_channels_;
    out_channels = out_channels_;
    kernel_size = kernel_size_;

    // With one input and one output per group, each tap is a vector of per-channel gains instead
    // of a mostly zero matrix. 8 in, 8 out, 8 groups qualifies; 8 in, 16 out, 8 groups does not.
    is_depthwise = in_channels == groups && groups == out_channels;
    weight.clear();
    depthwise_weight.clear();
    if (is_depthwise)
    {
        channels = in_channels;
        depthwise_weight.assign (static_cast<size_t> (kernel_size), Eigen::VectorXf::Zero (channels));
    }
    else
    {
        channels = 0;
        weight.assign (static_cast<size_t> (kernel_size), Eigen::MatrixXf::Zero (out_channels, in_channels));
    }

    if (do_bias)
        bias = Eigen::VectorXf::Zero (out_channels);
    else
        bias.resize (0);
}

void Conv1D::set_weights (WeightCursor& weights)
{
    if (is_depthwise)
    {
        for (int c = 0; c < channels; ++c)
            for (auto& tap : depthwise_weight)
                tap (c) = weights.next();
    }
    else
    {
        // The tap index runs fastest in the weight order, then input, output and group. With 4 in,
        // 6 out and 2 groups, group 1 fills rows 3 to 5 of columns 2 to 3; entries outside the
        // blocks keep the zeros from set_size.
        const int out_per_group = out_channels / groups;
        const int in_per_group = in_channels / groups;
        for (int g = 0; g < groups; ++g)
            for (int r = 0; r < out_per_group; ++r)
                for (int i = 0; i < in_per_group; ++i)
                    for (auto& tap : weight)
                        tap (g * out_per_group + r, g * in_per_group + i) = weights.next();
    }
    for (int o = 0; o < bias.size(); ++o)
        bias (o) = weights.next();
}

void Conv1D::set_max_buffer_size (int max_buffer_size_)
{
    max_buffer_size = max_buffer_size_;
    // This is the reach of the oldest tap: kernel 3 with dilation 4 needs 8 frames. It has to
    // precede reset, which sizes the storage from it.
    input_buffer.set_max_lookback (kernel_size > 0 ? (kernel_size - 1) * dilation : 0);
    input_buffer.reset (in_channels, max_buffer_size);
    output = Eigen::MatrixXf::Zero (out_channels, max_buffer_size);
}

void Conv1D::process (const Eigen::Ref<const Eigen::MatrixXf>& input, int num_frames)
{
    input_buffer.write (input, num_frames);
    auto result = output.leftCols (num_frames);
    result.setZero();
    for (int k = 0; k < kernel_size; ++k)
    {
        // Tap 0 reads the oldest frames. For kernel 3 and dilation 4 the lookbacks are 8, 4 and 0.
        const auto taps = input_buffer.read (num_frames, (kernel_size - 1 - k) * dilation);
        if (is_depthwise)
            result.array() += taps.array().colwise() * depthwise_weight[static_cast<size_t> (k)].array();
        else
            result.noalias() += weight[static_cast<size_t> (k)] * taps;
    }
    if (bias.size() > 0)
        result.colwise() += bias;
    // Lookbacks count from the start of the current block, so the position may move only after the
    // last tap is read.
    input_buffer.advance (num_frames);
}
} // namespace nam
