#pragma once

#include <string>

namespace zarvek::test
{
/** Gives the running test its own namespace of shared objects (segments, named
    mutexes) for its lifetime, and for the processes it starts: tests that run
    side by side never see each other's console. Create it before anything
    opens a segment. */
class ScopedIpcNamespace
{
public:
    ScopedIpcNamespace();
    ~ScopedIpcNamespace();

    ScopedIpcNamespace (const ScopedIpcNamespace&) = delete;
    ScopedIpcNamespace& operator= (const ScopedIpcNamespace&) = delete;

    const std::string& name() const { return space; }

    /** The setting ("NAME=VALUE") that gives a program this test starts a namespace
        of its own, one per index, for programs that run side by side. */
    std::string settingForProgram (int index) const;

private:
    std::string space, previous;
    bool hadPrevious = false;
};
} // namespace zarvek::test
