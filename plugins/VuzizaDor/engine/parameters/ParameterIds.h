#pragma once

/** The BUS's parameter ids: the vocabulary shared by host state, presets, the
    processor timer, the console link and the editor. */
namespace zarvek::bus::ids
{
inline constexpr const char* drive = "drive";
inline constexpr const char* load = "load";
inline constexpr const char* iron = "iron";
inline constexpr const char* glue = "glue";
inline constexpr const char* output = "output";
inline constexpr const char* character = "character";
inline constexpr const char* alive = "alive";
inline constexpr const char* gainMatch = "gainmatch";
inline constexpr const char* mixLink = "mixlink";
inline constexpr const char* sweet = "sweet";
inline constexpr const char* meterView = "meterview";
inline constexpr const char* realtimeQuality = "realtimeQuality";
inline constexpr const char* bounceQuality = "bounceQuality";
inline constexpr const char* breathe = "breathe";
inline constexpr const char* preDrive = "predrive";
inline constexpr const char* preAliveAmount = "aliveamount";
inline constexpr const char* busAliveAmount = "busaliveamount";
inline constexpr const char* sweetAmount = "sweetamount";
} // namespace zarvek::bus::ids
