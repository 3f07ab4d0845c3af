#include "nam/a2/a2_fast.h"

#include "nam/a2/a2_fast_kernels.h"
#include "nam/a2/a2_fast_shape.h"
#include "nam/a2/aligned_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace nam::wavenet::a2_fast
{
namespace
{
    using Dilations = std::array<int, a2_layer_count>;

    std::uint32_t bits_of (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    /** Reads the weight stream front to back. */
    class WeightReader
    {
    public:
        explicit WeightReader (const std::vector<float>& weights_) : weights (weights_) {}

        float next()
        {
            if (position >= weights.size())
                throw std::runtime_error ("A2FastModel: weight stream exhausted");
            return weights[position++];
        }

        void finish() const
        {
            if (position != weights.size())
                throw std::runtime_error ("A2FastModel: weight stream has " + std::to_string (weights.size() - position) + " trailing bytes");
        }

    private:
        const std::vector<float>& weights;
        size_t position = 0;
    };

    /** Frames the network runs in one pass, whatever the caller's block: the pass's
        working buffers live on the stack and every history ring holds only this much
        beyond its lookback, so no buffer grows with the host's block size. A multiple of
        the kernels' vectors, so a block splits into the same vectors as without the
        passes, and a vector that runs past a pass never reaches the frames its taps read. */
    constexpr int pass_frames = 64;
    static_assert (pass_frames % max_vector_lanes == 0);

    /** Room past the last frame a pass writes: a kernel's last vector may run on. */
    constexpr int spare_frames = max_vector_lanes;

    /** Floats a plane is rounded up to, so that every plane starts on a cache line. */
    constexpr int plane_alignment = 16;

    /** A ring of C-channel frames in C planes, holding lookback + pass_frames frames,
        whose first pass_frames frames are repeated after its end, so that a run of up to
        pass_frames frames starting at any ring frame reads without wrapping. */
    template <int C>
    struct HistoryRing
    {
        AlignedFloats samples;
        int size = 0;
        int stride = 0;
        int lookback = 0;
        int write_pos = 0;

        bool is_allocated() const { return ! samples.empty(); }

        void allocate (int lookback_)
        {
            lookback = lookback_;
            size = lookback + pass_frames;
            const int plane = size + pass_frames + spare_frames;
            stride = (plane + plane_alignment - 1) / plane_alignment * plane_alignment;
            samples.assign (static_cast<size_t> (stride) * C, 0.0f);
            write_pos = lookback;
        }

        void clear()
        {
            std::fill (samples.begin(), samples.end(), 0.0f);
            write_pos = lookback;
        }

        /** Where the next block's first frame is written; its frames follow contiguously,
            possibly past the ring's end. */
        float* next_block() { return frame (write_pos); }

        /** After n <= pass_frames frames were written at `next_block`: moves what lies past
            the end to the ring's start and repeats what lies in the first pass_frames frames
            past the end; returns the ring frame of the block's first frame. */
        int finish_block (int n)
        {
            const int start = write_pos;
            const int wrapped = start + n - size;
            const int repeated_end = std::min (start + n, pass_frames);
            for (int c = 0; c < C; ++c)
            {
                float* plane = samples.data() + static_cast<size_t> (c) * static_cast<size_t> (stride);
                if (wrapped > 0)
                    copy_frames (plane + size, plane, wrapped);
                if (repeated_end > start)
                    copy_frames (plane + start, plane + start + size, repeated_end - start);
            }
            write_pos = wrapped >= 0 ? wrapped : start + n;
            return start;
        }

        /** The first of n contiguous frames beginning `back` (at most the lookback) frames
            before ring frame `from`. */
        const float* run (int from, int back) const { return frame (from >= back ? from - back : from - back + size); }

        /** Channel c of frame j of a block that starts at `block`. */
        float& sample_at (float* block, int j, int c) const { return block[c * stride + j]; }

    private:
        float* frame (int at) { return samples.data() + at; }
        const float* frame (int at) const { return samples.data() + at; }

        static void copy_frames (const float* from, float* to, int count)
        {
            std::memcpy (to, from, sizeof (float) * static_cast<size_t> (count));
        }
    };

    /** A ring as it stood at rest, to be put back exactly. A model that has heard one
        steady input for longer than it remembers holds one value per channel throughout
        what it reads back (its lookback): then those values are kept and the ring is
        filled with them; else a copy of the whole ring. */
    template <int C>
    struct RestingRing
    {
        std::array<float, C> values {};
        AlignedFloats copy;
        int write_pos = 0;

        void keep (const HistoryRing<C>& ring)
        {
            write_pos = ring.write_pos;
            copy.clear();
            for (int c = 0; c < C; ++c)
            {
                const float* plane = ring.samples.data() + static_cast<size_t> (c) * static_cast<size_t> (ring.stride);
                const auto frame = [&] (int back) { return plane[(ring.write_pos - back + ring.size) % ring.size]; };
                values[static_cast<size_t> (c)] = frame (1);
                for (int back = 2; back <= ring.lookback; ++back)
                    if (bits_of (frame (back)) != bits_of (values[static_cast<size_t> (c)]))
                    {
                        copy = ring.samples;
                        return;
                    }
            }
        }

        void restore (HistoryRing<C>& ring) const
        {
            ring.write_pos = write_pos;
            if (! copy.empty())
            {
                std::copy (copy.begin(), copy.end(), ring.samples.begin());
                return;
            }
            for (int c = 0; c < C; ++c)
            {
                float* plane = ring.samples.data() + static_cast<size_t> (c) * static_cast<size_t> (ring.stride);
                std::fill (plane, plane + ring.stride, values[static_cast<size_t> (c)]);
            }
        }
    };

    constexpr int max_kernel_size = 15;

    /** What one dilated layer of C channels computes. */
    template <int C>
    struct A2LayerWeights
    {
        int kernel_size = 0;
        int dilation = 0;
        int lookback = 0;
        AlignedFloats conv_weights;
        std::array<float, C> conv_bias {};
        std::array<float, C> mixin_weights {};
        std::array<float, C * C> layer1x1_weights {};
        std::array<float, C> layer1x1_bias {};
        LayerKernel kernel = nullptr;

        LayerWeights view() const
        {
            return { conv_weights.data(), conv_bias.data(), mixin_weights.data(), layer1x1_weights.data(), layer1x1_bias.data() };
        }
    };

    LayerKernel layer_kernel (const Kernels& kernels, int channels, int kernel_size)
    {
        if (kernel_size == 6)
            return channels == 3 ? kernels.layer3_k6 : kernels.layer8_k6;
        if (kernel_size == 15)
            return channels == 3 ? kernels.layer3_k15 : kernels.layer8_k15;
        throw std::runtime_error ("A2FastModel: unexpected kernel_size " + std::to_string (kernel_size));
    }

    /** Everything of an A2 network that never changes once read: the layers, the head and
        the kernels that run them. Every model loaded from the same file may share it. */
    template <int C>
    struct A2Weights
    {
        A2Weights (const std::vector<float>& weights, const Dilations& dilations)
        {
            const auto& kernels = selected_kernels();
            for (int l = 0; l < a2_layer_count; ++l)
            {
                auto& layer = layers[static_cast<size_t> (l)];
                layer.kernel_size = a2_kernel_sizes[static_cast<size_t> (l)];
                layer.dilation = dilations[static_cast<size_t> (l)];
                layer.lookback = (layer.kernel_size - 1) * layer.dilation;
                layer.conv_weights.assign (static_cast<size_t> (layer.kernel_size * C * C), 0.0f);
                layer.kernel = layer_kernel (kernels, C, layer.kernel_size);
            }
            head = C == 3 ? kernels.head3 : kernels.head8;
            read (weights);

            prewarm_count = a2_head_taps - 1;
            for (const auto& layer : layers)
                prewarm_count += layer.lookback;
        }

        std::array<A2LayerWeights<C>, a2_layer_count> layers;
        std::array<float, C> rechannel_weights {};
        std::array<float, a2_head_taps * C> head_weights {};
        float head_bias = 0.0f;
        float head_scale = 1.0f;
        HeadKernel head = nullptr;
        int prewarm_count = 0;

    private:
        /** Reads the weight stream into the layout the kernels take. */
        void read (const std::vector<float>& weights)
        {
            WeightReader reader (weights);
            auto read_vector = [&] (float* target)
            {
                for (int c = 0; c < C; ++c)
                    target[c] = reader.next();
            };
            read_vector (rechannel_weights.data());

            for (auto& layer : layers)
            {
                const int K = layer.kernel_size;
                for (int o = 0; o < C; ++o)
                    for (int i = 0; i < C; ++i)
                        for (int k = 0; k < K; ++k)
                            layer.conv_weights[static_cast<size_t> (k * C * C + i * C + o)] = reader.next();
                read_vector (layer.conv_bias.data());
                read_vector (layer.mixin_weights.data());
                for (int o = 0; o < C; ++o)
                    for (int i = 0; i < C; ++i)
                        layer.layer1x1_weights[static_cast<size_t> (i * C + o)] = reader.next();
                read_vector (layer.layer1x1_bias.data());
            }

            for (int c = 0; c < C; ++c)
                for (int t = 0; t < a2_head_taps; ++t)
                    head_weights[static_cast<size_t> (t * C + c)] = reader.next();
            head_bias = reader.next();
            head_scale = reader.next();
            reader.finish();
        }
    };

    /** The A2 WaveNet with its channel count and kernel sizes fixed at compile time: the
        running state (histories and the steady-input short cut) over shared weights. */
    template <int C>
    class A2FastModel : public DSP
    {
        using Weights = A2Weights<C>;

    public:
        A2FastModel (std::vector<float> weights, double expected_sample_rate, const Dilations& dilations)
            : A2FastModel (std::make_shared<const Weights> (weights, dilations), expected_sample_rate)
        {
        }

        A2FastModel (std::shared_ptr<const Weights> shared, double expected_sample_rate)
            : DSP (1, 1, expected_sample_rate), weights (std::move (shared))
        {
        }

        int prewarm_samples() override { return weights->prewarm_count; }

        std::unique_ptr<DSP> clone_sharing_weights() const override
        {
            auto clone = std::make_unique<A2FastModel> (weights, expected_sample_rate);
            copy_metadata_to (*clone);
            return clone;
        }

        /** The histories do not depend on the size: the first call allocates them, every
            call clears them. */
        void set_max_buffer_size (int size) override
        {
            DSP::set_max_buffer_size (size);
            steady_count = 0;
            rest.kept = false;
            for (size_t l = 0; l < histories.size(); ++l)
                reset_ring (histories[l], weights->layers[l].lookback);
            reset_ring (head_history, a2_head_taps - 1);
        }

        bool remember_rest_state() override
        {
            if (! head_history.is_allocated())
                return false;
            for (size_t l = 0; l < histories.size(); ++l)
                rest.histories[l].keep (histories[l]);
            rest.head.keep (head_history);
            rest.steady_count = steady_count;
            rest.steady_value = steady_value;
            rest.steady_output = steady_output;
            rest.kept = true;
            return true;
        }

        void return_to_rest_state() override
        {
            if (! rest.kept)
                return;
            for (size_t l = 0; l < histories.size(); ++l)
                rest.histories[l].restore (histories[l]);
            rest.head.restore (head_history);
            steady_count = rest.steady_count;
            steady_value = rest.steady_value;
            steady_output = rest.steady_output;
        }

        void process (float** input, float** output, int n) override
        {
            // Only a model nobody sized allocates here; a sized one takes any block.
            if (! head_history.is_allocated())
                set_max_buffer_size (std::max (n, 1));
            if (n <= 0)
                return;

            const float* in = input[0];
            float* out = output[0];

            const bool steady = is_steady (in, n);
            const int prewarm_count = weights->prewarm_count;
            if (steady)
            {
                if (bits_of (in[0]) != bits_of (steady_value))
                    steady_count = 0;
                steady_value = in[0];
                if (steady_count >= prewarm_count + 1)
                {
                    std::fill (out, out + n, steady_output);
                    return;
                }
            }
            else
            {
                steady_value = in[0];
                steady_count = 0;
            }

            for (int done = 0; done < n; done += pass_frames)
                run_network (in + done, out + done, std::min (pass_frames, n - done));

            if (steady)
            {
                steady_count = std::min (steady_count + n, prewarm_count + 1);
                steady_output = out[n - 1];
            }
        }

    private:
        static void reset_ring (HistoryRing<C>& ring, int lookback)
        {
            if (ring.is_allocated())
                ring.clear();
            else
                ring.allocate (lookback);
        }

        bool is_steady (const float* in, int n) const
        {
            // The eight-channel model takes the short cut only for whole groups of four frames, as it
            // always has: when the short cut engages is part of what the model does.
            if (C == 8 && n % 4 != 0)
                return false;
            if (! std::isfinite (in[0]))
                return false;
            const auto pattern = bits_of (in[0]);
            for (int j = 1; j < n; ++j)
                if (bits_of (in[j]) != pattern)
                    return false;
            return true;
        }

        /** One pass of n <= pass_frames frames. Each layer writes its residual straight
            into the next layer's history and adds its activations into the head's. */
        void run_network (const float* in, float* out, int n)
        {
            const Weights& w = *weights;
            alignas (64) float condition[pass_frames + spare_frames] {};
            std::copy (in, in + n, condition);

            auto& first = histories[0];
            float* residual = first.next_block();
            for (int j = 0; j < n; ++j)
                for (int c = 0; c < C; ++c)
                    first.sample_at (residual, j, c) = in[j] * w.rechannel_weights[static_cast<size_t> (c)];
            int start = first.finish_block (n);

            float* skip_sum = head_history.next_block();
            const float* taps[max_kernel_size];
            for (size_t l = 0; l < histories.size(); ++l)
            {
                const auto& layer = w.layers[l];
                const auto& history = histories[l];
                for (int k = 0; k < layer.kernel_size; ++k)
                    taps[k] = history.run (start, (layer.kernel_size - 1 - k) * layer.dilation);
                auto* next = l + 1 < histories.size() ? &histories[l + 1] : nullptr;
                layer.kernel (layer.view(), { taps, history.stride, condition, next != nullptr ? next->next_block() : nullptr,
                                              next != nullptr ? next->stride : 0, skip_sum, head_history.stride, l == 0, n });
                if (next != nullptr)
                    start = next->finish_block (n);
            }

            alignas (64) float head_out[pass_frames + spare_frames];
            const float* head_taps[a2_head_taps];
            const int head_start = head_history.finish_block (n);
            for (int t = 0; t < a2_head_taps; ++t)
                head_taps[t] = head_history.run (head_start, a2_head_taps - 1 - t);
            w.head ({ head_taps, head_history.stride, w.head_weights.data(), w.head_bias, w.head_scale, head_out, n });
            std::copy (head_out, head_out + n, out);
        }

        std::shared_ptr<const Weights> weights;
        std::array<HistoryRing<C>, a2_layer_count> histories;
        HistoryRing<C> head_history;
        int steady_count = 0;
        float steady_value = 0.0f;
        float steady_output = 0.0f;

        /** The running state remember_rest_state kept. */
        struct
        {
            std::array<RestingRing<C>, a2_layer_count> histories;
            RestingRing<C> head;
            int steady_count = 0;
            float steady_value = 0.0f;
            float steady_output = 0.0f;
            bool kept = false;
        } rest;
    };

    struct A2FastConfig : public ModelConfig
    {
        int channels = 0;
        Dilations dilations = a2_dilations_base;

        std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override
        {
            if (channels == 3)
                return std::make_unique<A2FastModel<3>> (std::move (weights), expected_sample_rate, dilations);
            if (channels == 8)
                return std::make_unique<A2FastModel<8>> (std::move (weights), expected_sample_rate, dilations);
            throw std::runtime_error ("A2FastConfig: unsupported channel count " + std::to_string (channels));
        }
    };
} // namespace

std::unique_ptr<ModelConfig> create_a2_fast_config (const nlohmann::json& config, double)
{
    int channels = 0;
    if (! matches_a2_shape (config, &channels))
        throw std::runtime_error ("create_a2_fast_config: config does not match A2 shape");

    auto fast = std::make_unique<A2FastConfig>();
    fast->channels = channels;
    const auto& dilations = config.at ("layers").at (0).at ("dilations");
    for (size_t i = 0; i < fast->dilations.size(); ++i)
        fast->dilations[i] = dilations.at (i).get<int>();
    return fast;
}

int fast_model_channels (const DSP& model)
{
    if (dynamic_cast<const A2FastModel<3>*> (&model) != nullptr)
        return 3;
    if (dynamic_cast<const A2FastModel<8>*> (&model) != nullptr)
        return 8;
    return 0;
}
} // namespace nam::wavenet::a2_fast
