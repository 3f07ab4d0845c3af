/*
 * Copies one row of the factory table into the live parameters, then records which preset it was
 * and notifies the host.
 */
#include "VuzizaDorAudioProcessor.h"

#include "FactoryPresets.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/shared/parameters/ParameterGesture.h"
#include "plugins/shared/state/ParameterStateTree.h"
#include "plugins/shared/state/StateProperties.h"

namespace zarvek
{
void VuzizaDorAudioProcessor::applyFactoryPreset (int index)
{
    using namespace zarvek::bus;

    // The cast turns a negative index into a very large one, so -1 fails the same test as an index
    // past the end and nothing changes.
    if (static_cast<unsigned> (index) >= factoryPresets.size())
        return;

    const auto& preset = factoryPresets[static_cast<size_t> (index)];
    const auto set = [this] (const char* id, float value) { zarvek::setParameterValueWithGesture (parameters, id, value); };

    // In this order; "predrive" and "aliveamount" reach the console's PREs as they change.
    set (ids::drive, preset.drive);
    set (ids::load, preset.load);
    set (ids::iron, preset.iron);
    set (ids::glue, preset.glue);
    set (ids::output, preset.output);
    set (ids::character, preset.character);
    set (ids::sweetAmount, preset.sweetamount);
    set (ids::breathe, static_cast<float> (preset.breathe));
    set (ids::alive, preset.alive);
    set (ids::sweet, preset.sweet);
    // Not a column of the table: each preset switches gain match off, since a finished match sets
    // "output" itself.
    set (ids::gainMatch, 0.0f);
    set (ids::preDrive, preset.predrive);
    set (ids::preAliveAmount, preset.aliveamount);
    set (ids::busAliveAmount, preset.busaliveamount);

    zarvek::setPresetIdentity (parameters.state, zarvek::state::factoryKind, preset.name);
    // The preset's identity lives in the state tree and not in a parameter, so the host is told of
    // a non-parameter change.
    updateHostDisplay (ChangeDetails {}.withNonParameterStateChanged (true));
}
} // namespace zarvek
