/*
 * Answers what a plug-in's view asks of its host: interfaces, reference counts and a new size. An
 * interface id not known here is passed to the platform's part, which does its own counting.
 */
#include "tools/host/editor/ViewFrame.h"

#include <cstring>

namespace zarvek::host
{
Steinberg::tresult PLUGIN_API ViewFrame::queryInterface (const Steinberg::TUID iid, void** object)
{
    const auto asked = [&iid] (const Steinberg::TUID known) { return std::memcmp (iid, known, sizeof (Steinberg::TUID)) == 0; };
    if (asked (Steinberg::IPlugFrame_iid) || asked (Steinberg::FUnknown_iid))
    {
        addRef();
        *object = static_cast<Steinberg::IPlugFrame*> (this);
        return Steinberg::kResultOk;
    }
    *object = systemInterface (iid);
    return *object != nullptr ? Steinberg::kResultOk : Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API ViewFrame::addRef()
{
    return ++references;
}

Steinberg::uint32 PLUGIN_API ViewFrame::release()
{
    return --references;
}

Steinberg::tresult PLUGIN_API ViewFrame::resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return Steinberg::kInvalidArgument;
    // The callback runs first, so what it resizes already has the new size when the view's onSize
    // is called.
    resize (newSize->getWidth(), newSize->getHeight());
    return view->onSize (newSize);
}
} // namespace zarvek::host
