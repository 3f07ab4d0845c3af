// Speed of the neural model engine on a random A2 model at 48 kHz: the fast models
// with 3 and 8 channels, and the same 8-channel file forced through the general
// WaveNet. Prints ns per sample, the real-time factor at the file's rate, and
// multiply-adds per second as a fraction of this core's peak, measured in the same run.

#include "FmaPeak.h"
#include "Median.h"
#include "Ratios.h"

#include "nam/a2/a2_fast.h"
#include "nam/a2/a2_fast_kernels.h"
#include "nam/get_dsp.h"

#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
using namespace zarvek::test;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int repeats = 3;

/** Multiply-adds per sample of an A2 model: input 1x1, 23 layers (taps, condition
    mixin, layer 1x1) and the 16-tap head. */
double a2MultiplyAddsPerSample (int channels)
{
    constexpr int kernelTapsSum = 21 * 6 + 2 * 15;
    constexpr int layers = 23;
    const double c = channels;
    return c + kernelTapsSum * c * c + layers * (c + c * c) + 16 * c;
}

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
        const auto start = std::chrono::steady_clock::now();
        for (size_t at = 0; at + static_cast<size_t> (block) <= samples; at += static_cast<size_t> (block))
        {
            float* in = const_cast<float*> (input.data()) + at;
            float* out = output.data() + at;
            model.process (&in, &out, block);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
    }
    return { best * 1.0e9 / static_cast<double> (samples), seconds / best };
}

void report (const char* name, const Timing& timing, double multiplyAdds, double peak)
{
    const double perSecond = multiplyAdds * 1.0e9 / timing.nsPerSample;
    std::printf ("%-36s %9.1f ns/sample %8.1fx real time %7.2f GMAC/s %6.1f%% of peak\n", name, timing.nsPerSample, timing.realTimeFactor,
                 perSecond * 1.0e-9, 100.0 * perSecond / peak);
}

/** The model's multiply-adds per second as a share of the core's peak. Each round
    times the peak loop, the model and the peak loop again for about a millisecond each
    and compares the model with the mean of the two peaks, so that load from other work
    falls on both alike; the median over the rounds and its quartiles, and the best
    model rate against the best peak. */
struct PeakShare
{
    double median, lowQuartile, highQuartile, best, peak;
};

PeakShare shareOfPeak (nam::DSP& model, double multiplyAdds, int rounds = 201)
{
    constexpr int blocksPerRound = 4;
    constexpr int roundBlock = 64;
    constexpr double peakSeconds = 0.001;
    model.set_prewarm_on_reset (false);
    model.reset (rate, blockSize);
    auto input = noise (static_cast<size_t> (blocksPerRound * roundBlock), 6, 0.5f);
    std::vector<float> output (input.size());
    std::vector<double> shares, peaks;
    double bestPeak = 0.0, bestModel = 0.0;
    for (int r = 0; r < rounds; ++r)
    {
        const double peakBefore = zarvek::bench::measurePeakMultiplyAdds (peakSeconds);
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocksPerRound; ++b)
        {
            float* in = input.data() + b * roundBlock;
            float* out = output.data() + b * roundBlock;
            model.process (&in, &out, roundBlock);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double peakAfter = zarvek::bench::measurePeakMultiplyAdds (peakSeconds);
        const double modelRate = multiplyAdds * blocksPerRound * roundBlock / elapsed.count();
        shares.push_back (2.0 * modelRate / (peakBefore + peakAfter));
        peaks.push_back (0.5 * (peakBefore + peakAfter));
        bestPeak = std::max ({ bestPeak, peakBefore, peakAfter });
        bestModel = std::max (bestModel, modelRate);
    }
    return { zarvek::bench::quantile (shares, 0.5), zarvek::bench::quantile (shares, 0.25), zarvek::bench::quantile (shares, 0.75),
             bestModel / bestPeak, zarvek::bench::quantile (peaks, 0.5) };
}

