/*
 * Moves audio between WAV files and planar float vectors. Reading loads the whole file into
 * memory, walks its chunks once to find the format and the sample bytes, and then decodes the
 * interleaved samples one by one into a vector per channel. Writing puts out a fixed 44-byte
 * header and then the samples as interleaved 32-bit floats. The little helpers copy bytes in the
 * host's own order, so both directions count on a little-endian machine.
 */
#include "tools/wav/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zarvek::tools
{
namespace
{
    constexpr std::uint16_t pcmFormat = 1;
    constexpr std::uint16_t floatFormat = 3;
    constexpr std::uint16_t extensibleFormat = 0xfffe;
    // Offset of the sub-format code inside an extensible "fmt " chunk.
    constexpr size_t extensibleSubFormatOffset = 24;

    // Copies with memcpy because a field may start at an address that is not aligned for T. A
    // field that would run past the end of the file throws here, so the header parser needs no
    // length checks of its own.
    template <typename T>
    T readLittle (const std::vector<char>& bytes, size_t at)
    {
        if (at + sizeof (T) > bytes.size())
            throw std::runtime_error ("truncated WAV file");
        T value;
        std::memcpy (&value, bytes.data() + at, sizeof (T));
        return value;
    }

    // Divides integers by the size of their negative full scale: at 16 bits, -32768 becomes -1.0
    // and 16384 becomes 0.5. Whatever matches no earlier case is read as a 32-bit integer, so
    // readWav must have refused other formats first.
    float sampleAt (const std::vector<char>& bytes, size_t at, std::uint16_t format, std::uint16_t bits)
    {
        if (format == floatFormat && bits == 32)
            return readLittle<float> (bytes, at);
        if (format == floatFormat && bits == 64)
            return static_cast<float> (readLittle<double> (bytes, at));
        if (bits == 16)
            return static_cast<float> (readLittle<std::int16_t> (bytes, at)) / 32768.0f;
        if (bits == 24)
        {
            const auto b = reinterpret_cast<const unsigned char*> (bytes.data() + at);
            // The three bytes fill the top of the word so that the shift back down carries the
            // sign along: ff ff ff becomes 0xffffff00 and then -1. The bytes are read without a
            // bounds check; readWav only asks for whole frames inside the clipped data size.
            const std::int32_t value = static_cast<std::int32_t> ((std::uint32_t (b[0]) << 8) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 24)) >> 8;
            return static_cast<float> (value) / 8388608.0f;
        }
        return static_cast<float> (static_cast<double> (readLittle<std::int32_t> (bytes, at)) / 2147483648.0);
    }

    template <typename T>
    void writeLittle (std::ofstream& out, T value)
    {
        out.write (reinterpret_cast<const char*> (&value), sizeof (T));
    }
} // namespace

WavAudio readWav (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot open " + path);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error (path + " is not a WAV file");

    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    size_t dataStart = 0, dataSize = 0;
    // Chunks may come in any order and unknown ones are skipped; of two with the same id the later
    // one counts. Fewer than eight bytes left at the end cannot hold a chunk header and are
    // ignored.
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id (bytes.data() + at, 4);
        const size_t size = readLittle<std::uint32_t> (bytes, at + 4);
        const size_t body = at + 8;
        if (id == "fmt ")
        {
            format = readLittle<std::uint16_t> (bytes, body);
            channels = readLittle<std::uint16_t> (bytes, body + 2);
            rate = readLittle<std::uint32_t> (bytes, body + 4);
            bits = readLittle<std::uint16_t> (bytes, body + 14);
            // The extensible code does not tell how samples are encoded. The sub-format's code has
            // to replace it here, or the support check below would refuse the file.
            if (format == extensibleFormat)
                format = readLittle<std::uint16_t> (bytes, body + extensibleSubFormatOffset);
        }
        else if (id == "data")
        {
            dataStart = body;
            // A header may claim more than the file holds, as after a recording that was cut
            // short: a size of 1000 with 600 bytes left counts as 600.
            dataSize = std::min (size, bytes.size() - body);
        }
        // Chunks start at even offsets, and the pad byte is not part of the stored size: a size of
        // 5 moves on by 8 + 6 bytes.
        at = body + size + (size & 1);
    }

    const bool supported = (format == pcmFormat && (bits == 16 || bits == 24 || bits == 32)) || (format == floatFormat && (bits == 32 || bits == 64));
    if (! supported || channels == 0 || rate == 0)
        throw std::runtime_error (path + ": only 16/24/32-bit PCM and 32/64-bit float WAV are supported");
    // Zero can stand for "not found", since the first chunk body starts at byte 20 at the
    // earliest. An empty data chunk passes and gives channels without samples.
    if (dataStart == 0)
        throw std::runtime_error (path + " has no audio data");

    const size_t frameBytes = static_cast<size_t> (channels) * bits / 8;
    // The division drops an incomplete last frame: 20 bytes of 24-bit stereo, at 6 bytes a frame,
    // give 3 frames.
    const size_t frames = dataSize / frameBytes;
    WavAudio audio;
    audio.sampleRate = rate;
    audio.channels.assign (channels, std::vector<float> (frames));
    for (size_t frame = 0; frame < frames; ++frame)
        for (size_t channel = 0; channel < channels; ++channel)
            audio.channels[channel][frame] = sampleAt (bytes, dataStart + frame * frameBytes + channel * bits / 8, format, bits);
    return audio;
}

// The first channel sets the frame count and the others are indexed by it, so each must be at
// least as long.
void writeFloatWav (const std::string& path, const WavAudio& audio)
{
    std::ofstream out (path, std::ios::binary);
    if (! out)
        throw std::runtime_error ("cannot write " + path);
    const auto channels = static_cast<std::uint16_t> (audio.channels.size());
    const auto frames = static_cast<std::uint32_t> (audio.channels.empty() ? 0 : audio.channels.front().size());
    const std::uint32_t dataBytes = frames * channels * 4;
    const auto rate = static_cast<std::uint32_t> (std::lround (audio.sampleRate));

    out.write ("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make the 36.
    writeLittle<std::uint32_t> (out, 36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    writeLittle<std::uint32_t> (out, 16);
    writeLittle<std::uint16_t> (out, floatFormat);
    writeLittle<std::uint16_t> (out, channels);
    writeLittle<std::uint32_t> (out, rate);
    writeLittle<std::uint32_t> (out, rate * channels * 4);
    writeLittle<std::uint16_t> (out, static_cast<std::uint16_t> (channels * 4));
    writeLittle<std::uint16_t> (out, 32);
    out.write ("data", 4);
    writeLittle<std::uint32_t> (out, dataBytes);
    for (std::uint32_t frame = 0; frame < frames; ++frame)
        for (const auto& channel : audio.channels)
            writeLittle<float> (out, channel[frame]);
    if (! out)
        throw std::runtime_error ("cannot write " + path);
}
} // namespace zarvek::tools
