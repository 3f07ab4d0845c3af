#pragma once

/** The PRE's parameter ids: the vocabulary shared by the chain, host state,
    presets, the processor timer and the editor. */
namespace zarvek::pre::ids
{
inline constexpr const char* input = "input";
/** The character choice ("Preamp"); hosts' projects and preset files store it as "model". */
inline constexpr const char* character = "model";
inline constexpr const char* eco = "eco";
inline constexpr const char* headroom = "headroom";
inline constexpr const char* texture = "texture";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* alive = "alive";
inline constexpr const char* mixLink = "mixlink";
/** The gain match switch ("Gain Match"); hosts' projects and preset files store it by its older name. */
inline constexpr const char* gainMatch = "levelmatch";
inline constexpr const char* lowCut = "lowcut";
inline constexpr const char* lowCutSlope = "lowcutslope";
inline constexpr const char* lowCutFreq = "lowcutfreq";
inline constexpr const char* lowCutEnabled = "lowcutenabled";
inline constexpr const char* realtimeQuality = "realtimeQuality";
inline constexpr const char* bounceQuality = "bounceQuality";
} // namespace zarvek::pre::ids
