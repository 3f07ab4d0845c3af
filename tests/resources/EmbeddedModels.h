#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zarvek::test
{
/** One embedded model file, addressed as the plug-ins address it. */
struct EmbeddedModel
{
    std::string fileName;
    const char* data;
    int size;
    double sampleRate;
};

/** The PRE's sixteen model files, then the BUS's two. */
const std::vector<EmbeddedModel>& embeddedModels();

/** "Discrete12Normal48.json" -> "Discrete12Normal48": usable as a test name and a file stem. */
std::string stemOf (const std::string& fileName);

/** Shows a case by its file name in test messages. */
void PrintTo (const EmbeddedModel& model, std::ostream* out);

/** Names the cases of a test over `embeddedModels()` after their files. */
std::string embeddedModelName (const testing::TestParamInfo<EmbeddedModel>& info);
} // namespace zarvek::test
