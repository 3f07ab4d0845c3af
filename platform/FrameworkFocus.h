#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek
{
/** The framework's keyboard focus leaves the component's window, if it is there:
    the part of handing focus back that is the same on every system. Returns the
    window's peer, null when the component is on no screen. */
juce::ComponentPeer* giveAwayFrameworkFocus (juce::Component& component);

/** Whether the test holds for any of the framework's windows in this process,
    handed each one's native handle. */
template <typename Test>
bool anyFrameworkWindow (Test&& test)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (test (juce::ComponentPeer::getPeer (i)->getNativeHandle()))
            return true;
    return false;
}
} // namespace zarvek
