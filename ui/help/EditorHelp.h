#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace zarvek
{
class FlyingHelp;
class KeldraOptions;

/** The help state an editor shows and its processor keeps (the processor
    outlives the editor and saves the state with the project): a view of the
    editor's parts, made wherever it is needed. */
struct EditorHelp
{
    juce::Component& editor;
    FlyingHelp& overlay;
    KeldraOptions& optionsPage;
    juce::Button& helpButton;
    std::atomic<bool>& followHelp;  ///< the processor's
    std::atomic<int>& helpLanguage; ///< the processor's, 0..3

    /** The options page's language item: 1 for a negative language, else min (language, 3) + 1. */
    static int languageItemId (int language);

    /** The overlay's and the options page's callbacks: changes go to the
        processor, then the host is told; the introduction first runs
        closeOptionsPage. */
    void connect (std::function<void()> notifyHost, std::function<void()> closeOptionsPage) const;

    /** Brings overlay, options page, HELP button and the editor's properties
        "zarvekHelpActive" and "zarvekHelpLanguage" to the processor's state,
        without notifications. */
    void sync() const;
};
} // namespace zarvek
