#pragma once

#include <atomic>

namespace zarvek::pre
{
/** What the audio thread publishes for the editor, which polls it every 33 ms.
    Written with atomic stores by the audio thread only; linear values have 1.0
    at full scale. */
struct MeterReadouts
{
    std::atomic<float> inputPeakMeter { 0.0f };         ///< decaying peak after input gain and pre-drive
    std::atomic<float> outputPeakMeter { 0.0f };        ///< decaying peak of the final output
    std::atomic<float> characterActivityMeter { 0.0f }; ///< decaying largest change the character made to a sample
    std::atomic<float> driveMeter { 0.0f };             ///< decaying drive of the character, 0..1
    std::atomic<int> matchResultCount { 0 };            ///< finished gain-match measurements
    std::atomic<bool> matchSucceeded { false };         ///< the last one found a gain
};
} // namespace zarvek::pre
