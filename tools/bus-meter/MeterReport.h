#pragma once

#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"

#include <nlohmann/json.hpp>

namespace zarvek::busmeter
{
/** The values the processor published for its editor, by their names, with
    the latency and what its preparation found. */
nlohmann::json meterReport (const VuzizaDorAudioProcessor& processor);
} // namespace zarvek::busmeter
