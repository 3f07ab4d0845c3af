/*
 * Runs audio through a chain of layer arrays and an optional head, steered by a condition signal.
 * The constructor checks shapes, history length and weight total before it builds the arrays, then
 * passes one weight cursor through them in order. For each block, process copies the input to
 * condition_input, derives condition_output from it, lets each array hand its layer and head
 * outputs to the next, and scales the last head output on its way out. Buffers are normally sized
 * beforehand by set_max_buffer_size; process does so itself only for a model that never was.
 */
#include "nam/wavenet/wavenet.h"

#include "nam/weight_cursor.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace nam::wavenet
{
namespace
{
    // Longest history a whole model may need, in frames (about 87 s at 48 kHz).
    constexpr std::int64_t max_receptive_field = 1 << 22;

    // Runs while the base class is being initialised, before the constructor body, so the test for
    // an empty list also protects the later calls to back(). If with_head is set but the
    // parameters are missing, this falls back to the last head_size and the constructor body then
    // throws.
    int output_channels (const std::vector<LayerArrayParams>& arrays, bool with_head, const std::optional<HeadParams>& head)
    {
        if (arrays.empty())
            throw std::runtime_error ("WaveNet requires at least one layer array");
        return with_head && head ? head->out_channels : arrays.back().head_size;
    }

    // For example, "WaveNet: input_size of layer array 1 (8) must equal channels of layer array 0
    // (16)".
    std::string shape_message (const std::string& what, int index, int value, const std::string& must_equal, int expected)
    {
        return "WaveNet: " + what + " of layer array " + std::to_string (index) + " (" + std::to_string (value) + ") must equal "
               + must_equal + " (" + std::to_string (expected) + ")";
    }

    /** The shapes the processing relies on between arrays, with the condition and with
        the model input; a mismatch would read or write past a signal's rows. */
    void check_array_shapes (const std::vector<LayerArrayParams>& arrays, size_t i, int in_channels, bool has_condition_dsp)
    {
        const auto& array = arrays[i];
        const int index = static_cast<int> (i);
        // The first array takes the model input itself as its layer input; each later one takes
        // the layer output of its predecessor.
        if (i == 0 && array.input_size != in_channels)
            throw std::runtime_error (shape_message ("input_size", index, array.input_size, "the model's in_channels", in_channels));
        if (i > 0 && array.input_size != arrays[i - 1].channels)
            throw std::runtime_error (shape_message ("input_size", index, array.input_size, "channels of layer array " + std::to_string (i - 1),
                                                     arrays[i - 1].channels));
        // The previous array's head output is passed on as this array's head signal, so their row
        // counts must agree.
        if (i > 0 && array.head_width() != arrays[i - 1].head_size)
            throw std::runtime_error (shape_message ("head width", index, array.head_width(), "head_size of layer array " + std::to_string (i - 1),
                                                     arrays[i - 1].head_size));
        // Without a condition DSP, process_condition copies the input unchanged, so the condition
        // has exactly in_channels rows.
        if (! has_condition_dsp && array.condition_size != in_channels)
            throw std::runtime_error (shape_message ("condition_size", index, array.condition_size, "in_channels without a condition DSP", in_channels));
    }

    // Counts the past frames one array needs besides the current one. Each layer adds (kernel - 1)
    // x dilation: kernels of 3 with dilations 1, 2, 4 and 8 give 2 + 4 + 8 + 16 = 30, and a head
    // kernel of 1 adds nothing. kernel_sizes must have an entry for every dilation.
    std::int64_t receptive_field (const LayerArrayParams& array)
    {
        std::int64_t frames = array.head_kernel_size - 1;
        for (size_t l = 0; l < array.dilations.size(); ++l)
            frames += static_cast<std::int64_t> (array.kernel_sizes[l] - 1) * array.dilations[l];
        return frames;
    }
} // namespace

WaveNet::WaveNet (int in_channels_,
                  const std::vector<LayerArrayParams>& layer_array_params,
                  float head_scale_,
                  bool with_head,
                  std::optional<HeadParams> head_params,
                  std::vector<float> weights,
                  std::unique_ptr<DSP> condition_dsp_,
                  double expected_sample_rate_)
    : DSP (in_channels_, output_channels (layer_array_params, with_head, head_params), expected_sample_rate_),
      condition_dsp (std::move (condition_dsp_)),
      head_scale (head_scale_)
{
    // The member is tested because the parameter was already moved from in the initialiser list.
    if (condition_dsp && condition_dsp->num_input_channels() != in_channels)
    {
        std::ostringstream message;
        message << "input channels of WaveNet (" << in_channels << ") don't match input channels of condition DSP ("
                << condition_dsp->num_input_channels() << "!\n";
        throw std::runtime_error (message.str());
    }

    const int last_head_size = layer_array_params.back().head_size;
    if (with_head)
    {
        if (! head_params)
            throw std::runtime_error ("WaveNet: with_head is true but head configuration is missing");
        // process takes as many rows of the last head output as the head has inputs, so the two
        // sizes must match.
        if (head_params->in_channels != last_head_size)
            throw std::runtime_error ("WaveNet head in_channels (" + std::to_string (head_params->in_channels)
                                      + ") must match last layer array head_size (" + std::to_string (last_head_size) + ")");
        Head::validate (*head_params);
    }
    else if (head_params)
        throw std::runtime_error ("WaveNet: head configuration provided but with_head is false");

    std::int64_t required_weights = 1; // the head scale
    // The condition DSP runs ahead of the arrays, so its warm-up length adds to theirs. The sums
    // are 64-bit, so that large kernels and dilations reach the limit check below instead of
    // wrapping.
    std::int64_t total_receptive_field = condition_dsp ? condition_dsp->prewarm_samples() : 0;
    for (size_t i = 0; i < layer_array_params.size(); ++i)
    {
        const auto& array = layer_array_params[i];
        // Every array receives the same condition signal, so each one must expect the width that
        // the condition DSP delivers.
        if (condition_dsp && condition_dsp->num_output_channels() != array.condition_size)
        {
            std::ostringstream message;
            message << "condition_size of layer " << i << " (" << array.condition_size << ") doesn't match output channels of condition DSP ("
                    << condition_dsp->num_output_channels() << "!\n";
            throw std::runtime_error (message.str());
        }
        // Validation comes before the weight count and the receptive field, which both compute
        // with these parameters.
        LayerArray::validate (array);
        // This comes on top of the input_size and head width rules: an array after the first must
        // also have as many channels as the preceding head_size.
        if (i > 0 && array.channels != layer_array_params[i - 1].head_size)
        {
            std::ostringstream message;
            message << "channels of layer " << i << " (" << array.channels << ") doesn't match head_size of preceding layer ("
                    << layer_array_params[i - 1].head_size << "!\n";
            throw std::runtime_error (message.str());
        }
        check_array_shapes (layer_array_params, i, in_channels, condition_dsp != nullptr);
        required_weights += LayerArray::weight_count (array);
        total_receptive_field += receptive_field (array);
    }
    if (with_head)
    {
        required_weights += Head::weight_count (*head_params);
        for (const int kernel_size : head_params->kernel_sizes)
            total_receptive_field += kernel_size - 1;
    }
    // Checked before the arrays are built, because history buffers grow with kernel size and
    // dilation.
    if (total_receptive_field > max_receptive_field)
        throw std::runtime_error ("WaveNet: receptive field of " + std::to_string (total_receptive_field) + " frames exceeds the supported "
                                  + std::to_string (max_receptive_field));

    // Refuse a short weight list before allocating a model it cannot fill.
    if (static_cast<std::int64_t> (weights.size()) < required_weights)
        throw std::runtime_error (too_few_weights_message (weights.size()));

    if (with_head)
        head = std::make_unique<Head> (*head_params);
    layer_arrays.reserve (layer_array_params.size());
    for (const auto& array : layer_array_params)
        layer_arrays.emplace_back (array);

    // The last weight replaces the head_scale_ argument, so the argument has no effect on a
    // finished model.
    set_weights (weights);

    // A model without a condition DSP starts from 1, otherwise from the warm-up length of that
    // DSP. If the arrays then report 30 and the head 4, the count is 35 without a condition DSP.
    prewarm_count = condition_dsp ? condition_dsp->prewarm_samples() : 1;
    for (const auto& array : layer_arrays)
        prewarm_count += array.receptive_field();
    if (head)
        prewarm_count += head->receptive_field();
}

// The flat list holds the arrays in processing order, then the head if there is one, then a single
// head scale. Changing the order of these reads would still consume the same number of weights but
// put them in the wrong places.
void WaveNet::set_weights (const std::vector<float>& weights)
{
    WeightCursor cursor (weights);
    for (auto& array : layer_arrays)
        array.set_weights (cursor);
    if (head)
        head->set_weights (cursor);
    head_scale = cursor.next();
    // The constructor has already refused lists that are too short; this catches a surplus. With
    // 998 weights consumed out of 1000, it throws.
    if (cursor.consumed() != cursor.provided())
        throw std::runtime_error ("Weight mismatch: assigned " + std::to_string (cursor.consumed()) + " weights, but "
                                  + std::to_string (cursor.provided()) + " were provided.");
}

// The nested condition DSP gets the same setting, so that both follow one policy on reset.
void WaveNet::set_prewarm_on_reset (bool prewarm)
{
    DSP::set_prewarm_on_reset (prewarm);
    if (condition_dsp)
        condition_dsp->set_prewarm_on_reset (prewarm);
}

// Resizes every buffer that depends on the block size, here and in the nested objects. The
// matrices keep no defined contents, since process writes the columns it uses before reading them.
void WaveNet::set_max_buffer_size (int size)
{
    DSP::set_max_buffer_size (size);
    condition_input.resize (condition_input_channels(), size);
    if (condition_dsp)
    {
        condition_dsp->set_max_buffer_size (size);
        const int outputs = condition_dsp->num_output_channels();
        condition_output.resize (outputs, size);
        condition_in.resize (static_cast<size_t> (condition_input_channels()));
        condition_out.resize (static_cast<size_t> (outputs));
        // Resizing a channel may move its samples, so the pointer lists are rebuilt, each pointer
        // being taken only after its channel has its final size.
        condition_in_pointers.clear();
        condition_out_pointers.clear();
        for (auto& channel : condition_in)
        {
            channel.resize (static_cast<size_t> (size));
            condition_in_pointers.push_back (channel.data());
        }
        for (auto& channel : condition_out)
        {
            channel.resize (static_cast<size_t> (size));
            condition_out_pointers.push_back (channel.data());
        }
    }
    else
        condition_output.resize (condition_input_channels(), size);

    for (auto& array : layer_arrays)
        array.set_max_buffer_size (size);
    if (head)
    {
        head->set_max_buffer_size (size);
        head_input.resize (head->in_channels, size);
    }
}

// Turns separate channel arrays into a matrix with one row per channel and one column per frame.
// The result serves both as the first array's layer input and as the source of the condition.
void WaveNet::set_condition_input (float** input, int num_frames)
{
    for (int c = 0; c < in_channels; ++c)
        for (int t = 0; t < num_frames; ++t)
            condition_input (c, t) = input[c][t];
}

void WaveNet::process_condition (int num_frames)
{
    if (! condition_dsp)
    {
        // Copying lets the arrays read condition_output in either case, whether a condition DSP
        // exists or not.
        condition_output.leftCols (num_frames) = condition_input.leftCols (num_frames);
        return;
    }
    // The condition DSP takes one pointer per channel, whereas the matrix stores the channels of a
    // frame side by side, so the samples are copied out before the call and back in after it.
    for (int c = 0; c < condition_input_channels(); ++c)
        for (int t = 0; t < num_frames; ++t)
            condition_in[static_cast<size_t> (c)][static_cast<size_t> (t)] = condition_input (c, t);
    condition_dsp->process (condition_in_pointers.data(), condition_out_pointers.data(), num_frames);
    for (int c = 0; c < condition_dsp->num_output_channels(); ++c)
        for (int t = 0; t < num_frames; ++t)
            condition_output (c, t) = condition_out[static_cast<size_t> (c)][static_cast<size_t> (t)];
}

void WaveNet::process (float** input, float** output, int num_frames)
{
    // A longer block than prepared for runs in pieces of the prepared size; only a model
    // that was never sized is sized for the block it is handed.
    if (num_frames > max_buffer_size && max_buffer_size > 0)
    {
        process_in_pieces (input, output, num_frames);
        return;
    }
    // Reached only while no size has been set. Sizing allocates memory, so callers who need steady
    // timing should set the size before the first block.
    if (num_frames > max_buffer_size)
        set_max_buffer_size (num_frames);
    if (num_frames <= 0)
        return;

    // The input must be copied before the condition is derived from it, and both must be ready
    // before the first array runs.
    set_condition_input (input, num_frames);
    process_condition (num_frames);

    for (size_t i = 0; i < layer_arrays.size(); ++i)
    {
        if (i == 0)
        {
            // The first array has no predecessor to supply a head signal, so its accumulator is
            // cleared for each block; otherwise sums from the previous block could carry over.
            // Later arrays start from the head output of the array before them, which is why the
            // order of the loop matters.
            layer_arrays[0].clear_head_accumulator();
            layer_arrays[0].process (condition_input, condition_output, num_frames);
        }
        else
            layer_arrays[i].process (layer_arrays[i - 1].get_layer_output(), condition_output, layer_arrays[i - 1].get_head_output(), num_frames);
    }

    const auto& last_head = layer_arrays.back().get_head_output();
    if (head)
    {
        // With a head, the scale is applied to its input rather than to its result. The two are
        // not interchangeable if the head is nonlinear.
        head_input.leftCols (num_frames) = head_scale * last_head.topRows (head->in_channels).leftCols (num_frames);
        head->process (head_input, num_frames);
        const auto& result = head->get_output();
        for (int c = 0; c < out_channels; ++c)
            for (int t = 0; t < num_frames; ++t)
                output[c][t] = result (c, t);
        return;
    }
    // Without a head, out_channels was set from the last array's head_size, so each output channel
    // has its own row here.
    for (int c = 0; c < out_channels; ++c)
        for (int t = 0; t < num_frames; ++t)
            output[c][t] = head_scale * last_head (c, t);
}

// Hands the head parameters, the weights and the condition DSP over to the new model, which owns
// them from then on. The layer array list is only read, so it stays intact in the config.
std::unique_ptr<DSP> WaveNetConfig::create (std::vector<float> weights, double expected_sample_rate)
{
    // Moving leaves `head` engaged but emptied: a config builds one model.
    auto head_params = std::move (head);
    return std::make_unique<WaveNet> (in_channels, layer_arrays, head_scale, with_head, std::move (head_params), std::move (weights),
                                      std::move (condition_dsp), expected_sample_rate);
}
} // namespace nam::wavenet
