#pragma once

namespace zarvek::pre
{
/** The processor runs AVX2 and fused multiply-adds: the engine's vectorised
    code then takes its AVX2 build. */
bool processorHasAvx2AndFma() noexcept;

/** The processor also runs AVX-512 on 128- and 256-bit vectors (AVX-512VL):
    thirty-two vector registers, which some of the engine's code uses. */
bool processorHasAvx512vl() noexcept;
} // namespace zarvek::pre
