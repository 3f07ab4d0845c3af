#pragma once

#include <string>

namespace zarvek::bench
{
/** How the benchmarks play a processor or its stages: stereo at 48 kHz in host
    blocks of 512, ten seconds of programme a run after a second's warm-up. */
inline constexpr double rate = 48000.0;
inline constexpr int blockSize = 512;
inline constexpr int channels = 2;
inline constexpr double audioSeconds = 10.0;
inline constexpr double warmUpSeconds = 1.0;

inline constexpr const char* qualityLabels[] = { "ECO", "NORMAL", "HIGH" };

/** Sets a parameter in its own units, as a host does. */
template <typename Processor>
void setPlain (Processor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** Labels on the command line ("12", "NORMAL") limit the runs to those; without
    any of one kind, all of that kind run. */
inline bool wanted (const char* const* labels, int numLabels, int index, int argc, char** argv)
{
    bool anyOfKind = false;
    for (int a = 1; a < argc; ++a)
        for (int l = 0; l < numLabels; ++l)
            if (std::string (argv[a]) == labels[l])
            {
                anyOfKind = true;
                if (l == index)
                    return true;
            }
    return ! anyOfKind;
}
} // namespace zarvek::bench
