/*
 * Runs a callback at the model's rate inside a stream at the host's rate. Input goes through up to
 * the callback in chunks, and its output goes through down to the host. prepare and restart first
 * fill both converters with silence, so that down can deliver from the first block on; that
 * silence is the delay. Any shortfall is filled with zeros and noted in overflow.
 */
#include "ResamplingContainer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zarvek
{
namespace
{
constexpr double maxRate = 1'000'000.0;
constexpr int largestHostBlock = 1 << 20;

bool isWholeRate (double rate)
{
    return std::isfinite (rate) && rate >= 1.0 && rate <= maxRate && rate == std::floor (rate);
}
} // namespace

ResamplingContainer::ResamplingContainer (double modelRate)
    : nativeRate (modelRate)
{
}

void ResamplingContainer::prepare (double newHostRate, int newMaxHostBlock)
{
    if (! isWholeRate (newHostRate) || ! isWholeRate (nativeRate))
        throw std::invalid_argument ("Invalid SRC sample rate");

    if (newMaxHostBlock < 1 || newMaxHostBlock > largestHostBlock)
        throw std::invalid_argument ("Invalid SRC maximum block size");

    maxHostBlock = newMaxHostBlock;
    ratio = nativeRate / newHostRate;
    // Rounded up: 512 host samples at 44100 Hz are 557.28 at 48000 Hz, so 558.
    maxModelBlock = std::max (1, static_cast<int> (std::ceil (ratio * maxHostBlock)));

    // The native rate is not compared, since it is set in the constructor. Unchanged settings keep
    // the allocated converters and clear them.
    if (up == nullptr || newHostRate != hostRate || newMaxHostBlock != preparedBlock)
    {
        up = std::make_unique<RationalResampler> (newHostRate, nativeRate, maxHostBlock);
        down = std::make_unique<RationalResampler> (nativeRate, newHostRate, maxModelBlock);
    }
    else
    {
        up->reset();
        down->reset();
    }

    hostRate = newHostRate;
    preparedBlock = newMaxHostBlock;
    overflow = false;

    // Works backwards from the first host output. For a 44100 Hz host and a 48000 Hz model, down
    // needs 74 samples, and up needs 80 host samples to make those 74.
    primingSamples = static_cast<int> (up->inputNeeded (down->inputNeeded (1)));

    primeBuffer.assign (static_cast<std::size_t> (primingSamples), 0.0f);
    modelChunk = std::min (maxModelBlock, modelChunkFrames);
    modelIn.assign (static_cast<std::size_t> (modelChunk), 0.0f);
    modelOut.assign (static_cast<std::size_t> (modelChunk), 0.0f);
    // Set after the assigns, which may move the vectors' storage.
    modelInChannel[0] = modelIn.data();
    modelOutChannel[0] = modelOut.data();

    if (! primeWithSilence())
        throw std::runtime_error ("SRC priming failed");
}

// Does nothing before the first prepare. It reuses primeBuffer and the chunk buffers, so the
// priming is the same as the one prepare made.
void ResamplingContainer::restart() noexcept
{
    if (up == nullptr || down == nullptr)
        return;

    up->reset();
    down->reset();
    if (! primeWithSilence())
        overflow = true;
}

bool ResamplingContainer::primeWithSilence() noexcept
{
    // The model never runs on these samples: the down converter takes silence in their place.
    std::fill (modelOut.begin(), modelOut.end(), 0.0f);
    const auto modelSamplesToPrime = down->inputNeeded (1);
    const float* const prime[] = { primeBuffer.data() };
    up->push (prime, primingSamples);
    for (std::int64_t primed = 0; primed < modelSamplesToPrime;)
    {
        const auto pulled = up->pull (modelInChannel, std::min<std::int64_t> (modelChunk, modelSamplesToPrime - primed));
        // No progress would mean an endless loop, so the priming is reported as failed instead.
        if (pulled == 0)
            return false;
        down->push (modelOutChannel, pulled);
        primed += pulled;
    }
    return true;
}

void ResamplingContainer::process (const float* const* input, float* const* output, int count, const ModelCallback& callback)
{
    if (count <= 0)
        return;

    // The converters' rings are sized for maxHostBlock, so a longer block is not pushed at all.
    if (count > maxHostBlock || up == nullptr || down == nullptr)
    {
        overflow = true;
        std::fill (output[0], output[0] + count, 0.0f);
        return;
    }

    up->push (input, count);

    // Drains up completely, at most modelChunk samples at a time. The condition guarantees that at
    // least one sample can be pulled, so the callback never gets an empty chunk.
    while (up->inputNeeded (1) == 0)
    {
        const auto converted = static_cast<int> (up->pull (modelInChannel, modelChunk));
        callback (modelInChannel, modelOutChannel, converted);
        down->push (modelOutChannel, converted);
    }

    const auto produced = down->pull (output, count);
    if (produced < count)
    {
        overflow = true;
        std::fill (output[0] + produced, output[0] + count, 0.0f);
    }

    // Done after each block, once both converters have been read, so the counters stay bounded
    // however long the stream runs.
    up->rebase();
    down->rebase();
}
} // namespace zarvek
