#pragma once

#include <algorithm>
#include <cmath>

namespace zarvek
{
/** The bound a stage's result is held within, in both plug-ins: 8 (about +18 dBFS) lies
    far above any level a mix carries, yet keeps one absurd input sample from driving a
    stage's level followers and filters for seconds. */
inline constexpr float stageBound = 8.0f;

/** The value when it is finite; 0 for infinities and NaN, so that no stage hands
    on a value that would poison every later sample. */
inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

/** A non-finite sample becomes silence; a finite one is held within the stage bound. */
inline float boundedSample (float x) noexcept
{
    return std::clamp (finiteOrZero (x), -stageBound, stageBound);
}

inline void boundSamples (float* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = boundedSample (samples[i]);
}

/** Every sample of a buffer's first numChannels channels bounded. */
template <typename Buffer>
void boundChannels (Buffer& buffer, int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        boundSamples (buffer.getWritePointer (c), buffer.getNumSamples());
}
} // namespace zarvek
