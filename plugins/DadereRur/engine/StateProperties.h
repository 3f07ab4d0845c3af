#pragma once

/** Names in the PRE's state tree besides the parameters: its type, the preset
    kinds, and the instance settings that only the host's saved copy carries. */
namespace zarvek::pre::state
{
inline constexpr const char* type = "DADERERUR";

inline constexpr const char* factoryKind = "factory";
inline constexpr const char* userKind = "user";

inline constexpr const char* followHelp = "followHelp";
inline constexpr const char* helpLanguage = "helpLanguage";
inline constexpr const char* consoleGroup = "consoleGroup";
inline constexpr const char* modelHold = "modelHold";
} // namespace zarvek::pre::state
