#include "PreampModelData.h"

#include "PreampCharacters.h"

#include <array>

namespace zarvek::pre
{
namespace
{
// One row per character, in the order of preampCharacters: the 96 kHz file, then the 48 kHz
// file. The model files are not embedded yet; an empty file fails that character's load.
const std::array<PreampModelFiles, preampCharacters.size()> embeddedFiles {};
} // namespace

PreampModelFiles embeddedPreampModelFiles (int index)
{
    if (index < 0 || index >= static_cast<int> (embeddedFiles.size()))
        return {};

    return embeddedFiles[static_cast<std::size_t> (index)];
}
} // namespace zarvek::pre
