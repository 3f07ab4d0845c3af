#pragma once

// Driving DSP stages through the stage protocol from a test: a stage set up
// the way its chain sets it up, prepared, reset and run pass by pass.

#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarvek::test
{
/** A stage driven through its protocol: set up (the targets a chain gives it
    before preparing or resetting it), prepare, reset, and one pass of audio. */
struct Driven
{
    virtual ~Driven() = default;
    virtual void setUp() = 0;
    virtual void prepare (const StageSpec& spec) = 0;
    virtual void reset() = 0;
    virtual void run (juce::AudioBuffer<float>& pass) = 0;
};

template <typename Stage>
struct DrivenStage : Driven
{
    template <typename... Arguments>
    explicit DrivenStage (Arguments&&... arguments) : stage (std::forward<Arguments> (arguments)...)
    {
    }

    std::function<void (Stage&)> setUpStage;
    std::function<void (Stage&, juce::AudioBuffer<float>&)> runStage;
    Stage stage;

    void setUp() override { setUpStage (stage); }
    void prepare (const StageSpec& spec) override { stage.prepare (spec); }
    void reset() override { stage.reset(); }
    void run (juce::AudioBuffer<float>& pass) override { runStage (stage, pass); }
};

/** Makes fresh driven stages, built from the arguments. */
template <typename Stage, typename... Arguments>
std::function<std::unique_ptr<Driven>()> drive (std::function<void (Stage&)> setUp, std::function<void (Stage&, juce::AudioBuffer<float>&)> run,
                                                Arguments... arguments)
{
    return [setUp, run, arguments...]
    {
        auto driven = std::make_unique<DrivenStage<Stage>> (arguments...);
        driven->setUpStage = setUp;
        driven->runStage = run;
        return std::unique_ptr<Driven> (std::move (driven));
    };
}

template <typename Stage>
void nothingToSetUp (Stage&)
{
}

struct StageCase
{
    const char* name;
    std::function<std::unique_ptr<Driven>()> make;
};

/** Passes of a stereo signal: loud noise, or a quieter chirp, each pass its own. */
inline juce::AudioBuffer<float> signalPass (int pass, bool noise, int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    juce::Random random (pass + 17);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            const double n = static_cast<double> (pass) * length + i;
            buffer.setSample (c, i, noise ? 1.5f * (random.nextFloat() - 0.5f) : static_cast<float> (0.4 * std::sin (n * n * 1.0e-6 + c)));
        }
    return buffer;
}

inline std::vector<juce::AudioBuffer<float>> runPasses (Driven& stage, int passes, bool noise, int length)
{
    std::vector<juce::AudioBuffer<float>> outputs;
    for (int pass = 0; pass < passes; ++pass)
    {
        auto buffer = signalPass (pass, noise, length);
        stage.run (buffer);
        outputs.push_back (buffer);
    }
    return outputs;
}

inline bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

/** Writes a stage's value per sample into the pass, so its output shows it. */
inline void showValue (juce::AudioBuffer<float>& pass, float value)
{
    for (int c = 0; c < pass.getNumChannels(); ++c)
        juce::FloatVectorOperations::add (pass.getWritePointer (c), value, pass.getNumSamples());
}

/** Each stage, reset after loud noise, must give what a freshly prepared stage
    gives, bit for bit. Returns the name and pass of the first that does not, or
    an empty text. */
inline std::string firstResetThatRemembers (const std::vector<StageCase>& cases, const StageSpec& spec, int passes)
{
    for (const auto& stageCase : cases)
    {
        auto fresh = stageCase.make();
        fresh->setUp();
        fresh->prepare (spec);
        const auto expected = runPasses (*fresh, passes, false, spec.maximumBlockSize);

        auto used = stageCase.make();
        used->setUp();
        used->prepare (spec);
        runPasses (*used, passes, true, spec.maximumBlockSize);
        used->setUp();
        used->reset();
        const auto actual = runPasses (*used, passes, false, spec.maximumBlockSize);

        for (size_t pass = 0; pass < expected.size(); ++pass)
            if (! sameBits (actual[pass], expected[pass]))
                return std::string (stageCase.name) + ", pass " + std::to_string (pass);
    }
    return {};
}
/** The same for a whole processor: one configured and prepared fresh, one
    configured, prepared, fed loud noise and reset. Returns the first pass
    where they differ, or -1. */
template <typename Processor, typename Configure>
int firstPassAfterResetThatDiffers (Configure configure, double sampleRate, int passLength, int passes)
{
    const auto render = [&] (Processor& processor, bool noise)
    {
        std::vector<juce::AudioBuffer<float>> outputs;
        juce::MidiBuffer midi;
        for (int pass = 0; pass < passes; ++pass)
        {
            auto block = signalPass (pass, noise, passLength);
            processor.processBlock (block, midi);
            outputs.push_back (block);
        }
        return outputs;
    };

    Processor fresh;
    configure (fresh);
    fresh.prepareToPlay (sampleRate, passLength);
    const auto expected = render (fresh, false);

    Processor used;
    configure (used);
    used.prepareToPlay (sampleRate, passLength);
    render (used, true);
    used.reset();
    const auto actual = render (used, false);

    for (size_t pass = 0; pass < expected.size(); ++pass)
        if (! sameBits (actual[pass], expected[pass]))
            return static_cast<int> (pass);
    return -1;
}

/** What a processor that a host reset before ever preparing it plays of its
    first pass of signal once prepared. */
template <typename Processor>
juce::AudioBuffer<float> firstPassAfterResetBeforePreparation (double sampleRate, int passLength)
{
    Processor processor;
    processor.reset();
    processor.prepareToPlay (sampleRate, passLength);
    auto block = signalPass (0, false, passLength);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    return block;
}
} // namespace zarvek::test
