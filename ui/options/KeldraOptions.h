#pragma once

#include "ui/options/ConsoleSelector.h"
#include "ui/options/KeldraServiceButton.h"
#include "ui/painting/KitComboBoxLook.h"
#include "ui/options/OptionsLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace zarvek
{
/** The options page both editors lay over their whole window while the options
    face is open (the editor paints the page's picture beneath it): colour set,
    help language, INTRO, window size, realtime and bounce quality, the console
    selector and CLOSE; where the editor's layout places them, four knobs,
    BREATHE and a meter RESET.

    It never changes audio state itself: every control reports through a
    callback the editor sets (an empty callback makes its control inert), and
    the editor pushes the resulting state back with syncControls and the combo
    boxes' selections. Only the BUS knobs are attached to parameters. */
class KeldraOptions : public juce::Component
{
public:
    /** The layout (which must outlive the page) places the controls and the
        captions; plate is the picture of every plate button. */
    KeldraOptions (const OptionsLayout& layout, const juce::Image& plate);
    ~KeldraOptions() override;

    /** The look of the two combo boxes: navy well, copper rim, cyan arrow. */
    struct PreferenceLook : KitComboBoxLook
    {
        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox& box) override;
        juce::Font getComboBoxFont (juce::ComboBox& box) override;
    };

    PreferenceLook preferenceLook;

    std::function<void (int)> onHelpLanguageChanged;    ///< 0..3: EN, DE, FR, ES
    std::function<void()> onIntroRequested;
    std::function<void (int)> onColourSetChanged;       ///< 0..4: Original .. Silver
    std::function<void (int)> onWindowSizeChosen;       ///< 0..2: S, X, XL
    std::function<void()> onResetMeters;
    std::function<void()> onClose;
    std::function<void (int)> onRealtimeQualityChanged; ///< 0..2: ECO, NORMAL, HIGH
    std::function<void (int)> onBounceQualityChanged;   ///< 0..2
    std::function<void (int)> onBreatheChanged;         ///< 0..2: OFF, SOFT, DEEP

    /** Item id = colour set + 1 and language + 1; the editor selects without notification. */
    juce::ComboBox colourSetBox, languageBox;
    KeldraServiceButton introButton;

    juce::Slider preDriveKnob, preAliveKnob, busAliveKnob, sweetAmountKnob; // where the layout has knob places
    using KnobAttachment = std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>;
    KnobAttachment preDriveAttachment, preAliveAttachment, busAliveAttachment, sweetAmountAttachment;

    std::unique_ptr<console::Selector> selector;

    /** Hands over the console selector, replacing (and deleting) any earlier one. */
    void setSelector (std::unique_ptr<console::Selector> newSelector);

    /** Refreshes the selector and lights the buttons of the given state; the
        page never lights a button by itself. */
    void syncControls (int windowSize, int realtimeQuality, int bounceQuality, int breathe = 0);

    void resized() override;
    void paint (juce::Graphics& g) override;

    const OptionsLayout& layout;
    std::array<KeldraServiceButton, 3> sizeButtons;
    KeldraServiceButton resetButton, closeButton;
    std::array<KeldraServiceButton, 6> qualityButtons; ///< realtime ECO, NORMAL, HIGH, then bounce
    std::array<KeldraServiceButton, 3> breatheButtons;

private:
    void layOut (juce::Component& c, juce::Rectangle<float> place) const;
    float scale() const;
};

/** Sets up one BUS knob of the page and attaches it to the parameter (which must
    exist); an attachment already in the slot is replaced. */
void setUpOptionsKnob (KeldraOptions& page, juce::AudioProcessorValueTreeState& state, juce::Slider& slider,
                       const char* caption, const char* parameterId, const char* suffix, const char* tooltip,
                       KeldraOptions::KnobAttachment& slot);
} // namespace zarvek
