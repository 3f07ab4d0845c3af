#pragma once

#include "plugins/VuzizaDor/engine/dsp/saturation/DriveStage.h"
#include "plugins/VuzizaDor/engine/dsp/model/IronStage.h"

namespace zarvek::bus
{
/** The embedded transformer model pair. */
IronStage::ModelFiles embeddedTransformerModels() noexcept;

/** The embedded console impulse response (32-bit float WAV, stereo, 96 kHz). */
DriveStage::ImpulseFile embeddedImpulseResponse() noexcept;
} // namespace zarvek::bus
