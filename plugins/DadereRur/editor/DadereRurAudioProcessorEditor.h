#pragma once

#include "NameCrossFade.h"
#include "plugins/DadereRur/engine/DadereRurPresetManager.h"
#include "ui/EditorHelp.h"
#include "ui/EditorSettings.h"
#include "ui/HeaderButtons.h"
#include "ui/KeldraServiceButton.h"
#include "ui/LevelMatchLamp.h"
#include "ui/MetalTint.h"
#include "ui/SignatureBreath.h"
#include "ui/UiClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class DadereRurAudioProcessor;

namespace zarvek
{
class FlyingHelp;
class KeldraOptions;
class KeldraSavePresetDialog;
class KeldraTextInput;
} // namespace zarvek

/** The editor of ZARVEK PRE: a hardware channel strip drawn from pictures in a
    1056 x 510 design space, shown at 1056 x 510, 1408 x 680 or 1760 x 850, with
    the options page, help overlay, menus and dialogs of the interface kit.
    It never touches audio: controls reach the processor through parameter
    attachments, parameter gestures or the processor's console and help calls.
    Message thread only. */
class DadereRurAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::Timer
{
public:
    class ZarvekLookAndFeel;

    using ProductMenuButton = zarvek::ProductMenuButton;

    /** clock times the name display's fade, the match lamp and the signature. */
    explicit DadereRurAudioProcessorEditor (DadereRurAudioProcessor& processor,
                                            zarvek::UiClock clock = zarvek::highResolutionMilliseconds);
    ~DadereRurAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** The 33 ms tick; public so that a test can run one. */
    void timerCallback() override;

    static constexpr int timerIntervalMs = 33;
    static constexpr const char* settingsApplicationName = "ZARVEK PRE";

    /** Read access for tests and the kit. */
    bool isOptionsPageOpen() const noexcept { return optionsPageOpen; }
    int getSizeIndex() const noexcept { return sizeIndex; }
    int getRequestedSizeIndex() const noexcept { return requestedSizeIndex; }
    int getColourSet() const noexcept { return metalTint.getColourSet(); }
    const zarvek::pre::NameCrossFade& getNameCrossFade() const noexcept { return nameFade; }
    float getInputPeakShown() const noexcept { return inputPeakShown; }
    float getOutputPeakShown() const noexcept { return outputPeakShown; }
    zarvek::KeldraOptions& getOptionsPage() noexcept { return *optionsPage; }
    zarvek::FlyingHelp& getFlyingHelp() noexcept { return *flyingHelp; }
    const juce::Label& getConsoleStatusLabel() const noexcept { return consoleStatusLabel; }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // Construction (one step each).
    void addHeaderButtons();
    void addKnobs();
    void addMixAndPreampButtons();
    void addLowCutAndHeaderToggles();
    void loadPictures();
    void configureKnob (juce::Slider& slider, const juce::String& name, const juce::String& helpText);

    // Control actions.
    void setParameter (const char* parameterId, float plainValue);
    void selectPreamp (int index);
    void lowCutFrequencyChanged();
    void restoreLowCutInit();
    void lowCutButtonClicked();
    void mixLinkClicked();

    // Overlays, services and settings.
    void setOptionsPageOpen (bool open);
    void applyOptionsPageVisibility();
    void setInterfaceSize (int newSizeIndex, bool store);
    void setColourSet (int colourSet, bool store);
    void syncHelpState();
    zarvek::EditorHelp help();
    void syncOptionsPage();
    void initialiseServices();
    void createOptionsPage();
    void showPresetMenu();
    void showSavePresetDialog();
    void savePresetNamed (const juce::String& name);
    void realtimeQualityChosen (int choice);
    void consoleChosen (std::uint64_t group);
    void notifyHostOfStateChange();

    // Layout and painting.
    void layOut (juce::Component& component, float x, float y, float w, float h);
    float scale() const;
    void repaintDesignArea (juce::Rectangle<float> area);

    // Timer steps.
    void followDisplaySize();
    void updateConsoleStatus();
    bool followPreamp();
    void followLowCut();
    void updateMixLinkLamp();

    zarvek::UiClock now;
    zarvek::LevelMatchLamp levelMatchLamp;
    zarvek::MetalTint metalTint;
    DadereRurAudioProcessor& processor;
    std::unique_ptr<ZarvekLookAndFeel> lookAndFeel;

    std::array<juce::Slider, 4> knobs;
    std::array<std::unique_ptr<SliderAttachment>, 4> knobAttachments;
    juce::Slider mixSlider;
    std::unique_ptr<SliderAttachment> mixAttachment;
    juce::ToggleButton aliveButton { "ALIVE" };
    std::unique_ptr<ButtonAttachment> aliveAttachment;
    juce::ToggleButton mixLinkButton { "MIX LINK" };
    juce::ToggleButton gainMatchButton { "MATCH" };
    std::unique_ptr<ButtonAttachment> levelMatchAttachment;
    std::array<juce::ToggleButton, 8> preampButtons;
    juce::ToggleButton lowCutButton { "OFF" };
    zarvek::InitSlider lowCutFrequencySlider;
    std::unique_ptr<SliderAttachment> lowCutFrequencyAttachment;
    std::array<juce::ToggleButton, 3> slopeButtons;
    DadereRurPresetManager presetManager;
    juce::TextButton presetButton { "PRESET" };
    juce::TextButton helpButton { "HELP" };
    juce::ToggleButton optionsButton { "OPTIONS" };
    ProductMenuButton productButton;
    zarvek::SignatureBreath signatureBreath;
    std::array<juce::Image, 3> mainSurfaces;
    std::array<juce::Image, 3> detailSurfaces;
    std::array<juce::Image, 4> ledImages;
    std::array<juce::Image, 3> headerOverlays;
    std::unique_ptr<zarvek::KeldraOptions> optionsPage;
    juce::Label consoleStatusLabel { "PRE console status" };
    std::unique_ptr<zarvek::FlyingHelp> flyingHelp;
    zarvek::EditorSettings settings { settingsApplicationName };
    bool optionsPageOpen = false;
    int sizeIndex = 1;
    int requestedSizeIndex = 1;
    juce::Point<int> fittedWindowSize;
    float inputPeakShown = 0.0f, outputPeakShown = 0.0f;
    zarvek::pre::NameCrossFade nameFade; // shown and previous preamp, fade start and progress
    std::unique_ptr<zarvek::KeldraSavePresetDialog> savePresetDialog;
    std::unique_ptr<zarvek::KeldraTextInput> focusGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DadereRurAudioProcessorEditor)
};
