#include "VuzizaDorAudioProcessorEditor.h"

#include "plugins/VuzizaDor/engine/VuzizaDorAudioProcessor.h"

namespace
{
constexpr int smallestWidth = 1056;
constexpr int smallestHeight = 510;
} // namespace

VuzizaDorAudioProcessorEditor::VuzizaDorAudioProcessorEditor (VuzizaDorAudioProcessor& p)
    : AudioProcessorEditor (p)
{
    setSize (smallestWidth, smallestHeight);
}

void VuzizaDorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2b2b2b));
    g.setColour (juce::Colours::white);
    g.setFont (24.0f);
    g.drawText ("ZARVEK BUS", getLocalBounds(), juce::Justification::centred);
}
