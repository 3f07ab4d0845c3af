/*
 * Holds the tables that pair the editor's controls with their captions, tooltips and parameter
 * ids.
 */
#include "EditorTexts.h"

#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"

namespace zarvek::bus::texts
{
// The order matters: the layout code treats indices 0 and 4, BUS DRIVE and OUTPUT, as the big
// knobs.
const std::array<KnobRow, 5> knobs { {
    { "BUS DRIVE", ids::drive },
    { "CONSOLE LOAD", ids::load },
    { "IRON", ids::iron },
    { "GLUE", ids::glue },
    { "OUTPUT", ids::output },
} };

// Row order should match the character parameter's values: the timer lights button 0 for value 0,
// and the layout puts that button in the OPEN place.
const std::array<CharacterRow, 3> characters { {
    { "OPEN", "Open: widest headroom and least bus density." },
    { "IRON", "Iron: transformer weight and rounded authority." },
    { "PUNCH", "Punch: faster envelope and firmer rhythmic edge." },
} };

// The same order as the knob places in optionsLayout(), where PRE DRIVE comes first although it
// stands to the right of PRE ALIVE.
const std::array<OptionsKnobRow, 4> optionsKnobs { {
    { "PRE DRIVE", ids::preDrive, " dB",
      "Drive connected PRE circuits with inverse output trim. 0 dB is neutral. Double-click resets." },
    { "PRE ALIVE", ids::preAliveAmount, " %",
      "ALIVE strength for all connected PREs in this console. Local PRE ALIVE switches must be ON. 100% is the original "
      "sound; above 100% adds stronger supply response and stereo variation. Independent of BUS ALIVE. Double-click: 150%." },
    { "BUS ALIVE", ids::busAliveAmount, " %",
      "ALIVE strength for this BUS only. Its ALIVE switch must be ON and GLUE above zero. Independent of PRE ALIVE. 100% "
      "is the original response. Double-click: 100%." },
    { "SWEET AMOUNT", ids::sweetAmount, " %",
      "SWEET EQ strength: 0% neutral, 100% original, 200% double the filter gains in dB. Enable SWEET on the main page. "
      "Double-click: 100%." },
} };
} // namespace zarvek::bus::texts
