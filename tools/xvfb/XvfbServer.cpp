#include "tools/xvfb/XvfbServer.h"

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

namespace zarvek::xvfb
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

    // Far above the displays of a desktop: a program of the framework that
    // finds no DISPLAY connects to :0, and must never meet ours there.
    constexpr int firstDisplay = 100, displayChoices = 800, attempts = 20;

    /** Starts Xvfb on the display and waits until it takes clients; -1 when it
        does not come up there (the display is taken, or Xvfb is missing). */
    pid_t startServer (int display)
    {
        int report[2];
        if (::pipe (report) != 0)
            throw std::runtime_error ("no pipe for Xvfb");

        const auto name = ":" + std::to_string (display);
        const auto fd = std::to_string (report[1]);
        const char* arguments[] = { "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                                    "-screen", "0", "1920x1080x24", nullptr };
        const pid_t parent = ::getpid();
        const pid_t server = ::fork();
        if (server == 0)
        {
            // The server goes with the program that started it, also when that
            // crashes, and keeps none of the program's output pipes open.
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

        // Xvfb writes the display number once it accepts clients, or ends.
        char c = 0;
        pollfd wait { report[0], POLLIN, 0 };
        const bool reported = server > 0 && ::poll (&wait, 1, startTimeoutMs) > 0 && ::read (report[0], &c, 1) == 1;
        ::close (report[0]);
        if (reported)
            return server;

        if (server > 0)
        {
            ::kill (server, SIGKILL);
            ::waitpid (server, nullptr, 0);
        }
        return -1;
    }
} // namespace

XvfbServer::XvfbServer()
{
    const int offset = (int) (::getpid() % displayChoices);
    ::Display* connection = nullptr;
    for (int attempt = 0; attempt < attempts && connection == nullptr; ++attempt)
    {
        const int display = firstDisplay + (offset + attempt) % displayChoices;
        name = ":" + std::to_string (display);
        server = startServer (display);
        if (server <= 0)
            continue;

        // Another program's server may hold the display after all: ours must answer.
        connection = XOpenDisplay (name.c_str());
        if (connection == nullptr)
        {
            ::kill (server, SIGKILL);
            ::waitpid (server, nullptr, 0);
            server = -1;
        }
    }
    if (connection == nullptr)
        throw std::runtime_error ("Xvfb could not be started (is the xvfb package installed?)");

    if (const char* old = std::getenv ("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = old;
    }
    ::setenv ("DISPLAY", name.c_str(), 1);

    // -noreset keeps the atoms after this connection closes.
    for (const char* atom : windowManagerAtoms)
        XInternAtom (connection, atom, False);
    XCloseDisplay (connection);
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
} // namespace zarvek::xvfb
