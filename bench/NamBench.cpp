// Speed of the neural model engine on a random A2 model at 48 kHz: the fast models
// with 3 and 8 channels, and the same 8-channel file forced through the general
// WaveNet. Prints ns per sample, the real-time factor at the file's rate, and
// multiply-adds per second as a fraction of this core's peak, measured in the same run
// on the thread's processor time: against the widest vectors' peak (512-bit where the
// CPU has AVX-512F) and, beside it, the 256-bit peak. Then each kernel of each
// instruction set this CPU runs, alone on a block of one pass.

#include "Ceiling.h"
#include "FmaPeak.h"
#include "Median.h"
#include "Ratios.h"
#include "ThreadClock.h"

#include "nam/a2/a2_fast.h"
#include "nam/a2/a2_fast_kernels.h"
#include "nam/get_dsp.h"

#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace zarvek::test;
using zarvek::bench::a2MultiplyAddsPerSample;
using zarvek::bench::threadSeconds;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int repeats = 3;

struct Timing
{
    double nsPerSample;
    double realTimeFactor;
};

/** Best of a few runs of `seconds` of noise through the model in blocks. */
Timing time (nam::DSP& model, double seconds, int block = blockSize)
{
    model.set_prewarm_on_reset (false);
    model.reset (rate, block);
    const auto samples = static_cast<size_t> (seconds * rate);
    const auto input = noise (samples, 1, 0.5f);
    std::vector<float> output (samples);
    double best = 1.0e30;
    for (int r = 0; r < repeats; ++r)
    {
        const double start = threadSeconds();
        for (size_t at = 0; at + static_cast<size_t> (block) <= samples; at += static_cast<size_t> (block))
        {
            float* in = const_cast<float*> (input.data()) + at;
            float* out = output.data() + at;
            model.process (&in, &out, block);
        }
        best = std::min (best, threadSeconds() - start);
    }
    return { best * 1.0e9 / static_cast<double> (samples), seconds / best };
}

void report (const char* name, const Timing& timing, double multiplyAdds, const zarvek::bench::FmaPeaks& peaks)
{
    const double perSecond = multiplyAdds * 1.0e9 / timing.nsPerSample;
    std::printf ("%-36s %9.1f ns/sample %8.1fx real time %7.2f GMAC/s %6.1f%% of the %d-bit peak (%5.1f%% of the 256-bit)\n", name, timing.nsPerSample,
                 timing.realTimeFactor, perSecond * 1.0e-9, 100.0 * perSecond / peaks.widest, peaks.widestBits, 100.0 * perSecond / peaks.bits256);
}

/** The model's multiply-adds per second as a share of the core's peaks. Each round
    times the peak loops, the model and the peak loops again for about a millisecond
    each of the thread's processor time and compares the model with the mean of the
    two peaks, so that a clock that follows the machine's load falls on both alike; the
    median over the rounds and its quartiles, per peak. */
struct PeakShare
{
    double median, lowQuartile, highQuartile, peak;
};

struct PeakShares
{
    PeakShare widest, bits256;
};

PeakShares shareOfPeak (nam::DSP& model, double multiplyAdds, int rounds = 201)
{
    constexpr int blocksPerRound = 4;
    constexpr int roundBlock = 64;
    constexpr double peakSeconds = 0.001;
    model.set_prewarm_on_reset (false);
    model.reset (rate, blockSize);
    auto input = noise (static_cast<size_t> (blocksPerRound * roundBlock), 6, 0.5f);
    std::vector<float> output (input.size());
    std::vector<double> widestShares, widestPeaks, shares256, peaks256;
    for (int r = 0; r < rounds; ++r)
    {
        const auto before = zarvek::bench::measureFmaPeaks (peakSeconds);
        const double start = threadSeconds();
        for (int b = 0; b < blocksPerRound; ++b)
        {
            float* in = input.data() + b * roundBlock;
            float* out = output.data() + b * roundBlock;
            model.process (&in, &out, roundBlock);
        }
        const double elapsed = threadSeconds() - start;
        const auto after = zarvek::bench::measureFmaPeaks (peakSeconds);
        const double modelRate = multiplyAdds * blocksPerRound * roundBlock / elapsed;
        widestPeaks.push_back (0.5 * (before.widest + after.widest));
        peaks256.push_back (0.5 * (before.bits256 + after.bits256));
        widestShares.push_back (modelRate / widestPeaks.back());
        shares256.push_back (modelRate / peaks256.back());
    }
    auto summary = [] (const std::vector<double>& shares, const std::vector<double>& peaks)
    {
        return PeakShare { zarvek::bench::quantile (shares, 0.5), zarvek::bench::quantile (shares, 0.25), zarvek::bench::quantile (shares, 0.75),
                           zarvek::bench::quantile (peaks, 0.5) };
    };
    return { summary (widestShares, widestPeaks), summary (shares256, peaks256) };
}

