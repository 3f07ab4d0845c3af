/*
 * Builds the one table of embedded model files that parameterised tests run over, tying each file
 * name to its generated data, size and sample rate. The table is handed out by reference, so its
 * entries and their data pointers stay valid for the whole run. The other functions turn an
 * entry's file name into a test name or a message.
 */
#include "resources/EmbeddedModels.h"

#include "DadereRurModels.h"
#include "VuzizaDorResources.h"

namespace zarvek::test
{
// The generator names each file's symbols after it: "X.json" becomes X_json and X_jsonSize.
#define ZARVEK_MODEL(ns, stem, rate) EmbeddedModel { #stem ".json", ns::stem##_json, ns::stem##_jsonSize, rate }

const std::vector<EmbeddedModel>& embeddedModels()
{
    // Built on the first call, so a caller in another source file does not depend on the order in
    // which globals are initialised. PureOneNormal48, for example, yields the name
    // "PureOneNormal48.json" and the symbols PureOneNormal48_json and PureOneNormal48_jsonSize.
    static const std::vector<EmbeddedModel> models {
        ZARVEK_MODEL (DadereRurModels, DadereRurDiscrete12Atomic96A2, 96000.0),
        ZARVEK_MODEL (DadereRurModels, Discrete12Normal48, 48000.0),
        ZARVEK_MODEL (DadereRurModels, DadereRurTransformerAtomic96A2, 96000.0),
        ZARVEK_MODEL (DadereRurModels, TransformerNormal48, 48000.0),
        ZARVEK_MODEL (DadereRurModels, DadereRurGraphiteRackAtomic96A2, 96000.0),
        ZARVEK_MODEL (DadereRurModels, GraphiteRackNormal48, 48000.0),
        ZARVEK_MODEL (DadereRurModels, DadereRurPureOneAtomic96A2, 96000.0),
        ZARVEK_MODEL (DadereRurModels, PureOneNormal48, 48000.0),
        ZARVEK_MODEL (DadereRurModels, DadereRurClassA73Atomic96A2, 96000.0),
        ZARVEK_MODEL (DadereRurModels, ClassA73Normal48, 48000.0),
        ZARVEK_MODEL (DadereRurModels, DadereRurVintage25Atomic96A2, 96000.0),
        ZARVEK_MODEL (DadereRurModels, Vintage25Normal48, 48000.0),
        ZARVEK_MODEL (DadereRurModels, DadereRurRedChannelAtomic96A2, 96000.0),
        ZARVEK_MODEL (DadereRurModels, RedChannelNormal48, 48000.0),
        ZARVEK_MODEL (DadereRurModels, DadereRurConsole4KAtomic96A2, 96000.0),
        ZARVEK_MODEL (DadereRurModels, Console4KNormal48, 48000.0),
        ZARVEK_MODEL (VuzizaDorResources, VuzizaDorV600TransformerAtomic96A2, 96000.0),
        ZARVEK_MODEL (VuzizaDorResources, V600TransformerNormal48, 48000.0),
    };
    return models;
}

#undef ZARVEK_MODEL

std::string stemOf (const std::string& fileName)
{
    // Cuts at the first dot; without one, find gives npos and the whole name is returned.
    return fileName.substr (0, fileName.find ('.'));
}

void PrintTo (const EmbeddedModel& model, std::ostream* out)
{
    *out << model.fileName;
}

std::string embeddedModelName (const testing::TestParamInfo<EmbeddedModel>& info)
{
    // GoogleTest takes only letters, digits and underscores in a case name, so the dot of the
    // extension has to go.
    return stemOf (info.param.fileName);
}
} // namespace zarvek::test
