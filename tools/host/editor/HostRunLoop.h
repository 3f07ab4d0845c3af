#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>

namespace zarvek::host
{
/** The frame a DAW gives a plug-in's editor view on Linux: it runs the view's
    file descriptors and timers on the host's message loop (so the plug-in's
    window works on the host's thread) and resizes the host's window when the
    view asks. Owned by the host, never released by the plug-in's count. */
class HostRunLoop : public Steinberg::IPlugFrame,
                    public Steinberg::Linux::IRunLoop
{
public:
    /** resize is called with the view's new size in pixels. */
    explicit HostRunLoop (std::function<void (int width, int height)> resize);
    ~HostRunLoop();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

private:
    struct HandlerTimer;

    std::function<void (int, int)> resize;
    std::multimap<Steinberg::Linux::IEventHandler*, int> descriptors;
    std::map<Steinberg::Linux::ITimerHandler*, std::unique_ptr<HandlerTimer>> timers;
    std::atomic<Steinberg::uint32> references { 1 };
};
} // namespace zarvek::host
