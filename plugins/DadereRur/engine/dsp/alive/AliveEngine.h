#pragma once

#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace zarvek::pre
{
/** value limited to -limit..limit; 0 for NaN and infinities. */
inline double clampSymmetric (float value, double limit) noexcept
{
    if (! std::isfinite (value))
        return 0.0;
    return std::clamp (static_cast<double> (value), -limit, limit);
}

/** An amount that follows its target by at most maxStep per sample. */
struct SlewedAmount
{
    static constexpr double neutral = 1.0;
    static constexpr double maximumAmount = 4.0;

    double current = neutral;
    double target = neutral;
    double maxStep = 1.0 / 2400.0;

    /** A console factor outside 0..4 is limited; a non-finite one is neutral (1). */
    void setTarget (float amount) noexcept;

protected:
    void advance() noexcept { current += std::clamp (target - current, -maxStep, maxStep); }
};

/** "alive": a level detector drives slow per-channel sag envelopes that raise
    the signal into the character processing by a small, program-dependent
    amount (taken off again behind the model). One tick per sample. */
class AliveEngine : public SlewedAmount
{
public:
    static constexpr int maxChannels = 2;
    static constexpr double maximumConsoleLoad = 16.0;

    AliveEngine() noexcept;

    /** Coefficients for the rate (limited to 8 to 1536 kHz) and one or two channels; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** At rest: amount 1, every level and envelope 0, the first character's constants. */
    void reset() noexcept;

    /** The character's sag constants; cheap when the character is unchanged. */
    void setCharacter (CharacterId character) noexcept;

    /** The summed level of the other linked PREs of the console. */
    void setConsoleLoad (float sum) noexcept;

    /** Advances one sample; switchValue is 1 while "alive" is on. */
    void tick (float switchValue) noexcept;

    /** Hands the detector output y of channel c (0 for a channel the pass lacks). */
    void setDetectorOutput (int channel, float y) noexcept;

    /** The current sag depth d of a channel: 1 - d is the gain the sag divides by. */
    double sagDepth (int channel) const noexcept;

    double getShape() const noexcept { return shape; }
    double getSwitchAmount() const noexcept { return switchAmount; }
    double getLevel() const noexcept { return level; }
    double getTelemetryLevel() const noexcept { return telemetryLevel; }
    double getConsoleLoadTarget() const noexcept { return consoleLoadTarget; }
    double getConsoleLoad() const noexcept { return consoleLoad; }
    double getEnvelopeA (int channel) const noexcept { return channels[static_cast<std::size_t> (channel)].envelopeA; }
    double getEnvelopeB (int channel) const noexcept { return channels[static_cast<std::size_t> (channel)].envelopeB; }
    double getDepth() const noexcept { return depth; }
    double getEnvelopeRelease() const noexcept { return envelopeRelease; }
    int getChannelCount() const noexcept { return channelCount; }
    int getCharacterIndex() const noexcept { return characterIndex; }

private:
    // The per-sample steps run inline in the chain's passes.
    /** Above an amount of 1 the sag grows with the square of the excess. */
    static constexpr double shapeExcessWeight = 5.0;
    static constexpr double driveToLevel = 0.008;
    static constexpr double maximumLevel = 0.02;
    static constexpr double positiveDepthWeight = 1.015;
    static constexpr double negativeDepthWeight = 0.985;
    static constexpr double maximumEnvelope = 0.075;
    static constexpr float maximumDetectorOutput = 4.0f;

    static double follow (double value, double target, double attack, double release) noexcept
    {
        return value + (target - value) * (target > value ? attack : release);
    }

    struct ChannelState
    {
        double positive = 0.0, negative = 0.0;
        double envelopeA = 0.0, envelopeB = 0.0;
    };

    double shape = 1.0;
    double sampleRate = 48000.0;
    double levelAttack = 0.0, levelRelease = 0.0;
    double envelopeAttack = 0.0, envelopeRelease = 0.0;
    double loadCoefficient = 0.0, levelSmoothing = 0.0;
    double switchMaxStep = 0.0;
    double depth = 0.0;
    double level = 0.0;
    double switchAmount = 0.0;
    double consoleLoadTarget = 0.0, consoleLoad = 0.0;
    double telemetryLevel = 0.0;
    int channelCount = maxChannels;
    int characterIndex = -1;
    std::array<ChannelState, maxChannels> channels {};
};

inline void AliveEngine::tick (float switchValue) noexcept
{
    advance();
    shape = current <= 1.0 ? current : 1.0 + shapeExcessWeight * (current - 1.0) * (current - 1.0);

    const double switchTarget = std::clamp (clampSymmetric (switchValue, 1.0), 0.0, 1.0);
    switchAmount += std::clamp (switchTarget - switchAmount, -switchMaxStep, switchMaxStep);

    consoleLoad += (consoleLoadTarget - consoleLoad) * loadCoefficient;

    double drive = consoleLoad;
    for (int c = 0; c < channelCount; ++c)
        drive += channels[static_cast<size_t> (c)].positive + channels[static_cast<size_t> (c)].negative;

    level = follow (level, std::min (drive * driveToLevel, maximumLevel), levelAttack, levelRelease);

    for (int c = 0; c < channelCount; ++c)
    {
        auto& channel = channels[static_cast<size_t> (c)];
        const double a = std::min (depth * positiveDepthWeight * channel.positive + level, maximumEnvelope);
        channel.envelopeA = follow (channel.envelopeA, a, envelopeAttack, envelopeRelease);
        const double b = std::min (depth * negativeDepthWeight * channel.negative + level, maximumEnvelope);
        channel.envelopeB = follow (channel.envelopeB, b, envelopeAttack, envelopeRelease);
    }

    telemetryLevel += ((drive - consoleLoad) - telemetryLevel) * levelSmoothing;
}

inline void AliveEngine::setDetectorOutput (int channel, float y) noexcept
{
    if (channel < 0 || channel >= channelCount)
        return;

    const float limited = std::isfinite (y) ? std::clamp (y, -maximumDetectorOutput, maximumDetectorOutput) : 0.0f;
    auto& state = channels[static_cast<size_t> (channel)];
    state.positive = std::max (limited, 0.0f);
    state.negative = std::max (-limited, 0.0f);
}

inline double AliveEngine::sagDepth (int channel) const noexcept
{
    const auto& state = channels[static_cast<size_t> (std::clamp (channel, 0, maxChannels - 1))];
    return switchAmount * 0.5 * (state.envelopeA + state.envelopeB) * shape;
}
} // namespace zarvek::pre
