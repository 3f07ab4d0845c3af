/*
 * Looks a parameter up by id and notifies the host of its new normalised value.
 */
#include "ParameterGesture.h"

namespace zarvek
{
void setParameterValueWithGesture (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, float plainValue)
{
    auto* parameter = parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    // Snapping works in plain units, so it comes before the conversion to 0..1.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    parameter->endChangeGesture();
}
} // namespace zarvek
