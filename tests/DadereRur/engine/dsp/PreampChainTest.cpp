#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/dsp/PreampChain.h"
#include "tools/allocation/AllocationCounter.h"
#include "support/audio/Signals.h"
#include "support/editor/JuceEnvironment.h"
#include "support/nam/GainModelFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using zarvek::pre::CharacterModels;
using zarvek::pre::PreampChain;

/** Pass-through neural models for some characters (the others have none): what the chain
    does around the model shows. */
CharacterModels::Files passThroughModelsFor (std::initializer_list<int> preamps)
{
    static const std::string rate96 = zarvek::test::passThroughContainerFile (96000.0);
    static const std::string rate48 = zarvek::test::passThroughContainerFile (48000.0);
    CharacterModels::Files files {};
    for (const int preamp : preamps)
        files[static_cast<std::size_t> (preamp)] = { { rate96.data(), rate96.size() }, { rate48.data(), rate48.size() } };
    return files;
}

CharacterModels::Files passThroughModelFor (int preamp) { return passThroughModelsFor ({ preamp }); }

/** Passes in which the chain ran its model, and those in which it fed it silence. */
struct ModelRuns
{
    int calls = 0, silentCalls = 0;

    void count (const PreampChain& chain)
    {
        const auto& decision = chain.getModelPath().getDecision();
        calls += decision.needed ? 1 : 0;
        silentCalls += decision.zeroFill ? 1 : 0;
    }
};

/** A chain on a processor's parameter state, outside the block routine. */
class Chain : public testing::Test
{
protected:
    void setPlain (const char* id, float plain)
    {
        auto* p = owner.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    /** Quality 0 keeps a loaded model silent. */
    void prepare (PreampChain& chain, double rate, int blockSize, int quality = 1)
    {
        chain.prepare ({ rate, blockSize, 2 }, quality);
    }

    juce::AudioBuffer<float> run (PreampChain& chain, const juce::AudioBuffer<float>& input, int blockSize,
                                  const zarvek::pre::BlockContext& context = {}, ModelRuns* runs = nullptr)
    {
        juce::AudioBuffer<float> output (input);
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> pass (output.getArrayOfWritePointers(), 2, start, std::min (blockSize, input.getNumSamples() - start));
            chain.process (pass, context);
            if (runs != nullptr)
                runs->count (chain);
        }
        return output;
    }

    static juce::AudioBuffer<float> noise (int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        juce::Random random (11);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    /** Without files no character's model loads. */
    PreampChain makeChain (const CharacterModels::Files& models = {})
    {
        return PreampChain (owner.parameters, readouts, gainMatch, models);
    }

    zarvek::DadereRurAudioProcessor owner; // only for its parameter state
    zarvek::pre::MeterReadouts readouts;
    zarvek::pre::GainMatch gainMatch;
};

/** The meters read what the stages before them found in the same pass: the
    input peak after the input gain, the character's activity and drive, and
    the output as it leaves. A stage moved in front of what it reads sees no
    finding and shows nothing. */
TEST_F (Chain, MetersShowWhatThisPassFound)
{
    setPlain ("input", 12.0f);
    setPlain ("headroom", 0.0f);
    setPlain ("model", 2.0f); // "GR"
    auto chain = makeChain();
    prepare (chain, 48000.0, 480, 0);

    // One period of 100 Hz at 48 kHz reaches the sine's peak, 0.25; +12 dB is 3.981 times that.
    juce::AudioBuffer<float> pass (2, 480);
    zarvek::test::fillSine (pass, 100.0, 48000.0, 0.25f);
    chain.process (pass, {});

    EXPECT_NEAR (readouts.inputPeakMeter.load(), 0.25f * 3.98107f, 1.0e-3f);
    EXPECT_GT (readouts.characterActivityMeter.load(), 0.0f);
    EXPECT_GT (readouts.driveMeter.load(), 0.0f);
    EXPECT_FLOAT_EQ (readouts.outputPeakMeter.load(), std::max (pass.getMagnitude (0, 0, 480), pass.getMagnitude (1, 0, 480)));
}

TEST_F (Chain, DelaysHoldTheLongestLatencyOfAnySupportedRate)
{
    // The longest model latency: models resampled to a 768 kHz host rate.
    // Nothing may be cut short. The models load for their latency; at quality
    // 0 they stay silent.
    zarvek::pre::BlockContext silentModels;
    silentModels.quality = 0;
    setPlain ("mix", 0.0f);
    auto chain = makeChain (passThroughModelFor (0));
    prepare (chain, 768000.0, 512, 0);
    const int modelLatency = chain.getModels().getLatency();
    const int latency = chain.getReportedLatency();
    ASSERT_GT (latency, modelLatency);

    const auto input = noise (20000);
    const auto output = run (chain, input, 512, silentModels);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n + latency < input.getNumSamples(); ++n)
            ASSERT_EQ (output.getSample (c, n + latency), input.getSample (c, n)) << c << " " << n;

