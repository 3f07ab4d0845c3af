#pragma once

#include "plugins/shared/state/StateProperties.h"

/** Names in the PRE's state tree besides the parameters and the shared names:
    its type and the setting only the PRE's saved copy carries. */
namespace zarvek::pre::state
{
inline constexpr const char* type = "DADERERUR";

inline constexpr const char* modelHold = "modelHold";
} // namespace zarvek::pre::state
