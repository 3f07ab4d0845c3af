#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace zarvek::test
{
/** What the host hears of a processor: parameter changes, the parameters whose
    change gestures begin, in order, and the notifications of a change that is
    not a parameter. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateNotifications;
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* processor, int index) override
    {
        gestures.push_back (processor->getParameters()[index]->getName (64).toStdString());
    }

    int parameterChanges = 0;
    std::vector<std::string> gestures;
    int stateNotifications = 0;
};
} // namespace zarvek::test