    // The wet path is delayed by the same amount: silence until the latency has passed.
    setPlain ("mix", 100.0f);
    auto wet = makeChain (passThroughModelFor (0));
    prepare (wet, 768000.0, 512, 0);
    juce::AudioBuffer<float> impulse (2, 8192);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    impulse.setSample (1, 0, 0.5f);
    const auto response = run (wet, impulse, 512, silentModels);
    EXPECT_LT (response.getMagnitude (0, 0, modelLatency), 1.0e-6f);
    EXPECT_GT (response.getMagnitude (0, modelLatency, latency - modelLatency + 64), 0.05f);
}

TEST_F (Chain, NonFiniteConsoleValuesPlayAsNeutral)
{
    const auto input = noise (48000 / 2);

    auto neutral = makeChain();
    prepare (neutral, 48000.0, 256);
    zarvek::pre::BlockContext plain;
    const auto expected = run (neutral, input, 256, plain);

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        auto chain = makeChain();
        prepare (chain, 48000.0, 256);
        chain.setAliveTarget (bad);
        zarvek::pre::BlockContext context;
        context.tonePreDriveDb = bad;
        context.toneAlive = bad;
        const auto output = run (chain, input, 256, context);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << c << " " << i;
    }
}

TEST_F (Chain, ModelPathBlendsIntoTheKernelPathByCharacter)
{
    // With a model that passes its drive through, the model path returns the
    // signal times the character's make-up gain, in phase with the kernel
    // path; the blend weight W of the default headroom sets the mix.
    struct Case { int preamp; double modelWeight, makeup; };
    const Case cases[] = {
        { 0, 0.2, 2.0 }, { 4, 0.25, 1.88318 }, { 3, 1.0, 4.29027 }, { 5, 0.2, 3.221 },
        { 2, 1.0, 2.1451 }, { 6, 0.7, 2.85794 }, { 7, 1.0, 3.75944 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preamp);
        setPlain ("model", static_cast<float> (c.preamp));
        ModelRuns model;
        auto chain = makeChain (passThroughModelFor (c.preamp));
        prepare (chain, 48000.0, 256);
        zarvek::pre::BlockContext context;

        juce::AudioBuffer<float> tone (2, 48000 / 2);
        zarvek::test::fillSine (tone, 1000.0, 48000.0, 0.01f);
        const auto output = run (chain, tone, 256, context, &model);
        const double gainDb = zarvek::test::toDb (output.getRMSLevel (0, 12000, 12000) / tone.getRMSLevel (0, 12000, 12000));
        EXPECT_NEAR (gainDb, zarvek::test::toDb (1.0 + c.modelWeight * (c.makeup - 1.0)), 0.1);
        EXPECT_GT (model.calls, 0);
    }
}

TEST_F (Chain, AtEcoTheModelFadesOutIsFlushedWithSilenceThenRests)
{
    constexpr int block = 480; // 10 ms at 48 kHz
    ModelRuns model;
    auto chain = makeChain (passThroughModelFor (0));
    prepare (chain, 48000.0, block);
    zarvek::pre::BlockContext context;
    juce::AudioBuffer<float> signal (2, block);

    for (int pass = 0; pass < 10; ++pass)
    {
        zarvek::test::fillSine (signal, 220.0, 48000.0, 0.3f, pass * block);
        chain.process (signal, context);
        model.count (chain);
    }
    EXPECT_EQ (model.calls, 10);

    context.quality = 0;
    model.calls = 0;
    for (int pass = 0; pass < 100; ++pass)
    {
        zarvek::test::fillSine (signal, 220.0, 48000.0, 0.3f, pass * block);
        chain.process (signal, context);
        model.count (chain);
    }
    EXPECT_EQ (model.calls - model.silentCalls, 12); // 120 ms of fading weight
    EXPECT_EQ (model.silentCalls, 35);               // then 350 ms of silence, then none
}

