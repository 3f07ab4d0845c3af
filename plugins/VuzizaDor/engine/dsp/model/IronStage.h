#pragma once

#include "plugins/VuzizaDor/engine/dsp/filters/DcBlocker.h"
#include "plugins/VuzizaDor/engine/dsp/pass/PieceContext.h"
#include "plugins/shared/dsp/NeuralModelBank.h"
#include "plugins/shared/dsp/RingDelay.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace zarvek::bus
{
/** "Iron": the programme through the transformer model, blended with the dry
    programme lined up by the model's latency. Above 100 % the model is driven
    harder. "iron" moves over 60 ms from the sample its value comes with,
    sample by sample in the push, the make-up and the blend. The offset the
    model makes is taken off its output. Without a ready model the stage
    passes the lined-up dry programme, so the chain's delay never changes. */
class IronStage
{
public:
    /** A model file pair: the 96 kHz model (HIGH) and the 48 kHz one (NORMAL and,
        at its smallest width, ECO). */
    struct ModelFiles
    {
        const void* data96 = nullptr;
        std::uint64_t size96 = 0;
        const void* data48 = nullptr;
        std::uint64_t size48 = 0;
    };

    explicit IronStage (ModelFiles modelFiles) : files (modelFiles) {}

    /** Prepares the model bank (all three qualities) and the dry delay
        (allocates); then reset. isModelReady tells whether the model plays. */
    void prepare (const StageSpec& spec);

    /** The model as its preparation left it, the dry delay, the offset filter
        and the work buffers silent, "iron" at its target. */
    void reset() noexcept;

    /** "iron" as 0..1.5: the target a change ramps to. */
    void setIronTarget (float iron) noexcept { ironSmoother.setTargetValue (iron); }
    void follow (const ChainParameters& parameters) noexcept;

    /** The model's latency in samples; 0 when it is not ready. */
    float getLatency() const noexcept { return latency; }
    bool isModelReady() const noexcept { return bank.isPrepared(); }
    /** Why the model could not be prepared (empty when it was). */
    juce::String getModelError() const;

    /** The first two channels of a piece in place, at the context's quality. */
    void process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept;

    const NeuralModelBank& getBank() const noexcept { return bank; }

private:
    static constexpr int maxChannels = 2;

    const ModelFiles files;
    NeuralModelBank bank;
    RingDelay dryDelay;
    DcBlocker offsetFilter;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> ironSmoother;
    juce::AudioBuffer<float> modelBuffer;
    /** While "iron" moves: its value per sample of the piece, and a gain per
        sample (the push, then the make-up), worked out once for both channels. */
    std::vector<float> ironCourse, courseGains;
    float latency = 0.0f;
};
} // namespace zarvek::bus