namespace a2 = nam::wavenet::a2_fast;

/** Frames of one call of a kernel: the model runs its network in passes of this many. */
constexpr int passFrames = 64;
/** Frames between a layer's taps in the kernel benchmark: a dilation of the model's range. */
constexpr int benchDilation = 17;
/** Room past the frames a kernel is given, for the vector that may run on past them. */
constexpr int spareFrames = a2::max_vector_lanes;

/** A signal of C channels as the model keeps it, one plane per channel, with `frames` frames. */
template <int C>
struct BenchSignal
{
    int stride;
    std::vector<float> samples;

    BenchSignal (int frames, unsigned seed) : stride (frames + spareFrames), samples (noise (static_cast<size_t> (stride * C), seed, 1.0f)) {}

    float* frame (int j) { return samples.data() + j; }
};

/** One kernel on a pass of frames, as the model calls it, and the multiply-adds it does. */
struct KernelCall
{
    std::function<void()> call;
    double multiplyAdds;
};

/** A layer kernel of C channels and kernel size K of a set, with its own signals. */
template <int C, int K>
struct LayerBench
{
    std::vector<float> weights = noise (K * C * C + 3 * C + C * C, 2, 0.3f);
    a2::LayerWeights layer { weights.data(), weights.data() + K * C * C, weights.data() + K * C * C + C, weights.data() + K * C * C + 3 * C,
                             weights.data() + K * C * C + 2 * C };
    BenchSignal<C> history { passFrames + (K - 1) * benchDilation, 3 }, residual { passFrames, 5 }, skip { passFrames, 6 };
    std::vector<float> condition = noise (passFrames + spareFrames, 4, 1.0f);
    const float* taps[K];

    KernelCall bind (a2::LayerKernel kernel)
    {
        for (int k = 0; k < K; ++k)
            taps[k] = history.frame (k * benchDilation);
        return { [this, kernel]
                 {
                     kernel (layer, { taps, history.stride, condition.data(), residual.frame (0), residual.stride, skip.frame (0), skip.stride, false,
                                      passFrames });
                 },
                 static_cast<double> (passFrames) * (K * C * C + C + C * C) };
    }
};

template <int C>
struct HeadBench
{
    static constexpr int taps = 16;
    std::vector<float> weights = noise (taps * C, 2, 0.3f);
    BenchSignal<C> history { passFrames + taps, 3 };
    std::vector<float> output = std::vector<float> (passFrames + spareFrames);
    const float* tapFrames[taps];

    KernelCall bind (a2::HeadKernel kernel)
    {
        for (int t = 0; t < taps; ++t)
            tapFrames[t] = history.frame (t);
        return { [this, kernel] { kernel ({ tapFrames, history.stride, weights.data(), 0.1f, 0.7f, output.data(), passFrames }); },
                 static_cast<double> (passFrames) * taps * C };
    }
};

/** Multiply-adds per second of a kernel: the median over short runs of the thread's
    processor time, with the quartiles. */
struct KernelRate
{
    double median, low, high;
};

KernelRate kernelRate (const KernelCall& kernel)
{
    constexpr int runs = 15;
    constexpr double runMultiplyAdds = 2.0e8;
    const int calls = static_cast<int> (runMultiplyAdds / kernel.multiplyAdds);
    std::vector<double> rates;
    for (int r = 0; r < runs; ++r)
    {
        const double start = threadSeconds();
        for (int i = 0; i < calls; ++i)
            kernel.call();
        rates.push_back (calls * kernel.multiplyAdds / (threadSeconds() - start));
    }
    return { zarvek::bench::quantile (rates, 0.5), zarvek::bench::quantile (rates, 0.25), zarvek::bench::quantile (rates, 0.75) };
}

/** Every kernel of every set this CPU runs, against the peaks. */
void reportKernels (const zarvek::bench::FmaPeaks& peaks)
{
    std::vector<const a2::Kernels*> sets { &a2::portable_kernels() };
    if (a2::cpu_has_avx2_fma())
        sets.push_back (&a2::avx2_kernels());
    if (a2::cpu_has_avx512_fma())
        sets.push_back (&a2::avx512_kernels());

    std::printf ("\nkernels alone on passes of %d frames, GMAC/s (quartiles), share of the %d-bit peak:\n", passFrames, peaks.widestBits);
    for (const auto* set : sets)
    {
        LayerBench<3, 6> layer3k6;
        LayerBench<3, 15> layer3k15;
        LayerBench<8, 6> layer8k6;
        LayerBench<8, 15> layer8k15;
        HeadBench<3> head3;
        HeadBench<8> head8;
        const std::pair<const char*, KernelCall> kernels[] = {
            { "layer 3 x 6", layer3k6.bind (set->layer3_k6) },   { "layer 3 x 15", layer3k15.bind (set->layer3_k15) },
            { "layer 8 x 6", layer8k6.bind (set->layer8_k6) },   { "layer 8 x 15", layer8k15.bind (set->layer8_k15) },
            { "head 3", head3.bind (set->head3) },               { "head 8", head8.bind (set->head8) },
        };
        for (const auto& [name, kernel] : kernels)
        {
            const auto rate = kernelRate (kernel);
            std::printf ("  %-14s %-13s %7.2f (%.2f-%.2f) %6.1f%%\n", set->name, name, rate.median * 1.0e-9, rate.low * 1.0e-9, rate.high * 1.0e-9,
                         100.0 * rate.median / peaks.widest);
        }
    }
}
} // namespace

