/*
 * Moves the Windows keyboard focus between the plug-in's windows and the host window that is the
 * parent of the editor's window. Native windows are reached through a component's peer, and
 * without a peer nothing happens. Focus is handed to the host only when it lies in a window of
 * ours or, after a popup, nowhere, so another window that has it keeps it.
 */
#include "platform/HostFocus.h"
#include "platform/FrameworkFocus.h"

#include <windows.h>

namespace zarvek
{
namespace
{
    HWND windowOf (void* nativeHandle)
    {
        return static_cast<HWND> (nativeHandle);
    }

    HWND windowOf (juce::ComponentPeer& peer)
    {
        return windowOf (peer.getNativeHandle());
    }

    bool isSameOrInside (HWND candidate, HWND window)
    {
        // IsChild is false for the window itself, hence the separate comparison.
        return candidate == window || ::IsChild (window, candidate);
    }

    bool isOwnWindow (HWND window)
    {
        return anyFrameworkWindow ([window] (void* own) { return isSameOrInside (window, windowOf (own)); });
    }
} // namespace

void returnFocusToHost (juce::Component& component)
{
    auto* peer = giveAwayFrameworkFocus (component);
    if (peer == nullptr)
        return;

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
    // A closed popup can leave the focus nowhere, so null counts as ours here, unlike in
    // returnFocusToHost.
    if (hostWindow != nullptr && (focus == nullptr || isOwnWindow (focus)))
        ::SetFocus (hostWindow);
}
} // namespace zarvek
