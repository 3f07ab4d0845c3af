#pragma once

#include <string>
#include <vector>

namespace zarvek::tools
{
/** Planar audio as read from or written to a WAV file. */
struct WavAudio
{
    std::vector<std::vector<float>> channels;
    double sampleRate = 0.0;

    int numSamples() const { return channels.empty() ? 0 : static_cast<int> (channels.front().size()); }
};

/** Reads 16-, 24- or 32-bit PCM and 32- or 64-bit float WAV, plain or extensible;
    throws std::runtime_error with a readable reason otherwise. */
WavAudio readWav (const std::string& path);

/** Writes 32-bit float WAV; throws std::runtime_error when the file cannot be written. */
void writeFloatWav (const std::string& path, const WavAudio& audio);
} // namespace zarvek::tools
