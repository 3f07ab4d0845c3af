#pragma once

#include "plugins/DadereRur/editor/DadereRurAudioProcessorEditor.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "support/editor/EditorFixture.h"

namespace zarvek::test
{
using PreEditorTest = EditorFixture<DadereRurAudioProcessor, DadereRurAudioProcessorEditor>;
} // namespace zarvek::test
