/*
 * Declares the model object that runs audio through its layer arrays, and the configuration from
 * which it is built. The configuration carries the shape and the options, while the weights arrive
 * separately when create is called. The condition signal goes through virtual hooks, so a subclass
 * can replace how it is filled or computed. Condition matrices, head input and the prewarm count
 * are state the model keeps between calls.
 */
#pragma once

#include "nam/dsp.h"
#include "nam/model_config.h"
#include "nam/wavenet/wavenet_layer_array.h"
#include "nam/wavenet/wavenet_params.h"

#include <Eigen/Dense>

#include <memory>
#include <optional>
#include <vector>

namespace nam::wavenet
{
/** The general WaveNet: layer arrays, an optional post-stack head and an optional
    condition model that turns the input into the layers' condition. */
class WaveNet : public DSP
{
public:
    WaveNet (int in_channels,
             const std::vector<LayerArrayParams>& layer_array_params,
             float head_scale,
             bool with_head,
             std::optional<HeadParams> head_params,
             std::vector<float> weights,
             std::unique_ptr<DSP> condition_dsp,
             double expected_sample_rate);

    void process (float** input, float** output, int num_frames) override;
    int prewarm_samples() override { return prewarm_count; }
    void set_prewarm_on_reset (bool prewarm) override;
    void set_max_buffer_size (int max_buffer_size) override;

    virtual void process_condition (int num_frames);
    virtual void set_condition_input (float** input, int num_frames);
    virtual int condition_input_channels() const { return in_channels; }

    void set_weights (const std::vector<float>& weights);

private:
    Eigen::MatrixXf condition_input;
    Eigen::MatrixXf condition_output;
    std::unique_ptr<DSP> condition_dsp;
    std::vector<std::vector<float>> condition_in;
    std::vector<std::vector<float>> condition_out;
    std::vector<float*> condition_in_pointers;
    std::vector<float*> condition_out_pointers;
    std::vector<LayerArray> layer_arrays;
    float head_scale;
    std::unique_ptr<Head> head;
    Eigen::MatrixXf head_input;
    int prewarm_count = 0;
};

/** A "WaveNet" file's full configuration; `create` builds one model from it. */
struct WaveNetConfig : public ModelConfig
{
    int in_channels = 1;
    std::vector<LayerArrayParams> layer_arrays;
    float head_scale = 1.0f;
    bool with_head = false;
    // parse_wavenet_params fills this exactly when with_head is true, taking its in_channels from
    // the last layer array's head_size.
    std::optional<HeadParams> head;
    // This sole owner means a configuration cannot be copied. The parser leaves it null when the
    // file has no condition model.
    std::unique_ptr<DSP> condition_dsp;

    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;
};
} // namespace nam::wavenet
