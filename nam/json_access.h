#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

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

/** A JSON value as int the way the JSON library converts it (a floating-point number is
    truncated, a boolean gives 0 or 1, other kinds are its type error), except that a
    number outside the int range, whose conversion is undefined, throws. */
int integer (const nlohmann::json& value);
/** An array of such ints; anything but an array is the library's type error. */
std::vector<int> integers (const nlohmann::json& value);
/** `integer` of the key's value, or `fallback` when the key is absent. */
int integer_or (const nlohmann::json& object, const std::string& key, int fallback);
} // namespace nam::json_access
