#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zarvek::test
{
/** The whole file as bytes; empty when it cannot be read. */
inline std::string readFile (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), {} };
}

/** Writes the bytes, making the folders on the way. */
inline void writeFile (const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << text;
}
} // namespace zarvek::test
