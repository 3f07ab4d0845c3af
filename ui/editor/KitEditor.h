#pragma once

#include "ui/help/EditorHelp.h"
#include "ui/options/EditorSettings.h"
#include "ui/editor/HeaderButtons.h"
#include "ui/help/HelpTexts.h"
#include "ui/menus/KeldraPresetMenu.h"
#include "ui/painting/GainMatchLamp.h"
#include "ui/painting/MetalTint.h"
#include "ui/painting/SignatureBreath.h"
#include "ui/UiClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace zarvek
{
class FlyingHelp;
class KeldraOptions;
class KeldraSavePresetDialog;
class KeldraTextInput;

/** What both editors share: their clock, look, settings file, header
    buttons, meter LEDs and signature mark; the help overlay and options page
    with the help state their processor keeps; the window size asked for and
    the one that fits; the colour set, ESC closing the options page, the preset
    menu, and the order they come down in. Each editor adds its face, its
    controls and its timer steps, and says how its options page closes and
    follows the processor. Message thread only. */
class KitEditor : public juce::AudioProcessorEditor,
                  protected juce::Timer
{
public:
    ~KitEditor() override;

    /** A plain ESC ends the help overlay's tour or hover help when one runs,
        else closes the options page when it is open. */
    bool keyPressed (const juce::KeyPress& key) override;

    static constexpr int timerIntervalMs = 33;

    /** Read access for tests and the kit. */
    bool isOptionsPageOpen() const noexcept { return optionsPageOpen; }
    int getSizeIndex() const noexcept { return sizeIndex; }
    int getRequestedSizeIndex() const noexcept { return requestedSizeIndex; }
    int getColourSet() const noexcept { return metalTint.getColourSet(); }
    KeldraOptions& getOptionsPage() noexcept { return *optionsPage; }
    FlyingHelp& getFlyingHelp() noexcept { return *flyingHelp; }

protected:
    /** The help state the processor keeps for its editors. */
    struct ProcessorHelpState
    {
        std::atomic<bool>& followHelp;
        std::atomic<int>& helpLanguage; ///< 0..3
    };

    /** Sets the look (with the kit's menu colours) and adds the help overlay
        as the first child, speaking the editor's help profile (which must
        outlive the editor). */
    KitEditor (juce::AudioProcessor& processor, UiClock clock, std::unique_ptr<juce::LookAndFeel> look,
               const char* settingsApplicationName, const help::Profile& helpProfile, ProcessorHelpState helpState);

    /** Hides the options page and shows the face; also called while the page is closed. */
    virtual void closeOptionsPage() = 0;
    /** Brings the options page's controls to the editor's and the processor's state. */
    virtual void syncOptionsPage() = 0;

    /** The last step of an editor's constructor, once all its children are
        there: connects the help state, puts the keyboard guard on and starts
        the tick. */
    void finishConstruction();

    /** The options page's window size and colour set choices, which the
        editor keeps in its settings file. */
    void connectPreferences();

    /** Gives the editor the largest window size up to the index (0..2) that
        fits its display; stores the request when asked. */
    void setInterfaceSize (int index, bool store);
    /** Moved to another display: the largest size that fits, up to the one asked for. */
    void followDisplaySize();
    void setColourSet (int index, bool store);

    void notifyHostOfStateChange();
    EditorHelp help();
    void syncHelpState();

    /** The PRESET button's menu over the plug-in's factory presets and the
        manager's user presets; its "SAVE CURRENT AS..." asks for a name and
        saves through the manager. kind is "PRE" or "BUS". */
    template <typename Processor, typename PresetManager, typename FactoryPreset, std::size_t N>
    void openPresetMenu (Processor& plugin, PresetManager& manager, const std::array<FactoryPreset, N>& factoryPresets,
                         const char* kind)
    {
        KeldraPresetMenu::show (*this, presetButton, plugin, manager, factoryPresets, [this, &manager, kind]
        {
            openSavePresetDialog (kind, [&manager] (const juce::String& name)
            {
                juce::String savedName;
                return manager.savePreset (name, savedName);
            });
        });
    }

    /** Opens the product menu from the product button, in the overlay's language. */
    void showProductMenuAfterClick();
    void toggleHelpOverlay();

    /** An embedded picture, decoded once through the framework's image cache; null when it does not decode. */
    static juce::Image picture (const char* data, int size);

private:
    // First in, last out: it outlives every component drawn with it.
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;

protected:
    UiClock now;
    GainMatchLamp gainMatchLamp;
    MetalTint metalTint;
    SignatureBreath signatureBreath;
    EditorSettings settings;

    juce::TextButton presetButton { "PRESET" };
    juce::TextButton helpButton { "HELP" };
    juce::ToggleButton optionsButton { "OPTIONS" };
    juce::ToggleButton aliveButton { "ALIVE" };
    juce::ToggleButton mixLinkButton { "MIX LINK" };
    ProductMenuButton productButton;
    std::array<juce::Image, 4> ledImages; ///< the meters' LEDs: off, green, amber, red

    std::unique_ptr<FlyingHelp> flyingHelp;
    std::unique_ptr<KeldraOptions> optionsPage;
    bool optionsPageOpen = false;
    int sizeIndex = 1;
    int requestedSizeIndex = 1;
    juce::Point<int> fittedWindowSize;

private:
    ProcessorHelpState helpState;

    /** Asks for a preset name; save answers an empty text on success, else
        the sentence the warning shows. */
    void openSavePresetDialog (const juce::String& kind, std::function<juce::String (const juce::String& name)> save);
    std::unique_ptr<KeldraSavePresetDialog> savePresetDialog;
    std::unique_ptr<KeldraTextInput> focusGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitEditor)
};
} // namespace zarvek
