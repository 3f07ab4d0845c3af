#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zarvek::test
{
/** Files that look like any other in a folder but are none to read: opening a pipe
    waits for a writer, and a device can report 0 bytes and never end. */
inline void makePipe (const std::filesystem::path& path)
{
    ASSERT_EQ (::mkfifo (path.c_str(), S_IRUSR | S_IWUSR), 0) << path;
}

inline void makeLinkToEndlessDevice (const std::filesystem::path& path)
{
    std::filesystem::create_symlink ("/dev/zero", path);
}

/** A file of that many bytes that takes no disk: one hole. */
inline void makeSparseFile (const std::filesystem::path& path, std::uintmax_t bytes)
{
    { std::ofstream touch (path); }
    std::filesystem::resize_file (path, bytes);
}
} // namespace zarvek::test
