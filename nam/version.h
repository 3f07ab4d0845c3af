#pragma once

#include <memory>
#include <string>

namespace nam
{
struct Version
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

bool operator< (const Version& a, const Version& b);
bool operator> (const Version& a, const Version& b);

/** Support levels a checker returns. */
enum VersionSupport : int
{
    version_unsupported = 0,
    version_partially_supported = 1,
    version_fully_supported = 2
};

class IVersionSupportChecker
{
public:
    virtual ~IVersionSupportChecker() = default;
    virtual int check (const std::string& version) = 0;
};

/** Splits "major.minor.patch" and converts each part the way std::stoi does. */
Version parse_version (const std::string& text);

/** Returns for a supported or partially supported version (the latter with one warning
    line on standard error); throws for anything else. */
void verify_config_version (const std::string& version);
} // namespace nam
