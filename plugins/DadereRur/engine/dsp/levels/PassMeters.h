#pragma once

#include "GainMatchState.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <atomic>

namespace zarvek::pre
{
/** What the audio thread publishes for the editor, which polls it every 33 ms.
    Written with atomic stores by the audio thread only; linear values have 1.0
    at full scale. */
struct MeterReadouts
{
    std::atomic<float> inputPeak { 0.0f };        ///< decaying peak after input gain and pre-drive
    std::atomic<float> outputPeak { 0.0f };       ///< decaying peak of the final output
    std::atomic<float> characterActivity { 0.0f }; ///< decaying largest change the character made to a sample
    std::atomic<float> drive { 0.0f };             ///< decaying drive of the character, 0..1
    std::atomic<int> matchResultCount { 0 };       ///< finished gain-match measurements
    std::atomic<bool> matchSucceeded { false };    ///< the last one found a gain
};

/** The pass's last look: cleans and scans the output, feeds the gain match the
    dry input and the output, and decays the meters the editor reads. */
class PassMeters
{
public:
    PassMeters (MeterReadouts& meterReadouts, GainMatchState& gainMatchState) : readouts (meterReadouts), gainMatch (gainMatchState) {}

    void prepare (const StageSpec& spec) noexcept;
    /** Drops a measurement under way. */
    void reset() noexcept { gainMatch.clear(); }

    void follow (const ChainParameters& parameters) noexcept;

    void process (juce::AudioBuffer<float>& pass, PassContext& context) noexcept;

private:
    MeterReadouts& readouts;
    GainMatchState& gainMatch;
    double sampleRate = 48000.0;
    float outputDb = 0.0f;
};
} // namespace zarvek::pre
