#include "nam/a2_fast.h"

#include "nam/a2_fast_kernels.h"
#include "nam/a2_fast_shape.h"
#include "nam/aligned_buffer.h"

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
        four, so the eight-channel kernels split a block into the same vector runs as
        without the passes. */
    constexpr int pass_frames = 64;

    /** A ring of lookback + pass_frames frames of S floats whose first pass_frames frames
        are repeated after its end, so that a run of up to pass_frames frames starting at
        any ring frame reads without wrapping. */
    template <int S>
    struct HistoryRing
    {
        AlignedFloats frames;
        int size = 0;
        int lookback = 0;
        int write_pos = 0;

        bool is_allocated() const { return ! frames.empty(); }

        void allocate (int lookback_)
        {
            lookback = lookback_;
            size = lookback + pass_frames;
            frames.assign (static_cast<size_t> (size + pass_frames) * S, 0.0f);
            write_pos = lookback;
        }

        void clear()
        {
            std::fill (frames.begin(), frames.end(), 0.0f);
            write_pos = lookback;
        }

        /** Appends n <= pass_frames frames; returns the ring frame of the first. */
        int write (const float* source, int n)
        {
            const int start = write_pos;
            const int before_end = std::min (n, size - start);
            copy_frames (source, start, before_end);
            copy_frames (source + before_end * S, 0, n - before_end);
            write_pos = start + n < size ? start + n : start + n - size;
            return start;
        }

        /** The first of n contiguous frames beginning `back` (at most the lookback) frames
            before ring frame `from`. */
        const float* run (int from, int back) const
        {
            const int at = from >= back ? from - back : from - back + size;
            return frames.data() + static_cast<size_t> (at) * S;
        }

    private:
        void copy_frames (const float* source, int at, int count)
        {
            if (count <= 0)
                return;
            std::memcpy (frames.data() + static_cast<size_t> (at) * S, source, sizeof (float) * static_cast<size_t> (count * S));
            const int mirrored_count = std::min (at + count, pass_frames) - at;
            if (mirrored_count > 0)
                std::memcpy (frames.data() + static_cast<size_t> (at + size) * S, source, sizeof (float) * static_cast<size_t> (mirrored_count * S));
        }
    };

    constexpr int max_kernel_size = 15;

    /** What one dilated layer computes; its vectors hold S stored channels. */
    template <int S>
    struct A2LayerWeights
    {
        int kernel_size = 0;
        int dilation = 0;
        int lookback = 0;
        AlignedFloats conv_weights;
        std::array<float, S> conv_bias {};
        std::array<float, S> mixin_weights {};
        std::array<float, S * S> layer1x1_weights {};
        std::array<float, S> layer1x1_bias {};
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
        static constexpr int S = stored_channels (C);

        A2Weights (const std::vector<float>& weights, const Dilations& dilations)
        {
            const auto& kernels = selected_kernels();
            for (int l = 0; l < a2_layer_count; ++l)
            {
                auto& layer = layers[static_cast<size_t> (l)];
                layer.kernel_size = a2_kernel_sizes[static_cast<size_t> (l)];
                layer.dilation = dilations[static_cast<size_t> (l)];
                layer.lookback = (layer.kernel_size - 1) * layer.dilation;
                layer.conv_weights.assign (static_cast<size_t> (layer.kernel_size * S * S), 0.0f);
                layer.kernel = layer_kernel (kernels, C, layer.kernel_size);
            }
            head = C == 3 ? kernels.head3 : kernels.head8;
            read (weights);

            prewarm_count = a2_head_taps - 1;
            for (const auto& layer : layers)
                prewarm_count += layer.lookback;
        }

        std::array<A2LayerWeights<S>, a2_layer_count> layers;
        std::array<float, S> rechannel_weights {};
        std::array<float, a2_head_taps * S> head_weights {};
        float head_bias = 0.0f;
        float head_scale = 1.0f;
        HeadKernel head = nullptr;
        int prewarm_count = 0;

    private:
        /** Reads the C-channel weight stream into the S-wide stored layout; what lies
            beyond channel C stays zero. */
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
                            layer.conv_weights[static_cast<size_t> (k * S * S + i * S + o)] = reader.next();
                read_vector (layer.conv_bias.data());
                read_vector (layer.mixin_weights.data());
                for (int o = 0; o < C; ++o)
                    for (int i = 0; i < C; ++i)
                        layer.layer1x1_weights[static_cast<size_t> (i * S + o)] = reader.next();
                read_vector (layer.layer1x1_bias.data());
            }

            for (int c = 0; c < C; ++c)
                for (int t = 0; t < a2_head_taps; ++t)
                    head_weights[static_cast<size_t> (t * S + c)] = reader.next();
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
        static constexpr int S = stored_channels (C);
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
            for (size_t l = 0; l < histories.size(); ++l)
                reset_ring (histories[l], weights->layers[l].lookback);
            reset_ring (head_history, a2_head_taps - 1);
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
        static void reset_ring (HistoryRing<S>& ring, int lookback)
        {
            if (ring.is_allocated())
                ring.clear();
            else
                ring.allocate (lookback);
        }

        bool is_steady (const float* in, int n) const
        {
            // The eight-channel model's vector runs only take whole groups of four frames.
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

        /** One pass of n <= pass_frames frames. */
        void run_network (const float* in, float* out, int n)
        {
            const Weights& w = *weights;
            alignas (64) float condition[pass_frames];
            alignas (64) float residual[pass_frames * S];
            alignas (64) float skip_sum[pass_frames * S];
            for (int j = 0; j < n; ++j)
            {
                condition[j] = in[j];
                for (int c = 0; c < S; ++c)
                    residual[j * S + c] = in[j] * w.rechannel_weights[static_cast<size_t> (c)];
            }
            std::fill (skip_sum, skip_sum + n * S, 0.0f);

            const float* taps[max_kernel_size];
            for (size_t l = 0; l < histories.size(); ++l)
            {
                const auto& layer = w.layers[l];
                auto& history = histories[l];
                const int start = history.write (residual, n);
                for (int k = 0; k < layer.kernel_size; ++k)
                    taps[k] = history.run (start, (layer.kernel_size - 1 - k) * layer.dilation);
                layer.kernel (layer.view(), { taps, condition, residual, skip_sum, n });
            }

            const float* head_taps[a2_head_taps];
            const int start = head_history.write (skip_sum, n);
            for (int t = 0; t < a2_head_taps; ++t)
                head_taps[t] = head_history.run (start, a2_head_taps - 1 - t);
            w.head ({ head_taps, w.head_weights.data(), w.head_bias, w.head_scale, out, n });
        }

        std::shared_ptr<const Weights> weights;
        std::array<HistoryRing<S>, a2_layer_count> histories;
        HistoryRing<S> head_history;
        int steady_count = 0;
        float steady_value = 0.0f;
        float steady_output = 0.0f;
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
