#pragma once

#include "nam/wavenet/activations.h"
#include "nam/wavenet/conv1d.h"
#include "nam/wavenet/conv1x1.h"
#include "nam/wavenet/wavenet_params.h"

#include <Eigen/Dense>

#include <cstdint>
#include <memory>

namespace nam::wavenet
{
/** Scales (and optionally shifts) a signal of D rows by values computed from the condition. */
class FiLM
{
public:
    FiLM (int condition_size, int input_dim, bool shift, int groups);

    void set_max_buffer_size (int max_frames);
    /** Writes the modulated first n columns of `input` into `output`. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames);
    void process_inplace (Eigen::Ref<Eigen::MatrixXf> target, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames);

    static void check_shape (int condition_size, int input_dim, bool shift, int groups);
    static std::int64_t weight_count (int condition_size, int input_dim, bool shift, int groups);

    Conv1x1 film;
    Eigen::MatrixXf output;
    bool shift;

private:
    int input_dim;
};

/** The activation of a gated or a blended layer, over the two halves of its
    input column by column, x the first half and s = secondary(second half):
    gated, activation(x) x s; blended, (1 - s) x + s activation(x). */
class PairedActivation
{
public:
    PairedActivation (GatingMode mode, std::shared_ptr<activations::Activation> activation, std::shared_ptr<activations::Activation> secondary,
                      int channels);
    /** `input` has 2 x channels rows; `output` channels rows and may be the input's first rows. */
    void apply (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output);

private:
    GatingMode mode;
    std::shared_ptr<activations::Activation> activation;
    std::shared_ptr<activations::Activation> secondary_activation;
    int channels;
    Eigen::MatrixXf activated; ///< a column's first half, then through the activation
    Eigen::MatrixXf secondary; ///< a column's second half, then through the secondary activation
    Eigen::MatrixXf raw;       ///< blended: a column's first half as it came
};

/** One residual layer of the general WaveNet. */
class Layer
{
public:
    explicit Layer (const LayerParams& params);

    /** Throws whatever the constructor would throw for these parameters, allocating nothing. */
    static void validate (const LayerParams& params);
    static std::int64_t weight_count (const LayerParams& params);

    void set_weights (WeightCursor& weights);
    void set_max_buffer_size (int max_frames);
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames);

    const Eigen::MatrixXf& get_layer_output() const { return layer_output; }
    /** The block the layer array sums into its head accumulator. */
    Eigen::Ref<const Eigen::MatrixXf> get_head_output (int num_frames) const;
    bool get_head_is_pre_activation() const { return head_is_pre_activation; }
    int get_kernel_size() const { return conv.get_kernel_size(); }
    int get_dilation() const { return conv.get_dilation(); }

private:
    int gated_rows() const;
    Eigen::Block<Eigen::MatrixXf> activated (int num_frames);
    void apply_film (const std::unique_ptr<FiLM>& film, Eigen::Ref<Eigen::MatrixXf> target, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames);

    Conv1D conv;
    Conv1x1 input_mixin;
    std::unique_ptr<Conv1x1> layer1x1;
    std::unique_ptr<Conv1x1> head1x1;
    Eigen::MatrixXf pre_activation;
    Eigen::MatrixXf layer_output;
    Eigen::MatrixXf head_output;
    std::shared_ptr<activations::Activation> activation;
    GatingMode gating_mode;
    int bottleneck;
    bool head_is_pre_activation;
    std::unique_ptr<PairedActivation> paired; ///< gated or blended layers only
    std::unique_ptr<FiLM> conv_pre_film;
    std::unique_ptr<FiLM> conv_post_film;
    std::unique_ptr<FiLM> input_mixin_pre_film;
    std::unique_ptr<FiLM> input_mixin_post_film;
    std::unique_ptr<FiLM> activation_pre_film;
    std::unique_ptr<FiLM> activation_post_film;
    std::unique_ptr<FiLM> layer1x1_post_film;
    std::unique_ptr<FiLM> head1x1_post_film;
};
} // namespace nam::wavenet
