/*
 * Pairs each resource compiled into the plugin with its size, in the form the iron and drive
 * stages take.
 */
#include "BusResources.h"

#include "VuzizaDorResources.h"

namespace zarvek::bus
{
IronStage::ModelFiles embeddedTransformerModels() noexcept
{
    // Filled by position: the 96 model comes first, and a swapped pair would still compile.
    return { VuzizaDorResources::VuzizaDorV600TransformerAtomic96A2_json,
             static_cast<std::uint64_t> (VuzizaDorResources::VuzizaDorV600TransformerAtomic96A2_jsonSize),
             VuzizaDorResources::V600TransformerNormal48_json,
             static_cast<std::uint64_t> (VuzizaDorResources::V600TransformerNormal48_jsonSize) };
}

DriveStage::ImpulseFile embeddedImpulseResponse() noexcept
{
    return { VuzizaDorResources::VuzizaDorConsoleImpulse96_wav,
             static_cast<std::size_t> (VuzizaDorResources::VuzizaDorConsoleImpulse96_wavSize) };
}
} // namespace zarvek::bus
