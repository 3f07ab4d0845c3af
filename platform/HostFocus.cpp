// The X11 declarations of the framework's window system are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/HostFocus.h"
#include "platform/FrameworkFocus.h"

namespace zarvek
{
namespace
{
    using juce::X11Symbols;

    ::Window parentOf (::Display* display, ::Window window, ::Window& root)
    {
        ::Window parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (X11Symbols::getInstance()->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            X11Symbols::getInstance()->xFree (children);
        return parent;
    }

    bool isSameOrInside (::Display* display, ::Window candidate, ::Window window)
    {
        for (::Window root = 0; candidate != 0 && candidate != root; candidate = parentOf (display, candidate, root))
            if (candidate == window)
                return true;
        return false;
    }

    ::Window windowOf (void* nativeHandle)
    {
        return (::Window) (juce::pointer_sized_uint) nativeHandle;
    }

    ::Window windowOf (juce::ComponentPeer& peer)
    {
        return windowOf (peer.getNativeHandle());
    }

    ::Display* displayInUse()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    /** Where the system focus may be taken from. */
    enum class FocusSource
    {
        pluginWindow,     ///< the plug-in's window or a child of it
        anyOwnWindowOrNone ///< any window of this process, or no window at all
    };

    bool isOwnWindow (::Display* display, ::Window window)
    {
        return anyFrameworkWindow ([display, window] (void* own) { return isSameOrInside (display, window, windowOf (own)); });
    }

    /** Moves the system's input focus from where the source allows to the
        parent of the plug-in's window: the host's. */
    void giveSystemFocusToHost (::Window pluginWindow, FocusSource source)
    {
        auto* display = displayInUse();
        if (display == nullptr)
            return;

        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = X11Symbols::getInstance();

        // A top-level plug-in window's parent is the root: there is no host window to hand to.
        ::Window root = 0;
        const auto parent = parentOf (display, pluginWindow, root);
        if (parent == 0 || parent == root)
            return;

        ::Window focus = 0;
        int revertTo = 0;
        x->xGetInputFocus (display, &focus, &revertTo);
        const bool nowhere = focus == None || focus == PointerRoot || focus == root;
        const bool take = source == FocusSource::pluginWindow ? ! nowhere && isSameOrInside (display, focus, pluginWindow)
                                                              : nowhere || isOwnWindow (display, focus);
        if (! take)
            return;

        x->xSetInputFocus (display, parent, RevertToParent, CurrentTime);
        x->xFlush (display);
    }
} // namespace

void returnFocusToHost (juce::Component& component)
{
    if (auto* peer = giveAwayFrameworkFocus (component))
        giveSystemFocusToHost (windowOf (*peer), FocusSource::pluginWindow);
}

void takeFocusForPopup (juce::Component& popup)
{
    if (auto* peer = popup.getPeer())
        peer->grabFocus();
}

void returnFocusToHostAfterPopup (juce::Component& editor)
{
    // The framework lets go of its own focus when the system focus leaves its window.
    if (auto* peer = editor.getPeer())
        giveSystemFocusToHost (windowOf (*peer), FocusSource::anyOwnWindowOrNone);
}
} // namespace zarvek
