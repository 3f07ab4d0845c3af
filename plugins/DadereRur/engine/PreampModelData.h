#pragma once

#include "PreampModelLoading.h"

namespace zarvek::pre
{
/** The embedded 96 kHz and 48 kHz model files of a character 0 to 7; empty files for any
    other index. */
PreampModelFiles embeddedPreampModelFiles (int index);
} // namespace zarvek::pre
