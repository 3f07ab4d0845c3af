#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace zarvek
{
/** What the preset menu needs of a plug-in: which preset is in use, its factory
    preset names and its preset actions. The actions answer an empty text on
    success, else the sentence to show; a deleted preset is in use no more. */
struct PresetMenuSource
{
    std::function<bool (const juce::String& name)> isCurrentFactoryPreset;
    std::function<bool (const juce::String& name)> isCurrentUserPreset;
    juce::StringArray factoryNames;
    std::function<void (int)> applyFactoryPreset;
    std::function<juce::StringArray()> userPresetNames;
    std::function<juce::String (const juce::String&)> loadPreset;
    std::function<juce::String (const juce::String&)> deletePreset;
};

/** The PRESET button's menu: the first factory preset, the others under "DEMO -
    Explore the System", the user presets to load and to delete (after asking),
    and "SAVE CURRENT AS...". The preset in use is ticked. Message thread only. */
class KeldraPresetMenu
{
public:
    static constexpr int saveCurrentAsId = 900;
    static constexpr int firstUserPresetId = 10000;

    /** Serves both plug-ins: the processor brings `applyFactoryPreset`, the
        manager which preset is in use, `getUserPresetNames`, `loadPreset` and
        `deletePreset`, each factory row its `name`. */
    template <typename Editor, typename Processor, typename PresetManager, typename FactoryPreset, std::size_t N>
    static void show (Editor& editor, juce::Button& button, Processor& processor, PresetManager& manager,
                      const std::array<FactoryPreset, N>& presets, std::function<void()> onSaveCurrentAs)
    {
        showFor (editor, button, sourceFor (processor, manager, presets), std::move (onSaveCurrentAs));
    }

    /** The menu's view of a plug-in. The editor owns the manager, and the host
        deletes the editor before the processor: while the editor lives (which
        every result checks), both references hold. */
    template <typename Processor, typename PresetManager, typename FactoryPreset, std::size_t N>
    static PresetMenuSource sourceFor (Processor& processor, PresetManager& manager, const std::array<FactoryPreset, N>& presets)
    {
        PresetMenuSource source;
        source.isCurrentFactoryPreset = [&manager] (const juce::String& name) { return manager.isCurrentFactoryPreset (name); };
        source.isCurrentUserPreset = [&manager] (const juce::String& name) { return manager.isCurrentUserPreset (name); };
        for (const auto& row : presets)
            source.factoryNames.add (juce::String::fromUTF8 (row.name));
        source.applyFactoryPreset = [&processor] (int index) { processor.applyFactoryPreset (index); };
        source.userPresetNames = [&manager] { return manager.getUserPresetNames(); };
        source.loadPreset = [&manager] (const juce::String& name) { return manager.loadPreset (name); };
        source.deletePreset = [&manager] (const juce::String& name) { return manager.deletePreset (name); };
        return source;
    }

    /** Builds the menu, lights the button while it is open and handles the pick
        asynchronously, only while the editor and the button still exist. */
    static void showFor (juce::Component& editor, juce::Button& button, PresetMenuSource source,
                         std::function<void()> onSaveCurrentAs);

    /** The menu over a snapshot of the user preset names. */
    static juce::PopupMenu buildMenu (const PresetMenuSource& source, const juce::StringArray& userNames);

    /** A picked item id (0 when dismissed). */
    struct Pick
    {
        juce::Component::SafePointer<juce::Component> editor;
        juce::Component::SafePointer<juce::Button> button;
        PresetMenuSource source;
        juce::StringArray userNames; ///< the snapshot the ids refer to
        std::function<void()> onSaveCurrentAs;
    };
    static void handleResult (int id, const Pick& pick);

    /** The answer of the delete confirmation: 1 deletes. */
    static void deleteConfirmed (int result, const Pick& pick, const juce::String& name);
};
} // namespace zarvek
