#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek
{
/** The framework's keyboard focus leaves the window of the peer, if it is there: the
    part of handing focus back that is the same on every system. */
void giveAwayFrameworkFocus (juce::ComponentPeer& peer);
} // namespace zarvek
