/*
 * Sets up and tears down the PRE's audio processor and answers the host's and editor's questions
 * about it. Construction builds the parameters, hands them with the gain match to the chain, then
 * starts the timer and claims a place in the instance registry; destruction undoes this before the
 * members go. The quality getters turn raw parameter values into one scale, from which
 * currentQuality picks for live or offline rendering. Model queries are passed on to the chain's
 * model store.
 */
#include "DadereRurAudioProcessor.h"

#include "FactoryPresets.h"
#include "InstanceRegistry.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "plugins/DadereRur/engine/parameters/ParameterLayout.h"
#include "PreampModelData.h"
#include "PreStateProperties.h"
#include "plugins/DadereRur/editor/DadereRurAudioProcessorEditor.h"
#include "plugins/shared/parameters/ParameterGesture.h"
#include "plugins/shared/state/ParameterStateTree.h"
#include "plugins/shared/parameters/RawParameter.h"

#include <cmath>

namespace zarvek
{
namespace
{
constexpr int timerIntervalMs = 33;
constexpr double tailSeconds = 0.18;

static_assert (zarvek::pre::ChainParameters::numPreamps == zarvek::pre::numCharacters, "the Preamp choice lists every character");
} // namespace

DadereRurAudioProcessor::DadereRurAudioProcessor()
    : EffectProcessor (BusesProperties()
                            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                       zarvek::pre::factoryPresets[0].name),
      parameters (*this, nullptr, zarvek::pre::state::type, createParameterLayout()),
      chain (parameters, *this, gainMatch,
             zarvek::pre::embeddedPreampModelFiles())
{
    // The state tree gets the same identity as the base class. Row 0 of the factory presets holds
    // the parameter defaults, so the name fits the values a new instance starts with.
    setPresetIdentity (parameters.state, zarvek::state::factoryKind, zarvek::pre::factoryPresets[0].name);

    startTimer (timerIntervalMs);

    const auto claim = zarvek::pre::instanceRegistry().claim (connection);
    // Slot and serial belong together: later registry calls act on the slot only while it still
    // carries this serial. With all slots held the slot is -1, and those calls leave the slots
    // alone.
    registrySlot = claim.slot;
    registrySerial = claim.serial;
}

DadereRurAudioProcessor::~DadereRurAudioProcessor()
{
    releaseResources();
    // The timer has to stop here, while the members its callback works on still exist.
    stopTimer();
    // The registry keeps a pointer to the connection and reads its group when another instance
    // switches mix link, so the entry must go before the connection is destroyed.
    zarvek::pre::instanceRegistry().release (connection, registrySlot, registrySerial);
}

const juce::String DadereRurAudioProcessor::getName() const { return "PRE - VizediVavaz"; }

double DadereRurAudioProcessor::getTailLengthSeconds() const { return tailSeconds; }

juce::AudioProcessorEditor* DadereRurAudioProcessor::createEditor() { return new DadereRurAudioProcessorEditor (*this); }

void DadereRurAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    // An update without a name, such as a colour change, keeps the strip name set earlier.
    if (properties.name.isEmpty())
        return;

    connection.setStripName (properties.name);
}

bool DadereRurAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return isSameLayoutOf (layouts, { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() });
}

juce::AudioProcessorValueTreeState::ParameterLayout DadereRurAudioProcessor::createParameterLayout()
{
    return zarvek::pre::parameterLayout();
}

void DadereRurAudioProcessor::setParameterValueWithGesture (const juce::String& parameterId, float plainValue)
{
    // The namespace is needed: an unqualified call would find this member function instead of the
    // shared one.
    zarvek::setParameterValueWithGesture (parameters, parameterId, plainValue);
}

float DadereRurAudioProcessor::plainValue (const char* parameterId) const
{
    return zarvek::readRawParameter (parameters.getRawParameterValue (parameterId));
}

int DadereRurAudioProcessor::getRealtimeQuality() const
{
    constexpr float ecoThreshold = 0.5f;
    // The Eco switch overrides the realtime choice. With Eco off, choice 0 (NORMAL) returns 1 and
    // choice 1 (HIGH) returns 2.
    if (plainValue (zarvek::pre::ids::eco) > ecoThreshold)
        return 0;

    return zarvek::readRawChoice (parameters.getRawParameterValue (zarvek::pre::ids::realtimeQuality), 1) + 1;
}

int DadereRurAudioProcessor::getBounceQuality() const
{
    // The list already starts at ECO, so no offset is added, and the Eco switch plays no part:
    // with Eco on and HIGH chosen here, live playback runs at 0 and a bounce at 2.
    return zarvek::readRawChoice (parameters.getRawParameterValue (zarvek::pre::ids::bounceQuality), 2);
}

int DadereRurAudioProcessor::currentQuality() const
{
    return isNonRealtime() ? getBounceQuality() : getRealtimeQuality();
}

int DadereRurAudioProcessor::getPreampIndex() const
{
    return chainParameters.preampIndex();
}

bool DadereRurAudioProcessor::isPreampModelReady (int index) const
{
    return chain.getModels().isLoaded (index);
}

NeuralModelBank* DadereRurAudioProcessor::getModelBank (int index) noexcept
{
    return chain.getModels().getBank (index);
}

bool DadereRurAudioProcessor::loadPreampModel (int index)
{
    return chain.getModels().load (index);
}

zarvek::pre::CharacterModels::LoadStates& DadereRurAudioProcessor::getModelLoadStates() noexcept
{
    return chain.getModels().getLoadStates();
}

void DadereRurAudioProcessor::nonParameterStateChanged()
{
    // Tells the host that something outside the parameters changed, so it can treat the project as
    // modified.
    updateHostDisplay (ChangeDetails {}.withNonParameterStateChanged (true));
}

void DadereRurAudioProcessor::setPresetIdentity (juce::ValueTree state, const juce::String& kind, const juce::String& name)
{
    // A juce::ValueTree copy refers to the same data, so the caller's tree is changed although it
    // is passed by value.
    zarvek::setPresetIdentity (state, kind, name);
}
} // namespace zarvek

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zarvek::DadereRurAudioProcessor();
}
