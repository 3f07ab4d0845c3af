/*
 * Gives a plug-in view the two services it expects from a Linux host: resizing, and callbacks for
 * file descriptors and timers. Registrations are turned into JUCE event loop callbacks and JUCE
 * timers, which call the plug-in's handlers on the message thread. Two maps keyed by handler
 * remember what was registered, so that unregistering, or destroying this object, can undo it.
 */
#include "tools/host/editor/HostRunLoop.h"

#include <cstring>

namespace zarvek::host
{
namespace
{
    bool sameInterface (const Steinberg::TUID asked, const Steinberg::TUID known)
    {
        // The size is taken from the type, since an array parameter is really a pointer and its
        // own size would be that of a pointer.
        return std::memcmp (asked, known, sizeof (Steinberg::TUID)) == 0;
    }
} // namespace

// One JUCE timer per registered handler. A juce::Timer stops when destroyed, so dropping the map
// entry is enough to end the calls.
struct HostRunLoop::HandlerTimer : juce::Timer
{
    explicit HandlerTimer (Steinberg::Linux::ITimerHandler* h) : handler (h) {}
    void timerCallback() override { handler->onTimer(); }
    Steinberg::Linux::ITimerHandler* handler;
};

HostRunLoop::HostRunLoop (std::function<void (int, int)> resizeHost) : resize (std::move (resizeHost)) {}

HostRunLoop::~HostRunLoop()
{
    // The event loop outlives this object and would go on calling the handlers. Timers need no
    // such step, as they stop with their map.
    for (const auto& [handler, fd] : descriptors)
        juce::LinuxEventLoop::unregisterFdCallback (fd);
}

Steinberg::tresult PLUGIN_API HostRunLoop::queryInterface (const Steinberg::TUID iid, void** object)
{
    // Both bases derive from FUnknown, so a plain cast to it would be ambiguous; it is answered
    // through IPlugFrame, which gives the same pointer each time.
    if (sameInterface (iid, Steinberg::IPlugFrame_iid) || sameInterface (iid, Steinberg::FUnknown_iid))
        *object = static_cast<Steinberg::IPlugFrame*> (this);
    else if (sameInterface (iid, Steinberg::Linux::IRunLoop_iid))
        *object = static_cast<Steinberg::Linux::IRunLoop*> (this);
    else
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    addRef();
    return Steinberg::kResultOk;
}

Steinberg::uint32 PLUGIN_API HostRunLoop::addRef()
{
    return ++references;
}

Steinberg::uint32 PLUGIN_API HostRunLoop::release()
{
    // Reaching zero deletes nothing, because the host owns the object and decides its lifetime.
    return --references;
}

Steinberg::tresult PLUGIN_API HostRunLoop::resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return Steinberg::kInvalidArgument;
    // The host's window changes first, so the view has its new room by the time onSize tells it to
    // lay itself out.
    resize (newSize->getWidth(), newSize->getHeight());
    return view->onSize (newSize);
}

Steinberg::tresult PLUGIN_API HostRunLoop::registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                                 Steinberg::Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return Steinberg::kInvalidArgument;
    // A multimap, because one handler may watch several descriptors; unregistering it removes them
    // all.
    descriptors.emplace (handler, fd);
    juce::LinuxEventLoop::registerFdCallback (fd, [handler] (int ready) { handler->onFDIsSet (ready); });
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API HostRunLoop::unregisterEventHandler (Steinberg::Linux::IEventHandler* handler)
{
    const auto [first, last] = descriptors.equal_range (handler);
    for (auto entry = first; entry != last; ++entry)
        juce::LinuxEventLoop::unregisterFdCallback (entry->second);
    descriptors.erase (first, last);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API HostRunLoop::registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                          Steinberg::Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return Steinberg::kInvalidArgument;
    // Registering a handler again replaces its timer, so it ticks at the new interval only and
    // never twice.
    auto& timer = timers[handler];
    timer = std::make_unique<HandlerTimer> (handler);
    timer->startTimer ((int) milliseconds);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API HostRunLoop::unregisterTimer (Steinberg::Linux::ITimerHandler* handler)
{
    timers.erase (handler);
    return Steinberg::kResultOk;
}
} // namespace zarvek::host
