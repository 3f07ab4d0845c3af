#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zarvek
{
/** Milliseconds of a monotonic clock; the kit's animations, dwell times and lamp
    take one so that tests can drive them. */
using UiClock = std::function<double()>;

/** The framework's high-resolution millisecond counter. */
inline double highResolutionMilliseconds()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace zarvek
