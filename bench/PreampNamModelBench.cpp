// PreampNamModel::processStereo with an 8-channel A2 model at its native 48 kHz, at
// several host rates: real-time factor, and the share of the time the two converters take.

#include "modelhost/PreampNamModel.h"
#include "modelhost/ResamplingContainer.h"
#include "support/nam/ModelFiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double nativeRate = 48000.0;
constexpr int blockSize = 512;
constexpr double audioSeconds = 10.0;
constexpr int stereo = 2;
constexpr double fullWidth = 1.0;

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    // This is elapsed time on a monotonic clock, so time the thread spends waiting for a core
    // counts too.
    return std::chrono::duration<double> (Clock::now() - start).count();
}

std::vector<float> noise (std::size_t length)
{
    // The fixed seed yields the same samples on every run, so repeated timings cover the same
    // work.
    std::mt19937 random (1);
    std::uniform_real_distribution<float> unit (-0.3f, 0.3f);
    std::vector<float> signal (length);
    for (auto& sample : signal)
        sample = unit (random);
    return signal;
}

/** Seconds to run the whole signal through processStereo, block by block. */
double timeModelHost (const std::string& file, double hostRate, const std::vector<float>& signal)
{
    zarvek::PreampNamModel host;
    if (! host.prepareMono (hostRate, blockSize, file.data(), file.size(), "Bench", nativeRate, fullWidth) || ! host.centreIdleOutput())
    {
        std::fprintf (stderr, "preparation failed: %s\n", host.getLastError().toRawUTF8());
        std::exit (1);
    }

    juce::AudioBuffer<float> buffer (stereo, blockSize);
    const auto start = Clock::now();
    // Only whole blocks run and the remainder is dropped: at 44100 Hz, 441000 samples make 861
    // blocks of 512 and leave 168 out.
    for (std::size_t position = 0; position + blockSize <= signal.size(); position += blockSize)
    {
        // processStereo gets the buffer as writable, so both channels are filled afresh from the
        // signal for each block; the copying falls within the timed span.
        for (int c = 0; c < stereo; ++c)
            buffer.copyFrom (c, 0, signal.data() + position, blockSize);
        host.processStereo (buffer, stereo);
    }
    return secondsSince (start);
}

/** Seconds for the converters alone: both channels' containers around a model that copies. */
double timeConverters (double hostRate, const std::vector<float>& signal)
{
    // Within half a hertz of the native rate no converter time is counted, so the 48000 Hz row
    // shows 0.0% resampling.
    if (std::abs (hostRate - nativeRate) <= 0.5)
        return 0.0;

    zarvek::ResamplingContainer containers[stereo] { zarvek::ResamplingContainer (nativeRate), zarvek::ResamplingContainer (nativeRate) };
    for (auto& container : containers)
        container.prepare (hostRate, blockSize);

    // The copy takes the model's place, so the measured time holds the conversion and one plain
    // copy per call.
    const zarvek::ResamplingContainer::ModelCallback copy = [] (float** in, float** out, int frames) { std::copy (in[0], in[0] + frames, out[0]); };
    std::vector<float> output (blockSize);
    float* out[] = { output.data() };

    const auto start = Clock::now();
    for (std::size_t position = 0; position + blockSize <= signal.size(); position += blockSize)
    {
        const float* in[] = { signal.data() + position };
        // Both containers read the same input and overwrite the same output, which nothing reads
        // afterwards.
        for (auto& container : containers)
            container.process (in, out, blockSize, copy);
    }
    return secondsSince (start);
}
} // namespace

int main()
{
    const std::string file = zarvek::test::preampContainerFile (nativeRate, 5).dump();

    std::printf ("PreampNamModel::processStereo, 8-channel A2 at %.0f Hz, stereo, block %d, %.0f s of audio\n",
                 nativeRate, blockSize, audioSeconds);
    std::printf ("%10s  %14s  %12s  %12s\n", "host Hz", "realtime x", "cpu / audio", "resampling");

    for (const double hostRate : { 44100.0, 48000.0, 96000.0 })
    {
        // The length follows the host rate, so each row covers ten seconds of audio: 441000
        // samples at 44100 Hz, 960000 at 96000 Hz.
        const auto signal = noise (static_cast<std::size_t> (hostRate * audioSeconds));
        const double total = timeModelHost (file, hostRate, signal);
        const double converters = timeConverters (hostRate, signal);

        // With 0.5 s in total and 0.1 s for the converters, a row reads 20.0, 0.0500 and 20.0%.
        // The share compares two separate runs, so it is an estimate.
        std::printf ("%10.0f  %14.1f  %12.4f  %11.1f%%\n", hostRate, audioSeconds / total, total / audioSeconds, 100.0 * converters / total);
    }

    return 0;
}
