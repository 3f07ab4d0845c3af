/*
 * Asks the processor for its editor, expects a 1056 x 510 window, then destroys it and expects the
 * processor to report no active editor.
 */
#include "plugins/VuzizaDor/engine/VuzizaDorAudioProcessor.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace
{
TEST (BusEditor, OpensAtTheSmallestWindowSizeAndCloses)
{
    VuzizaDorAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1056);
    EXPECT_EQ (editor->getHeight(), 510);

    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
} // namespace
