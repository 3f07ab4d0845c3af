#pragma once

#include "plugins/VuzizaDor/engine/dsp/DriveStage.h"
#include "plugins/VuzizaDor/engine/dsp/IronStage.h"

namespace zarvek::bus
{
/** The embedded transformer model pair. */
IronStage::ModelFiles embeddedTransformerModels() noexcept;

/** The embedded console impulse response (32-bit float WAV, stereo, 96 kHz). */
DriveStage::ImpulseFile embeddedImpulseResponse() noexcept;
} // namespace zarvek::bus