int main()
{
    const auto peaks = zarvek::bench::measureFmaPeaks (0.5);
    std::printf ("neural model engine, A2 model at %.0f Hz, blocks of %d, kernels: %s; thread processor time\n", rate, blockSize,
                 a2::selected_kernels().name);
    std::printf ("measured single-core peak: %.2f GMAC/s with %d-bit vectors, %.2f GMAC/s with 256-bit (%s)\n\n", peaks.widest * 1.0e-9,
                 peaks.widestBits, peaks.bits256 * 1.0e-9, a2::cpu_has_avx2_fma() ? "8-lane FMA" : "4-lane multiply + add");

    const auto file3 = a2ModelFile (3, rate, 1);
    const auto file8 = a2ModelFile (8, rate, 2);
    auto fast3 = nam::load_dsp (file3);
    auto fast8 = nam::load_dsp (file8);
    auto general8 = loadAsGeneralWaveNet (file8);

    const auto timing3 = time (*fast3, 20.0);
    const auto timing8 = time (*fast8, 10.0);
    const auto timingGeneral = time (*general8, 2.0);
    report ("A2FastModel<3>", timing3, a2MultiplyAddsPerSample (3), peaks);
    report ("A2FastModel<8>", timing8, a2MultiplyAddsPerSample (8), peaks);
    report ("same 8-channel file, general WaveNet", timingGeneral, a2MultiplyAddsPerSample (8), peaks);
    struct Goal
    {
        const char* name;
        nam::DSP* model;
        int channels;
        double share;
        const char* goal;
    };
    // The goals are shares of the 256-bit peak, as they were set; the widest peak's share is shown beside.
    for (const auto& [name, model, channels, goalShare, goal] :
         { Goal { "A2FastModel<3>", fast3.get(), 3, 0.5, ">= 0.50" }, Goal { "A2FastModel<8>", fast8.get(), 8, 0.8, ">= 0.80" } })
    {
        const auto shares = shareOfPeak (*model, a2MultiplyAddsPerSample (channels));
        char spread[64], what[96];
        std::snprintf (spread, sizeof (spread), "quartiles %.2f-%.2f", shares.bits256.lowQuartile, shares.bits256.highQuartile);
        zarvek::bench::recordRatio ((std::string (name) + " share of the 256-bit peak").c_str(), goal, shares.bits256.median,
                                    shares.bits256.median >= goalShare, spread);
        std::snprintf (spread, sizeof (spread), "quartiles %.2f-%.2f", shares.widest.lowQuartile, shares.widest.highQuartile);
        std::snprintf (what, sizeof (what), "%s share of the %d-bit peak", name, peaks.widestBits);
        zarvek::bench::recordFigure (what, shares.widest.median, spread);
        std::snprintf (what, sizeof (what), "FMA peak of one core, %d-bit, GMAC/s", peaks.widestBits);
        zarvek::bench::recordFigure (what, shares.widest.peak * 1.0e-9, (std::string ("median beside ") + name).c_str());
        zarvek::bench::recordFigure ("FMA peak of one core, 256-bit, GMAC/s", shares.bits256.peak * 1.0e-9, (std::string ("median beside ") + name).c_str());
        std::printf ("%s, interleaved with the peak loops: %.1f%% of the %d-bit peak (quartiles %.1f-%.1f%%), %.1f%% of the 256-bit peak (quartiles "
                     "%.1f-%.1f%%)\n",
                     name, 100.0 * shares.widest.median, peaks.widestBits, 100.0 * shares.widest.lowQuartile, 100.0 * shares.widest.highQuartile,
                     100.0 * shares.bits256.median, 100.0 * shares.bits256.lowQuartile, 100.0 * shares.bits256.highQuartile);
    }
    std::printf ("\nA2FastModel<8> speed-up over the general WaveNet: %.1fx\n", timingGeneral.nsPerSample / timing8.nsPerSample);

    std::printf ("\nA2FastModel<8> by block length, time per sample relative to blocks of %d:\n", blockSize);
    for (const int block : { 16, 32, 64, 128, 256, 1024 })
        std::printf ("  %5d frames: %.2f\n", block, time (*fast8, 5.0, block).nsPerSample / timing8.nsPerSample);

    reportKernels (peaks);
    return 0;
}
