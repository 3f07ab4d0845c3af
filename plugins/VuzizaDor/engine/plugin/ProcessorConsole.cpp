// The BUS's tone for its console's PREs: PRE DRIVE and PRE ALIVE follow their parameters.

#include "VuzizaDorAudioProcessor.h"

#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"

namespace zarvek
{
void VuzizaDorAudioProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    if (parameterId == zarvek::bus::ids::preDrive)
        consoleSession.sendPreDrive (newValue);
    else if (parameterId == zarvek::bus::ids::preAliveAmount)
        consoleSession.sendPreAliveAmount (newValue);
}

void VuzizaDorAudioProcessor::sendToneToConsole()
{
    consoleSession.sendPreDrive (plainValue (zarvek::bus::ids::preDrive));
    consoleSession.sendPreAliveAmount (plainValue (zarvek::bus::ids::preAliveAmount));
}
} // namespace zarvek
