#pragma once

#include "plugins/shared/state/StateProperties.h"

/** Names in the BUS's state tree besides the parameters and the shared names:
    its type and the setting only the BUS's saved copy carries. */
namespace zarvek::bus::state
{
inline constexpr const char* type = "VUZIZADOR";

inline constexpr const char* modelLinkEnabled = "modelLinkEnabled";
} // namespace zarvek::bus::state
