/*
 * Decides whether a model file's version can be loaded. verify_config_version asks each registered
 * checker, takes the most favourable answer, and then throws, warns or returns silently. The
 * built-in checker first tests the strict form of the text and then compares the parsed numbers
 * with the supported range. A mutex is held while the checkers are asked.
 */
#include "nam/version.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace nam
{
namespace
{
    constexpr const char* earliest_supported_version = "0.5.0";
    constexpr const char* latest_supported_version = "0.7.0";

    bool is_ascii_digit (char c) { return c >= '0' && c <= '9'; }

    /** The whole text matches ^\d+\.\d+\.\d+$. Checked by hand rather than by std::regex,
        whose backtracking recurses once per character and overflows the stack on long
        version strings. */
    bool matches_version_pattern (const std::string& text)
    {
        size_t at = 0;
        for (int part = 0; part < 3; ++part)
        {
            if (part > 0)
            {
                if (at >= text.size() || text[at] != '.')
                    return false;
                ++at;
            }
            const size_t digits_start = at;
            while (at < text.size() && is_ascii_digit (text[at]))
                ++at;
            // Each part needs at least one digit, so "1..2" fails here.
            if (at == digits_start)
                return false;
        }
        // Text left after the third number, as in "0.5.0-beta", makes the match fail.
        return at == text.size();
    }

    class CoreVersionSupportChecker : public IVersionSupportChecker
    {
    public:
        int check (const std::string& version) override
        {
            // Needed before parsing because parse_version is more lenient: std::stoi accepts
            // leading spaces and a sign and ignores what follows the digits.
            if (! matches_version_pattern (version))
                return version_unsupported;
            const auto v = parse_version (version);
            const auto latest = parse_version (latest_supported_version);
            const auto earliest = parse_version (earliest_supported_version);
            if (v < earliest)
                return version_unsupported;
            // Major and minor must each stay within the latest version's, so only a higher patch
            // can be newer and still pass. 0.6.9 is fully supported, 0.7.3 partially, and 0.8.0
            // not at all.
            if (v.major <= latest.major && v.minor <= latest.minor)
                return v > latest ? version_partially_supported : version_fully_supported;
            return version_unsupported;
        }
    };

    std::mutex version_checkers_mutex;

    std::vector<std::shared_ptr<IVersionSupportChecker>>& version_checkers()
    {
        // Built on the first call with the built-in checker already in it, so the list is not
        // empty when verify_config_version walks it.
        static std::vector<std::shared_ptr<IVersionSupportChecker>> checkers { std::make_shared<CoreVersionSupportChecker>() };
        return checkers;
    }

    int parse_version_part (const std::string& part, const std::string& text)
    {
        int value = 0;
        try
        {
            // The handlers below keep the exception type but put the whole version text into the
            // message.
            value = std::stoi (part);
        }
        catch (const std::out_of_range&)
        {
            throw std::out_of_range ("Version string out of range: " + text);
        }
        catch (const std::invalid_argument&)
        {
            throw std::invalid_argument ("Invalid version string: " + text);
        }
        // std::stoi accepts "-1", so the sign has to be checked afterwards.
        if (value < 0)
            throw std::invalid_argument ("Negative version component: " + text);
        return value;
    }
} // namespace

bool operator< (const Version& a, const Version& b)
{
    // Compares major, then minor, then patch as numbers, so 0.10.0 is newer than 0.9.9.
    return std::tie (a.major, a.minor, a.patch) < std::tie (b.major, b.minor, b.patch);
}

bool operator> (const Version& a, const Version& b) { return b < a; }

Version parse_version (const std::string& text)
{
    const auto first_dot = text.find ('.');
    const auto major_part = text.substr (0, first_dot);
    // A missing dot leaves the later parts empty, and std::stoi refuses an empty part: "1.2"
    // throws std::invalid_argument.
    const auto after_major = first_dot == std::string::npos ? std::string() : text.substr (first_dot + 1);
    const auto second_dot = after_major.find ('.');
    const auto minor_part = after_major.substr (0, second_dot);
    auto patch_part = second_dot == std::string::npos ? std::string() : after_major.substr (second_dot + 1);
    // Matters when the newline comes first: std::stoi would skip it as white space and read the 3
    // in "1.2.\n3", whereas the cut leaves an empty part, which throws.
    patch_part = patch_part.substr (0, patch_part.find ('\n'));

    Version version;
    version.major = parse_version_part (major_part, text);
    version.minor = parse_version_part (minor_part, text);
    version.patch = parse_version_part (patch_part, text);
    return version;
}

void verify_config_version (const std::string& version)
{
    // Starts at the lowest level, so approval by a single checker is enough and a refusal by
    // another does not undo it.
    int level = version_unsupported;
    {
        std::lock_guard<std::mutex> lock (version_checkers_mutex);
        for (const auto& checker : version_checkers())
            level = std::max (level, checker->check (version));
    }

    if (level == version_unsupported)
        throw std::runtime_error ("Model config is an unsupported version " + version + ".");
    if (level == version_partially_supported)
        std::cerr << "Model config is a partially-supported version " << version << ". Continuing with partial support." << std::endl;
}
} // namespace nam
