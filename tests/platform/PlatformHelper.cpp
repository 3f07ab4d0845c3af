// A second process for the platform layer's tests: holds locks and maps shared
// memory on command, one command per line on standard input, one reply per line.
//   lock NAME MS      -> held | refused
//   map NAME SIZE     -> mapped | failed
//   write OFFSET BYTE -> written
//   read OFFSET       -> the byte's value
//   session-id        -> this process's session process id
//   process-id        -> this process's id, as its own PID namespace numbers it
//   quit
#include "platform/InterProcessMutex.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"

#include <chrono>
#include <cstdint>
#include <iostream>
#include <list>
#include <sstream>
#include <string>

int main()
{
    std::list<zarvek::platform::InterProcessMutex> locks;
    zarvek::platform::SharedMemory memory;

    for (std::string line; std::getline (std::cin, line);)
    {
        std::istringstream words (line);
        std::string command, name;
        words >> command;
        if (command == "lock")
        {
            long long milliseconds = 0;
            words >> name >> milliseconds;
            auto& lock = locks.emplace_back (name);
            std::cout << (lock.lockFor (std::chrono::milliseconds (milliseconds)) ? "held" : "refused") << std::endl;
        }
        else if (command == "map")
        {
            std::size_t size = 0;
            words >> name >> size;
            std::cout << (memory.open (name, size) ? "mapped" : "failed") << std::endl;
        }
        else if (command == "write")
        {
            std::size_t offset = 0;
            int value = 0;
            words >> offset >> value;
            static_cast<std::uint8_t*> (memory.data())[offset] = static_cast<std::uint8_t> (value);
            std::cout << "written" << std::endl;
        }
        else if (command == "read")
        {
            std::size_t offset = 0;
            words >> offset;
            std::cout << static_cast<int> (static_cast<const std::uint8_t*> (memory.data())[offset]) << std::endl;
        }
        else if (command == "session-id")
        {
            std::cout << zarvek::platform::sessionProcessId() << std::endl;
        }
        else if (command == "process-id")
        {
            std::cout << zarvek::platform::currentProcessId() << std::endl;
        }
        else if (command == "quit")
        {
            return 0;
        }
    }
    return 0;
}
