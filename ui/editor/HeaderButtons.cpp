/*
 * Places the header's buttons on the plates of the layout for the editor's width, and puts off
 * menu-opening actions until the current event has been handled. The product button paints
 * nothing, so its bounds alone decide where it can be clicked.
 */
#include "ui/editor/HeaderButtons.h"

#include "ui/HeaderLayout.h"

namespace zarvek
{
namespace
{
    constexpr const char* productTitle = "Product information";
    constexpr const char* productTooltip = "Version, format, links, PDF manual and support information.";

    // The product button reaches this far around the mark and the title.
    constexpr int productMarginX = 8, productMarginY = 6;
} // namespace

ProductMenuButton::ProductMenuButton() : juce::Button (productTitle)
{
    setTitle (productTitle);
    setTooltip (productTooltip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void layOutHeaderButtons (int editorWidth, juce::Component& alive, juce::Component& preset, juce::Component& mixLink,
                          juce::Component& options, juce::Component& help, ProductMenuButton& product)
{
    const auto& header = headerLayoutFor (editorWidth);
    alive.setBounds (header.plates[0]);
    preset.setBounds (header.plates[1]);
    mixLink.setBounds (header.plates[2]);
    options.setBounds (header.plates[3]);
    help.setBounds (header.plates[4]);

    // An empty mark or title block is left out, so its position cannot stretch the area. A 40 by
    // 40 mark at (10, 10) without a title grows to 56 by 52 at (2, 4).
    auto area = header.titleBlock.isEmpty() ? header.mark
                                            : (header.mark.isEmpty() ? header.titleBlock : header.mark.getUnion (header.titleBlock));
    area = area.expanded (productMarginX, productMarginY);
    product.setBounds (area.withSize (std::max (0, area.getWidth()), std::max (0, area.getHeight())));
}

void openAfterClick (juce::Component& owner, std::function<void()> open)
{
    // The safe pointer turns null when the owner is deleted before the queued call runs, so the
    // action may refer to its owner directly.
    juce::MessageManager::callAsync ([safeOwner = juce::Component::SafePointer<juce::Component> (&owner), open = std::move (open)]
    {
        if (safeOwner != nullptr)
            open();
    });
}
} // namespace zarvek
