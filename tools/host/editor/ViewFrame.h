#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <functional>
#include <memory>

namespace zarvek::host
{
/** The frame a DAW gives a plug-in's editor view: it resizes the host's window
    when the view asks, and answers for what the system's VST3 interfaces add
    (Linux's run loop, which runs the view's file descriptors and timers on the
    host's message loop, so that the plug-in's window works on the host's
    thread). Owned by the host, never released by the plug-in's count. The
    system's part has one implementation per window system: RunLoop.cpp (X11)
    and windows/RunLoop.cpp (Windows asks for nothing more). */
class ViewFrame : public Steinberg::IPlugFrame
{
public:
    /** resize is called with the view's new size in pixels. */
    explicit ViewFrame (std::function<void (int width, int height)> resize);
    ~ViewFrame();

    /** The platform type a view is attached to this system's windows with. */
    static Steinberg::FIDString platformType();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

private:
    class RunLoop;

    /** The system's part's interface with that id, counted; null when it has none such. */
    void* systemInterface (const Steinberg::TUID iid);

    std::function<void (int, int)> resize;
    std::unique_ptr<RunLoop> runLoop;
    std::atomic<Steinberg::uint32> references { 1 };
};
} // namespace zarvek::host
