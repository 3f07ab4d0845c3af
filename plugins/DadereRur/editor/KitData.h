#pragma once

#include "ui/help/HelpTexts.h"
#include "ui/options/OptionsLayout.h"
#include "ui/painting/PanelCaptions.h"

#include <vector>

/** What the PRE editor hands the interface kit: its surface captions, its
    help profile and its options page's layout. */
namespace zarvek::pre::kitData
{
const std::vector<PanelCaption>& panelCaptions();
const help::Profile& helpProfile();
const OptionsLayout& optionsLayout();
} // namespace zarvek::pre::kitData
