/*
 * Draws the value text of sliders. A label whose parent is not a slider keeps the stock drawing,
 * INPUT and OUTPUT use the plate picture, and the rest get plain centred text sized from the
 * slider's height.
 */
#include "ZarvekLookAndFeel.h"

#include "Palette.h"
#include "ui/painting/Painters.h"
#include "ui/options/WindowSize.h"

namespace zarvek
{
namespace
{
// Value font height = slider height x 16 / k, k by slider.
constexpr float valueFontNumerator = 16.0f;
// A divisor is the slider height at which the font is 16 high; an option knob 122 high gets 16 *
// 122 / 244 = 8.
constexpr float linearSliderFontDivisor = 70.0f;
constexpr float optionKnobFontDivisor = 244.0f;
constexpr float otherSliderFontDivisor = 212.0f;
constexpr float valueSqueeze = 0.9f;

bool isLinearName (const juce::String& name) { return name == "MIX" || name == "LOW CUT FREQUENCY"; }
} // namespace

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
    if (slider == nullptr)
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    const auto name = slider->getName();
    if (name == "INPUT" || name == "OUTPUT")
    {
        const auto* editor = slider->getParentComponent();
        const float scale = editor != nullptr ? zarvek::designScale (editor->getWidth()) : 1.0f;
        zarvek::paintImageLabel (g, label, valuePlateImage, scale, false, zarvek::pre::palette::ivory);
        return;
    }

    g.setColour (zarvek::pre::palette::ivory);
    const int W = label.getWidth(), H = label.getHeight();
    // Insets with a lower limit: a 140 x 30 label gives 10 and 6, leaving 120 x 18.
    const int iy = std::max (H / 5, 2), ix = std::max (W / 14, 3);
    const juce::Rectangle<int> inner (ix, iy, std::max (W - 2 * ix, 0), std::max (H - 2 * iy, 0));

    const bool linear = isLinearName (name);
    const float divisor = linear ? linearSliderFontDivisor
                                 : ((name == "HEADROOM" || name == "TEXTURE") ? optionKnobFontDivisor : otherSliderFontDivisor);
    g.setFont (zarvek::makeUiFont (zarvek::uiFontMono, (float) slider->getHeight() * valueFontNumerator / divisor, juce::Font::plain));

    // Linear sliders give up just one pixel per side.
    const auto area = linear ? juce::Rectangle<int> (1, 1, std::max (W - 2, 0), std::max (H - 2, 0)) : inner;
    // One line, narrowed to 90 percent at most before JUCE shortens the text.
    g.drawFittedText (label.getText(), area, juce::Justification::centred, 1, valueSqueeze);
}
} // namespace zarvek
