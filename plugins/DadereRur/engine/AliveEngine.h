#pragma once

#include "PreampCharacters.h"
#include "plugins/shared/StageSpec.h"

#include <array>
#include <cstddef>

namespace zarvek::pre
{
/** value limited to -limit..limit; 0 for NaN and infinities. */
double clampSymmetric (float value, double limit) noexcept;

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
    void advance() noexcept;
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
} // namespace zarvek::pre
