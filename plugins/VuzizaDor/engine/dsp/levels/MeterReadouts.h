#pragma once

#include <atomic>

namespace zarvek::bus
{
/** What the audio thread publishes for the editor, which polls it every 33 ms.
    Written with exchange stores by the audio thread only; meterResetRequested
    is the one value the editor writes. Linear values have 1.0 at full scale. */
struct MeterReadouts
{
    std::atomic<float> inputPeak[2] { 0.0f, 0.0f };  ///< largest |x| of the chain input in the last 35 to 70 ms (ChainMeters), at most 1
    std::atomic<float> outputPeak[2] { 0.0f, 0.0f }; ///< the same for the output
    std::atomic<float> inputRms[2] { 0.0f, 0.0f };   ///< 400 ms RMS before the chain, at most 1
    std::atomic<float> outputRms[2] { 0.0f, 0.0f };  ///< 400 ms RMS after the chain, at most 1
    std::atomic<float> maxPeakDb { -100.0f };        ///< largest output peak since the last reset, dBFS
    std::atomic<float> outputRmsDb { -100.0f };      ///< 400 ms output RMS over both channels, dBFS
    std::atomic<float> crestDb { 0.0f };             ///< maxPeakDb - outputRmsDb, 0..60
    std::atomic<float> correlation { 1.0f };         ///< -1..1, 400 ms
    std::atomic<float> stereoWidthDb { -100.0f };    ///< side over mid energy of the last 35 to 70 ms, -60..24
    std::atomic<float> balanceDb { 0.0f };           ///< left over right energy of the last 35 to 70 ms, -24..24
    std::atomic<float> loudnessMomentary { -100.0f }; ///< LUFS, -100..12
    std::atomic<float> loudnessShortTerm { -100.0f };
    std::atomic<float> loudnessIntegrated { -100.0f };
    std::atomic<float> glueReductionDb { 0.0f }; ///< largest glue gain reduction of the last piece, dB (0 or more)
    std::atomic<int> linkedPreCount { 0 };       ///< live PREs whose level feeds the console load

    /** Set by the editor's meter reset: the next block clears the peak hold and the loudness. */
    std::atomic<bool> meterResetRequested { false };
};
} // namespace zarvek::bus
