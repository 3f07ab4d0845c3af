#pragma once

#include <Eigen/Dense>

namespace nam
{
/** A linear input history: every block of taps reads contiguous columns, and a rewind
    copies only the `max_lookback` newest columns, at most once every block-size frames. */
class RingBuffer
{
public:
    void reset (int channels, int max_buffer_size);
    void write (const Eigen::Ref<const Eigen::MatrixXf>& input, int num_frames);
    /** n columns, starting `lookback` frames before the block being written. */
    Eigen::Block<Eigen::MatrixXf, Eigen::Dynamic, Eigen::Dynamic, true> read (int num_frames, int lookback);
    void advance (int num_frames) { write_pos += num_frames; }

    void set_max_lookback (int lookback) { max_lookback = lookback; }
    int get_max_lookback() const { return max_lookback; }

private:
    Eigen::MatrixXf storage;
    int write_pos = 0;
    int max_lookback = 0;
    int max_buffer_size = 0;
};
} // namespace nam
