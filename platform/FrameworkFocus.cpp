#include "platform/FrameworkFocus.h"

namespace zarvek
{
void giveAwayFrameworkFocus (juce::ComponentPeer& peer)
{
    auto& top = peer.getComponent();
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && (focused == &top || top.isParentOf (focused)))
        focused->giveAwayKeyboardFocus();
}
} // namespace zarvek