struct ChangeCase
{
    int quality;
    bool offline;
    int warmUp; ///< samples at 48 kHz
};

/** A change of preamp keeps the old character heard while the new one is primed
    (6 ms offline; 17.5 ms in realtime, where the work is spread thinner), then crossfades to it within 3 ms (144 samples), never
    through a gap. With pass-through models at full model weight a quiet 1 kHz
    tone comes out at the character's make-up gain: 4.29 for "P1", 2.145 for "GR". */
TEST_F (Chain, AChangeOfPreampPrimesTheNewCharacterThenCrossfadesToIt)
{
    constexpr int block = 256, rate = 48000, changeAt = 48 * block, period = 48, fade = 144;
    constexpr double oldGain = 4.29027, newGain = 2.1451;
    const ChangeCase cases[] = { { 1, false, 840 }, { 2, false, 840 }, { 1, true, 288 }, { 2, true, 288 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "quality " << c.quality << (c.offline ? " offline" : " realtime"));
        setPlain ("model", 3.0f);
        auto chain = makeChain (passThroughModelsFor ({ 3, 2 }));
        prepare (chain, rate, block, c.quality);
        zarvek::pre::BlockContext context;
        context.quality = c.quality;
        context.offline = c.offline;

        juce::AudioBuffer<float> output (2, rate);
        zarvek::test::fillSine (output, 1000.0, rate, 0.01f);
        const double inputRms = output.getRMSLevel (0, 0, period);
        for (int start = 0; start < rate; start += block)
        {
            if (start == changeAt)
                setPlain ("model", 2.0f);
            juce::AudioBuffer<float> pass (output.getArrayOfWritePointers(), 2, start, std::min (block, rate - start));
            chain.process (pass, context);
        }

        const auto gainOfPeriod = [&] (int start) { return output.getRMSLevel (0, start, period) / inputRms; };
        for (int start = changeAt; start + period <= rate; start += period)
        {
            const double gain = gainOfPeriod (start);
            if (start + period <= changeAt + c.warmUp)
                ASSERT_NEAR (gain, oldGain, oldGain * 0.01) << start;
            else if (start >= changeAt + c.warmUp + fade)
                ASSERT_NEAR (gain, newGain, newGain * 0.01) << start;
            else
                ASSERT_TRUE (gain > newGain * 0.99 && gain < oldGain * 1.01) << start;
        }
    }
}

TEST_F (Chain, ModelThatIsNotReadyLeavesTheKernelPathAlone)
{
    ModelRuns model;
    auto chain = makeChain();
    prepare (chain, 48000.0, 256);
    zarvek::pre::BlockContext context;
    juce::AudioBuffer<float> tone (2, 4800);
    zarvek::test::fillSine (tone, 1000.0, 48000.0, 0.01f);
    const auto output = run (chain, tone, 256, context, &model);
    EXPECT_EQ (model.calls, 0);
    EXPECT_NEAR (zarvek::test::toDb (output.getRMSLevel (0, 2400, 2400) / tone.getRMSLevel (0, 2400, 2400)), 0.0, 0.1);
}

TEST_F (Chain, RunsItsModelPathWithoutAllocating)
{
    for (const int preamp : { 0, 1, 2, 3, 4, 5, 6, 7 })
    {
        setPlain ("model", static_cast<float> (preamp));
        auto chain = makeChain (passThroughModelFor (preamp));
        prepare (chain, 44100.0, 256);
        zarvek::pre::BlockContext context;
        juce::AudioBuffer<float> storage (2, 256);
        for (int pass = 0; pass < 40; ++pass)
        {
            context.quality = pass < 20 ? 2 : 0;
            const int length = pass % 3 == 0 ? 256 : 100;
            juce::AudioBuffer<float> signal (storage.getArrayOfWritePointers(), 2, length);
            zarvek::test::fillSine (signal, 220.0, 44100.0, 0.5f, pass * 256);
            zarvek::allocation::ScopedCount count;
            chain.process (signal, context);
            ASSERT_EQ (count.count(), 0) << preamp << " pass " << pass;
        }
    }
}
} // namespace
