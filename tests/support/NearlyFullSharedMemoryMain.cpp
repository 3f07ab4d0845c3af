// nearly-full-shm CAPACITY FREE PROGRAM [ARGUMENTS...]: runs the program with a shared-memory
// folder of its own of CAPACITY bytes, FREE of them left (see enterNearlyFullSharedMemory).
// Exits with 77 when the system allows no such folder.
#include "support/NearlyFullSharedMemory.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: nearly-full-shm CAPACITY FREE PROGRAM [ARGUMENTS...]\n");
        return 2;
    }

    const auto capacity = std::strtoull (argv[1], nullptr, 10);
    const auto freeBytes = std::strtoull (argv[2], nullptr, 10);
    if (! zarvek::test::enterNearlyFullSharedMemory (capacity, freeBytes))
    {
        std::perror ("nearly-full-shm");
        return zarvek::test::noPrivateSharedMemory;
    }

    ::execvp (argv[3], argv + 3);
    std::perror ("nearly-full-shm");
    return 127;
}
