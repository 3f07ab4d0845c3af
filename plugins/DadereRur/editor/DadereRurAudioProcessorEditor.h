#pragma once

#include "NameCrossFade.h"
#include "plugins/DadereRur/engine/plugin/DadereRurPresetManager.h"
#include "ui/options/KeldraServiceButton.h"
#include "ui/editor/KitEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace zarvek
{
class DadereRurAudioProcessor;

/** The editor of ZARVEK PRE: a hardware channel strip drawn from pictures in a
    1056 x 510 design space, shown at 1056 x 510, 1408 x 680 or 1760 x 850, with
    the options page, help overlay, menus and dialogs of the interface kit.
    It never touches audio: controls reach the processor through parameter
    attachments, parameter gestures or the processor's console and help calls.
    Message thread only. */
class DadereRurAudioProcessorEditor : public zarvek::KitEditor
{
public:
    class ZarvekLookAndFeel;

    /** clock times the name display's fade, the match lamp and the signature. */
    explicit DadereRurAudioProcessorEditor (DadereRurAudioProcessor& processor,
                                            zarvek::UiClock clock = zarvek::highResolutionMilliseconds);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** The 33 ms tick; public so that a test can run one. */
    void timerCallback() override;

    static constexpr const char* settingsApplicationName = "ZARVEK PRE";

    /** Read access for tests. */
    const zarvek::pre::NameCrossFade& getNameCrossFade() const noexcept { return nameFade; }
    float getInputPeakShown() const noexcept { return inputPeakShown; }
    float getOutputPeakShown() const noexcept { return outputPeakShown; }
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
    void closeOptionsPage() override;
    void applyOptionsPageVisibility();
    void syncOptionsPage() override;
    void createOptionsPage();
    void showPresetMenu();
    void realtimeQualityChosen (int choice);
    void consoleChosen (std::uint64_t group);

    // Layout and painting.
    void layOut (juce::Component& component, float x, float y, float w, float h);
    float scale() const;
    void repaintDesignArea (juce::Rectangle<float> area);

    // Timer steps.
    void updateConsoleStatus();
    bool followPreamp();
    void followLowCut();
    void updateMixLinkLamp();

    DadereRurAudioProcessor& processor;

    std::array<juce::Slider, 4> knobs;
    std::array<std::unique_ptr<SliderAttachment>, 4> knobAttachments;
    juce::Slider mixSlider;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<ButtonAttachment> aliveAttachment;
    juce::ToggleButton gainMatchButton { "MATCH" };
    std::unique_ptr<ButtonAttachment> gainMatchAttachment;
    std::array<juce::ToggleButton, 8> preampButtons;
    juce::ToggleButton lowCutButton { "OFF" };
    zarvek::InitSlider lowCutFrequencySlider;
    std::unique_ptr<SliderAttachment> lowCutFrequencyAttachment;
    std::array<juce::ToggleButton, 3> slopeButtons;
    DadereRurPresetManager presetManager;
    std::array<juce::Image, 3> mainSurfaces;
    std::array<juce::Image, 3> detailSurfaces;
    std::array<juce::Image, 3> headerOverlays;
    juce::Label consoleStatusLabel { "PRE console status" };
    float inputPeakShown = 0.0f, outputPeakShown = 0.0f;
    zarvek::pre::NameCrossFade nameFade; // shown and previous preamp, fade start and progress

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DadereRurAudioProcessorEditor)
};
} // namespace zarvek
