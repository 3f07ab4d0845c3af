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
    // One frame of stored channels: four lanes for the three-channel model (the fourth
    // stays zero), eight for the eight-channel one.
    typedef float Vec4 __attribute__ ((vector_size (16)));
    typedef float Vec8 __attribute__ ((vector_size (32)));

    constexpr float leaky_slope = 0.01f;
    // Frames processed together, sharing each weight load.
    constexpr int frames_per_run = 8;
    constexpr int head_taps = 16;

    template <typename Vec>
    constexpr int lanes = static_cast<int> (sizeof (Vec) / sizeof (float));

    template <typename Vec>
    inline Vec load (const float* p)
    {
        Vec v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    template <typename Vec>
    inline void store (float* p, Vec v)
    {
        __builtin_memcpy (p, &v, sizeof (v));
    }

    template <typename Vec>
    inline Vec leaky (Vec z)
    {
        const auto negative = z < Vec {};
        return negative ? z * leaky_slope : z;
    }

    template <typename Vec>
    inline float sum_lanes (Vec v)
    {
        float sum = 0.0f;
        for (int l = 0; l < lanes<Vec>; ++l)
            sum += v[l];
        return sum;
    }

    /** R consecutive frames starting at frame j of a layer whose first `Inputs` stored
        channels carry signal. */
    template <typename Vec, int Inputs, int K, int R>
    inline void layer_frames (const LayerWeights& w, const LayerBlock& block, int j)
    {
        constexpr int S = lanes<Vec>;
        Vec acc[R];
        const Vec conv_bias = load<Vec> (w.conv_bias);
        for (int r = 0; r < R; ++r)
            acc[r] = conv_bias;

        for (int k = 0; k < K; ++k)
        {
            const float* x = block.taps[k] + j * S;
            const float* tap_weights = w.conv + k * S * S;
            for (int i = 0; i < Inputs; ++i)
            {
                const Vec column = load<Vec> (tap_weights + i * S);
                for (int r = 0; r < R; ++r)
                    acc[r] += column * x[r * S + i];
            }
        }

        alignas (32) float activations[R * S];
        const Vec mixin = load<Vec> (w.mixin);
        for (int r = 0; r < R; ++r)
        {
            const Vec a = leaky (acc[r] + mixin * block.condition[j + r]);
            store (activations + r * S, a);
            float* skip = block.skip_sum + (j + r) * S;
            store (skip, load<Vec> (skip) + a);
        }

        Vec next[R];
        const Vec layer1x1_bias = load<Vec> (w.layer1x1_bias);
        for (int r = 0; r < R; ++r)
            next[r] = layer1x1_bias;
        for (int i = 0; i < Inputs; ++i)
        {
            const Vec column = load<Vec> (w.layer1x1 + i * S);
            for (int r = 0; r < R; ++r)
                next[r] += column * activations[r * S + i];
        }
        for (int r = 0; r < R; ++r)
        {
            float* residual = block.residual + (j + r) * S;
            store (residual, load<Vec> (residual) + next[r]);
        }
    }

    template <typename Vec, int Inputs, int K>
    void layer (const LayerWeights& w, const LayerBlock& block)
    {
        int j = 0;
        for (; j + frames_per_run <= block.frames; j += frames_per_run)
            layer_frames<Vec, Inputs, K, frames_per_run> (w, block, j);
        for (; j < block.frames; ++j)
            layer_frames<Vec, Inputs, K, 1> (w, block, j);
    }

    template <typename Vec>
    void head (const HeadBlock& block)
    {
        constexpr int S = lanes<Vec>;
        for (int j = 0; j < block.frames; ++j)
        {
            Vec even {}, odd {};
            for (int t = 0; t < head_taps; t += 2)
            {
                even += load<Vec> (block.weights + t * S) * load<Vec> (block.taps[t] + j * S);
                odd += load<Vec> (block.weights + (t + 1) * S) * load<Vec> (block.taps[t + 1] + j * S);
            }
            block.output[j] = (block.bias + sum_lanes (even + odd)) * block.scale;
        }
    }

    constexpr Kernels make_kernels (const char* name)
    {
        return Kernels { name, layer<Vec4, 3, 6>, layer<Vec4, 3, 15>, layer<Vec8, 8, 6>, layer<Vec8, 8, 15>, head<Vec4>, head<Vec8> };
    }
} // namespace
} // namespace nam::wavenet::a2_fast
