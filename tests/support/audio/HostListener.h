#pragma once

#include "support/audio/StateBlocks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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

/** What the host hears of the processor while the action runs. */
template <typename Action>
HostListener listenWhile (juce::AudioProcessor& processor, Action&& action)
{
    HostListener host;
    processor.addListener (&host);
    const juce::ScopeGuard stopListening { [&] { processor.removeListener (&host); } };
    action();
    return host;
}

/** The action leaves the processor's saved state as it was, and the host hears
    neither a gesture nor a change of state. */
template <typename Action>
void expectUnchangedAndUnheard (juce::AudioProcessor& processor, Action&& action)
{
    const auto before = saveState (processor);
    const auto host = listenWhile (processor, std::forward<Action> (action));
    EXPECT_EQ (saveState (processor), before);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_EQ (host.stateNotifications, 0);
}
} // namespace zarvek::test
