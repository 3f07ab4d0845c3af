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

    int power_of_two_at_least (int value)
    {
        int size = 1;
        while (size < value)
            size *= 2;
        return size;
    }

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

    /** A power-of-two ring of frames of S floats whose first `mirrored` frames are
        repeated after its end, so that a run of up to `mirrored` frames starting at any
        ring frame reads without wrapping. */
    template <int S>
    struct MirroredRing
    {
        AlignedFloats frames;
        int size = 0;
        int mask = 0;
        int write_pos = 0;
        int mirrored = 0;

        void allocate (int max_block, int lookback)
        {
            size = power_of_two_at_least (max_block + lookback);
            mask = size - 1;
            mirrored = max_block;
            frames.assign (static_cast<size_t> (max_block + size) * S, 0.0f);
            write_pos = lookback;
        }

        /** Appends n frames; returns the ring frame of the first. */
        int write (const float* source, int n)
        {
            const int start = write_pos;
            const int before_end = std::min (n, size - start);
            copy_frames (source, start, before_end);
            copy_frames (source + before_end * S, 0, n - before_end);
            write_pos = (start + n) & mask;
            return start;
        }

        /** The first of n contiguous frames beginning `back` frames before ring frame `from`. */
        const float* run (int from, int back) const { return frames.data() + static_cast<size_t> ((from - back) & mask) * S; }

    private:
        void copy_frames (const float* source, int at, int count)
        {
            if (count <= 0)
                return;
            std::memcpy (frames.data() + static_cast<size_t> (at) * S, source, sizeof (float) * static_cast<size_t> (count * S));
            const int mirrored_count = std::min (at + count, mirrored) - at;
            if (mirrored_count > 0)
                std::memcpy (frames.data() + static_cast<size_t> (at + size) * S, source, sizeof (float) * static_cast<size_t> (mirrored_count * S));
        }
    };

    constexpr int max_kernel_size = 15;

    /** One dilated layer; its vectors hold S stored channels. */
    template <int S>
    struct A2Layer
    {
        int kernel_size = 0;
        int dilation = 0;
        int lookback = 0;
        AlignedFloats conv_weights;
        std::array<float, S> conv_bias {};
        std::array<float, S> mixin_weights {};
        std::array<float, S * S> layer1x1_weights {};
        std::array<float, S> layer1x1_bias {};
        MirroredRing<S> history;
        LayerKernel kernel = nullptr;

        LayerWeights weights() const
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

    /** The A2 WaveNet with its channel count and kernel sizes fixed at compile time. */
    template <int C>
    class A2FastModel : public DSP
    {
        static constexpr int S = stored_channels (C);

    public:
        A2FastModel (std::vector<float> weights, double expected_sample_rate, const Dilations& dilations)
            : DSP (1, 1, expected_sample_rate), kernels (selected_kernels())
        {
            for (int l = 0; l < a2_layer_count; ++l)
            {
                auto& layer = layers[static_cast<size_t> (l)];
                layer.kernel_size = a2_kernel_sizes[static_cast<size_t> (l)];
                layer.dilation = dilations[static_cast<size_t> (l)];
                layer.lookback = (layer.kernel_size - 1) * layer.dilation;
                layer.conv_weights.assign (static_cast<size_t> (layer.kernel_size * S * S), 0.0f);
                layer.kernel = layer_kernel (kernels, C, layer.kernel_size);
            }
            read_weights (weights);

            prewarm_count = a2_head_taps - 1;
            for (const auto& layer : layers)
                prewarm_count += layer.lookback;
        }

        int prewarm_samples() override { return prewarm_count; }

        void set_max_buffer_size (int size) override
        {
            DSP::set_max_buffer_size (size);
            steady_count = 0;
            const auto frames = static_cast<size_t> (size);
            residual.assign (frames * S, 0.0f);
            skip_sum.assign (frames * S, 0.0f);
            condition.assign (frames, 0.0f);
            head_out.assign (frames, 0.0f);
            for (auto& layer : layers)
                layer.history.allocate (size, layer.lookback);
            head_history.allocate (size, a2_head_taps - 1);
        }

        void process (float** input, float** output, int n) override
        {
            if (n > max_buffer_size)
                set_max_buffer_size (n);
            if (n <= 0)
                return;

            const float* in = input[0];
            float* out = output[0];

            const bool steady = is_steady (in, n);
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

            run_network (in, n);
            std::copy (head_out.begin(), head_out.begin() + n, out);

            if (steady)
            {
                steady_count = std::min (steady_count + n, prewarm_count + 1);
                steady_output = out[n - 1];
            }
        }

    private:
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

        void run_network (const float* in, int n)
        {
            for (int j = 0; j < n; ++j)
            {
                condition[static_cast<size_t> (j)] = in[j];
                for (int c = 0; c < S; ++c)
                    residual[static_cast<size_t> (j * S + c)] = in[j] * rechannel_weights[static_cast<size_t> (c)];
            }
            std::fill (skip_sum.begin(), skip_sum.begin() + n * S, 0.0f);

            const float* taps[max_kernel_size];
            for (auto& layer : layers)
            {
                const int start = layer.history.write (residual.data(), n);
                for (int k = 0; k < layer.kernel_size; ++k)
                    taps[k] = layer.history.run (start, (layer.kernel_size - 1 - k) * layer.dilation);
                layer.kernel (layer.weights(), { taps, condition.data(), residual.data(), skip_sum.data(), n });
            }

            const float* head_taps[a2_head_taps];
            const int start = head_history.write (skip_sum.data(), n);
            for (int t = 0; t < a2_head_taps; ++t)
                head_taps[t] = head_history.run (start, a2_head_taps - 1 - t);
            const HeadBlock head { head_taps, head_weights.data(), head_bias, head_scale, head_out.data(), n };
            (C == 3 ? kernels.head3 : kernels.head8) (head);
        }

        /** Reads the C-channel weight stream into the S-wide stored layout; what lies
            beyond channel C stays zero. */
        void read_weights (const std::vector<float>& weights)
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

        const Kernels& kernels;
        std::array<A2Layer<S>, a2_layer_count> layers;
        std::array<float, S> rechannel_weights {};
        std::array<float, a2_head_taps * S> head_weights {};
        float head_bias = 0.0f;
        float head_scale = 1.0f;
        MirroredRing<S> head_history;
        AlignedFloats residual;
        AlignedFloats skip_sum;
        AlignedFloats condition;
        AlignedFloats head_out;
        int prewarm_count = 0;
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
