// The BUS's convolution and what it stands on.
// 1. The two FFT libraries Debian offers that could carry its partitioned
//    convolution, at its sizes: one real forward and one inverse transform of
//    twice the partition (64 and 128 samples), as the convolution runs them
//    per partition. Prints the time per pair and each library against FFTW
//    planned by estimate (what the plug-in plans: the same plan in every
//    process).
// 2. The drive stage with the embedded response at full drive, 48 kHz
//    stereo: a host block of 512 in one call against the same block cut where
//    the chain's 10 ms analysis hops close (as the chain calls it).
// Times are the thread's processor time, the median of several runs.

#include "Median.h"
#include "ThreadClock.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/DriveStage.h"
#include "plugins/VuzizaDor/engine/plugin/BusResources.h"

#include <fftw3.h>
#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr int pairsPerRun = 200000;
constexpr int runs = 7;

using zarvek::bench::threadSeconds;

/** Nanoseconds per forward and inverse pair, the median over the runs. */
template <typename Pair>
double nanosecondsPerPair (Pair&& pair)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
    {
        const double start = threadSeconds();
        for (int i = 0; i < pairsPerRun; ++i)
            pair();
        times.push_back ((threadSeconds() - start) * 1.0e9 / pairsPerRun);
    }
    return zarvek::bench::median (times);
}

double fftwPair (int size, unsigned flags)
{
    float* real = fftwf_alloc_real (static_cast<size_t> (size));
    float* re = fftwf_alloc_real (static_cast<size_t> (size / 2 + 1));
    float* im = fftwf_alloc_real (static_cast<size_t> (size / 2 + 1));
    fftw_iodim dim { size, 1, 1 };
    fftw_iodim inverseDim { size, 1, 1 };
    auto forward = fftwf_plan_guru_split_dft_r2c (1, &dim, 0, nullptr, real, re, im, flags);
    auto inverse = fftwf_plan_guru_split_dft_c2r (1, &inverseDim, 0, nullptr, re, im, real, flags);
    for (int i = 0; i < size; ++i)
        real[i] = static_cast<float> (i % 7) * 0.01f;
    const double ns = nanosecondsPerPair ([&] {
        fftwf_execute (forward);
        fftwf_execute (inverse);
        real[0] *= 1.0f / static_cast<float> (size);
    });
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (real);
    fftwf_free (re);
    fftwf_free (im);
    return ns;
}

double kissPair (int size)
{
    auto forward = kiss_fftr_alloc (size, 0, nullptr, nullptr);
    auto inverse = kiss_fftr_alloc (size, 1, nullptr, nullptr);
    std::vector<float> real (static_cast<size_t> (size));
    std::vector<kiss_fft_cpx> bins (static_cast<size_t> (size / 2 + 1));
    for (int i = 0; i < size; ++i)
        real[static_cast<size_t> (i)] = static_cast<float> (i % 7) * 0.01f;
    const double ns = nanosecondsPerPair ([&] {
        kiss_fftr (forward, real.data(), bins.data());
        kiss_fftri (inverse, bins.data(), real.data());
        real[0] *= 1.0f / static_cast<float> (size);
    });
    kiss_fftr_free (forward);
    kiss_fftr_free (inverse);
    return ns;
}

constexpr double rate = 48000.0;
constexpr int hostBlock = 512;
constexpr int hop = 480; ///< the chain's analysis hop at 48 kHz
constexpr int blocksPerRun = 2000;

/** Microseconds per host block through the drive stage, cut into pieces that end where hops close (or whole). */
double microsecondsPerBlock (bool cutAtHops)
{
    zarvek::bus::DriveStage drive (zarvek::bus::embeddedImpulseResponse());
    drive.prepare ({ rate, hostBlock, 2 });
    zarvek::bus::PieceContext context;
    context.drive = zarvek::bus::HopCourse::throughout (zarvek::PieceRamp::steady (1.0f));
    juce::AudioBuffer<float> block (2, hostBlock);
    juce::Random random (1);
    int inHop = 0;
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
    {
        double seconds = 0.0;
        for (int b = 0; b < blocksPerRun; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < hostBlock; ++i)
                    block.setSample (c, i, random.nextFloat() - 0.5f);
            const double start = threadSeconds();
            for (int first = 0; first < hostBlock;)
            {
                const int length = cutAtHops ? std::min (hostBlock - first, hop - inHop) : hostBlock;
                juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), 2, first, length);
                drive.process (piece, context);
                inHop = (inHop + length) % hop;
                first += length;
            }
            seconds += threadSeconds() - start;
        }
        times.push_back (seconds * 1.0e6 / blocksPerRun);
    }
    return zarvek::bench::median (times);
}
} // namespace

int main()
{
    std::printf ("Real FFT, one forward and one inverse transform (ns per pair; ratio against FFTW planned by estimate)\n");
    std::printf ("%6s %16s %16s %16s %12s %12s\n", "size", "FFTW estimate", "FFTW measure", "KissFFT", "measure", "KissFFT");
    for (const int size : { 128, 256 })
    {
        const double estimate = fftwPair (size, FFTW_ESTIMATE);
        const double measure = fftwPair (size, FFTW_MEASURE);
        const double kiss = kissPair (size);
        std::printf ("%6d %16.1f %16.1f %16.1f %11.2fx %11.2fx\n", size, estimate, measure, kiss, measure / estimate, kiss / estimate);
    }

    const double whole = microsecondsPerBlock (false);
    const double cut = microsecondsPerBlock (true);
    std::printf ("\nDrive stage at full drive, %.0f Hz stereo, blocks of %d (us per block)\n", rate, hostBlock);
    std::printf ("%16s %16s %12s\n", "one call", "cut at hops", "cut / one");
    std::printf ("%16.2f %16.2f %11.2fx\n", whole, cut, cut / whole);
    return 0;
}
