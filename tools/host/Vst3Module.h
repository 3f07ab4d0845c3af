#pragma once

#include "HostError.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <juce_core/juce_core.h>

namespace zarvek::host
{
/** A VST3 bundle's library, loaded and entered as a host enters it before it asks for
    the factory, and left again when this goes. For what the framework's hosting does not
    pass on: the controller's own interfaces. One implementation per system (the library's
    place in the bundle and its entry functions differ). */
class Vst3Module
{
public:
    /** Throws HostError when the bundle holds no library that enters. */
    explicit Vst3Module (const juce::File& bundle);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    /** The module's factory, with a reference the caller releases; throws HostError without one. */
    Steinberg::IPluginFactory* createFactory()
    {
        using GetPluginFactory = Steinberg::IPluginFactory* (*)();
        const auto get = reinterpret_cast<GetPluginFactory> (library.getFunction ("GetPluginFactory"));
        auto* factory = get != nullptr ? get() : nullptr;
        if (factory == nullptr)
            throw HostError ("the module has no factory");
        return factory;
    }

private:
    juce::DynamicLibrary library;
    bool entered = false;
};

/** A text the plug-in wrote into one of the interfaces' fixed UTF-16 fields. */
inline juce::String fromHostText (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}
} // namespace zarvek::host
