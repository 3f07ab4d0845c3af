/*
 * Defines the text tables declared in the header, as constant rows of pointers to string literals
 * that last for the whole run. Rows are found by position, so their order is part of the meaning.
 * The header must stay included: its extern declarations give these const tables external linkage.
 */
#include "EditorTexts.h"

namespace zarvek::pre::texts
{
// The order matches the knob rectangles in DesignGeometry.h, and the layout treats rows 2 and 3 as
// the knobs with value boxes of their own.
const std::array<KnobRow, 4> knobs { {
    { "INPUT", "input",
      "Main hardware gain: drive the selected preamp from subtle colour into its creative overload zone." },
    { "OUTPUT", "output", "Final output trim. GAIN MATCH can set this once against the unprocessed input." },
    { "HEADROOM", "headroom",
      "Available clean headroom. Lower values reach the model-specific saturation knee earlier; higher values stay open." },
    { "TEXTURE", "texture", "Depth of the measured H2-H32, low-frequency iron and dynamic memory." },
} };

// Kept out of the table above because MIX is a horizontal slider with its own rectangle, not one
// of the four indexed knobs.
const KnobRow mix { "MIX", "mix", "Secondary parallel blend; 100% is the intended first-in-chain setting." };

// A row's position is its "model" value, so moving a row would put its texts on another preamp.
const std::array<PreampRow, 8> preamps { {
    { "12", "Measured compact 500-series discrete/transformer preamp: open, fast and punchy.", "FAST PUNCH" },
    { "TR", "Measured dual-mono transformer pair: subtle iron, depth and magnetic memory.", "IRON MEMORY" },
    { "GR", "Measured wide-headroom discrete preamp: large, deep and open.", "DEEP OPEN" },
    { "P1", "Measured focused Class-A/transformer preamp: present and controlled-creamy.", "FOCUSED CREAM" },
    { "73", "Measured classic transformer-coupled console preamp: warm, dense and rounded.", "WARM DENSE" },
    { "25", "Measured early discrete console preamp: clean and punchy with a hard late edge.", "CLEAN EDGE" },
    { "RED", "Measured British transformer preamp: polished, solid and subtly authoritative.", "POLISHED OPEN" },
    { "4K", "Measured 4000-series console preamp: immediate, controlled and rhythmically precise.", "TIGHT CONSOLE" },
} };

// Positions 0, 1 and 2 are the "lowcutslope" values.
const std::array<SlopeRow, 3> slopes { {
    { "6", "Select a broad, organic 6 dB/oct low-cut slope." },
    { "12", "Select the controlled 12 dB/oct console slope with a restrained resonant shoulder." },
    { "BES", "Bessel 12 dB/oct: smooth group delay and minimal transient overshoot, calibrated so the selected "
             "frequency is the -3 dB corner." },
} };
} // namespace zarvek::pre::texts
