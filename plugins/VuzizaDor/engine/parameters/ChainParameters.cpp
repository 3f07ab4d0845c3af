/*
 * Fetches the atomics of the parameters it reads once, at construction, so that later reads need
 * no lookup by id. From them it derives the breathe depth, the bus alive percentage and the output
 * a finished gain match asks for. The object keeps pointers into the parameter state, which must
 * therefore outlive it.
 */
#include "ChainParameters.h"

#include "ParameterIds.h"

#include <array>
#include <cmath>

namespace zarvek::bus
{
namespace
{
    /** Breathe depth by "breathe" choice: OFF, SOFT, DEEP. */
    constexpr std::array<float, 3> breatheDepths { 0.0f, 0.1f, 0.35f };
} // namespace

// An id the state does not know gives a null pointer here.
ChainParameters::ChainParameters (juce::AudioProcessorValueTreeState& state)
    : driveValue (state.getRawParameterValue (ids::drive)),
      loadValue (state.getRawParameterValue (ids::load)),
      ironValue (state.getRawParameterValue (ids::iron)),
      glueValue (state.getRawParameterValue (ids::glue)),
      outputValue (state.getRawParameterValue (ids::output)),
      characterValue (state.getRawParameterValue (ids::character)),
      aliveValue (state.getRawParameterValue (ids::alive)),
      gainMatchValue (state.getRawParameterValue (ids::gainMatch)),
      mixLinkValue (state.getRawParameterValue (ids::mixLink)),
      sweetValue (state.getRawParameterValue (ids::sweet)),
      breatheValue (state.getRawParameterValue (ids::breathe)),
      busAliveAmountValue (state.getRawParameterValue (ids::busAliveAmount)),
      sweetAmountValue (state.getRawParameterValue (ids::sweetAmount)),
      outputRange (state.getParameterRange (ids::output))
{
}

GainMatchTarget ChainParameters::gainMatchTargetFor (double correctionDb) const noexcept
{
    auto target = gainMatchTarget (outputDb(), correctionDb, outputRange.start, outputRange.end);
    // Only the level is put on the 0.1 dB step, 3.14 becoming 3.1; the target's reached flag stays
    // as it was computed.
    target.outputDb = outputRange.snapToLegalValue (target.outputDb);
    return target;
}

float ChainParameters::busAlivePercent() const noexcept
{
    // Bypasses readRawParameter, which would turn a value that is not a number into 0; a missing
    // parameter reads as not a number too.
    return busAliveAmountValue != nullptr ? busAliveAmountValue->load (std::memory_order_relaxed) : std::nanf ("");
}

float ChainParameters::breatheDepth() const noexcept
{
    // Rounded and limited before it indexes the table: 1.6 gives index 2 and depth 0.35.
    const auto mode = std::clamp (std::lround (readRawParameter (breatheValue)), 0L, static_cast<long> (breatheDepths.size() - 1));
    return breatheDepths[static_cast<std::size_t> (mode)];
}
} // namespace zarvek::bus
