/*
 * Moves the two help settings between the editor's atomics and the tree exchanged with the host.
 */
#include "HelpState.h"

#include "ParameterStateTree.h"
#include "StateProperties.h"

namespace zarvek
{
void saveHelpState (juce::ValueTree& saved, bool followHelp, int helpLanguage)
{
    saved.setProperty (state::followHelp, followHelp, nullptr);
    saved.setProperty (state::helpLanguage, helpLanguage, nullptr);
}

void restoreHelpState (juce::ValueTree& loaded, std::atomic<bool>& followHelp, std::atomic<int>& helpLanguage)
{
    followHelp.exchange (static_cast<bool> (takeProperty (loaded, state::followHelp)));
    // Taking the property also removes it from the loaded tree. A stored 9 becomes 3, and a
    // missing one converts to 0.
    helpLanguage.exchange (juce::jlimit (0, lastHelpLanguage, static_cast<int> (takeProperty (loaded, state::helpLanguage))));
}
} // namespace zarvek
