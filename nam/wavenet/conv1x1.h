#pragma once

#include "nam/weight_cursor.h"

#include <Eigen/Dense>

#include <cstdint>

namespace nam
{
/** A pointwise grouped convolution without history. */
class Conv1x1
{
public:
    Conv1x1 (int in_channels, int out_channels, bool do_bias, int groups);

    void set_weights (WeightCursor& weights);
    void set_max_buffer_size (int max_buffer_size);
    /** Reads the first n columns of `input` (in_channels rows); writes the first n of `output`. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, int num_frames);

    int get_in_channels() const { return in_channels; }
    int get_out_channels() const { return out_channels; }

    static void check_shape (int in_channels, int out_channels, int groups);
    static std::int64_t weight_count (int in_channels, int out_channels, bool do_bias, int groups);

    Eigen::MatrixXf weight;
    Eigen::VectorXf depthwise_weight;
    bool is_depthwise = false;
    int channels = 0;
    Eigen::VectorXf bias;
    int groups = 1;
    Eigen::MatrixXf output;
    bool do_bias = false;

private:
    int in_channels = 0;
    int out_channels = 0;
};
} // namespace nam
