#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace nam::json_access
{
/** The value under `key`, or null when `object` is not an object or lacks the key.
    Reading a required key through it fails with the JSON library's type error ("type
    must be number, but is null") instead of reading past the end of the object. */
const nlohmann::json& field (const nlohmann::json& object, const std::string& key);

/** The key is present and its value is not null. */
bool has_value (const nlohmann::json& object, const std::string& key);

/** A JSON number (integer, unsigned or floating) as a double; anything else, a boolean
    included, fails with the JSON library's type error. */
double number (const nlohmann::json& value);
} // namespace nam::json_access
