#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek
{
/** A text button drawn as a metal plate with a lamp window: the lamp lights
    while the button is on or held, a cyan frame shows while hovered, and the
    text is printed on the plate. The plate keeps the 99 : 51 shape of its
    picture; a button of another shape gets empty margins. */
class KeldraServiceButton : public juce::TextButton
{
public:
    KeldraServiceButton() = default;

    /** Painted as the plate; without one the lamp, frame and caption still draw. */
    juce::Image plate;

    /** The centred 99 : 51 area the plate takes in a button of that size. */
    static juce::Rectangle<float> plateArea (float width, float height);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** A slider whose double-click can run the editor's own action (for example
    restoring several controls at once) instead of returning to one value. */
class InitSlider : public juce::Slider
{
public:
    std::function<void()> onDoubleClick;

    /** Ignored while disabled; with onDoubleClick set, only that runs. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;
};
} // namespace zarvek
