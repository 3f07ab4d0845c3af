/*
 * Checks that the preamp models built into the binary are assigned to the right characters and are
 * usable once a processor is prepared. The first test looks up each character's two file names in
 * the generated resource tables and compares the result with what the lookup by index returns. The
 * second prepares a processor at two sample rates and asks for every character's readiness.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"
#include "plugins/DadereRur/engine/plugin/PreampModelData.h"
#include "support/editor/JuceEnvironment.h"

#include "DadereRurModels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using zarvek::pre::EmbeddedModelFile;

/** The embedded file that was made from `fileName`. */
EmbeddedModelFile embeddedFileNamed (const char* fileName)
{
    // The two generated lists run in parallel: the index of a matching file name is also the index
    // of the resource name that getNamedResource() wants. With no match the result is empty, and
    // the caller tests its null data.
    for (int i = 0; i < DadereRurModels::namedResourceListSize; ++i)
    {
        if (std::strcmp (DadereRurModels::originalFilenames[i], fileName) != 0)
            continue;
        int size = 0;
        const char* data = DadereRurModels::getNamedResource (DadereRurModels::namedResourceList[i], size);
        return { data, static_cast<std::uint64_t> (size) };
    }
    return {};
}

TEST (PreampModelData, EachCharacterReadsItsOwnTwoFiles)
{
    for (size_t index = 0; index < zarvek::pre::preampCharacters.size(); ++index)
    {
        const auto& character = zarvek::pre::preampCharacters[index];
        const auto files = zarvek::pre::embeddedPreampModelFiles (static_cast<int> (index));
        for (const auto& [file, name] : { std::pair { files.rate96, character.file96 }, std::pair { files.rate48, character.file48 } })
        {
            const auto named = embeddedFileNamed (name);
            // Has to stop the test, since two null pointers would compare equal below and hide a
            // file that was never embedded.
            ASSERT_NE (named.data, nullptr) << name << " is not embedded";
            // Compares addresses, not contents: the character must point at the same embedded
            // block.
            EXPECT_EQ (file.data, named.data) << name;
            EXPECT_EQ (file.size, named.size) << name;
        }
    }

    // One index below the first and one past the last; both must give null data.
    for (int outside : { -1, static_cast<int> (zarvek::pre::preampCharacters.size()) })
    {
        const auto files = zarvek::pre::embeddedPreampModelFiles (outside);
        EXPECT_EQ (files.rate96.data, nullptr);
        EXPECT_EQ (files.rate48.data, nullptr);
    }
}

TEST (PreampModelData, EveryCharacterIsReadyAfterPreparation)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        zarvek::DadereRurAudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        // Asked straight after prepareToPlay() with no waiting, so the models must be ready by the
        // time it returns, whichever character is selected.
        for (int index = 0; index < zarvek::pre::numCharacters; ++index)
            EXPECT_TRUE (processor.isPreampModelReady (index)) << "character " << index << " at " << rate << " Hz";
        processor.releaseResources();
    }
}
} // namespace
