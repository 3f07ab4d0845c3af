#pragma once

#include "nam/wavenet/ring_buffer.h"
#include "nam/weight_cursor.h"

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace nam
{
/** A dilated, grouped 1-D convolution with its own input history. Tap kernel_size - 1
    applies to the newest frame, tap k to the frame (kernel_size - 1 - k) x dilation back. */
class Conv1D
{
public:
    void set_size (int in_channels, int out_channels, int kernel_size, bool do_bias, int dilation, int groups);
    void set_weights (WeightCursor& weights);
    void set_max_buffer_size (int max_buffer_size);
    /** Reads the first n columns of `input` (in_channels rows); writes the first n of `output`. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, int num_frames);

    int get_in_channels() const { return in_channels; }
    int get_out_channels() const { return out_channels; }
    int get_kernel_size() const { return kernel_size; }
    int get_dilation() const { return dilation; }

    /** Throws for shapes `set_size` refuses, without allocating anything. */
    static void check_shape (int in_channels, int out_channels, int kernel_size, int groups);
    static std::int64_t weight_count (int in_channels, int out_channels, int kernel_size, bool do_bias, int groups);

    std::vector<Eigen::MatrixXf> weight;
    std::vector<Eigen::VectorXf> depthwise_weight;
    bool is_depthwise = false;
    int channels = 0;
    Eigen::VectorXf bias;
    int dilation = 1;
    int groups = 1;
    RingBuffer input_buffer;
    Eigen::MatrixXf output;
    int max_buffer_size = 0;

private:
    int in_channels = 0;
    int out_channels = 0;
    int kernel_size = 0;
};
} // namespace nam
