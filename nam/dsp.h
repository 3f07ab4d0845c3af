#pragma once

#include <memory>
#include <vector>

namespace nam
{
/** Base of every runnable model: channel counts, rate facts, level metadata and the
    reset / process protocol. `reset` and `prewarm` allocate; `process` must not. */
class DSP
{
public:
    DSP (int in_channels, int out_channels, double expected_sample_rate);
    virtual ~DSP() = default;

    DSP (const DSP&) = delete;
    DSP& operator= (const DSP&) = delete;

    /** Runs silence through the model until `prewarm_samples` frames have passed. */
    virtual void prewarm();
    /** Copies min(in, out) channels and zero-fills the remaining outputs. */
    virtual void process (float** input, float** output, int num_frames);
    virtual int prewarm_samples() { return 0; }
    virtual void reset (double sample_rate, int max_buffer_size);
    virtual void set_prewarm_on_reset (bool prewarm) { prewarm_on_reset = prewarm; }
    virtual void set_max_buffer_size (int size) { max_buffer_size = size; }
    /** A new, unsized model with the same weights and metadata and its own running state,
        sharing the weights read-only; null for a class that cannot share them. */
    virtual std::unique_ptr<DSP> clone_sharing_weights() const { return nullptr; }

    /** Keeps the running state as it stands, for `return_to_rest_state` (allocates: once
        sized and prewarmed, at rest). False for a class that cannot keep it: the general
        WaveNets, which then keep their memory through a return to rest. */
    virtual bool remember_rest_state() { return false; }
    /** The running state kept by `remember_rest_state` back, exactly: the model plays on
        as it would have from there. Nothing when none was kept. Allocation-free. */
    virtual void return_to_rest_state() {}

    bool get_prewarm_on_reset() const { return prewarm_on_reset; }
    void set_loudness (double value);
    void set_input_level (double value);
    void set_output_level (double value);
    double get_expected_sample_rate() const { return expected_sample_rate; }
    int num_input_channels() const { return in_channels; }
    int num_output_channels() const { return out_channels; }

    bool has_loudness = false;
    double loudness = 0.0;
    double expected_sample_rate;
    bool have_external_sample_rate = false;
    double external_sample_rate = -1.0;
    int max_buffer_size = 0;
    bool prewarm_on_reset;
    int in_channels;
    int out_channels;
    bool has_input_level = false;
    float input_level = 0.0f;
    bool has_output_level = false;
    float output_level = 0.0f;

protected:
    /** Gives a clone this model's rate, level metadata and prewarm flag. */
    void copy_metadata_to (DSP& clone) const;

    /** Runs `process` over a block longer than max_buffer_size in pieces of that size, so a
        long block never resizes (allocates) on the audio thread. */
    void process_in_pieces (float** input, float** output, int num_frames);

private:
    std::vector<float*> piece_pointers;
};

/** The calling thread's default for `prewarm_on_reset` of newly constructed models. */
bool get_default_prewarm_on_reset();

/** Switches the calling thread's prewarm default for its lifetime, restoring it on exit
    (also when the scope is left by an exception). */
class PrewarmDefaultGuard
{
public:
    explicit PrewarmDefaultGuard (bool prewarm);
    ~PrewarmDefaultGuard();

    PrewarmDefaultGuard (const PrewarmDefaultGuard&) = delete;
    PrewarmDefaultGuard& operator= (const PrewarmDefaultGuard&) = delete;

private:
    bool saved;
};
} // namespace nam
