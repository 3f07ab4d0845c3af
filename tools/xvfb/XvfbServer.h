#pragma once

#include <string>
#include <sys/types.h>

namespace zarvek::xvfb
{
/** A private virtual X display for programs that need real windows without
    a screen: tests of keyboard focus and dialogs, and the host's editor
    snapshots. Started before the framework opens the display:
    DISPLAY points at it while it runs. */
class XvfbServer
{
public:
    enum class Kind
    {
        /** The window-manager atoms the framework only looks up (never creates) made at
            once, since no window manager runs, and kept when clients leave. */
        prepared,
        /** As xvfb-run starts one: no atoms but the server's own, all of them gone
            whenever its last client leaves. */
        plain
    };

    explicit XvfbServer (Kind kind = Kind::prepared); ///< throws when the server cannot be started
    ~XvfbServer(); ///< stops the server and waits for it

    XvfbServer (const XvfbServer&) = delete;
    XvfbServer& operator= (const XvfbServer&) = delete;

    const std::string& display() const { return name; }

private:
    pid_t server = -1;
    std::string name, previousDisplay;
    bool hadDisplay = false;
};
} // namespace zarvek::xvfb