/** One eight-channel layer of kernel 6 on a block, in the given kernel set. */
double layerKernelSeconds (const nam::wavenet::a2_fast::Kernels& kernels)
{
    namespace a2 = nam::wavenet::a2_fast;
    constexpr int c = 8, k = 6, frames = blockSize, stride = (frames + 5 * 17) * c;
    const auto weights = noise (k * c * c + 3 * c + c * c, 2, 0.3f);
    const a2::LayerWeights layer { weights.data(), weights.data() + k * c * c, weights.data() + k * c * c + c,
                                   weights.data() + k * c * c + 3 * c, weights.data() + k * c * c + 2 * c };
    const auto history = noise (stride, 3, 1.0f);
    const float* taps[k];
    for (int t = 0; t < k; ++t)
        taps[t] = history.data() + t * 17 * c;
    const auto condition = noise (frames, 4, 1.0f);
    std::vector<float> residual (stride), skip (stride);

    constexpr int rounds = 20000;
    double best = 1.0e30;
    for (int r = 0; r < repeats; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
            kernels.layer8_k6 (layer, { taps, stride, condition.data(), residual.data(), stride, skip.data(), stride, false, frames });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
    }
    return best;
}
} // namespace

int main()
{
    namespace a2 = nam::wavenet::a2_fast;
    const double peak = zarvek::bench::measurePeakMultiplyAdds (0.5);
    std::printf ("neural model engine, A2 model at %.0f Hz, blocks of %d, kernels: %s\n", rate, blockSize, a2::selected_kernels().name);
    std::printf ("measured single-core peak: %.2f GMAC/s (%s)\n\n", peak * 1.0e-9, a2::cpu_has_avx2_fma() ? "8-lane FMA" : "4-lane multiply + add");

    const auto file3 = a2ModelFile (3, rate, 1);
    const auto file8 = a2ModelFile (8, rate, 2);
    auto fast3 = nam::load_dsp (file3);
    auto fast8 = nam::load_dsp (file8);
    auto general8 = loadAsGeneralWaveNet (file8);

    const auto timing3 = time (*fast3, 20.0);
    const auto timing8 = time (*fast8, 10.0);
    const auto timingGeneral = time (*general8, 2.0);
    report ("A2FastModel<3>", timing3, a2MultiplyAddsPerSample (3), peak);
    report ("A2FastModel<8>", timing8, a2MultiplyAddsPerSample (8), peak);
    report ("same 8-channel file, general WaveNet", timingGeneral, a2MultiplyAddsPerSample (8), peak);
    struct Goal
    {
        const char* name;
        nam::DSP* model;
        int channels;
        double share;
        const char* goal;
    };
    for (const auto& [name, model, channels, goalShare, goal] :
         { Goal { "A2FastModel<3>", fast3.get(), 3, 0.5, ">= 0.50" }, Goal { "A2FastModel<8>", fast8.get(), 8, 0.8, ">= 0.80" } })
    {
        const auto share = shareOfPeak (*model, a2MultiplyAddsPerSample (channels));
        char spread[64];
        std::snprintf (spread, sizeof (spread), "quartiles %.2f-%.2f", share.lowQuartile, share.highQuartile);
        zarvek::bench::recordRatio ((std::string (name) + " share of the FMA peak").c_str(), goal, share.median, share.median >= goalShare, spread);
        zarvek::bench::recordFigure ("FMA peak of one core, GMAC/s", share.peak * 1.0e-9, (std::string ("median beside ") + name).c_str());
        std::printf ("%s, interleaved with the peak loop: %.1f%% of peak (quartiles %.1f-%.1f%%, best against best %.1f%%)\n", name,
                     100.0 * share.median, 100.0 * share.lowQuartile, 100.0 * share.highQuartile, 100.0 * share.best);
    }
    std::printf ("\nA2FastModel<8> speed-up over the general WaveNet: %.1fx\n", timingGeneral.nsPerSample / timing8.nsPerSample);

    std::printf ("\nA2FastModel<8> by block length, time per sample relative to blocks of %d:\n", blockSize);
    for (const int block : { 16, 32, 64, 128, 256, 1024 })
        std::printf ("  %5d frames: %.2f\n", block, time (*fast8, 5.0, block).nsPerSample / timing8.nsPerSample);

    if (a2::cpu_has_avx2_fma())
        std::printf ("8-channel layer kernel, AVX2+FMA over the portable build: %.1fx\n",
                     layerKernelSeconds (a2::portable_kernels()) / layerKernelSeconds (a2::avx2_kernels()));
    if (a2::cpu_has_avx512vl_fma())
        std::printf ("8-channel layer kernel, AVX-512VL+FMA over the AVX2+FMA build: %.2fx\n",
                     layerKernelSeconds (a2::avx2_kernels()) / layerKernelSeconds (a2::avx512_kernels()));
    return 0;
}
