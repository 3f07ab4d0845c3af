#include "platform/HostFocus.h"
#include "platform/FrameworkFocus.h"

#include <windows.h>

namespace zarvek
{
namespace
{
    HWND windowOf (juce::ComponentPeer& peer)
    {
        return static_cast<HWND> (peer.getNativeHandle());
    }

    bool isSameOrInside (HWND candidate, HWND window)
    {
        return candidate == window || ::IsChild (window, candidate);
    }

    bool isOwnWindow (HWND window)
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (isSameOrInside (window, windowOf (*juce::ComponentPeer::getPeer (i))))
                return true;
        return false;
    }
} // namespace

void returnFocusToHost (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;

    giveAwayFrameworkFocus (*peer);

    const HWND pluginWindow = windowOf (*peer);
    const HWND focus = ::GetFocus();
    const HWND hostWindow = ::GetParent (pluginWindow);
    if (focus != nullptr && hostWindow != nullptr && isSameOrInside (focus, pluginWindow))
        ::SetFocus (hostWindow);
}

void takeFocusForPopup (juce::Component& popup)
{
    if (auto* peer = popup.getPeer())
        peer->grabFocus();
}

void returnFocusToHostAfterPopup (juce::Component& editor)
{
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return;

    // A top-level plug-in window has no host window to hand to.
    const HWND hostWindow = ::GetParent (windowOf (*peer));
    const HWND focus = ::GetFocus();
    if (hostWindow != nullptr && (focus == nullptr || isOwnWindow (focus)))
        ::SetFocus (hostWindow);
}
} // namespace zarvek
