/*
 * Loads a bundle's Linux library and pairs its ModuleEntry with a ModuleExit when the object goes.
 */
#include "Vst3Module.h"

namespace zarvek::host
{
namespace
{
    using ModuleEntry = bool (*) (void*);
    using ModuleExit = bool (*)();
} // namespace

Vst3Module::Vst3Module (const juce::File& bundle)
{
    // The library is named after the bundle: "Name.vst3" holds "Contents/x86_64-linux/Name.so".
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    if (! library.open (binary.getFullPathName()))
        throw HostError ("cannot load \"" + binary.getFullPathName().toStdString() + "\"");

    // The library's handle, as a Linux host hands it over, before anything else is asked.
    const auto enter = reinterpret_cast<ModuleEntry> (library.getFunction ("ModuleEntry"));
    if (enter == nullptr || ! enter (library.getNativeHandle()))
        throw HostError ("the module of \"" + bundle.getFullPathName().toStdString() + "\" does not enter");
    entered = true;
}

// ModuleExit runs in the destructor's body, while the library member is still open; the member is
// destroyed only afterwards.
Vst3Module::~Vst3Module()
{
    if (entered)
        if (const auto leave = reinterpret_cast<ModuleExit> (library.getFunction ("ModuleExit")))
            leave();
}
} // namespace zarvek::host
