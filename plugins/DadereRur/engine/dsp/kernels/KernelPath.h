#pragma once

#include "CharacterKernels.h"
#include "plugins/DadereRur/engine/dsp/oversampling/KernelOversampling.h"
#include "plugins/shared/dsp/RingDelay.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace zarvek::pre
{
/** The kernel path around the character kernel: up-sampling, the kernel per
    oversampled sample, down-sampling, and a delay by the model latency so it
    lines up with the model path. For some kernels a side oversampler brings
    the kernel's harmonic part down on its own. */
class KernelPath
{
public:
    static constexpr int maxChannels = 2;

    /** Allocates: both oversamplers for the rate's stage count, and the path
        delays that, with them, make the path as late as the spec's latency.
        Then reset. */
    void prepare (const StageSpec& spec);
    /** Oversamplers, delays, kernel states and DC blockers at rest; the side path unused. */
    void reset() noexcept;

    /** Takes over another path's kernel states (envelopes, filters, DC
        blocker), as one character's kernel leaves them to the next. */
    void takeStates (const KernelPath& other) noexcept { states = other.states; }

    /** Starts the side path from rest when it comes back into use. */
    void useSide (bool shouldUse) noexcept;

    /** Equalised input in, delayed kernel path out, in place, the kernel taking
        the course's values sample by sample. The side part, when in use, lands
        in getSideBuffer(). Returns the largest change the kernel made to a sample. */
    float process (juce::AudioBuffer<float>& buffer, int numChannels, CharacterId character, const KernelCourse& course) noexcept;

    /** The kernel alone at the host's rate over equalised input, its output
        dropped: what its followers and DC blocker keep of a stretch, for the
        kernel's work over one sample in each oversampled run and none of the
        oversamplers'. Their slowest memories (the DC blocker's 7 Hz, "TR"'s
        level, the 180 ms releases) come out as the oversampled kernel leaves
        them, within what its extra samples between the host's add. */
    void followAtHostRate (juce::AudioBuffer<float>& buffer, int numChannels, CharacterId character, const KernelCourse& course) noexcept;

    const juce::AudioBuffer<float>& getSideBuffer() const noexcept { return sideBuffer; }
    bool isSideActive() const noexcept { return sidePathActive; }

    int getFactor() const noexcept { return 1 << numStages; }
    /** In base-rate samples, whole because the oversamplers use integer latency. */
    float getOversamplerLatency() const noexcept;

    const CharacterKernelState& getState (int channel) const noexcept { return states[(size_t) channel]; }

private:
    std::unique_ptr<KernelOversampler> mainOversampler, sideOversampler;
    juce::dsp::AudioBlock<float> sideUpsampled;
    RingDelay kernelPathDelay, sidePathDelay;
    juce::AudioBuffer<float> sideBuffer;
    std::array<CharacterKernelState, maxChannels> states {};
    KernelCoefficients coefficients, hostRateCoefficients;
    float kernelDcCoefficient = 0.0f, hostRateDcCoefficient = 0.0f;
    int numStages = 0;
    bool sidePathActive = false;
};
} // namespace zarvek::pre
