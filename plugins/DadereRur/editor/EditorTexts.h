#pragma once

#include <array>

/** The PRE editor's own texts: control rows, tooltips and the names of the
    preamp characters on the dot-matrix display. */
namespace zarvek::pre::texts
{
struct KnobRow
{
    const char* name;
    const char* parameterId;
    const char* help;
};

/** INPUT, OUTPUT, HEADROOM, TEXTURE: the knob order of the editor. */
extern const std::array<KnobRow, 4> knobs;
extern const KnobRow mix;

struct PreampRow
{
    const char* caption;
    const char* tooltip;
    const char* displayName; ///< what the dot-matrix display spells
};

/** By preamp index, as the "model" parameter counts. */
extern const std::array<PreampRow, 8> preamps;

struct SlopeRow
{
    const char* caption;
    const char* tooltip;
};

/** 6 dB/oct, 12 dB/oct, Bessel 12 dB/oct: the "lowcutslope" choices. */
extern const std::array<SlopeRow, 3> slopes;

inline constexpr const char* lowCutFrequencyTitle = "Low Cut Frequency";
inline constexpr const char* lowCutFrequencyTooltip =
    "Continuous 20-400 Hz. Double-click restores INIT: OFF, 50 Hz. Shift-drag for fine adjustment.";
inline constexpr const char* presetTooltip = "Factory and user presets, Save and Delete. The selected preset is ticked.";
inline constexpr const char* helpTooltip = "Open contextual help for the visible PRE signal path.";
inline constexpr const char* optionsTooltip = "Open secondary tone, quality and interface settings.";
inline constexpr const char* lowCutTitle = "Low Cut Enabled";
inline constexpr const char* lowCutTooltip =
    "Enable the continuous musical low cut. Frequency and slope remain stored while OFF.";
inline constexpr const char* aliveTooltip =
    "Each PRE instance reacts dynamically to programme level and transients: tiny supply sag, harmonic breathing and "
    "model-specific recovery. No pitch wobble or idle noise; the shield tint confirms ALIVE is on.";
inline constexpr const char* mixLinkTooltip =
    "Share mix load within this console. If not connected, click to choose a console, or use CONNECT in BUS.";
inline constexpr const char* gainMatchTooltip =
    "Press once: listen for about 0.7 seconds, write the correction into OUTPUT, then switch off automatically. "
    "Press again to cancel.";

/** The legacy "lowcut" choice 1..12 in Hz; choice 0 is OFF. */
inline constexpr std::array<float, 13> legacyLowCutHz { 0, 30, 40, 50, 60, 70, 80, 100, 120, 160, 220, 300, 400 };
} // namespace zarvek::pre::texts
