#include "tools/host/editor/Embed.h"

#include "tools/host/HostError.h"

namespace zarvek::host
{
// The embedding host frames the plug-in's view with the run loop of Linux's VST3
// interfaces and X windows; the window tests that drive it run on the build machine.
int runEmbed (const juce::String&, const Options&)
{
    throw HostError ("embed is built for X11 only");
}
} // namespace zarvek::host
