// A module with thread-local storage, loaded at run time as hosts load plug-ins: the
// loader gives each thread its block on the thread's first touch.

namespace
{
thread_local int touches = 0;
} // namespace

extern "C" __attribute__ ((visibility ("default"))) int touchThreadLocal()
{
    return ++touches;
}
