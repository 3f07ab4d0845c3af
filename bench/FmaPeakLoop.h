// The peak loop, compiled once per instruction set by the including file.
#pragma once

#include "ThreadClock.h"

namespace zarvek::bench
{
namespace
{
    /** Multiply-adds per second of vectors in `Chains` independent
        dependency chains, enough to hide the latency of the multiply-add unit, on the
        thread's processor clock. */
    typedef float Vec4 __attribute__ ((vector_size (16)));
    typedef float Vec8 __attribute__ ((vector_size (32)));
    typedef float Vec16 __attribute__ ((vector_size (64)));

    template <typename Vec, int Chains>
    double peakLoop (double seconds)
    {
        constexpr int Lanes = sizeof (Vec) / sizeof (float);
        Vec chains[Chains];
        for (int c = 0; c < Chains; ++c)
            for (int l = 0; l < Lanes; ++l)
                chains[c][l] = 0.001f * static_cast<float> (c + l);
        Vec scale, offset;
        for (int l = 0; l < Lanes; ++l)
        {
            scale[l] = 0.9999f;
            offset[l] = 0.0001f;
        }

        constexpr long stepsPerRound = 1 << 16;
        long rounds = 0;
        const double start = threadSeconds();
        double elapsed = 0.0;
        do
        {
            for (long step = 0; step < stepsPerRound; ++step)
                for (int c = 0; c < Chains; ++c)
                    chains[c] = chains[c] * scale + offset;
            // Keeps the chains observable without costing the loop anything.
            asm volatile ("" : : "g"(&chains) : "memory");
            ++rounds;
            elapsed = threadSeconds() - start;
        } while (elapsed < seconds);

        return static_cast<double> (rounds) * stepsPerRound * Chains * Lanes / elapsed;
    }
} // namespace
} // namespace zarvek::bench
