#pragma once

#include "BusLayout.h"
#include "MeterScale.h"
#include "ScoreboardText.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorPresetManager.h"
#include "ui/editor/KitEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace zarvek::console
{
class CompareStrip;
}

namespace zarvek
{
class VuzizaDorAudioProcessor;

/** The editor of ZARVEK BUS: a hardware bus unit drawn from pictures made for
    each of its three window sizes (1056 x 510, 1408 x 680, 1760 x 850), with
    five knobs, the bus character keys, side meters, the LEVEL / LOUDNESS /
    IMAGE scoreboard and the console strip, plus the interface kit's options
    page, help overlay, menus and dialogs.
    It never touches audio: controls reach the processor through parameter
    attachments and parameter writes, the console through the processor's
    connection. Message thread only. */
class VuzizaDorAudioProcessorEditor : public zarvek::KitEditor
{
public:
    class BusLookAndFeel;

    /** clock times the match lamp and the signature. */
    explicit VuzizaDorAudioProcessorEditor (VuzizaDorAudioProcessor& processor,
                                            zarvek::UiClock clock = zarvek::highResolutionMilliseconds);
    ~VuzizaDorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The 33 ms tick; public so that a test can run one. */
    void timerCallback() override;

    static constexpr const char* settingsApplicationName = "ZARVEK BUS";

    /** The layout row nearest the editor's current size. */
    int layoutIndexForSize() const;
    const zarvek::bus::BusLayout& currentLayout() const;

    void toggleOptions();
    void showPresetMenu();

    /** Read access for tests. */
    zarvek::console::CompareStrip& getCompareStrip() noexcept { return *compareStrip; }
    const std::array<float, 2>& getInputPeakHold() const noexcept { return inputPeakHold; }
    const std::array<float, 2>& getOutputPeakHold() const noexcept { return outputPeakHold; }
    const std::array<float, 2>& getOutputPeakShown() const noexcept { return outputPeakShown; }
    int getLinkedPreCountShown() const noexcept { return linkedPreCountShown; }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // Construction (one step each).
    void createOptionsPage();
    void createCompareStrip();
    void loadPictures();
    void setUpKnob (juce::Slider& slider, const juce::String& name);
    void addKnobs();
    void addCharacterButtons();
    void addButtons();

    // Control actions.
    void setParameterWithGesture (const char* parameterId, float plainValue);
    void setParameterWithoutGesture (const char* parameterId, float plainValue);
    float rawValue (const char* parameterId) const;
    void stepMeterView();
    void resetScoreboard();
    void syncOptionsPage() override;
    void closeOptionsPage() override;

    // Painting (side meters and scoreboard).
    void paintSideMeter (juce::Graphics& g, juce::Rectangle<float> area, const std::array<float, 2>& peak,
                         const std::array<float, 2>& rms, const std::array<float, 2>& hold) const;
    void paintScoreboard (juce::Graphics& g, juce::Rectangle<float> area) const;
    zarvek::bus::ScoreboardReading readScoreboard() const;

    // Timer steps.
    void followMeters();
    void followCharacter();
    void repaintWhatChanged (bool signatureChanged);

    VuzizaDorAudioProcessor& processor;

    std::array<juce::Slider, 5> knobs;
    std::array<std::unique_ptr<SliderAttachment>, 5> knobAttachments;
    std::array<juce::ToggleButton, 3> characterButtons;
    juce::ToggleButton sweetButton { "SWEET" };
    juce::TextButton meterViewButton { "METER VIEW" };
    juce::TextButton scoreboardResetButton;
    juce::ToggleButton gainMatchButton { "LEVEL MATCH" };
    std::unique_ptr<ButtonAttachment> aliveAttachment, mixLinkAttachment, gainMatchAttachment, sweetAttachment;
    VuzizaDorPresetManager presetManager;
    std::array<juce::Image, 3> mainSurfaces;
    std::array<juce::Image, 3> headerOverlays;
    std::unique_ptr<zarvek::console::CompareStrip> compareStrip;
    juce::Image optionsBackdrop;
    std::array<float, 2> inputPeakShown {}, inputRmsShown {}, outputPeakShown {}, outputRmsShown {};
    std::array<float, 2> inputPeakHold {}, outputPeakHold {};
    int linkedPreCountShown = 0;

    // What the last paint showed, so that a tick repaints only what changed.
    std::array<zarvek::bus::SideMeterColumn, 2> shownInputColumns, shownOutputColumns;
    zarvek::bus::ScoreboardColumns shownScoreboard;
    bool shownAlive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuzizaDorAudioProcessorEditor)
};
} // namespace zarvek
