// The fixed-shape A2 steps, compiled once per instruction set: each including source
// file builds them with its own compiler flags into its own unnamed namespace, so the
// two builds never share a symbol. Uses no standard-library templates for that reason.
#pragma once

#include "nam/a2_fast_kernels.h"

// The vector helpers are internal to each build, so their calling convention, which
// differs with and without AVX, never crosses between the two.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace nam::wavenet::a2_fast
{
namespace
{
    // Eight floats: one frame of the eight-channel model.
    typedef float Vec8 __attribute__ ((vector_size (32)));
    typedef int Mask8 __attribute__ ((vector_size (32)));

    constexpr float leaky_slope = 0.01f;
    // Frames processed together by the eight-channel layer, sharing each weight load.
    constexpr int frames_per_run = 8;

    inline Vec8 load8 (const float* p)
    {
        Vec8 v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    inline void store8 (float* p, Vec8 v) { __builtin_memcpy (p, &v, sizeof (v)); }

    inline Vec8 splat (float s) { return Vec8 { s, s, s, s, s, s, s, s }; }

    inline float leaky (float z) { return z < 0.0f ? z * leaky_slope : z; }

    inline Vec8 leaky (Vec8 z)
    {
        const Mask8 negative = z < splat (0.0f);
        return negative ? z * leaky_slope : z;
    }

    inline float sum8 (Vec8 v) { return ((v[0] + v[4]) + (v[1] + v[5])) + ((v[2] + v[6]) + (v[3] + v[7])); }

    /** R consecutive frames starting at frame j of an eight-channel layer. */
    template <int K, int R>
    inline void layer8_frames (const LayerWeights& w, const LayerBlock& block, int j)
    {
        constexpr int C = 8;
        Vec8 acc[R];
        const Vec8 conv_bias = load8 (w.conv_bias);
        for (int r = 0; r < R; ++r)
            acc[r] = conv_bias;

        for (int k = 0; k < K; ++k)
        {
            const float* x = block.taps[k] + j * C;
            const float* tap_weights = w.conv + k * C * C;
            for (int i = 0; i < C; ++i)
            {
                const Vec8 column = load8 (tap_weights + i * C);
                for (int r = 0; r < R; ++r)
                    acc[r] += column * x[r * C + i];
            }
        }

        alignas (32) float activations[R * C];
        const Vec8 mixin = load8 (w.mixin);
        for (int r = 0; r < R; ++r)
        {
            const Vec8 a = leaky (acc[r] + mixin * block.condition[j + r]);
            store8 (activations + r * C, a);
            float* skip = block.skip_sum + (j + r) * C;
            store8 (skip, load8 (skip) + a);
        }

        Vec8 next[R];
        const Vec8 layer1x1_bias = load8 (w.layer1x1_bias);
        for (int r = 0; r < R; ++r)
            next[r] = layer1x1_bias;
        for (int i = 0; i < C; ++i)
        {
            const Vec8 column = load8 (w.layer1x1 + i * C);
            for (int r = 0; r < R; ++r)
                next[r] += column * activations[r * C + i];
        }
        for (int r = 0; r < R; ++r)
        {
            float* residual = block.residual + (j + r) * C;
            store8 (residual, load8 (residual) + next[r]);
        }
    }

    template <int K>
    void layer8 (const LayerWeights& w, const LayerBlock& block)
    {
        int j = 0;
        for (; j + frames_per_run <= block.frames; j += frames_per_run)
            layer8_frames<K, frames_per_run> (w, block, j);
        for (; j < block.frames; ++j)
            layer8_frames<K, 1> (w, block, j);
    }

    /** The three-channel layer, one frame at a time with every channel loop written out. */
    template <int K>
    void layer3 (const LayerWeights& w, const LayerBlock& block)
    {
        constexpr int C = 3;
        for (int j = 0; j < block.frames; ++j)
        {
            float z0 = w.conv_bias[0], z1 = w.conv_bias[1], z2 = w.conv_bias[2];
            for (int k = 0; k < K; ++k)
            {
                const float* x = block.taps[k] + j * C;
                const float* t = w.conv + k * C * C;
                z0 += t[0] * x[0] + t[3] * x[1] + t[6] * x[2];
                z1 += t[1] * x[0] + t[4] * x[1] + t[7] * x[2];
                z2 += t[2] * x[0] + t[5] * x[1] + t[8] * x[2];
            }
            const float u = block.condition[j];
            const float a0 = leaky (z0 + w.mixin[0] * u);
            const float a1 = leaky (z1 + w.mixin[1] * u);
            const float a2 = leaky (z2 + w.mixin[2] * u);

            float* skip = block.skip_sum + j * C;
            skip[0] += a0;
            skip[1] += a1;
            skip[2] += a2;

            const float* m = w.layer1x1;
            float* residual = block.residual + j * C;
            residual[0] += w.layer1x1_bias[0] + (m[0] * a0 + m[3] * a1 + m[6] * a2);
            residual[1] += w.layer1x1_bias[1] + (m[1] * a0 + m[4] * a1 + m[7] * a2);
            residual[2] += w.layer1x1_bias[2] + (m[2] * a0 + m[5] * a1 + m[8] * a2);
        }
    }

    constexpr int head_taps = 16;

    void head8 (const HeadBlock& block)
    {
        constexpr int C = 8;
        for (int j = 0; j < block.frames; ++j)
        {
            Vec8 even = splat (0.0f), odd = splat (0.0f);
            for (int t = 0; t < head_taps; t += 2)
            {
                even += load8 (block.weights + t * C) * load8 (block.taps[t] + j * C);
                odd += load8 (block.weights + (t + 1) * C) * load8 (block.taps[t + 1] + j * C);
            }
            block.output[j] = (block.bias + sum8 (even + odd)) * block.scale;
        }
    }

    void head3 (const HeadBlock& block)
    {
        constexpr int C = 3;
        for (int j = 0; j < block.frames; ++j)
        {
            float y = block.bias;
            for (int t = 0; t < head_taps; ++t)
            {
                const float* x = block.taps[t] + j * C;
                const float* w = block.weights + t * C;
                y += w[0] * x[0] + w[1] * x[1] + w[2] * x[2];
            }
            block.output[j] = y * block.scale;
        }
    }

    constexpr Kernels make_kernels (const char* name)
    {
        return Kernels { name, layer3<6>, layer3<15>, layer8<6>, layer8<15>, head3, head8 };
    }
} // namespace
} // namespace nam::wavenet::a2_fast
