#pragma once

#include "RationalResampler.h"

#include <functional>
#include <memory>
#include <vector>

namespace zarvek
{
/** Runs a mono model at its native rate inside a host block.

    One converter takes the host block to the native rate, the model runs on the
    converted samples through a callback in runs of at most modelChunkFrames, a second
    converter brings its output back.
    Each block returns exactly as many samples as it was given, delayed by
    getPrimingSamples() host samples. prepare allocates; process does not.
*/
class ResamplingContainer
{
public:
    /** Runs the model on native-rate frames: (input channels, output channels, frames). */
    using ModelCallback = std::function<void (float**, float**, int)>;

    /** The longest run the model is handed: its buffers do not grow with the host's block. */
    static constexpr int modelChunkFrames = 256;

    explicit ResamplingContainer (double nativeRate);

    /** Builds (or, for the same rate and block, resets) both converters and primes them.
        Throws std::invalid_argument for bad rates or block sizes, std::runtime_error
        when priming fails. */
    void prepare (double hostRate, int maxHostBlock);

    /** Both converters as prepare leaves them: empty and primed with silence, their
        cycle starting with the next sample. For a caller whose converters have held
        nothing but silence for longer than their memory: the only change is where the
        rate ratio's cycle starts. Allocation-free. */
    void restart() noexcept;

    /** Converts count samples of input[0] through the model into output[0]. A block the
        container cannot serve in full yields silence where samples are missing and sets
        the overflow flag. */
    void process (const float* const* input, float* const* output, int count, const ModelCallback& callback);

    int getPrimingSamples() const noexcept { return primingSamples; }
    int getMaxModelBlock() const noexcept { return maxModelBlock; }
    bool hasOverflowed() const noexcept { return overflow; }

private:
    /** Fills both converters with silence so that every later block is served at once;
        false when the converters could not be primed. */
    bool primeWithSilence() noexcept;

    double nativeRate;
    double hostRate = 0.0;
    double ratio = 1.0;
    int maxHostBlock = 0;
    int maxModelBlock = 0;
    int modelChunk = 0;
    int preparedBlock = 0;
    int primingSamples = 0;
    bool overflow = false;
    std::unique_ptr<RationalResampler> up;
    std::unique_ptr<RationalResampler> down;
    std::vector<float> primeBuffer;
    std::vector<float> modelIn;
    std::vector<float> modelOut;
    float* modelInChannel[1] = { nullptr };
    float* modelOutChannel[1] = { nullptr };
};
} // namespace zarvek
