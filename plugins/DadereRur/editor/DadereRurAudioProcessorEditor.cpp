#include "DadereRurAudioProcessorEditor.h"

#include "plugins/DadereRur/engine/DadereRurAudioProcessor.h"

namespace
{
constexpr int timerIntervalMs = 33;
constexpr int smallestWidth = 1056;
constexpr int smallestHeight = 510;
} // namespace

DadereRurAudioProcessorEditor::DadereRurAudioProcessorEditor (DadereRurAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setSize (smallestWidth, smallestHeight);
    startTimer (timerIntervalMs);
}

DadereRurAudioProcessorEditor::~DadereRurAudioProcessorEditor()
{
    stopTimer();
}

void DadereRurAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2b2b2b));
    g.setColour (juce::Colours::white);
    g.setFont (24.0f);
    g.drawText ("ZARVEK PRE", getLocalBounds(), juce::Justification::centred);
}

void DadereRurAudioProcessorEditor::timerCallback() {}
