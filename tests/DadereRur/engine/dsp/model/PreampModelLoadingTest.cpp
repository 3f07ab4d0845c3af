/*
 * Checks that a character's model bank is loaded once, with an atomic state as the gate: idle lets
 * the load run, loading turns other callers away, and ready or failed is the lasting answer. The
 * first three tests call loadModelBankOnce directly with generated model files and then read the
 * state and the bank. The last one goes through the processor, which keeps a state and a bank for
 * each character index. The bank's active slot serves as evidence of whether it was prepared a
 * second time.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/dsp/model/PreampModelLoading.h"
#include "support/editor/JuceEnvironment.h"
#include "support/nam/GainModelFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using zarvek::test::gainContainerFile;
namespace modelLoad = zarvek::pre::modelLoad;
using zarvek::pre::PreampModelFiles;

struct LoadFiles
{
    std::string rate96 = gainContainerFile (96000, 0.5f, 1.0f);
    std::string rate48 = gainContainerFile (48000, 0.5f, 1.0f);

    PreampModelFiles good() const { return { { rate96.data(), rate96.size() }, { rate48.data(), rate48.size() } }; }
    // The 96 kHz file is the good one and the 48 kHz entry is empty, so a single missing file has
    // to fail the whole load.
    PreampModelFiles broken() const { return { { rate96.data(), rate96.size() }, {} }; }
};

const LoadFiles& files()
{
    // Built on the first call and kept until the program ends, so the pointers that good() and
    // broken() take from its strings stay valid in every test.
    static const LoadFiles instance;
    return instance;
}

struct LoadCase
{
    const char* what;
    PreampModelFiles source;
    int finalState;
};

TEST (PreampModelLoading, LoadsOnceAndPublishesReadyOrFailed)
{
    const LoadCase cases[] = {
        { "good files", files().good(), modelLoad::ready },
        { "missing 48 kHz file", files().broken(), modelLoad::failed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::atomic<int> state { modelLoad::idle };
        zarvek::NeuralModelBank bank;

        const bool loaded = zarvek::pre::loadModelBankOnce (state, bank, c.source, 48000, 256, "Pure One");
        EXPECT_EQ (loaded, c.finalState == modelLoad::ready);
        EXPECT_EQ (state.load(), c.finalState);
        EXPECT_EQ (bank.isPrepared(), loaded);
        EXPECT_FALSE (bank.isEcoEnabled());

        // Not retried, even with files that would load now.
        EXPECT_EQ (zarvek::pre::loadModelBankOnce (state, bank, files().good(), 48000, 256, "Pure One"), loaded);
        EXPECT_EQ (state.load(), c.finalState);
        EXPECT_EQ (bank.isPrepared(), loaded);
    }
}

TEST (PreampModelLoading, ACharacterBeingLoadedIsLeftToItsLoader)
{
    // Plays the part of another loader in the middle of its work: the call has to return false at
    // once and write to neither the state nor the bank.
    std::atomic<int> state { modelLoad::loading };
    zarvek::NeuralModelBank bank;

    EXPECT_FALSE (zarvek::pre::loadModelBankOnce (state, bank, files().good(), 48000, 256, "Pure One"));
    EXPECT_EQ (state.load(), modelLoad::loading);
    EXPECT_FALSE (bank.isPrepared());
}

TEST (PreampModelLoading, AReadyBankIsNotPreparedAgain)
{
    std::atomic<int> state { modelLoad::idle };
    zarvek::NeuralModelBank bank;
    ASSERT_TRUE (zarvek::pre::loadModelBankOnce (state, bank, files().good(), 48000, 256, "Pure One"));

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    ASSERT_TRUE (bank.process (buffer, 2, 2, false));
    ASSERT_EQ (bank.getActiveSlot(), 2);

    // A new preparation would start again with no active slot.
    EXPECT_TRUE (zarvek::pre::loadModelBankOnce (state, bank, files().good(), 48000, 256, "Pure One"));
    EXPECT_EQ (bank.getActiveSlot(), 2);

    // Putting the state back to idle by hand makes the same call prepare the bank again, and the
    // slot drops from 2 to -1. So the state decides about loading, not whether the bank is already
    // prepared, and the slot check above can really detect a second preparation.
    state.store (modelLoad::idle);
    EXPECT_TRUE (zarvek::pre::loadModelBankOnce (state, bank, files().good(), 48000, 256, "Pure One"));
    EXPECT_EQ (bank.getActiveSlot(), -1);
}

/** Every character the PRE ships loads its embedded files: the bank is
    prepared and the character ready. A second load finds it ready and leaves
    the bank as it is (the slot it plays stays chosen); indices outside the
    eight load nothing. */
TEST (PreampModelLoading, ProcessorLoadsEachShippedCharacterOnce)
{
    zarvek::DadereRurAudioProcessor processor;

    EXPECT_FALSE (processor.loadPreampModel (-1));
    EXPECT_FALSE (processor.loadPreampModel (zarvek::pre::numCharacters));
    EXPECT_EQ (processor.getModelBank (-1), nullptr);
    EXPECT_EQ (processor.getModelBank (zarvek::pre::numCharacters), nullptr);

    juce::AudioBuffer<float> silence (2, 256);
    for (int index = 0; index < zarvek::pre::numCharacters; ++index)
    {
        SCOPED_TRACE (zarvek::pre::preampCharacters[static_cast<std::size_t> (index)].displayName);
        // A reference, because an atomic cannot be copied and the checks after the load must see
        // the processor's own state. It must still be idle here, which shows that loading the
        // earlier characters did not touch it.
        auto& state = processor.getModelLoadStates()[static_cast<std::size_t> (index)];
        ASSERT_EQ (state.load(), modelLoad::idle);

        ASSERT_TRUE (processor.loadPreampModel (index)) << processor.getModelBank (index)->getSlot (2).getLastError();
        EXPECT_EQ (state.load(), modelLoad::ready);
        EXPECT_TRUE (processor.isPreampModelReady (index));
        auto& bank = *processor.getModelBank (index);
        ASSERT_TRUE (bank.isPrepared());

        // A new AudioBuffer holds undefined samples, and an earlier round may have written to it,
        // so it is cleared for each character.
        silence.clear();
        ASSERT_TRUE (bank.process (silence, 2, 2, false));
        EXPECT_TRUE (processor.loadPreampModel (index));
        EXPECT_EQ (bank.getActiveSlot(), 2); // not prepared again, which would forget it
    }
}
} // namespace
