#pragma once

#include <cstddef>

/** What the builds of the kernel oversampler's passes (AVX-512VL, AVX2 and
    portable, see KernelOversamplerPassesImpl.h) share with the oversampler:
    plain structs and pointers only, so no inline function compiled for one
    instruction set can stand in for another's. */
namespace zarvek::pre::oversampling
{
inline constexpr int maxStages = 3;
inline constexpr int maxSections = 4;
/** Channel 0 direct branch, channel 0 delayed branch, channel 1 direct, channel 1 delayed. */
inline constexpr int lanes = 4;

/** Sections of the longer branch of juce's maximum-quality designs, by stage
    (0 at the base rate): fixed at compile time so the states stay in
    registers. */
inline constexpr int upSections[maxStages] = { 4, 3, 2 };
inline constexpr int downSections[maxStages] = { 3, 2, 2 };

/** The allpass sections of both branches of a stage, for both channels,
    section n of each side by side. The delayed branch may lack the last
    section: its coefficient there is 0 and its lane of lastInUse 0. */
struct Chain
{
    alignas (16) float coefficients[maxSections][lanes] {};
    alignas (16) int lastInUse[lanes] {};
    int sections = 0;
};

/** Every stage's filters, stage 0 at the base rate. */
struct Filters
{
    Chain up[maxStages], down[maxStages];
};

struct States
{
    alignas (16) float up[maxStages][maxSections][lanes] {};
    alignas (16) float down[maxStages][maxSections][lanes] {};
    /** Lanes 0 and 2: each channel's last output of the delayed branch, which
        the next down-sampled sample adds. */
    alignas (16) float downDelays[maxStages][lanes] {};
};

/** Two channels of base-rate samples and two of oversampled ones. A one-channel
    pass gives its channel twice and leaves the second channel's states for the
    caller to put back. */
struct Channels
{
    const float* baseLeft;
    const float* baseRight;
    float* oversampledLeft;
    float* oversampledRight;
};

/** One down-sampling run: the oversampled channels in, the base-rate ones out (baseRight may be null). */
struct DownRun
{
    const Filters* filters;
    States* states;
    const float* oversampledLeft;
    const float* oversampledRight;
    float* baseLeft;
    float* baseRight;
};

struct PassSet
{
    /** numSamples base-rate samples up through numStages stages. */
    void (*up) (const Filters&, States&, int numStages, const Channels&, std::size_t numSamples) noexcept;
    void (*down) (const DownRun&, int numStages, std::size_t numSamples) noexcept;
    /** Two runs of the same stage count in the same loop, each as on its own. */
    void (*downBoth) (const DownRun&, const DownRun&, int numStages, std::size_t numSamples) noexcept;
    const char* instructionSet;
};

const PassSet& avx512Passes() noexcept;
const PassSet& avx2Passes() noexcept;
const PassSet& portablePasses() noexcept;

/** The set this processor runs: the widest it has. */
const PassSet& selectedPasses() noexcept;
} // namespace zarvek::pre::oversampling
