/*
 * Looks up the window's peer and takes the focus only from its top component or a descendant, so
 * another window's focus stays put.
 */
#include "platform/FrameworkFocus.h"

namespace zarvek
{
juce::ComponentPeer* giveAwayFrameworkFocus (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return nullptr;

    auto& top = peer->getComponent();
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && (focused == &top || top.isParentOf (focused)))
        focused->giveAwayKeyboardFocus();
    return peer;
}
} // namespace zarvek
