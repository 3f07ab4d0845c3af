#include "PreampModelData.h"

#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"

#include "DadereRurModels.h"

#include <array>

namespace zarvek::pre
{
namespace
{
// The generator names each file's symbols after it: "X.json" becomes X_json and X_jsonSize.
#define ZARVEK_CHARACTER_FILES(character)                                                                       \
    PreampModelFiles                                                                                            \
    {                                                                                                           \
        { DadereRurModels::DadereRur##character##Atomic96A2_json, DadereRurModels::DadereRur##character##Atomic96A2_jsonSize }, \
        { DadereRurModels::character##Normal48_json, DadereRurModels::character##Normal48_jsonSize }            \
    }

// One row per character, in the order of preampCharacters: the 96 kHz file, then the 48 kHz file.
const std::array<PreampModelFiles, preampCharacters.size()> embeddedFiles {
    ZARVEK_CHARACTER_FILES (Discrete12),
    ZARVEK_CHARACTER_FILES (Transformer),
    ZARVEK_CHARACTER_FILES (GraphiteRack),
    ZARVEK_CHARACTER_FILES (PureOne),
    ZARVEK_CHARACTER_FILES (ClassA73),
    ZARVEK_CHARACTER_FILES (Vintage25),
    ZARVEK_CHARACTER_FILES (RedChannel),
    ZARVEK_CHARACTER_FILES (Console4K),
};

#undef ZARVEK_CHARACTER_FILES
} // namespace

const std::array<PreampModelFiles, numCharacters>& embeddedPreampModelFiles()
{
    return embeddedFiles;
}

PreampModelFiles embeddedPreampModelFiles (int index)
{
    if (index < 0 || index >= static_cast<int> (embeddedFiles.size()))
        return {};

    return embeddedFiles[static_cast<std::size_t> (index)];
}
} // namespace zarvek::pre
