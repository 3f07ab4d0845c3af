#pragma once

#include "ui/HelpTexts.h"
#include "ui/OptionsLayout.h"
#include "ui/PanelCaptions.h"

#include <vector>

/** What the BUS editor hands the interface kit: its surface captions, its
    help profile and its options page's layout. */
namespace zarvek::bus::kitData
{
const std::vector<PanelCaption>& panelCaptions();
const help::Profile& helpProfile();
const OptionsLayout& optionsLayout();
} // namespace zarvek::bus::kitData
