/*
 * Runs each side through two cascaded one-pole high-passes, then adds the result to the left and
 * subtracts it from the right, scaled by the slewed amount's distance from neutral and the
 * character's sign. The pass-level process sets target, sign and shares before it calls the
 * per-sample one. The filter states carry over between passes and are cleared once the amount is
 * back at neutral.
 */
#include "AliveWidth.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
constexpr double amountSlewSeconds = 0.05;
constexpr double twoPi = 6.283185307179586;
constexpr double bandCornerHz = 700.0;
/** At the largest factor (4) the band moves by 7.5 % per side. */
constexpr double widthPerExcess = 0.075 / 3.0;
} // namespace

void AliveWidth::prepare (const StageSpec& spec) noexcept
{
    // At 48 kHz this is 1 / 2400, so a change of 1 takes 50 ms at full step and the way from 1 to
    // 4 takes 150 ms.
    maxStep = 1.0 / (spec.sampleRate * amountSlewSeconds);
    coefficient = 1.0 - std::exp (-twoPi * bandCornerHz / spec.sampleRate);
    reset();
}

void AliveWidth::reset() noexcept
{
    current = target = neutral;
    clearStates();
}

void AliveWidth::configure (float toneAlive, bool aliveOn, CharacterId character) noexcept
{
    setTarget (aliveOn ? std::max (toneAlive, 1.0f) : 1.0f);
    sign = characterOf (character).alive.widthSign;
    // The shares belong to one pass and to the caller, so the pointer is dropped here;
    // followChange must come after configure or its shares are lost.
    shares = nullptr;
}

void AliveWidth::followChange (CharacterId incoming, const float* incomingShares) noexcept
{
    incomingSign = characterOf (incoming).alive.widthSign;
    shares = incomingShares;
}

void AliveWidth::process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings& findings) noexcept
{
    if (context.numChannels != 2)
        return;
    configure (context.block.toneAlive, aliveOn, context.character);
    if (const auto& change = findings.character; change.incoming)
        followChange (*change.incoming, change.incomingShares);
    process (pass.getWritePointer (0), pass.getWritePointer (1), pass.getNumSamples());
}

void AliveWidth::clearStates() noexcept
{
    leftFirst = rightFirst = leftSecond = rightSecond = 0.0;
    active = false;
}

void AliveWidth::process (float* left, float* right, int numSamples) noexcept
{
    if (current == neutral && target == neutral)
    {
        if (active)
            clearStates();
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        advance();
        // A factor of 2.2 gives 1.2 x 0.025 = 0.03, that is 3 % per side.
        const double e = (current - neutral) * widthPerExcess;
        if (e == 0.0)
        {
            if (active)
                clearStates();
            continue;
        }

        active = true;
        // With signs 1 and -1 a share of 0.25 gives 0.5, and a share of 0.5 gives 0, where both
        // sides are equal before the difference swaps over.
        const double side = shares != nullptr ? sign + (incomingSign - sign) * shares[i] : sign;
        leftFirst += (left[i] - leftFirst) * coefficient;
        const double leftHigh = left[i] - leftFirst;
        leftSecond += (leftHigh - leftSecond) * coefficient;
        left[i] = static_cast<float> (left[i] + (leftHigh - leftSecond) * e * side);

        rightFirst += (right[i] - rightFirst) * coefficient;
        const double rightHigh = right[i] - rightFirst;
        rightSecond += (rightHigh - rightSecond) * coefficient;
        right[i] = static_cast<float> (right[i] - (rightHigh - rightSecond) * e * side);
    }
}
} // namespace zarvek::pre
