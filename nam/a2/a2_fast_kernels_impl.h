// The fixed-shape A2 steps, compiled once per instruction set: each including source
// file builds them with its own compiler flags into its own unnamed namespace, so the
// two builds never share a symbol. Uses no standard-library templates for that reason.
#pragma once

#include "nam/a2/a2_fast_kernels.h"

// The vector helpers are internal to each build, so their calling convention, which
// differs with and without AVX, never crosses between the two.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace nam::wavenet::a2_fast
{
namespace
{
    // Eight frames of one channel (three-channel model) or the eight channels of one
    // frame (eight-channel model).
    typedef float Vec __attribute__ ((vector_size (vector_lanes * sizeof (float))));

    constexpr float leaky_slope = 0.01f;
    constexpr int head_taps = 16;

    /** Vectors computed together: enough independent sums to keep the multiply-add units
        busy, few enough that sums and inputs stay in registers. */
    constexpr int planar_vectors_per_run = 3;
#if defined(__AVX512VL__)
    // Thirty-two vector registers: twice the frames' sums stay in registers.
    constexpr int frames_per_run = 16;
#else
    constexpr int frames_per_run = 8;
#endif

    inline Vec load (const float* p)
    {
        Vec v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    inline void store (float* p, Vec v) { __builtin_memcpy (p, &v, sizeof (v)); }

    inline Vec splat (float value) { return Vec {} + value; }

    /** z for z >= 0, else z x slope; NaN stays NaN and -0.0 stays -0.0. */
    inline Vec leaky (Vec z)
    {
        const Vec scaled = z * leaky_slope;
        return z > scaled ? z : scaled;
    }

    /** Planar: V vectors of frames from frame j: the dilated taps, the condition mixin
        and the activation for all C channels, then the skip sum and the layer 1x1. */
    template <int C, int K, int V>
    inline void planar_frames (const LayerWeights& w, const LayerBlock& block, int j)
    {
        Vec sum[C][V];
        for (int o = 0; o < C; ++o)
            for (int v = 0; v < V; ++v)
                sum[o][v] = splat (w.conv_bias[o]);

        for (int k = 0; k < K; ++k)
        {
            const float* tap = block.taps[k] + j;
            const float* tap_weights = w.conv + k * C * C;
            for (int i = 0; i < C; ++i)
            {
                Vec x[V];
                for (int v = 0; v < V; ++v)
                    x[v] = load (tap + i * block.tap_stride + v * vector_lanes);
                for (int o = 0; o < C; ++o)
                {
                    const Vec weight = splat (tap_weights[i * C + o]);
                    for (int v = 0; v < V; ++v)
                        sum[o][v] += weight * x[v];
                }
            }
        }

        const float* residual_in = block.taps[K - 1] + j;
        for (int v = 0; v < V; ++v)
        {
            const int at = v * vector_lanes;
            const Vec condition = load (block.condition + j + at);
            Vec a[C];
            for (int o = 0; o < C; ++o)
            {
                a[o] = leaky (sum[o][v] + splat (w.mixin[o]) * condition);
                float* skip = block.skip_sum + o * block.skip_stride + j + at;
                store (skip, block.skip_starts ? a[o] : load (skip) + a[o]);
            }
            if (block.residual_out == nullptr)
                continue;
            for (int o = 0; o < C; ++o)
            {
                Vec mixed = splat (w.layer1x1_bias[o]);
                for (int i = 0; i < C; ++i)
                    mixed += splat (w.layer1x1[i * C + o]) * a[i];
                store (block.residual_out + o * block.residual_out_stride + j + at, load (residual_in + o * block.tap_stride + at) + mixed);
            }
        }
    }

    template <int C, int K>
    void planar_layer (const LayerWeights& w, const LayerBlock& block)
    {
        constexpr int V = planar_vectors_per_run;
        int j = 0;
        for (; j + V * vector_lanes <= block.frames; j += V * vector_lanes)
            planar_frames<C, K, V> (w, block, j);
        // The last vector may run past the block: its surplus lanes are later frames,
        // which nothing reads before they are written again.
        for (; j < block.frames; j += vector_lanes)
            planar_frames<C, K, 1> (w, block, j);
    }

    /** Frame by frame: R frames from frame j, each a vector of its C channels, sharing
        every weight load; the taps, mixin and activation, then the skip sum and layer 1x1. */
    template <int C, int K, int R>
    inline void interleaved_frames (const LayerWeights& w, const LayerBlock& block, int j)
    {
        Vec sum[R];
        const Vec conv_bias = load (w.conv_bias);
        for (int r = 0; r < R; ++r)
            sum[r] = conv_bias;

        for (int k = 0; k < K; ++k)
        {
            const float* x = block.taps[k] + j * C;
            const float* tap_weights = w.conv + k * C * C;
            for (int i = 0; i < C; ++i)
            {
                const Vec column = load (tap_weights + i * C);
                for (int r = 0; r < R; ++r)
                    sum[r] += column * x[r * C + i];
            }
        }

        alignas (32) float activations[R * C];
        const Vec mixin = load (w.mixin);
        for (int r = 0; r < R; ++r)
        {
            const Vec a = leaky (sum[r] + mixin * block.condition[j + r]);
            store (activations + r * C, a);
            float* skip = block.skip_sum + (j + r) * C;
            store (skip, block.skip_starts ? a : load (skip) + a);
        }
        if (block.residual_out == nullptr)
            return;

        Vec mixed[R];
        const Vec layer1x1_bias = load (w.layer1x1_bias);
        for (int r = 0; r < R; ++r)
            mixed[r] = layer1x1_bias;
        for (int i = 0; i < C; ++i)
        {
            const Vec column = load (w.layer1x1 + i * C);
            for (int r = 0; r < R; ++r)
                mixed[r] += column * activations[r * C + i];
        }
        const float* residual_in = block.taps[K - 1] + j * C;
        for (int r = 0; r < R; ++r)
            store (block.residual_out + (j + r) * C, load (residual_in + r * C) + mixed[r]);
    }

    template <int C, int K>
    void interleaved_layer (const LayerWeights& w, const LayerBlock& block)
    {
        int j = 0;
        for (; j + frames_per_run <= block.frames; j += frames_per_run)
            interleaved_frames<C, K, frames_per_run> (w, block, j);
        for (; j < block.frames; ++j)
            interleaved_frames<C, K, 1> (w, block, j);
    }

    template <int C>
    void planar_head (const HeadBlock& block)
    {
        for (int j = 0; j < block.frames; j += vector_lanes)
        {
            Vec even {}, odd {};
            for (int t = 0; t < head_taps; t += 2)
                for (int c = 0; c < C; ++c)
                {
                    even += splat (block.weights[t * C + c]) * load (block.taps[t] + c * block.tap_stride + j);
                    odd += splat (block.weights[(t + 1) * C + c]) * load (block.taps[t + 1] + c * block.tap_stride + j);
                }
            store (block.output + j, (splat (block.bias) + (even + odd)) * block.scale);
        }
    }

    template <int C>
    void interleaved_head (const HeadBlock& block)
    {
        for (int j = 0; j < block.frames; ++j)
        {
            Vec even {}, odd {};
            for (int t = 0; t < head_taps; t += 2)
            {
                even += load (block.weights + t * C) * load (block.taps[t] + j * C);
                odd += load (block.weights + (t + 1) * C) * load (block.taps[t + 1] + j * C);
            }
            const Vec both = even + odd;
            float sum = 0.0f;
            for (int c = 0; c < C; ++c)
                sum += both[c];
            block.output[j] = (block.bias + sum) * block.scale;
        }
    }

    static_assert (SignalLayout<3>::planes == 3 && SignalLayout<8>::width == vector_lanes, "the kernels below assume these layouts");

    constexpr Kernels make_kernels (const char* name)
    {
        return Kernels { name,
                         planar_layer<3, 6>,
                         planar_layer<3, 15>,
                         interleaved_layer<8, 6>,
                         interleaved_layer<8, 15>,
                         planar_head<3>,
                         interleaved_head<8> };
    }
} // namespace
} // namespace nam::wavenet::a2_fast
