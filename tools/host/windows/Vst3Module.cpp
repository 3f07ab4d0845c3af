#include "tools/host/Vst3Module.h"

namespace zarvek::host
{
namespace
{
    using InitDll = bool (*)();
    using ExitDll = bool (*)();
} // namespace

Vst3Module::Vst3Module (const juce::File& bundle)
{
    // The bundle folder, or the library inside it: the single-file form Windows hosts also load.
    const auto binary = bundle.existsAsFile() ? bundle : bundle.getChildFile ("Contents\\x86_64-win").getChildFile (bundle.getFileName());
    if (! library.open (binary.getFullPathName()))
        throw HostError ("cannot load \"" + binary.getFullPathName().toStdString() + "\"");

    // A Windows module may leave out its entry function; one it has must succeed.
    const auto enter = reinterpret_cast<InitDll> (library.getFunction ("InitDll"));
    if (enter != nullptr && ! enter())
        throw HostError ("the module of \"" + bundle.getFullPathName().toStdString() + "\" does not enter");
    entered = enter != nullptr;
}

Vst3Module::~Vst3Module()
{
    if (entered)
        if (const auto leave = reinterpret_cast<ExitDll> (library.getFunction ("ExitDll")))
            leave();
}
} // namespace zarvek::host
