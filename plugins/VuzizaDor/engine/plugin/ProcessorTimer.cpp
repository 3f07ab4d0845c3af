#include "VuzizaDorAudioProcessor.h"

#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/shared/dsp/GainMatchTarget.h"
#include "plugins/shared/parameters/ParameterGesture.h"

namespace zarvek
{
namespace
{
constexpr float lowestOutputDb = -12.0f;
constexpr float highestOutputDb = 12.0f;
} // namespace

void VuzizaDorAudioProcessor::timerCallback()
{
    consoleSession.timerTick();
    applyGainMatchResult();
}

void VuzizaDorAudioProcessor::applyGainMatchResult()
{
    // Each flag is consumed even when its parameter is missing.
    if (applyPendingOutput.exchange (false))
        zarvek::setParameterValueWithGesture (parameters, zarvek::bus::ids::output, pendingOutputDb.load());

    if (switchGainMatchOff.exchange (false))
        zarvek::setParameterValueWithGesture (parameters, zarvek::bus::ids::gainMatch, 0.0f);
}

void VuzizaDorAudioProcessor::handOverGainMatch (std::optional<double> correctionDb) noexcept
{
    bool reached = false;
    if (correctionDb.has_value())
    {
        const auto target = zarvek::gainMatchTarget (plainValue (zarvek::bus::ids::output), *correctionDb, lowestOutputDb, highestOutputDb);
        reached = target.reached;
        // The value goes before its flag: the timer must never apply an older one.
        pendingOutputDb.exchange (target.outputDb);
        applyPendingOutput.exchange (true);
    }

    gainMatchSucceeded.exchange (reached);
    gainMatchCount.fetch_add (1);
    switchGainMatchOff.exchange (true);
}
} // namespace zarvek
