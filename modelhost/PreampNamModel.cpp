/*
 * Checks a preparation request, fills two channel slots with a model, an optional converter and a
 * process function, then runs audio through them. prepareStereo sets the block size and the
 * resampling flag before prepareChannel reads them; a standard exception on the way ends in fail,
 * which keeps the text and empties both slots. centreIdleOutput later swaps in process functions
 * that subtract the idle level. processStereo first carries out a pending return to rest, then
 * renders each channel into work and copies it back.
 */
#include "PreampNamModel.h"

#include "SharedModelFiles.h"

#include "nam/dsp.h"
#include "nam/slimmable/slimmable.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zarvek
{
namespace
{
constexpr double lowestHostRate = 8000.0;
constexpr double highestHostRate = 768000.0;
constexpr double nativeRates[] = { 48000.0, 96000.0 };
constexpr double slimmableWidths[] = { 0.0, 1.0 };

// Closer rates than this are treated as equal: the model runs at the host rate.
constexpr double rateTolerance = 0.5;

// Extra frames beyond the converted block, so the model never resizes on the audio thread.
constexpr int modelBlockMargin = 8;

constexpr int stereo = 2;

// Compares exactly, without a tolerance: 48000.0 passes as a native rate, 48000.1 does not.
template <std::size_t size>
bool isOneOf (double value, const double (&allowed)[size])
{
    return std::find (std::begin (allowed), std::end (allowed), value) != std::end (allowed);
}

[[noreturn]] void failWith (const juce::String& message)
{
    throw std::runtime_error (message.toStdString());
}
} // namespace

PreampNamModel::PreampNamModel() = default;
PreampNamModel::~PreampNamModel() = default;

bool PreampNamModel::prepareStereo (double hostRate, int newBlockSize,
                                    const void* modelDataA, std::uint64_t sizeA,
                                    const void* modelDataB, std::uint64_t sizeB,
                                    const juce::String& name, double nativeRate, double slimmableSize)
{
    // Cleared before anything can throw, so a failed attempt never leaves the previous preparation
    // marked as usable. The latency must start at 0 because prepareChannel only ever raises it.
    prepared = false;
    restPending = false;
    latencySamples = 0;
    blockSize = std::max (1, newBlockSize);

    try
    {
        // Inside the try block, so a failed allocation also becomes a false result. An unchanged
        // shape keeps its memory.
        if (work.getNumChannels() != stereo || work.getNumSamples() != blockSize)
            work.setSize (stereo, blockSize);

        if (! std::isfinite (hostRate) || hostRate < lowestHostRate || hostRate > highestHostRate
            || ! isOneOf (nativeRate, nativeRates) || ! isOneOf (slimmableSize, slimmableWidths))
            failWith ("Invalid NAM preparation rate or width.");

        if (modelDataA == nullptr || modelDataB == nullptr || sizeA == 0 || sizeB == 0)
            failWith (name + " embedded A2 model is empty.");

        resampling = std::abs (hostRate - nativeRate) > rateTolerance;
        // The largest block the model is told to expect. With 512 samples at 44100 Hz and a 48000
        // Hz model, 557.28 rounds up to 558, and the margin makes it 566.
        const int modelBlock = std::max (1, static_cast<int> (std::ceil (blockSize * nativeRate / std::max (hostRate, 1.0))) + modelBlockMargin);

        prepareChannel (channels[0], hostRate, modelDataA, sizeA, name, nativeRate, slimmableSize, modelBlock);
        prepareChannel (channels[1], hostRate, modelDataB, sizeB, name, nativeRate, slimmableSize, modelBlock);
    }
    catch (const std::exception& e)
    {
        fail (e.what());
        return false;
    }

    prepared = true;
    lastError.clear();
    return true;
}

bool PreampNamModel::prepareMono (double hostRate, int newBlockSize, const void* modelData, std::uint64_t size,
                                  const juce::String& name, double nativeRate, double slimmableSize)
{
    return prepareStereo (hostRate, newBlockSize, modelData, size, modelData, size, name, nativeRate, slimmableSize);
}

void PreampNamModel::prepareChannel (ChannelSlot& slot, double hostRate, const void* modelData, std::uint64_t size,
                                     const juce::String& name, double nativeRate, double slimmableSize, int modelBlock)
{
    // The same file at the same address needs no second parse; only a reset.
    if (slot.model != nullptr && slot.modelData == modelData && slot.modelSize == size)
    {
        // The address and size match, but the native rate is an argument of its own and may have
        // changed since the model was loaded.
        if (slot.model->get_expected_sample_rate() != nativeRate)
            failWith ("Reused NAM model has a different native rate.");
    }
    else
    {
        auto loaded = SharedModelFiles::load (modelData, size);

        // A file that states no rate is taken to be at the requested native rate; one that states
        // another rate is refused.
        if (loaded.fileSampleRate.value_or (static_cast<int> (nativeRate)) != static_cast<int> (nativeRate))
            failWith (name + " A2 model rate does not match its prepared rate.");

        // The slot takes the model before the checks below. If one of them throws, fail releases
        // the slot, so a refused model is not found again by the reuse test above.
        slot.model = std::move (loaded.model);

        if (slot.model == nullptr || slot.model->num_input_channels() != 1 || slot.model->num_output_channels() != 1)
            failWith (name + " A2 model must be mono one-in/one-out.");

        slot.modelData = modelData;
        slot.modelSize = size;
    }

    // The size is chosen before the one prewarm, which then runs at the native rate.
    auto& model = *slot.model;
    model.set_prewarm_on_reset (false);
    if (auto* slimmable = dynamic_cast<nam::SlimmableModel*> (&model))
        slimmable->set_slimmable_size (slimmableSize);
    model.set_prewarm_on_reset (true);
    model.reset (nativeRate, modelBlock);

    // Refers to the model that the slot owns, so it must not outlive that model. It also replaces
    // a centred function from an earlier preparation, which is why centring has to follow each
    // preparation.
    slot.processFn = [&model] (float** input, float** output, int frames) { model.process (input, output, frames); };

    if (resampling)
    {
        // A container's model rate is fixed when it is constructed, so another native rate needs a
        // new one; a new host rate or block size is handled by its prepare.
        if (slot.converter == nullptr || slot.nativeRate != nativeRate)
            slot.converter = std::make_unique<ResamplingContainer> (nativeRate);

        slot.nativeRate = nativeRate;
        slot.converter->prepare (hostRate, blockSize);
        // One figure is reported for both channels, hence the larger of the two.
        latencySamples = std::max (latencySamples, slot.converter->getPrimingSamples());
    }
    else
    {
        slot.converter.reset();
    }
}

// Runs a single zero sample through each channel's model directly, outside the converter. A second
// call without a new preparation would measure output that is already centred and store about 0 in
// place of the real offset.
bool PreampNamModel::centreIdleOutput()
{
    if (! prepared)
        return false;

    try
    {
        for (auto& slot : channels)
        {
            float silence = 0.0f, idle = 0.0f;
            float* input[] = { &silence };
            float* output[] = { &idle };
            slot.processFn (input, output, 1);

            // A NaN or infinity here would otherwise be added to all later output.
            if (! std::isfinite (idle))
                failWith ("NAM zero-input output is not finite.");

            // Calls the model itself, not the function being replaced, and holds idle by value.
            // With an idle level of 0.02, an output of 0.05 becomes 0.03. The subtraction happens
            // at the model's rate, before any conversion down.
            slot.processFn = [&model = *slot.model, idle] (float** in, float** out, int frames)
            {
                model.process (in, out, frames);
                juce::FloatVectorOperations::add (out[0], -idle, frames);
            };
            // Taken after the measuring sample, so the remembered state includes that one step of
            // silence.
            slot.model->remember_rest_state();
        }
    }
    catch (const std::exception& e)
    {
        fail (e.what());
        return false;
    }

    return true;
}

bool PreampNamModel::processStereo (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    // A negative count becomes 0 and is refused below; a count above two, or above what the buffer
    // holds, is cut down.
    const int channelCount = numChannels < 0 ? 0 : std::min ({ buffer.getNumChannels(), stereo, numChannels });

    if (! prepared || numSamples <= 0 || numSamples > blockSize || channelCount == 0)
        return false;

    // Comes after the checks, so a refused call leaves the request pending. Both slots are known
    // to hold models here, since prepared is true.
    if (restPending)
        putBackRest();

    for (int c = 0; c < channelCount; ++c)
    {
        auto& slot = channels[c];
        float* input[] = { buffer.getWritePointer (c) };
        float* output[] = { work.getWritePointer (c) };

        if (resampling)
        {
            slot.converter->process (input, output, numSamples, slot.processFn);

            // A channel the converter could not serve in full is silenced rather than
            // left half processed; the host stays unprepared until the next preparation.
            if (slot.converter->hasOverflowed())
            {
                // Clears this channel alone: if channel 1 fails, channel 0 already holds its
                // processed block, although the call returns false.
                buffer.clear (c, 0, numSamples);
                prepared = false;
                return false;
            }
        }
        else
        {
            slot.processFn (input, output, numSamples);
        }

        buffer.copyFrom (c, 0, work, c, 0, numSamples);
    }

    return true;
}

void PreampNamModel::restartConverters() noexcept
{
    for (auto& slot : channels)
        if (slot.converter != nullptr)
            slot.converter->restart();
}

// Treats both slots, even when the current block uses one channel, so the two start again from the
// same point.
void PreampNamModel::putBackRest() noexcept
{
    for (auto& slot : channels)
    {
        slot.model->return_to_rest_state();
        if (slot.converter != nullptr)
            slot.converter->restart();
    }
    restPending = false;
}

// Keeps the block size, the work buffer and the last error. Each process function is dropped
// before the model it refers to.
void PreampNamModel::release()
{
    resampling = false;
    prepared = false;
    latencySamples = 0;

    for (auto& slot : channels)
    {
        slot.processFn = nullptr;
        slot.converter.reset();
        slot.model.reset();
        slot.modelData = nullptr;
        slot.modelSize = 0;
        slot.nativeRate = 0.0;
    }
}

void PreampNamModel::fail (const char* message)
{
    lastError = juce::String::fromUTF8 (message);
    release();
}
} // namespace zarvek
