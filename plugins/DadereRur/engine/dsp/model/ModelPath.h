#pragma once

#include "plugins/DadereRur/engine/dsp/pass/CharacterPush.h"
#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"
#include "plugins/shared/dsp/RingDelay.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace zarvek::pre
{
class Fir256;

/** The weights of the model path (model) and of the kernel's side part (side)
    in the blend, for a character at the headroom used and input heat. */
struct ModelBlendWeights
{
    float model, side;
};

ModelBlendWeights modelBlendWeights (const ModelBlend& blend, float headroomUsed, float inputHeat) noexcept;

/** The model path of the chain around the neural model: when the model runs
    and how its weight fades, the drive into it and back out, its DC blocker,
    the alignment with the kernel path, and the blend of the two paths. The
    model itself (CharacterModels) runs between driveInput and blend. */
class ModelPath
{
public:
    static constexpr int maxChannels = 2;

    /** What the pass does with the model. */
    struct Decision
    {
        bool running = false;  ///< the model is ready and wanted
        bool needed = false;   ///< the model is run this pass
        bool zeroFill = false; ///< it is fed silence to flush it after it stopped
    };

    /** Allocates: the plain alignment delay ("P1"'s) is the kernel oversampler's
        latency at the spec's rate. Then reset. */
    void prepare (const StageSpec& spec);
    /** At rest: delays and DC blocker cleared, the model weight at its target. */
    void reset() noexcept;
    /** Whether the model plays from the first pass after a prepare or reset, without a fade. */
    void setModelReady (bool ready) noexcept;

    /** Decides the pass and, when the model is needed, fills the model buffer
        with the signal (or silence while flushing). The model weight fades to
        its target over 120 ms; only the first pass of an offline render after
        a prepare or reset takes it at once. */
    Decision decide (bool modelRunning, bool offline, const juce::AudioBuffer<float>& signal, int numChannels) noexcept;
    /** What the last decide chose for this pass. */
    const Decision& getDecision() const noexcept { return decision; }

    /** Fills the model buffer with a stretch of signal, as decide does when the model
        is needed: for the model alone, without a pass around it. */
    void takeSignal (const juce::AudioBuffer<float>& signal, int numChannels) noexcept;

    /** The character's kernel side part joins the blend in this pass. */
    bool usesSide (CharacterId character) const noexcept;

    /** Drives and soft-limits the model buffer by the drive of the headroom
        used and the texture (percent), sample by sample along their courses;
        returns the drive gain the pass ends on. */
    float driveInput (CharacterId character, const PieceRamp& headroomUsed, const PieceRamp& texture) noexcept;

    juce::AudioBuffer<float>& getModelBuffer() noexcept { return modelBuffer; }

    /** The model could not run this pass: the kernel path plays alone. */
    void modelDidNotRun (int passLength) noexcept;

    /** After the model ran: brings its output back down by the drive of each
        sample, aligns it with the kernel path (the FIR, or a plain delay for
        kernel 2) and blends it into the buffer by the character's weights at
        each sample's push. Returns the largest change the blend made to a sample. */
    float blend (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& side, bool useSide, CharacterId character,
                 const CharacterPush& push, Fir256& fir) noexcept;

    /** After the model ran over what takeSignal gave it: brings its output back down
        and aligns it as blend does, then drops it. Its DC blocker and alignment
        remember the stretch as if it had been heard. */
    void settle (CharacterId character, Fir256& fir) noexcept;

    float getWeight() const noexcept { return modelWet.getCurrentValue(); }
    bool isWeightAudible() const noexcept;

private:
    void returnGain (const ModelBlend& blend) noexcept;
    float driveGainAt (int i) const noexcept { return driveMoving ? driveGains[(size_t) i] : driveGain; }
    void align (const ModelBlend& blend, Fir256& fir) noexcept;

    Decision decision;
    juce::SmoothedValue<float> modelWet;
    juce::AudioBuffer<float> modelBuffer;
    /** The drive gain of each sample of the pass while the drive moves, else driveGain throughout. */
    std::vector<float> driveGains;
    float driveGain = 1.0f;
    bool driveMoving = false;
    RingDelay modelPathDelay;
    std::array<float, maxChannels> dcIn {}, dcOut {};
    float modelDcCoefficient = 0.0f;
    int numChannelsInPass = 0;
    int releaseLength = 0;
    int modelReleaseSamples = 0;
    bool modelWasRunning = false;
    bool decidedSinceReset = false;
    bool modelDelayActive = false;
};
} // namespace zarvek::pre
