#pragma once

#include <string>
#include <vector>

namespace zarvek::test
{
/** Planar float audio as the tests compare it. */
struct Audio
{
    std::vector<std::vector<float>> channels;
    int sampleRate = 0;

    int numSamples() const { return channels.empty() ? 0 : static_cast<int> (channels.front().size()); }
};

/** Reads 32-bit float or 16-bit PCM WAV; throws std::runtime_error on anything else. */
Audio readWav (const std::string& path);

/** Writes 32-bit float WAV with a plain 44-byte header. */
void writeWav (const std::string& path, const Audio& audio);
} // namespace zarvek::test
