// console-agent: one console-link instance in its own process, driven by one
// command per line on standard input; one JSON reply per line on standard
// output. Tests start several of them to see PREs and BUSes meet across processes.

#include "Agent.h"

#include <iostream>

int main()
{
    std::ios::sync_with_stdio (false);

    zarvek::agent::Agent agent;
    std::string line;
    while (! agent.wantsToQuit() && std::getline (std::cin, line))
        std::cout << agent.handle (line).dump() << std::endl;
    return 0;
}
