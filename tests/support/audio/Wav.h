#pragma once

#include "tools/wav/WavFile.h"

namespace zarvek::test
{
/** Planar float audio as the tests compare it. */
using Audio = tools::WavAudio;

using tools::readWav;

/** Writes 32-bit float WAV. */
inline void writeWav (const std::string& path, const Audio& audio) { tools::writeFloatWav (path, audio); }
} // namespace zarvek::test
