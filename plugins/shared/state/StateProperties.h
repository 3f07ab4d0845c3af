#pragma once

/** Names in a plug-in's state tree besides the parameters that both plug-ins
    use: the preset kinds, and the instance settings that only the host's saved
    copy carries. */
namespace zarvek::state
{
inline constexpr const char* factoryKind = "factory";
inline constexpr const char* userKind = "user";

inline constexpr const char* followHelp = "followHelp";
inline constexpr const char* helpLanguage = "helpLanguage";
inline constexpr const char* consoleGroup = "consoleGroup";
} // namespace zarvek::state
