#pragma once

namespace nam::wavenet::a2_fast
{
/** The most frames a kernel's vector holds: a kernel may run this many frames less one
    past the frames it is given, so every signal has that much room past its block. A
    signal of C channels lies in C planes, channel c of frame j at c x stride + j, each
    plane's frames contiguous, so a vector holds consecutive frames of one channel. */
constexpr int max_vector_lanes = 16;

/** The weights of one dilated layer of C channels, as the model stores them. */
struct LayerWeights
{
    const float* conv;          // kernel_size taps of C x C: tap k, (o, i) at k*C*C + i*C + o
    const float* conv_bias;     // C
    const float* mixin;         // C
    const float* layer1x1;      // C x C: (o, i) at i*C + o
    const float* layer1x1_bias; // C
};

/** One block through one layer; each signal with the stride between its planes. */
struct LayerBlock
{
    const float* const* taps; // kernel_size pointers to the block's first frame in the layer's
                              // history, oldest tap first; the newest tap is this block's residual
    int tap_stride;
    const float* condition; // frames floats
    float* residual_out;    // the next layer's residual, or null for the last layer, whose
                            // residual nothing reads
    int residual_out_stride;
    float* skip_sum; // the activations are added to it
    int skip_stride;
    bool skip_starts; // the first layer sets the skip sum instead of adding to it
    int frames;
};

struct HeadBlock
{
    const float* const* taps; // 16 pointers to the block's first frame in the skip-sum history, oldest tap first
    int tap_stride;
    const float* weights; // 16 x C: tap t, channel c at t*C + c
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
/** AVX-512 (512-bit vectors, 32 registers) and FMA; only to be run when
    `cpu_has_avx512_fma` says so. */
const Kernels& avx512_kernels();
bool cpu_has_avx512_fma();
/** The fastest set this CPU runs, chosen once. */
const Kernels& selected_kernels();
} // namespace nam::wavenet::a2_fast
