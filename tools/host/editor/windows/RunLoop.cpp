#include "tools/host/editor/ViewFrame.h"

namespace zarvek::host
{
// A view on Windows runs on the window messages the host's loop dispatches: it asks the frame for nothing more.
class ViewFrame::RunLoop
{
};

ViewFrame::ViewFrame (std::function<void (int, int)> resizeHost) : resize (std::move (resizeHost)) {}

ViewFrame::~ViewFrame() = default;

Steinberg::FIDString ViewFrame::platformType()
{
    return Steinberg::kPlatformTypeHWND;
}

void* ViewFrame::systemInterface (const Steinberg::TUID)
{
    return nullptr;
}
} // namespace zarvek::host
