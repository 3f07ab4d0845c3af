#pragma once

#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"
#include "plugins/DadereRur/engine/dsp/model/PreampModelLoading.h"

#include <array>

namespace zarvek::pre
{
/** The embedded model files of every character, in the order of CharacterId. */
const std::array<PreampModelFiles, numCharacters>& embeddedPreampModelFiles();

/** The embedded 96 kHz and 48 kHz model files of a character 0 to 7; empty files for any
    other index. */
PreampModelFiles embeddedPreampModelFiles (int index);
} // namespace zarvek::pre
