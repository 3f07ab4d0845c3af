#pragma once

namespace nam::wavenet::a2_fast
{
/** Every frame holds S stored channels: S = 8 for the eight-channel model, S = 4 for
    the three-channel one, whose fourth channel and its weights stay zero so that a frame
    fills one vector. */
constexpr int stored_channels (int channels) { return channels == 3 ? 4 : channels; }

/** The weights of one dilated layer, laid out as the model stores them. */
struct LayerWeights
{
    const float* conv;          // kernel_size taps of S x S, column-major: tap k, (o, i) at k*S*S + i*S + o
    const float* conv_bias;     // S
    const float* mixin;         // S
    const float* layer1x1;      // S x S, column-major
    const float* layer1x1_bias; // S
};

/** One block through one layer. Every tap reads `frames` contiguous frames of S floats. */
struct LayerBlock
{
    const float* const* taps; // kernel_size pointers, oldest tap first
    const float* condition;   // frames floats
    float* residual;          // frames x S, updated in place
    float* skip_sum;          // frames x S, the activations are added to it
    int frames;
};

struct HeadBlock
{
    const float* const* taps; // 16 pointers, oldest tap first
    const float* weights;     // 16 x S: tap t, channel c at t*S + c
    float bias;
    float scale;
    float* output; // frames floats
    int frames;
};

using LayerKernel = void (*) (const LayerWeights&, const LayerBlock&);
using HeadKernel = void (*) (const HeadBlock&);

/** The compiled forms of the fixed-shape steps: one per channel count and kernel size. */
struct Kernels
{
    const char* name;
    LayerKernel layer3_k6;
    LayerKernel layer3_k15;
    LayerKernel layer8_k6;
    LayerKernel layer8_k15;
    HeadKernel head3;
    HeadKernel head8;
};

/** Baseline x86-64 code: runs on every CPU. */
const Kernels& portable_kernels();
/** AVX2 and FMA code; only to be run when `cpu_has_avx2_fma` says so. */
const Kernels& avx2_kernels();
bool cpu_has_avx2_fma();
/** The fastest set this CPU runs, chosen once. */
const Kernels& selected_kernels();
} // namespace nam::wavenet::a2_fast
