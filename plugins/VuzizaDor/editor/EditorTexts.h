#pragma once

#include <array>

/** The BUS editor's own texts and the parameters its controls stand for. */
namespace zarvek::bus::texts
{
struct KnobRow
{
    const char* name; ///< component name, title and help key
    const char* parameterId;
};

/** BUS DRIVE, CONSOLE LOAD, IRON, GLUE, OUTPUT: the knob order of the editor. */
extern const std::array<KnobRow, 5> knobs;

/** Follows the knob's name in its tooltip. */
inline constexpr const char* knobTooltipSuffix = " - drag vertically; double-click returns to the factory value.";

struct CharacterRow
{
    const char* caption;
    const char* tooltip;
};

/** OPEN, IRON, PUNCH: the "character" choices. */
extern const std::array<CharacterRow, 3> characters;

/** Follows a character's caption in its title. */
inline constexpr const char* characterTitleSuffix = " character";

struct OptionsKnobRow
{
    const char* caption;
    const char* parameterId;
    const char* suffix;
    const char* tooltip;
};

/** PRE DRIVE, PRE ALIVE, BUS ALIVE, SWEET AMOUNT: the options page's knobs. */
extern const std::array<OptionsKnobRow, 4> optionsKnobs;

inline constexpr const char* sweetTooltip =
    "Subtle UE100-family smile: firmer low weight, cleaner low mids and a more open top, with internal loudness trim.";
inline constexpr const char* presetTooltip = "Factory and user presets, Save and Delete.";
inline constexpr const char* aliveTooltip = "Adds bounded program-dependent power breathing and analogue life.";
inline constexpr const char* mixLinkTooltip =
    "Use the shared control-rate energy from linked ZARVEK PRE channels. No audio is shared.";
inline constexpr const char* optionsTooltip = "Interface size, colours, quality, console and meter reset.";
inline constexpr const char* helpTooltip = "Enable Flying Help at the control you use.";
inline constexpr const char* meterViewTooltip =
    "Cycle the scoreboard through Level, Loudness and Stereo Image. The side meters are stereo L/R: dark cyan is RMS "
    "density, bright cyan is live Peak, and the short amber tip is Peak Hold. Click the large scoreboard to reset MAX "
    "PEAK and LUFS history.";
inline constexpr const char* scoreboardResetTitle = "Reset metering";
inline constexpr const char* scoreboardResetTooltip = "Reset MAX PEAK and the LUFS measurement history.";
inline constexpr const char* gainMatchTooltip = "Measure for 0.8 seconds, write OUTPUT once, then switch off.";
} // namespace zarvek::bus::texts
