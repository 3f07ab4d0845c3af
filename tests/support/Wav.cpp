/*
 * Reads WAV files into one float vector per channel and writes such audio back as 32-bit float.
 * readWav loads the whole file and walks its chunks: the format chunk sets how the data chunk is
 * decoded, so it must come first, and the data chunk ends the walk. Both directions copy values in
 * the host's byte order, which has to be little-endian as the format is.
 */
#include "support/Wav.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zarvek::test
{
namespace
{
    constexpr std::uint16_t pcmFormat = 1;
    constexpr std::uint16_t floatFormat = 3;
    constexpr std::uint16_t extensibleFormat = 0xfffe;

    template <typename T>
    T readLittle (const std::vector<char>& bytes, size_t at)
    {
        // A field past the end of the file throws instead of being read.
        if (at + sizeof (T) > bytes.size())
            throw std::runtime_error ("truncated WAV");
        T value;
        std::memcpy (&value, bytes.data() + at, sizeof (T));
        return value;
    }

    template <typename T>
    void writeLittle (std::ofstream& out, T value)
    {
        out.write (reinterpret_cast<const char*> (&value), sizeof (T));
    }
} // namespace

Audio readWav (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot open " + path);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error (path + " is not a WAV file");

    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id (bytes.data() + at, 4);
        const auto size = readLittle<std::uint32_t> (bytes, at + 4);
        const size_t body = at + 8;

        if (id == "fmt ")
        {
            format = readLittle<std::uint16_t> (bytes, body);
            channels = readLittle<std::uint16_t> (bytes, body + 2);
            rate = readLittle<std::uint32_t> (bytes, body + 4);
            bits = readLittle<std::uint16_t> (bytes, body + 14);
            // The extensible header keeps the actual format code in the first two bytes of its
            // subformat field, 24 bytes into the chunk.
            if (format == extensibleFormat)
                format = readLittle<std::uint16_t> (bytes, body + 24);
        }
        else if (id == "data")
        {
            // Zero channels can also mean that no format chunk came before the data. Past this
            // check frameBytes is not zero.
            if (channels == 0 || ! ((format == floatFormat && bits == 32) || (format == pcmFormat && bits == 16)))
                throw std::runtime_error (path + ": unsupported sample format");

            const size_t frameBytes = channels * (bits / 8u);
            // Takes what the file really holds when the stated size is larger, and drops an
            // incomplete last frame: 1002 bytes of 16-bit stereo give 1002 / 4 = 250 frames.
            const size_t frames = std::min<size_t> (size, bytes.size() - body) / frameBytes;
            Audio audio;
            audio.sampleRate = static_cast<int> (rate);
            audio.channels.assign (channels, std::vector<float> (frames));
            for (size_t i = 0; i < frames; ++i)
                for (size_t c = 0; c < channels; ++c)
                {
                    const size_t sampleAt = body + i * frameBytes + c * (bits / 8u);
                    // 16-bit samples land between -1.0 and just under 1.0: -32768 gives -1.0,
                    // 16384 gives 0.5.
                    audio.channels[c][i] = bits == 32 ? readLittle<float> (bytes, sampleAt)
                                                      : readLittle<std::int16_t> (bytes, sampleAt) / 32768.0f;
                }
            return audio;
        }

        // Chunks are padded to an even length, which size leaves out: a 5-byte chunk at 12 puts
        // the next at 20 + 5 + 1 = 26.
        at = body + size + (size & 1u);
    }

    throw std::runtime_error (path + " has no audio data");
}

void writeWav (const std::string& path, const Audio& audio)
{
    std::ofstream out (path, std::ios::binary);
    const auto channels = static_cast<std::uint16_t> (audio.channels.size());
    const auto dataBytes = static_cast<std::uint32_t> (audio.numSamples() * channels * sizeof (float));

    out.write ("RIFF", 4);
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
    // header, then the data. 100 stereo samples make 800 data bytes, so 836.
    writeLittle<std::uint32_t> (out, 36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    writeLittle<std::uint32_t> (out, 16);
    writeLittle<std::uint16_t> (out, floatFormat);
    writeLittle<std::uint16_t> (out, channels);
    writeLittle<std::uint32_t> (out, static_cast<std::uint32_t> (audio.sampleRate));
    writeLittle<std::uint32_t> (out, static_cast<std::uint32_t> (audio.sampleRate * channels * sizeof (float)));
    writeLittle<std::uint16_t> (out, static_cast<std::uint16_t> (channels * sizeof (float)));
    writeLittle<std::uint16_t> (out, 32);
    out.write ("data", 4);
    writeLittle<std::uint32_t> (out, dataBytes);
    // Interleaves the channels frame by frame, so each must hold at least numSamples() values.
    for (int i = 0; i < audio.numSamples(); ++i)
        for (const auto& channel : audio.channels)
            writeLittle<float> (out, channel[static_cast<size_t> (i)]);

    // A failed open leaves the stream failed through the writes above, so one check here is enough
    // to report it.
    if (! out)
        throw std::runtime_error ("cannot write " + path);
}
} // namespace zarvek::test
