#pragma once

#include "BreatheGainComputer.h"
#include "plugins/VuzizaDor/engine/dsp/oversampling/BusOversampler.h"
#include "BusSaturator.h"
#include "plugins/VuzizaDor/engine/dsp/filters/DcBlocker.h"
#include "plugins/VuzizaDor/engine/dsp/pass/PieceContext.h"
#include "plugins/shared/dsp/RingDelay.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace zarvek::bus
{
/** The bus saturator, 4x oversampled, with console breathe, blended with the
    dry programme lined up by the oversampled path's whole-sample latency, and
    the small make-up gain that follows the bus drive. Its settings follow the
    courses of drive, effective load and character sample by sample, taken at
    each control step's ends; the offset its biased curve and harmonic
    follower make is taken off its own branch. */
class SaturationStage
{
public:
    /** Allocates: the oversampler, the dry delay and the work buffer; then reset. */
    void prepare (const StageSpec& spec);
    void reset() noexcept;

    /** The oversampled path's latency in host samples (61 with these filters). */
    float getLatency() const noexcept { return oversampler.getTotalLatency(); }

    /** The breathe depth: 0, 0.1 or 0.35 (a change ramps over 50 ms). */
    void setBreatheDepth (float depth) noexcept;
    void follow (const ChainParameters& parameters) noexcept;

    /** The first two channels of the piece in place; breathe hears the context's console load. */
    void process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept;

    const BreatheGainComputer& getBreathe() const noexcept { return breathe; }

private:
    static constexpr int maxChannels = 2;
    /** Oversampled samples per host sample. */
    static constexpr int oversamplingFactor = 4;

    /** The wet share of the blend and the make-up gain over a step. */
    struct StepBlend
    {
        PieceRamp share, makeUp;
    };

    /** The saturator's course, the blend and the make-up over a step of the context's hop. */
    void startStep (const PieceContext& context, int step) noexcept;
    /** The oversampled piece of numSamples host samples, a step's part at a time. */
    void saturateOversampled (juce::dsp::AudioBlock<float>& block, const PieceContext& context, int numSamples) noexcept;
    SaturatorParams paramsAt (const PieceContext& context, int step, bool atEnd) const noexcept;

    BusOversampler oversampler;
    BreatheGainComputer breathe;
    BusSaturator saturator;
    RingDelay dryDelay;
    DcBlocker offsetFilter;
    juce::AudioBuffer<float> satBuffer;
    juce::AudioBuffer<float> tanhScratch; ///< an oversampled piece
    std::vector<float> breatheGains; ///< per oversampled sample of a piece
    StepBlend blends[ControlSteps::maxPerHop]; ///< per step of the hop, set as the step's part is saturated
    double rateRatio48k = 1.0;
};
} // namespace zarvek::bus
