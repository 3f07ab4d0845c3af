#pragma once

#include "plugins/VuzizaDor/engine/dsp/filters/ImpulseConvolution.h"
#include "plugins/VuzizaDor/engine/dsp/pass/PieceContext.h"
#include "plugins/shared/dsp/RingDelay.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

#include <cstddef>

namespace zarvek::bus
{
/** "Bus Drive": blends the programme into its convolution with the console's
    impulse response. The dry branch is delayed by the convolution's latency
    (the resampled response's lead-in), so the two mix without combing. */
class DriveStage
{
public:
    /** The embedded impulse response: a WAV file in memory. */
    struct ImpulseFile
    {
        const void* data = nullptr;
        std::size_t size = 0;
    };

    explicit DriveStage (ImpulseFile impulseResponse) : impulse (impulseResponse) {}

    /** Reads the impulse response, converts it to the spec's rate, prepares
        the convolution and the dry delay (allocates); then reset. A
        response that cannot be read leaves the stage passing the lined-up dry
        programme at any drive (isImpulseLoaded tells), so BUS DRIVE never
        mutes the bus. */
    void prepare (const StageSpec& spec);

    /** The convolution's history and the dry delay silent. */
    void reset() noexcept;

    /** Latency of the convolution branch in samples. */
    float getLatency() const noexcept { return latency; }
    bool isImpulseLoaded() const noexcept { return impulseLoaded; }

    /** The first two channels of a piece in place, blended by the course of
        "drive" over each of its steps (0: the lined-up input, 1: the
        convolution alone). */
    void process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept;

private:
    static constexpr int maxChannels = 2;

    const ImpulseFile impulse;
    ImpulseConvolution convolution;
    RingDelay dryDelay;
    juce::AudioBuffer<float> convBuffer;
    float latency = 0.0f;
    bool impulseLoaded = false;
    bool prepared = false;
};
} // namespace zarvek::bus
