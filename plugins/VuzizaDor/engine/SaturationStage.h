#pragma once

#include "BreatheGainComputer.h"
#include "BusOversampler.h"
#include "BusSaturator.h"
#include "plugins/shared/RingDelay.h"
#include "plugins/shared/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::bus
{
/** The bus saturator, 4x oversampled, with console breathe, blended with the
    dry programme lined up by the oversampled path's whole-sample latency, and
    the small make-up gain that follows the bus drive. */
class SaturationStage
{
public:
    /** Allocates: the oversampler, the dry delay and the work buffer; then reset. */
    void prepare (const StageSpec& spec);
    void reset() noexcept;

    /** The oversampled path's latency in host samples (61 with these filters). */
    float getLatency() const noexcept { return oversampler.getTotalLatency(); }

    /** Breathe for the coming piece: depth 0, 0.1 or 0.35 (a change ramps over
        50 ms) and the console load N. */
    void setBreathe (float depth, float consoleLoad) noexcept;

    /** The first two channels of the piece in place. drive and driveHigh 0..1,
        effectiveLoad E 0..1, characterPosition 0..2. */
    void process (juce::AudioBuffer<float>& buffer, float drive, float driveHigh, float effectiveLoad, float characterPosition) noexcept;

    const BreatheGainComputer& getBreathe() const noexcept { return breathe; }

private:
    static constexpr int maxChannels = 2;

    void saturateOversampled (juce::dsp::AudioBlock<float>& block) noexcept;

    BusOversampler oversampler;
    BreatheGainComputer breathe;
    BusSaturator saturator;
    RingDelay dryDelay;
    juce::AudioBuffer<float> satBuffer;
    double rateRatio48k = 1.0;
};
} // namespace zarvek::bus
