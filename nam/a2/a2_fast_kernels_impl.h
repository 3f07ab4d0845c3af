// The fixed-shape A2 steps, compiled once per instruction set: each including source
// file builds them with its own compiler flags into its own unnamed namespace, so the
// builds never share a symbol. Uses no standard-library templates for that reason.
#pragma once

#include "nam/a2/a2_fast_kernels.h"

// The vector helpers are internal to each build, so their calling convention, which
// differs with and without AVX, never crosses between the builds.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace nam::wavenet::a2_fast
{
namespace
{
    /** Lanes consecutive frames of one channel. */
    template <int Lanes>
    struct VectorOf
    {
        typedef float type __attribute__ ((vector_size (Lanes * sizeof (float))));
    };
    template <int Lanes>
    using Vec = typename VectorOf<Lanes>::type;

    constexpr float leaky_slope = 0.01f;
    constexpr int head_taps = 16;

    /** How each build cuts the work: the lanes of its vectors, the vectors of frames
        computed together, whose sums share every weight it broadcasts, and the output
        channels summed together over the taps. Enough independent sums to hide the
        multiply-add latency, few enough that sums, inputs and a weight stay in the
        registers. */
    struct LayerShape
    {
        int lanes;
        int vectors;
        int outputs;
    };

    /** The head's: the lanes, the vectors of frames the three-channel head sums together
        and the channels the eight-channel head sums together. */
    struct HeadShape
    {
        int lanes;
        int vectors;
        int channels;
    };

#if defined(__AVX512F__)
    // Thirty-two registers of sixteen lanes: the eight channels' 16 sums over two
    // vectors, the three channels' 12 over four (one pass).
    constexpr LayerShape shape8 { 16, 2, 8 };
    constexpr LayerShape shape3 { 16, 4, 3 };
    constexpr HeadShape head_shape { 16, 4, 8 };
#elif defined(__AVX2__)
    // Sixteen registers of eight lanes: half the eight channels at a time over two vectors.
    constexpr LayerShape shape8 { 8, 2, 4 };
    constexpr LayerShape shape3 { 8, 3, 3 };
    constexpr HeadShape head_shape { 8, 2, 4 };
#else
    // Sixteen registers of four lanes.
    constexpr LayerShape shape8 { 4, 1, 8 };
    constexpr LayerShape shape3 { 4, 3, 3 };
    constexpr HeadShape head_shape { 4, 2, 4 };
#endif
    static_assert (shape8.lanes <= max_vector_lanes && shape3.lanes <= max_vector_lanes && head_shape.lanes <= max_vector_lanes);

    template <int Lanes>
    inline Vec<Lanes> load (const float* p)
    {
        Vec<Lanes> v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    template <int Lanes>
    inline void store (float* p, Vec<Lanes> v)
    {
        __builtin_memcpy (p, &v, sizeof (v));
    }

    /** The value in every lane. Subtracting zero keeps every value as it is, -0.0 too,
        so the compiler makes it a plain broadcast (adding zero would need an add). */
    template <int Lanes>
    inline Vec<Lanes> splat (float value)
    {
        return value - Vec<Lanes> {};
    }

    /** z for z >= 0, else z x slope; NaN stays NaN and -0.0 stays -0.0. */
    template <int Lanes>
    inline Vec<Lanes> leaky (Vec<Lanes> z)
    {
        const Vec<Lanes> scaled = z * leaky_slope;
        return z > scaled ? z : scaled;
    }

    /** V vectors of frames from frame j, weight-stationary: each weight is broadcast
        once and multiplied into all V vectors. The taps are summed G output channels at
        a time, each sum from the bias through the taps and input channels in order;
        then the condition mixin and the activation, the skip sum and the layer 1x1.
        Weights and block come by value: no store to a signal can then change them, so
        their pointers stay in registers instead of being read again after each store. */
    template <int C, int K, int Lanes, int V, int G>
    inline void planar_frames (const LayerWeights w, const LayerBlock block, int j)
    {
        static_assert (C % G == 0, "output channels go in equal groups");
        using V_t = Vec<Lanes>;
        V_t a[C][V];
        for (int first = 0; first < C; first += G)
        {
            V_t sum[G][V];
            for (int g = 0; g < G; ++g)
                for (int v = 0; v < V; ++v)
                    sum[g][v] = splat<Lanes> (w.conv_bias[first + g]);

            for (int k = 0; k < K; ++k)
            {
                const float* tap = block.taps[k] + j;
                const float* tap_weights = w.conv + k * C * C + first;
                for (int i = 0; i < C; ++i)
                {
                    V_t x[V];
                    for (int v = 0; v < V; ++v)
                        x[v] = load<Lanes> (tap + i * block.tap_stride + v * Lanes);
                    for (int g = 0; g < G; ++g)
                    {
                        const V_t weight = splat<Lanes> (tap_weights[i * C + g]);
                        for (int v = 0; v < V; ++v)
                            sum[g][v] += weight * x[v];
                    }
                }
            }

            for (int v = 0; v < V; ++v)
            {
                const int at = j + v * Lanes;
                const V_t condition = load<Lanes> (block.condition + at);
                for (int g = 0; g < G; ++g)
                {
                    const int o = first + g;
                    a[o][v] = leaky<Lanes> (sum[g][v] + splat<Lanes> (w.mixin[o]) * condition);
                    float* skip = block.skip_sum + o * block.skip_stride + at;
                    store<Lanes> (skip, block.skip_starts ? a[o][v] : load<Lanes> (skip) + a[o][v]);
                }
            }
        }
        if (block.residual_out == nullptr)
            return;

        const float* residual_in = block.taps[K - 1] + j;
        for (int o = 0; o < C; ++o)
        {
            V_t mixed[V];
            for (int v = 0; v < V; ++v)
                mixed[v] = splat<Lanes> (w.layer1x1_bias[o]);
            for (int i = 0; i < C; ++i)
            {
                const V_t weight = splat<Lanes> (w.layer1x1[i * C + o]);
                for (int v = 0; v < V; ++v)
                    mixed[v] += weight * a[i][v];
            }
            for (int v = 0; v < V; ++v)
            {
                const int at = v * Lanes;
                store<Lanes> (block.residual_out + o * block.residual_out_stride + j + at,
                              load<Lanes> (residual_in + o * block.tap_stride + at) + mixed[v]);
            }
        }
    }

    template <int C, int K, int Lanes, int V, int G>
    void planar_layer (const LayerWeights& w, const LayerBlock& block)
    {
        int j = 0;
        for (; j + V * Lanes <= block.frames; j += V * Lanes)
            planar_frames<C, K, Lanes, V, G> (w, block, j);
        // The last vector may run past the block: its surplus lanes are later frames,
        // which nothing reads before they are written again.
        for (; j < block.frames; j += Lanes)
            planar_frames<C, K, Lanes, 1, G> (w, block, j);
    }

    /** The head over V vectors of frames from frame j, each summed over taps and
        channels together in even and odd taps: 2 V independent sums. The block comes by
        value, as the layers' do. */
    template <int C, int Lanes, int V>
    inline void planar_head_frames (const HeadBlock block, int j)
    {
        using V_t = Vec<Lanes>;
        V_t even[V] {}, odd[V] {};
        for (int t = 0; t < head_taps; t += 2)
            for (int c = 0; c < C; ++c)
            {
                const V_t even_weight = splat<Lanes> (block.weights[t * C + c]);
                const V_t odd_weight = splat<Lanes> (block.weights[(t + 1) * C + c]);
                for (int v = 0; v < V; ++v)
                {
                    even[v] += even_weight * load<Lanes> (block.taps[t] + c * block.tap_stride + j + v * Lanes);
                    odd[v] += odd_weight * load<Lanes> (block.taps[t + 1] + c * block.tap_stride + j + v * Lanes);
                }
            }
        for (int v = 0; v < V; ++v)
            store<Lanes> (block.output + j + v * Lanes, (splat<Lanes> (block.bias) + (even[v] + odd[v])) * block.scale);
    }

    template <int C, int Lanes, int V>
    void planar_head (const HeadBlock& block)
    {
        int j = 0;
        for (; j + V * Lanes <= block.frames; j += V * Lanes)
            planar_head_frames<C, Lanes, V> (block, j);
        for (; j < block.frames; j += Lanes)
            planar_head_frames<C, Lanes, 1> (block, j);
    }

    /** The head summed per channel over even and odd taps, then over the channels in
        order, G channels at a time: 2 G independent sums per vector of frames. */
    template <int C, int Lanes, int G>
    void channel_head (const HeadBlock& block)
    {
        static_assert (C % G == 0, "channels go in equal groups");
        using V_t = Vec<Lanes>;
        for (int j = 0; j < block.frames; j += Lanes)
        {
            V_t sum {};
            for (int first = 0; first < C; first += G)
            {
                V_t even[G] {}, odd[G] {};
                for (int t = 0; t < head_taps; t += 2)
                    for (int g = 0; g < G; ++g)
                    {
                        const int c = first + g;
                        even[g] += splat<Lanes> (block.weights[t * C + c]) * load<Lanes> (block.taps[t] + c * block.tap_stride + j);
                        odd[g] += splat<Lanes> (block.weights[(t + 1) * C + c]) * load<Lanes> (block.taps[t + 1] + c * block.tap_stride + j);
                    }
                for (int g = 0; g < G; ++g)
                    sum += even[g] + odd[g];
            }
            store<Lanes> (block.output + j, (splat<Lanes> (block.bias) + sum) * block.scale);
        }
    }

    constexpr Kernels make_kernels (const char* name)
    {
        return Kernels { name,
                         planar_layer<3, 6, shape3.lanes, shape3.vectors, shape3.outputs>,
                         planar_layer<3, 15, shape3.lanes, shape3.vectors, shape3.outputs>,
                         planar_layer<8, 6, shape8.lanes, shape8.vectors, shape8.outputs>,
                         planar_layer<8, 15, shape8.lanes, shape8.vectors, shape8.outputs>,
                         planar_head<3, head_shape.lanes, head_shape.vectors>,
                         channel_head<8, head_shape.lanes, head_shape.channels> };
    }
} // namespace
} // namespace nam::wavenet::a2_fast
