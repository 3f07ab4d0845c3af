#pragma once

namespace zarvek::pre
{
/** The processor runs AVX2 and fused multiply-adds: the engine's vectorised
    code then takes its AVX2 build. */
bool processorHasAvx2AndFma() noexcept;
} // namespace zarvek::pre
