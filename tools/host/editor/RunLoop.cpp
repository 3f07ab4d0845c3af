/*
 * Supplies the Linux side of the view's frame: the run loop, the window type and the way to ask
 * for the loop by interface id. The frame creates the loop with itself and hands it out through
 * systemInterface. The view then registers descriptors and timers on it, and JUCE's message loop
 * calls the handlers back. Both kinds of registration are kept by handler, so they can be
 * withdrawn one by one or all together when the frame goes.
 */
#include "tools/host/editor/ViewFrame.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <map>

namespace zarvek::host
{
/** Linux's run loop, a part of the frame: the view's file descriptors and timers
    on the host's message loop. Counted as the frame is, and owned by it. */
class ViewFrame::RunLoop : public Steinberg::Linux::IRunLoop
{
public:
    // Descriptor callbacks live in JUCE's event loop, not in this object, and must be taken out by
    // hand. The timers stop by themselves when their map is destroyed.
    ~RunLoop()
    {
        for (const auto& [handler, fd] : descriptors)
            juce::LinuxEventLoop::unregisterFdCallback (fd);
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        *object = interfaceFor (iid);
        // The count was already raised in interfaceFor, so raising it here again would count one
        // query twice.
        return *object != nullptr ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    // Only keeps the number; the frame's unique_ptr does the deleting, whatever the count has come
    // to.
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    /** This loop for its own ids (counted), else null. */
    void* interfaceFor (const Steinberg::TUID iid)
    {
        // Interface ids are compared by their bytes, as iid is a pointer here and == would compare
        // addresses.
        const auto asked = [&iid] (const Steinberg::TUID known) { return std::memcmp (iid, known, sizeof (Steinberg::TUID)) == 0; };
        if (! (asked (Steinberg::Linux::IRunLoop_iid) || asked (Steinberg::FUnknown_iid)))
            return nullptr;
        addRef();
        return static_cast<Steinberg::Linux::IRunLoop*> (this);
    }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return Steinberg::kInvalidArgument;
        descriptors.emplace (handler, fd);
        // The callback holds the bare handler pointer, so a handler must be unregistered before it
        // is destroyed.
        juce::LinuxEventLoop::registerFdCallback (fd, [handler] (int ready) { handler->onFDIsSet (ready); });
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        // A handler registered for descriptors 7 and 9 has two entries, and both callbacks are
        // removed. An unknown handler gives an empty range, and the call still succeeds.
        const auto [first, last] = descriptors.equal_range (handler);
        for (auto entry = first; entry != last; ++entry)
            juce::LinuxEventLoop::unregisterFdCallback (entry->second);
        descriptors.erase (first, last);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr)
            return Steinberg::kInvalidArgument;
        auto& timer = timers[handler];
        // Assigning over an existing entry destroys the earlier timer, which stops it, so each
        // handler has one timer at most.
        timer = std::make_unique<HandlerTimer> (handler);
        timer->startTimer ((int) milliseconds);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
    {
        // Erasing destroys the timer and with it any further tick; for a handler that has none
        // this does nothing.
        timers.erase (handler);
        return Steinberg::kResultOk;
    }

private:
    // Carries a JUCE timer's tick to the plug-in's handler, which it does not own.
    struct HandlerTimer : juce::Timer
    {
        explicit HandlerTimer (Steinberg::Linux::ITimerHandler* h) : handler (h) {}
        void timerCallback() override { handler->onTimer(); }
        Steinberg::Linux::ITimerHandler* handler;
    };

    std::multimap<Steinberg::Linux::IEventHandler*, int> descriptors;
    std::map<Steinberg::Linux::ITimerHandler*, std::unique_ptr<HandlerTimer>> timers;
    std::atomic<Steinberg::uint32> references { 1 };
};

// The loop is made together with the frame, so it is there from the view's first query on.
ViewFrame::ViewFrame (std::function<void (int, int)> resizeHost)
    : resize (std::move (resizeHost)), runLoop (std::make_unique<RunLoop>())
{
}

// Defined here, where RunLoop is a complete type, because the unique_ptr needs that to delete it.
ViewFrame::~ViewFrame() = default;

Steinberg::FIDString ViewFrame::platformType()
{
    // Tells the view that the parent handle it is given is an X11 window id.
    return Steinberg::kPlatformTypeX11EmbedWindowID;
}

void* ViewFrame::systemInterface (const Steinberg::TUID iid)
{
    // A loop returned here carries a reference for the caller to release; ids the loop does not
    // know give null.
    return runLoop->interfaceFor (iid);
}
} // namespace zarvek::host
