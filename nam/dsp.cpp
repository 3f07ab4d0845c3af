/*
 * Gives models their shared base behaviour: channel checks, level metadata, the reset and prewarm
 * sequence, and a default process that passes audio through. A reset stores the host rate and
 * block size, then, if the flag is set, prewarms by feeding silence through the virtual process.
 * That flag starts from a thread-local default, which PrewarmDefaultGuard swaps for the length of
 * a scope, so models constructed inside the scope take the guard's choice.
 */
#include "nam/dsp.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace nam
{
namespace
{
    thread_local bool default_prewarm_on_reset = true;

    // Block length used when a model is prewarmed before anyone sized it.
    constexpr int unsized_prewarm_block = 4096;
} // namespace

bool get_default_prewarm_on_reset() { return default_prewarm_on_reset; }

// The old default is saved in the initializer list, before the body overwrites it, so nested
// guards unwind to the value each one found.
PrewarmDefaultGuard::PrewarmDefaultGuard (bool prewarm) : saved (default_prewarm_on_reset)
{
    default_prewarm_on_reset = prewarm;
}

PrewarmDefaultGuard::~PrewarmDefaultGuard() { default_prewarm_on_reset = saved; }

DSP::DSP (int in_channels_, int out_channels_, double expected_sample_rate_)
    : expected_sample_rate (expected_sample_rate_),
      prewarm_on_reset (default_prewarm_on_reset),
      in_channels (in_channels_),
      out_channels (out_channels_)
{
    if (in_channels <= 0 || out_channels <= 0)
        throw std::runtime_error ("Channel counts must be positive");
    // One table serves both directions, inputs first and outputs after: 1 input and 2 outputs give
    // 3 entries, with outputs starting at index 1. Sizing it here keeps process_in_pieces free of
    // allocation.
    piece_pointers.resize (static_cast<size_t> (in_channels + out_channels));
}

void DSP::copy_metadata_to (DSP& clone) const
{
    clone.has_loudness = has_loudness;
    clone.loudness = loudness;
    clone.has_input_level = has_input_level;
    clone.input_level = input_level;
    clone.has_output_level = has_output_level;
    clone.output_level = output_level;
    clone.prewarm_on_reset = prewarm_on_reset;
}

void DSP::process_in_pieces (float** input, float** output, int num_frames)
{
    float** inputs = piece_pointers.data();
    float** outputs = inputs + in_channels;
    // With max_buffer_size 64 and 150 frames, pieces start at 0, 64 and 128 and hold 64, 64 and 22
    // frames. The size must be positive, or the loop would not advance.
    for (int done = 0; done < num_frames; done += max_buffer_size)
    {
        for (int c = 0; c < in_channels; ++c)
            inputs[c] = input[c] + done;
        for (int c = 0; c < out_channels; ++c)
            outputs[c] = output[c] + done;
        process (inputs, outputs, std::min (max_buffer_size, num_frames - done));
    }
}

void DSP::prewarm()
{
    if (max_buffer_size == 0)
        set_max_buffer_size (unsized_prewarm_block);

    const int samples = prewarm_samples();
    if (samples <= 0)
        return;

    const int block = std::max (max_buffer_size, 1);
    std::vector<std::vector<float>> inputs (static_cast<size_t> (in_channels), std::vector<float> (static_cast<size_t> (block), 0.0f));
    std::vector<std::vector<float>> outputs (static_cast<size_t> (out_channels), std::vector<float> (static_cast<size_t> (block), 0.0f));
    std::vector<float*> input_pointers, output_pointers;
    for (auto& channel : inputs)
        input_pointers.push_back (channel.data());
    for (auto& channel : outputs)
        output_pointers.push_back (channel.data());

    // Runs whole blocks only, so the count rounds up: 5000 samples with a block of 4096 take two
    // passes, 8192 frames.
    for (int done = 0; done < samples; done += block)
        process (input_pointers.data(), output_pointers.data(), block);
}

void DSP::process (float** input, float** output, int num_frames)
{
    if (num_frames <= 0)
        return;
    const int copied = std::min (in_channels, out_channels);
    for (int channel = 0; channel < out_channels; ++channel)
    {
        if (channel < copied)
            std::copy (input[channel], input[channel] + num_frames, output[channel]);
        else
            std::fill (output[channel], output[channel] + num_frames, 0.0f);
    }
}

void DSP::reset (double sample_rate, int max_buffer_size_)
{
    external_sample_rate = sample_rate;
    have_external_sample_rate = true;
    // Must come before prewarm, which takes its block length from max_buffer_size.
    set_max_buffer_size (max_buffer_size_);
    if (prewarm_on_reset)
        prewarm();
}

void DSP::set_loudness (double value)
{
    loudness = value;
    has_loudness = true;
}

void DSP::set_input_level (double value)
{
    input_level = static_cast<float> (value);
    has_input_level = true;
}

void DSP::set_output_level (double value)
{
    output_level = static_cast<float> (value);
    has_output_level = true;
}
} // namespace nam
