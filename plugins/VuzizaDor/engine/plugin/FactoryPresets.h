/*
 * Holds the factory presets as a constant table, one row per preset, in the parameters' plain
 * units, such as 55 for 55 %. applyFactoryPreset() picks a row by index and sends its fields to
 * the parameters one by one. Rows are filled by position, so a field added or moved in the struct
 * needs the same change in each row.
 */
#pragma once

#include <array>

namespace zarvek::bus
{
/** One factory preset: the fourteen parameters it sets. */
struct FactoryPreset
{
    // Also recorded as the preset's identity when the row is applied.
    const char* name;
    float drive;
    float load;
    float iron;
    float glue;
    float output;
    // The character choice's index as a float: 0 OPEN, 1 IRON, 2 PUNCH.
    float character;
    // A switch, 0 for off and 1 for on; sweet works the same way.
    float alive;
    float sweet;
    float predrive;
    // In per cent up to 400, as is busaliveamount, while sweetamount ends at 200.
    float aliveamount;
    float busaliveamount;
    float sweetamount;
    // An index, not a depth: 2 selects DEEP, which the chain reads as 0.35.
    int breathe;
};

// Row 0 holds the parameter defaults and names a new instance's preset.
inline constexpr std::array<FactoryPreset, 14> factoryPresets { {
    // name                      drive  load  iron  glue out char alive sweet pre  pAlive bAlive sweetAmt breathe
    { "Init BUS",                  10,   50,  100,   55,  0,  0,  1,  1,  0,  150,  100,  100, 0 },
    { "01 - Clean Reference",       0,    0,  100,    0,  0,  0,  0,  0,  0,    0,    0,  100, 0 },
    { "02 - Gentle Console",        6,   18,   75,    8,  0,  0,  1,  0,  0,   50,   50,  100, 0 },
    { "03 - Classic Alive",        10,   35,  100,   15,  0,  0,  1,  0,  0,  100,  100,  100, 1 },
    { "04 - PRE Alive Max",         6,   18,   75,    5,  0,  0,  1,  0,  0,  400,   50,  100, 0 },
    { "05 - BUS Alive Max",        18,   45,  115,   20, -1,  1,  1,  0,  0,   50,  400,  100, 0 },
    { "06 - Sweet Smile",           6,   18,   75,    8,  0,  0,  1,  1,  0,   75,   75,  100, 0 },
    { "07 - Sweet Max",            10,   25,   90,   12, -1,  0,  1,  1,  0,  100,  100,  200, 0 },
    { "08 - Deep Breathe",         20,   65,  125,   25, -1,  1,  1,  0,  4,  200,  175,  100, 2 },
    { "09 - Drum Punch",           35,   45,  110,   40, -2,  2,  1,  0,  6,  125,  150,  100, 1 },
    { "10 - Quiet Stems",          12,   35,  100,   12,  0,  0,  1,  0, 15,  125,  100,  100, 1 },
    { "11 - Synth Colour",         30,   55,  135,   20, -2,  1,  1,  1,  6,  250,  225,  150, 2 },
    { "12 - Full System Demo",     75,   75,  150,   45, -3,  1,  1,  1, 12,  400,  400,  175, 2 },
    { "13 - BUS Drive Max",       100,   40,  125,   25, -4,  2,  1,  0,  0,  100,  100,  100, 0 },
} };
} // namespace zarvek::bus
