/*
 * Keeps recent frames in one matrix so that a block and its delayed copies are contiguous column
 * ranges. Each block goes through write, then any reads, then advance.
 */
#include "nam/wavenet/ring_buffer.h"

namespace nam
{
void RingBuffer::reset (int channels, int max_buffer_size_)
{
    max_buffer_size = max_buffer_size_;
    storage = Eigen::MatrixXf::Zero (channels, max_buffer_size + 2 * max_lookback);
    write_pos = max_lookback;
}

void RingBuffer::write (const Eigen::Ref<const Eigen::MatrixXf>& input, int num_frames)
{
    if (write_pos + num_frames > storage.cols())
    {
        // With blocks of at most max_buffer_size frames, a rewind happens only once write_pos
        // exceeds 2 x max_lookback, so the copied ranges cannot overlap.
        if (max_lookback > 0)
            storage.leftCols (max_lookback) = storage.middleCols (write_pos - max_lookback, max_lookback);
        write_pos = max_lookback;
    }
    storage.middleCols (write_pos, num_frames) = input.leftCols (num_frames);
}

Eigen::Block<Eigen::MatrixXf, Eigen::Dynamic, Eigen::Dynamic, true> RingBuffer::read (int num_frames, int lookback)
{
    return storage.middleCols (write_pos - lookback, num_frames);
}
} // namespace nam
