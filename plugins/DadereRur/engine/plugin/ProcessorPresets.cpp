/*
 * Loads one built-in preset by setting the plugin's parameters one after another through the
 * gesture helper. The gain-match reset follows the parameters, and the preset's identity goes into
 * the state tree last, before the non-parameter change is announced.
 */
#include "DadereRurAudioProcessor.h"

#include "FactoryPresets.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "PreStateProperties.h"

namespace zarvek
{
namespace
{
constexpr float lowCutOff = 0.0f;
constexpr float defaultLowCutHz = 50.0f;
} // namespace

void DadereRurAudioProcessor::applyFactoryPreset (int index)
{
    using namespace zarvek::pre;

    // The cast turns a negative index into a huge one, so this single comparison rejects both
    // ends: -1 becomes 4294967295.
    if (static_cast<unsigned> (index) >= factoryPresets.size())
        return;

    const auto& preset = factoryPresets[static_cast<size_t> (index)];
    // A preset frequency of 0 stands for no low cut: the switch goes off and the frequency control
    // gets 50 Hz instead of 0. A preset with 80 Hz sets 80 Hz and the switch on.
    const bool lowCutOn = preset.lowCutHz > 0.0f;

    setParameterValueWithGesture (ids::character, static_cast<float> (preset.model));
    setParameterValueWithGesture (ids::input, preset.input);
    setParameterValueWithGesture (ids::headroom, preset.headroom);
    setParameterValueWithGesture (ids::texture, preset.texture);
    setParameterValueWithGesture (ids::mix, preset.mix);
    setParameterValueWithGesture (ids::output, preset.output);
    setParameterValueWithGesture (ids::lowCut, lowCutOff);
    setParameterValueWithGesture (ids::lowCutFreq, lowCutOn ? preset.lowCutHz : defaultLowCutHz);
    setParameterValueWithGesture (ids::lowCutEnabled, lowCutOn ? 1.0f : 0.0f);
    setParameterValueWithGesture (ids::lowCutSlope, static_cast<float> (preset.lowCutSlope));
    setParameterValueWithGesture (ids::gainMatch, 0.0f);
    setParameterValueWithGesture (ids::alive, static_cast<float> (preset.alive));

    // A gain-match result from before the preset must not overwrite its "output".
    gainMatch.requestReset();

    setPresetIdentity (parameters.state, zarvek::state::factoryKind, preset.name);
    nonParameterStateChanged();
}
} // namespace zarvek
