/*
 * Times the change from one preamp name to the next and gives each name's opacity. show sets the
 * first name, update moves the fade on, and the two alpha functions turn its progress into
 * opacities.
 */
#include "NameCrossFade.h"

#include <algorithm>

namespace zarvek::pre
{
namespace
{
    // Share of the fade each name takes; the 4 % between them is dark.
    constexpr float outgoingShare = 0.48f;
    // 0.52 + 0.48 = 1, so the new name is full just as the fade ends.
    constexpr float incomingStart = 0.52f;

    float smoothStep (float u) noexcept { return u * u * (3.0f - 2.0f * u); }
    float unit (float u) noexcept { return std::clamp (u, 0.0f, 1.0f); }
} // namespace

void NameCrossFade::show (int index) noexcept
{
    shownPreamp = previousPreamp = index;
    fadeProgress = 1.0f;
}

bool NameCrossFade::update (int index, double nowMs) noexcept
{
    bool changed = false;
    if (index != shownPreamp)
    {
        previousPreamp = shownPreamp;
        shownPreamp = index;
        fadeStartMs = nowMs;
        fadeProgress = 0.0f;
        changed = true;
    }
    // The tick that reaches 1 still reports a change; later ticks do not.
    if (fadeProgress < 1.0f)
    {
        fadeProgress = unit ((float) ((nowMs - fadeStartMs) / fadeMs));
        changed = true;
    }
    return changed;
}

float outgoingNameAlpha (float progress) noexcept
{
    return 1.0f - smoothStep (unit (progress / outgoingShare));
}

float incomingNameAlpha (float progress) noexcept
{
    return smoothStep (unit ((progress - incomingStart) / outgoingShare));
}
} // namespace zarvek::pre
