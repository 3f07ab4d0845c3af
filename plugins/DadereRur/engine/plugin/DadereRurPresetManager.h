#pragma once

#include "plugins/shared/state/ParameterPresetManager.h"

namespace zarvek
{
/** The user presets of ZARVEK PRE: one XML file of the parameter state per
    preset, with "levelmatch" stored off. */
class DadereRurPresetManager : public zarvek::ParameterPresetManager
{
public:
    static constexpr const char* productFolder = "ZARVEK PRE";
    static constexpr const char* extension = ".dadererur";

    /** Also copies presets over from the folders older versions used. */
    explicit DadereRurPresetManager (juce::AudioProcessorValueTreeState& parameterState);
};
} // namespace zarvek
