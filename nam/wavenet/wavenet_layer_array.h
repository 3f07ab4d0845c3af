#pragma once

#include "nam/wavenet/conv1d.h"
#include "nam/wavenet/conv1x1.h"
#include "nam/wavenet/wavenet_layer.h"
#include "nam/wavenet/wavenet_params.h"

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace nam::wavenet
{
/** A stack of layers with its input rechannel and its head rechannel convolution. */
class LayerArray
{
public:
    explicit LayerArray (const LayerArrayParams& params);

    static void validate (const LayerArrayParams& params);
    static std::int64_t weight_count (const LayerArrayParams& params);

    void set_weights (WeightCursor& weights);
    void set_max_buffer_size (int max_frames);
    /** The first array: its head accumulator must have been cleared by the caller. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames);
    /** Every later array, starting from the preceding array's head output. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input,
                  const Eigen::Ref<const Eigen::MatrixXf>& condition,
                  const Eigen::Ref<const Eigen::MatrixXf>& head_input,
                  int num_frames);

    void clear_head_accumulator() { head_accumulator.setZero(); }
    const Eigen::MatrixXf& get_layer_output() const { return layer_output; }
    const Eigen::MatrixXf& get_head_output() const { return head_rechannel.output; }
    /** Frames of history the array needs: its layers' lookbacks and its head's taps. */
    int receptive_field() const;

private:
    void process_layers (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames);

    Conv1x1 rechannel;
    std::vector<Layer> layers;
    Eigen::MatrixXf layer_output;
    Eigen::MatrixXf head_accumulator;
    Conv1D head_rechannel;
    int head_width;
};

/** The optional post-stack head: convolutions with an activation before each. */
class Head
{
public:
    explicit Head (const HeadParams& params);

    static void validate (const HeadParams& params);
    static std::int64_t weight_count (const HeadParams& params);

    void set_weights (WeightCursor& weights);
    void set_max_buffer_size (int max_frames);
    /** Runs the first n columns of `input` (which it may change) through the convolutions. */
    void process (Eigen::MatrixXf& input, int num_frames);
    const Eigen::MatrixXf& get_output() const { return convs.back().output; }
    int receptive_field() const;

    std::vector<Conv1D> convs;
    std::vector<std::shared_ptr<activations::Activation>> activations;
    int in_channels;
    int out_channels;
};
} // namespace nam::wavenet
