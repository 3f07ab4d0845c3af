#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvek
{
/** An invisible click area over the header's mark and title that opens the
    product menu; both editors put one there. */
class ProductMenuButton : public juce::Button
{
public:
    ProductMenuButton();
    void paintButton (juce::Graphics&, bool, bool) override {}
};

/** The header buttons of an editor of that width, on the kit's header plates:
    ALIVE, PRESET, MIX LINK, OPTIONS and HELP from left to right, and the
    product button over the mark and the title. */
void layOutHeaderButtons (int editorWidth, juce::Component& alive, juce::Component& preset, juce::Component& mixLink,
                          juce::Component& options, juce::Component& help, ProductMenuButton& product);

/** Runs an action that opens a menu or list once the click that asks for it is
    over, and only while the owner still exists: opened inside the click, the
    keyboard hand-back that the click starts would close it again. */
void openAfterClick (juce::Component& owner, std::function<void()> open);
} // namespace zarvek
