/*
 * Computes a reduction in dB without touching any state, then lets follow smooth the gain and the
 * make-up it calls for. The caller may add to the reduction between the two calls.
 */
#include "GlueGainComputer.h"

#include <algorithm>

namespace zarvek::bus
{
namespace
{
    constexpr double gainSmoothingSeconds = 0.00905;
    constexpr double makeUpSmoothingSeconds = 0.22;
    constexpr float thresholdPerGlueDb = 12.0f, thresholdPerKneeDb = 8.0f;
    constexpr float kneeSlopeGain = 0.55f;
    constexpr float makeUpShareOfReduction = 0.8f;
} // namespace

void GlueGainComputer::prepare (const StageSpec& spec) noexcept
{
    gainCoefficient = static_cast<float> (onePoleCoefficient (gainSmoothingSeconds, spec.sampleRate));
    makeUpCoefficient = static_cast<float> (onePoleCoefficient (makeUpSmoothingSeconds, spec.sampleRate));
    reset();
}

float GlueGainComputer::reductionDb (float envelopeDb, const GlueCharacter& character, const GlueShape& shape, float knee) noexcept
{
    // A base of -20 dB falls to -40 dB with p72 and knee at 1.
    const float threshold = character.thresholdDb - thresholdPerGlueDb * shape.p72 - thresholdPerKneeDb * knee;
    const float over = std::max (envelopeDb - threshold, 0.0f);
    const float limit = character.limitPerGlueDb * shape.p9 + character.limitPerKneeDb * knee;
    // At slope 0.62 and full knee, 10 dB over gives 9.61 dB.
    return std::min ((1.0f + kneeSlopeGain * knee) * character.slope * over, limit);
}

void GlueGainComputer::follow (float reductionDb, float eased, float knee, float makeUpPerKneeDb) noexcept
{
    const float targetGain = gainFromDb (-reductionDb);
    gain = (gain - targetGain) * gainCoefficient + targetGain;
    // Returns up to 80 % of the reduction, 8 dB of 10 at eased 1, through a slower smoothing than
    // the gain's.
    const float makeUpGain = gainFromDb (eased * makeUpShareOfReduction * reductionDb + makeUpPerKneeDb * knee);
    makeUp = (makeUp - makeUpGain) * makeUpCoefficient + makeUpGain;
}
} // namespace zarvek::bus
