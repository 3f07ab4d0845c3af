#pragma once

#include "ui/help/HelpTexts.h"
#include "ui/options/OptionsLayout.h"
#include "ui/painting/PanelCaptions.h"

#include <vector>

/** What the BUS editor hands the interface kit: its surface captions, its
    help profile and its options page's layout. */
namespace zarvek::bus::kitData
{
const std::vector<PanelCaption>& panelCaptions();
const help::Profile& helpProfile();
const OptionsLayout& optionsLayout();
} // namespace zarvek::bus::kitData
