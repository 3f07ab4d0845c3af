#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** The editor's help state as both plug-ins keep it in their host state:
    hover help on or off and the help language (0 EN, 1 DE, 2 FR, 3 ES). */
namespace zarvek
{
inline constexpr int lastHelpLanguage = 3;

/** Adds "followHelp" and "helpLanguage" to a tree that goes to the host. */
void saveHelpState (juce::ValueTree& saved, bool followHelp, int helpLanguage);

/** Takes both out of a loaded tree: off and English when absent, the language
    limited to 0..3. */
void restoreHelpState (juce::ValueTree& loaded, std::atomic<bool>& followHelp, std::atomic<int>& helpLanguage);
} // namespace zarvek
