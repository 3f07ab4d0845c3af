#pragma once

#include "support/audio/ParameterValues.h"
#include "support/audio/StateBlocks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace zarvek::test
{
/** Value texts in a state or preset file that give no number a float parameter can
    hold: the parser reads the first four as they say, the last beyond the float range. */
inline const char* const nonFiniteValueTexts[] = { "nan", "-nan", "inf", "-inf", "1e39" };

/** The document with the stored value of one parameter replaced by a text. */
inline juce::XmlElement withValueText (const juce::XmlElement& document, const char* parameterId, const char* valueText)
{
    auto copy = document;
    copy.getChildByAttribute ("id", parameterId)->setAttribute ("value", valueText);
    return copy;
}

/** Loading each non-finite value text for the parameter (load gets the text) leaves it
    at its default, as a missing value does: the host never hears anything but finite
    values, and the next save carries no non-finite value. */
inline void expectNonFiniteValuesLoadAsTheDefault (juce::AudioProcessorValueTreeState& parameters, const char* parameterId,
                                                   float valueBefore, const std::function<void (const char*)>& load)
{
    auto& parameter = *parameters.getParameter (parameterId);
    const float defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());
    ASSERT_NE (valueBefore, defaultValue) << "the load must be seen to change the value";

    struct FiniteChanges : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float value) override { allFinite = allFinite && std::isfinite (value); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        bool allFinite = true;
    };

    for (const auto* text : nonFiniteValueTexts)
    {
        SCOPED_TRACE (text);
        setPlain (parameters, parameterId, valueBefore);

        FiniteChanges host;
        parameters.processor.addListener (&host);
        load (text);
        parameters.processor.removeListener (&host);

        EXPECT_TRUE (host.allFinite);
        EXPECT_EQ (plain (parameters, parameterId), defaultValue);
        EXPECT_EQ (parameter.convertFrom0to1 (parameter.getValue()), defaultValue);

        const auto saved = stateXml (saveState (parameters.processor));
        const auto* stored = saved->getChildByAttribute ("id", parameterId);
        ASSERT_NE (stored, nullptr);
        EXPECT_EQ (stored->getDoubleAttribute ("value", defaultValue), defaultValue) << "missing, or the default";
    }
}
} // namespace zarvek::test
