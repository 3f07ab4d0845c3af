#include "tools/xvfb/XvfbServer.h"
#include "tools/xvfb/WindowManagerAtoms.h"

#include <X11/Xlib.h>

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
    constexpr int startTimeoutMs = 10000;

    // Far above the displays of a desktop: a program of the framework that
    // finds no DISPLAY connects to :0, and must never meet ours there.
    constexpr int firstDisplay = 100, displayChoices = 800, attempts = 20;

    /** Starts Xvfb on the display and waits until it takes clients; -1 when it
        does not come up there (the display is taken, or Xvfb is missing). */
    pid_t startServer (int display, XvfbServer::Kind kind)
    {
        int report[2];
        if (::pipe (report) != 0)
            throw std::runtime_error ("no pipe for Xvfb");

        const auto name = ":" + std::to_string (display);
        const auto fd = std::to_string (report[1]);
        // A prepared server keeps its atoms when its clients leave (-noreset); a plain one
        // resets then, as the server xvfb-run starts does.
        const bool prepared = kind == XvfbServer::Kind::prepared;
        const char* arguments[] = { "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1920x1080x24",
                                    prepared ? "-noreset" : nullptr, nullptr };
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

XvfbServer::XvfbServer (Kind kind)
{
    const int offset = (int) (::getpid() % displayChoices);
    ::Display* connection = nullptr;
    for (int attempt = 0; attempt < attempts && connection == nullptr; ++attempt)
    {
        const int display = firstDisplay + (offset + attempt) % displayChoices;
        name = ":" + std::to_string (display);
        server = startServer (display, kind);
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
    if (kind == Kind::prepared)
        internWindowManagerAtoms (connection);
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
