#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace zarvek::test
{
/** JUCE's message manager for the whole test program: processors start timers. */
class JuceEnvironment : public testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

inline testing::Environment* const juceEnvironment = testing::AddGlobalTestEnvironment (new JuceEnvironment());
} // namespace zarvek::test
