/*
 * Sets the processor up, takes it down and answers the host's simpler questions. The constructor
 * registers the parameter listeners, sends the tone values, takes the lead of a new console and
 * only then starts the timer; the destructor undoes this from the timer backwards. The quality
 * getters read a parameter's atomic value and turn it into an index through qualityIndex, without
 * taking a lock.
 */
#include "VuzizaDorAudioProcessor.h"

#include "BusResources.h"
#include "BusStateProperties.h"
#include "FactoryPresets.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterLayout.h"
#include "QualityIndex.h"
#include "plugins/VuzizaDor/editor/VuzizaDorAudioProcessorEditor.h"
#include "plugins/shared/state/ParameterStateTree.h"

#include <cmath>

namespace zarvek
{
namespace
{
// About 30 ticks a second.
constexpr int timerIntervalMs = 33;
// The host may go on rendering this long after the input ends.
constexpr double tailSeconds = 0.2;
} // namespace

VuzizaDorAudioProcessor::VuzizaDorAudioProcessor()
    : EffectProcessor (BusesProperties()
                            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                       zarvek::bus::factoryPresets[0].name),
      parameters (*this, nullptr, zarvek::bus::state::type, createParameterLayout()),
      chain (parameters, *this, zarvek::bus::embeddedTransformerModels(), zarvek::bus::embeddedImpulseResponse())
{
    // Labels the fresh state with the same factory preset name the base class was given above.
    zarvek::setPresetIdentity (parameters.state, zarvek::state::factoryKind, zarvek::bus::factoryPresets[0].name);

    // Registering a listener does not report the present value, so the first values go out by the
    // explicit call below.
    parameters.addParameterListener (zarvek::bus::ids::preDrive, this);
    parameters.addParameterListener (zarvek::bus::ids::preAliveAmount, this);
    // The slot starts neutral; the PREs hear this BUS's settings from the start.
    sendToneToConsole();

    // Every new BUS leads a console of its own.
    consoleSession.leadNewConsole();

    startTimer (timerIntervalMs);
}

VuzizaDorAudioProcessor::~VuzizaDorAudioProcessor()
{
    // The Timer base stops itself only after this class's members are gone; a tick in between
    // would use destroyed members.
    stopTimer();
    parameters.removeParameterListener (zarvek::bus::ids::preDrive, this);
    parameters.removeParameterListener (zarvek::bus::ids::preAliveAmount, this);
}

const juce::String VuzizaDorAudioProcessor::getName() const { return "BUS - VizediVavaz"; }

double VuzizaDorAudioProcessor::getTailLengthSeconds() const { return tailSeconds; }

juce::AudioProcessorEditor* VuzizaDorAudioProcessor::createEditor() { return new VuzizaDorAudioProcessorEditor (*this); }

// Static, so the initialiser list can call it while the members are still being made.
juce::AudioProcessorValueTreeState::ParameterLayout VuzizaDorAudioProcessor::createParameterLayout()
{
    return zarvek::bus::parameterLayout();
}

void VuzizaDorAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    // A host may report other properties without a name; the strip then keeps the name it has.
    if (properties.name.isEmpty())
        return;

    connection.setStripName (properties.name);
}

bool VuzizaDorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return isSameLayoutOf (layouts, { juce::AudioChannelSet::stereo() });
}

float VuzizaDorAudioProcessor::plainValue (const char* parameterId) const
{
    // An unknown ID has no atomic. NaN then goes on to the caller instead of a number that could
    // pass for a setting.
    const auto* raw = parameters.getRawParameterValue (parameterId);
    return raw != nullptr ? raw->load() : std::nanf ("");
}

int VuzizaDorAudioProcessor::qualityOf (const char* parameterId) const
{
    return zarvek::bus::qualityIndex (plainValue (parameterId));
}

int VuzizaDorAudioProcessor::getRealtimeQuality() const
{
    return qualityOf (zarvek::bus::ids::realtimeQuality);
}

int VuzizaDorAudioProcessor::getBounceQuality() const
{
    return qualityOf (zarvek::bus::ids::bounceQuality);
}
} // namespace zarvek

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host owns the processor and deletes it.
    return new zarvek::VuzizaDorAudioProcessor();
}
