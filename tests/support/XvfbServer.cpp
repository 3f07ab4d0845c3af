#include "support/XvfbServer.h"

#include <X11/Xlib.h>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvek::test
{
namespace
{
    // Atoms the framework looks up only if they exist (a window manager makes
    // them); without them it passes None to the server and gets BadAtom.
    constexpr std::array windowManagerAtoms {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_ABOVE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS",
        "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE",
        "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
    };

    constexpr int startTimeoutMs = 10000;

    /** The display number Xvfb writes to its -displayfd once it accepts clients. */
    std::string readDisplayNumber (int fd)
    {
        std::string number;
        for (;;)
        {
            pollfd wait { fd, POLLIN, 0 };
            if (::poll (&wait, 1, startTimeoutMs) <= 0)
                throw std::runtime_error ("Xvfb did not report its display");
            char c = 0;
            if (::read (fd, &c, 1) != 1)
                throw std::runtime_error ("Xvfb ended before it reported its display (is the xvfb package installed?)");
            if (c == '\n')
                return number;
            number += c;
        }
    }
} // namespace

XvfbServer::XvfbServer()
{
    int report[2];
    if (::pipe (report) != 0)
        throw std::runtime_error ("no pipe for Xvfb");

    const auto fd = std::to_string (report[1]);
    const char* arguments[] = { "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                                "-screen", "0", "1920x1080x24", nullptr };
    const pid_t parent = ::getpid();
    server = ::fork();
    if (server == 0)
    {
        // The server goes with the test program, also when a test crashes it,
        // and keeps none of the program's output pipes open.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit (1);
        ::close (report[0]);
        if (const int devNull = ::open ("/dev/null", O_RDWR); devNull >= 0)
        {
            ::dup2 (devNull, STDIN_FILENO);
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
        }
        ::execvp (arguments[0], const_cast<char**> (arguments));
        ::_exit (127);
    }
    ::close (report[1]);
    if (server < 0)
    {
        ::close (report[0]);
        throw std::runtime_error ("Xvfb could not be started");
    }

    try
    {
        name = ":" + readDisplayNumber (report[0]);
    }
    catch (...)
    {
        ::close (report[0]);
        ::kill (server, SIGKILL);
        ::waitpid (server, nullptr, 0);
        throw;
    }
    ::close (report[0]);

    if (const char* old = std::getenv ("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = old;
    }
    ::setenv ("DISPLAY", name.c_str(), 1);

    // -noreset keeps the atoms after this connection closes.
    if (auto* display = XOpenDisplay (name.c_str()))
    {
        for (const char* atom : windowManagerAtoms)
            XInternAtom (display, atom, False);
        XCloseDisplay (display);
    }
}

XvfbServer::~XvfbServer()
{
    ::kill (server, SIGTERM);
    ::waitpid (server, nullptr, 0);
    if (hadDisplay)
        ::setenv ("DISPLAY", previousDisplay.c_str(), 1);
    else
        ::unsetenv ("DISPLAY");
}
} // namespace zarvek::test
