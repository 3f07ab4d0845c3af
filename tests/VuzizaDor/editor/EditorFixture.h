#pragma once

#include "plugins/VuzizaDor/editor/VuzizaDorAudioProcessorEditor.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/editor/EditorFixture.h"

namespace zarvek::test
{
using BusEditorTest = EditorFixture<VuzizaDorAudioProcessor, VuzizaDorAudioProcessorEditor>;
} // namespace zarvek::test
