/*
 * Runs blocks of frames, held as matrix columns, through a stack of layers and, in a second class,
 * through a closing chain of convolutions. In LayerArray one signal passes from layer to layer
 * while a running sum gathers their head outputs; the head convolution then filters that sum.
 * Weights and buffer size must be set before processing, and a block may not be longer than that
 * size. Validation, weight counting and construction walk the same convolutions, so a change of
 * shape in one must be repeated in the others.
 */
#include "nam/wavenet/wavenet_layer_array.h"

#include <stdexcept>

namespace nam::wavenet
{
void LayerArray::validate (const LayerArrayParams& params)
{
    Conv1x1::check_shape (params.input_size, params.channels, 1);
    Conv1D::check_shape (params.head_width(), params.head_size, params.head_kernel_size, 1);
    for (size_t i = 0; i < params.dilations.size(); ++i)
        Layer::validate (params.layer (i));
}

std::int64_t LayerArray::weight_count (const LayerArrayParams& params)
{
    std::int64_t count = Conv1x1::weight_count (params.input_size, params.channels, false, 1);
    for (size_t i = 0; i < params.dilations.size(); ++i)
        count += Layer::weight_count (params.layer (i));
    return count + Conv1D::weight_count (params.head_width(), params.head_size, params.head_kernel_size, params.head_bias, 1);
}

// Checks everything before the first member allocates (see Layer).
LayerArray::LayerArray (const LayerArrayParams& params)
    : rechannel ((validate (params), params.input_size), params.channels, false, 1), head_width (params.head_width())
{
    head_rechannel.set_size (head_width, params.head_size, params.head_kernel_size, params.head_bias, 1, 1);
    layers.reserve (params.dilations.size());
    for (size_t i = 0; i < params.dilations.size(); ++i)
        layers.emplace_back (params.layer (i));
}

void LayerArray::set_weights (WeightCursor& weights)
{
    // The cursor only moves forward, so this order is the layout of the weight list: rechannel,
    // layers from first to last, head convolution. Swapping two steps would load values into the
    // wrong part.
    rechannel.set_weights (weights);
    for (auto& layer : layers)
        layer.set_weights (weights);
    head_rechannel.set_weights (weights);
}

void LayerArray::set_max_buffer_size (int max_frames)
{
    rechannel.set_max_buffer_size (max_frames);
    head_rechannel.set_max_buffer_size (max_frames);
    for (auto& layer : layers)
        layer.set_max_buffer_size (max_frames);
    // resize leaves the values unset, which is enough because process_layers assigns the columns
    // it uses. The accumulator is zeroed instead, since layers add to what it already holds.
    layer_output.resize (rechannel.get_out_channels(), max_frames);
    head_accumulator = Eigen::MatrixXf::Zero (head_width, max_frames);
}

void LayerArray::process (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames)
{
    process_layers (input, condition, num_frames);
}

void LayerArray::process (const Eigen::Ref<const Eigen::MatrixXf>& input,
                          const Eigen::Ref<const Eigen::MatrixXf>& condition,
                          const Eigen::Ref<const Eigen::MatrixXf>& head_input,
                          int num_frames)
{
    // Assigning these columns takes the place of the clearing the other overload relies on.
    // head_input must have head_width rows.
    head_accumulator.leftCols (num_frames) = head_input.leftCols (num_frames);
    process_layers (input, condition, num_frames);
}

void LayerArray::process_layers (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n)
{
    rechannel.process (input, n);
    // Follows the newest signal by pointer, so nothing is copied between layers.
    const Eigen::MatrixXf* layer_input = &rechannel.output;
    for (auto& layer : layers)
    {
        layer.process (*layer_input, condition, n);
        head_accumulator.leftCols (n) += layer.get_head_output (n);
        layer_input = &layer.get_layer_output();
    }
    // After the loop the pointer is at the last layer's output, which is kept here for
    // get_layer_output.
    layer_output.leftCols (n) = layer_input->leftCols (n);
    // Must follow the loop, because it reads the finished sum of the head outputs.
    head_rechannel.process (head_accumulator, n);
}

int LayerArray::receptive_field() const
{
    // A kernel of k taps reaches k - 1 steps back, each step being one dilation long. With a head
    // kernel of 1 and three layers of kernel 3 at dilations 1, 2 and 4, the result is 0 + 2 + 4 +
    // 8 = 14, not counting the current frame.
    int frames = head_rechannel.get_kernel_size() - 1;
    for (const auto& layer : layers)
        frames += (layer.get_kernel_size() - 1) * layer.get_dilation();
    return frames;
}

void Head::validate (const HeadParams& params)
{
    // get_output takes the last convolution's output, so there must be at least one.
    if (params.kernel_sizes.empty())
        throw std::runtime_error ("WaveNet Head: kernel_sizes must be non-empty");
    const size_t count = params.kernel_sizes.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (params.kernel_sizes[i] < 1)
            throw std::runtime_error ("WaveNet Head: kernel_sizes entries must be >= 1");
        if (activations::get_activation (params.activation) == nullptr)
            throw std::runtime_error ("WaveNet Head: unsupported activation for post-stack head");
        // The activation runs on a convolution's input, so its slopes are checked against the
        // input rows. For 8 in, 4 channels, 1 out and three kernels the shapes are 8 to 4, 4 to 4,
        // 4 to 1; a single kernel goes from 8 straight to 1.
        const int in = i == 0 ? params.in_channels : params.channels;
        activations::check_slopes_cover_rows (params.activation, in, "WaveNet Head");
        Conv1D::check_shape (in, i + 1 == count ? params.out_channels : params.channels, params.kernel_sizes[i], 1);
    }
}

std::int64_t Head::weight_count (const HeadParams& params)
{
    std::int64_t count = 0;
    const size_t convs = params.kernel_sizes.size();
    for (size_t i = 0; i < convs; ++i)
        count += Conv1D::weight_count (i == 0 ? params.in_channels : params.channels, i + 1 == convs ? params.out_channels : params.channels,
                                       params.kernel_sizes[i], true, 1);
    return count;
}

Head::Head (const HeadParams& params) : in_channels (params.in_channels), out_channels (params.out_channels)
{
    validate (params);
    const size_t count = params.kernel_sizes.size();
    convs.resize (count);
    for (size_t i = 0; i < count; ++i)
    {
        activations.push_back (activations::get_activation (params.activation));
        convs[i].set_size (i == 0 ? params.in_channels : params.channels, i + 1 == count ? params.out_channels : params.channels,
                           params.kernel_sizes[i], true, 1, 1);
    }
}

void Head::set_weights (WeightCursor& weights)
{
    for (auto& conv : convs)
        conv.set_weights (weights);
}

void Head::set_max_buffer_size (int max_frames)
{
    for (auto& conv : convs)
        conv.set_max_buffer_size (max_frames);
}

void Head::process (Eigen::MatrixXf& input, int num_frames)
{
    Eigen::MatrixXf* conv_input = &input;
    for (size_t i = 0; i < convs.size(); ++i)
    {
        // Works in place: columns are contiguous, so 4 channels and 64 frames are the first 256
        // values. This also overwrites the preceding convolution's output, while the last one's
        // stays without activation.
        activations[i]->apply (conv_input->data(), static_cast<long> (convs[i].get_in_channels()) * num_frames);
        convs[i].process (*conv_input, num_frames);
        conv_input = &convs[i].output;
    }
}

int Head::receptive_field() const
{
    int frames = 0;
    for (const auto& conv : convs)
        frames += conv.get_kernel_size() - 1;
    return frames;
}
} // namespace nam::wavenet
