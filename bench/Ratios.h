#pragma once

#include <cstdio>
#include <cstdlib>

namespace zarvek::bench
{
/** Adds a row to the table of goals that scripts/bench prints once every benchmark has
    run: appended to the file named by ZARVEK_BENCH_RATIOS, as tab-separated what, goal,
    measured value, whether it meets the goal and how noisy it was. Without that
    variable, nothing. */
inline void recordRow (const char* what, const char* goal, double value, const char* verdict, const char* spread)
{
    const char* path = std::getenv ("ZARVEK_BENCH_RATIOS");
    if (path == nullptr || *path == '\0')
        return;
    if (std::FILE* file = std::fopen (path, "a"))
    {
        std::fprintf (file, "%s\t%s\t%.3f\t%s\t%s\n", what, goal, value, verdict, spread);
        std::fclose (file);
    }
}

inline void recordRatio (const char* what, const char* goal, double value, bool met, const char* spread)
{
    recordRow (what, goal, value, met ? "met" : "not met", spread);
}

/** A figure the ratios are measured against, without a goal of its own. */
inline void recordFigure (const char* what, double value, const char* spread) { recordRow (what, "", value, "", spread); }
} // namespace zarvek::bench
