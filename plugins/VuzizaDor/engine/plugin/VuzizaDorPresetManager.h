#pragma once

#include "plugins/shared/state/ParameterPresetManager.h"

namespace zarvek
{
/** The user presets of ZARVEK BUS: one XML file of the parameter state per
    preset, with "gainmatch" stored off. */
class VuzizaDorPresetManager : public zarvek::ParameterPresetManager
{
public:
    static constexpr const char* productFolder = "ZARVEK BUS";
    static constexpr const char* extension = ".vuzizador";

    /** Also copies presets over from the folders older versions used. */
    explicit VuzizaDorPresetManager (juce::AudioProcessorValueTreeState& parameterState);
};
} // namespace zarvek
