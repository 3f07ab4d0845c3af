/*
 * Reads JSON values with tighter rules than plain library conversions: a lookup tolerates a
 * missing key, and a number must fit in int before it is converted. The list and fallback readers
 * pass their values through integer, so the same range check covers them.
 */
#include "nam/json_access.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace nam::json_access
{
const nlohmann::json& field (const nlohmann::json& object, const std::string& key)
{
    // Static, so the reference returned for a missing key stays valid after the call.
    static const nlohmann::json null_value;
    if (! object.is_object())
        return null_value;
    const auto found = object.find (key);
    return found == object.end() ? null_value : *found;
}

double number (const nlohmann::json& value)
{
    if (! value.is_number())
        throw nlohmann::json::type_error::create (302, std::string ("type must be number, but is ") + value.type_name(), &value);
    return value.get<double>();
}

int integer (const nlohmann::json& value)
{
    constexpr double lowest = std::numeric_limits<int>::min();
    // An exclusive bound of 2147483648.0: 2147483647.9 passes and truncates to 2147483647, while
    // 2147483648.0 is rejected. NaN fails both comparisons and is rejected too.
    constexpr double beyond_highest = static_cast<double> (std::numeric_limits<int>::max()) + 1.0;
    // Unsigned is tested before integer because the library's is_number_integer is also true for
    // unsigned values, and a huge one read as int64 could turn negative. Non-numbers count as
    // fitting, so the conversion below decides on them.
    const bool fits = value.is_number_float()     ? (value.get<double>() >= lowest && value.get<double>() < beyond_highest)
                      : value.is_number_unsigned() ? value.get<std::uint64_t>() <= static_cast<std::uint64_t> (std::numeric_limits<int>::max())
                      : value.is_number_integer()  ? (value.get<std::int64_t>() >= std::numeric_limits<int>::min()
                                                     && value.get<std::int64_t>() <= std::numeric_limits<int>::max())
                                                   : true;
    if (! fits)
        throw std::runtime_error ("JSON number " + value.dump() + " is outside the integer range");
    return value.get<int>();
}

std::vector<int> integers (const nlohmann::json& value)
{
    // For a non-array this conversion is called for its type error.
    if (! value.is_array())
        return value.get<std::vector<int>>();
    std::vector<int> result;
    result.reserve (value.size());
    for (const auto& element : value)
        result.push_back (integer (element));
    return result;
}

int integer_or (const nlohmann::json& object, const std::string& key, int fallback)
{
    // On a non-object the library's value call throws, so the fallback is not returned for it.
    if (! object.is_object())
        return object.value (key, fallback);
    return object.contains (key) ? integer (object.at (key)) : fallback;
}

bool has_value (const nlohmann::json& object, const std::string& key) { return ! field (object, key).is_null(); }
} // namespace nam::json_access
