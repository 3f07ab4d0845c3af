#include "nam/json_access.h"

namespace nam::json_access
{
const nlohmann::json& field (const nlohmann::json& object, const std::string& key)
{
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

bool has_value (const nlohmann::json& object, const std::string& key) { return ! field (object, key).is_null(); }
} // namespace nam::json_access
