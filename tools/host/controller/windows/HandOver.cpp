#include "tools/host/controller/HandOver.h"

#include "tools/host/HostError.h"

namespace zarvek::host
{
// The host makes its own controller from the module of the Linux bundle layout; the
// tests that use it run on the build machine.
int runHandOver (const juce::String&, const Options&)
{
    throw HostError ("hand-over is built for Linux only");
}
} // namespace zarvek::host
