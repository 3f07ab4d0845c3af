#include "VuzizaDorAudioProcessor.h"

#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/shared/parameters/ParameterGesture.h"

namespace zarvek
{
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

void VuzizaDorAudioProcessor::handOverGainMatch (std::optional<zarvek::GainMatchTarget> output) noexcept
{
    if (output.has_value())
    {
        // The value goes before its flag: the timer must never apply an older one.
        pendingOutputDb.exchange (output->outputDb);
        applyPendingOutput.exchange (true);
    }

    gainMatchSucceeded.exchange (output.has_value() && output->reached);
    gainMatchCount.fetch_add (1);
    switchGainMatchOff.exchange (true);
}
} // namespace zarvek
