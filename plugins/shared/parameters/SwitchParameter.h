#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace zarvek
{
/** An on/off parameter that is only ever on or off: a host may set any value, and the
    switch takes the nearer of the two, as a real switch would. So the value a host
    reads back, the one saved with the project and the one a reopened project restores
    are always the same. (The framework's own bool parameter keeps whatever it was set
    to, saves it snapped and so reopens with another value than it reported.) */
class SwitchParameter : public juce::RangedAudioParameter
{
public:
    SwitchParameter (const juce::ParameterID& id, const juce::String& name, bool defaultValue);

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    // Half way and above is on, as the framework's parameter state snaps it.
    static constexpr float halfWay = 0.5f;

    float getValue() const override { return value.load(); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    const float defaultValue;
    std::atomic<float> value;
};
} // namespace zarvek
