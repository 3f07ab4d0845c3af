// The kernel oversampler's passes, compiled once per instruction set (the
// KernelOversamplerPasses*.cpp files), each into its own unnamed namespace so the
// builds never share a symbol. No build fuses multiplications and additions: each
// gives juce's oversampler to the bit.
//
// All stages run in one pass per base-rate sample: the recursions of the stages
// overlap in time, and nothing between them goes through memory.
#pragma once

#include "KernelOversamplerPasses.h"

#if defined(__GNUC__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace zarvek::pre::oversampling
{
namespace
{
    typedef float Lanes __attribute__ ((vector_size (lanes * sizeof (float))));
    typedef int LaneMask __attribute__ ((vector_size (lanes * sizeof (int))));

    inline Lanes load (const float* p) noexcept
    {
        Lanes v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    inline void store (float* p, Lanes v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }

    struct ChainLanes
    {
        Lanes coefficients[maxSections];
        LaneMask lastInUse;
    };

    /** A pass's filters and states in registers. */
    struct Registers
    {
        ChainLanes chains[maxStages];
        Lanes states[maxStages][maxSections];
        Lanes delays[maxStages];
    };

    template <int numStages>
    inline void loadChains (Registers& r, const Chain* chains) noexcept
    {
        for (int s = 0; s < numStages; ++s)
        {
            for (int n = 0; n < maxSections; ++n)
                r.chains[s].coefficients[n] = load (chains[s].coefficients[n]);
            __builtin_memcpy (&r.chains[s].lastInUse, chains[s].lastInUse, sizeof (LaneMask));
        }
    }

    template <int numStages>
    inline void loadStates (Registers& r, const float (*states)[maxSections][lanes]) noexcept
    {
        for (int s = 0; s < numStages; ++s)
            for (int n = 0; n < maxSections; ++n)
                r.states[s][n] = load (states[s][n]);
    }

    template <int numStages>
    inline void storeStates (const Registers& r, float (*states)[maxSections][lanes]) noexcept
    {
        for (int s = 0; s < numStages; ++s)
            for (int n = 0; n < maxSections; ++n)
                store (states[s][n], r.states[s][n]);
    }

    /** The sections of one stage on one sample of both branches and channels. */
    template <int numSections>
    inline Lanes runChain (const ChainLanes& chain, Lanes x, Lanes* s) noexcept
    {
        for (int n = 0; n < numSections; ++n)
        {
            const Lanes alpha = chain.coefficients[n];
            const Lanes y = alpha * x + s[n];
            s[n] = x - alpha * y;
            // A section a branch lacks has alpha 0: its state only carries the
            // input along, and its output is not taken.
            x = n + 1 < numSections ? y : (chain.lastInUse ? y : x);
        }
        return x;
    }

    /** One base-rate sample up through the stages from stage on; each stage's
        even output goes on before its odd one. The last stage writes its two
        samples per channel at position. */
    template <int stage, int numStages>
    inline void upSample (Registers& r, Lanes x, const Channels& io, size_t& position) noexcept
    {
        const Lanes y = runChain<upSections[stage]> (r.chains[stage], x, r.states[stage]);
        if constexpr (stage + 1 == numStages)
        {
            io.oversampledLeft[position] = y[0];
            io.oversampledLeft[position + 1] = y[1];
            io.oversampledRight[position] = y[2];
            io.oversampledRight[position + 1] = y[3];
            position += 2;
        }
        else
        {
            upSample<stage + 1, numStages> (r, __builtin_shuffle (y, LaneMask { 0, 0, 2, 2 }), io, position);
            upSample<stage + 1, numStages> (r, __builtin_shuffle (y, LaneMask { 1, 1, 3, 3 }), io, position);
        }
    }

    template <int numStages>
    void upStages (const Filters& filters, States& states, const Channels& io, size_t numSamples) noexcept
    {
        Registers r;
        loadChains<numStages> (r, filters.up);
        loadStates<numStages> (r, states.up);
        size_t position = 0;
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float left = io.baseLeft[i], right = io.baseRight[i];
            upSample<0, numStages> (r, Lanes { left, left, right, right }, io, position);
        }
        storeStates<numStages> (r, states.up);
    }

    /** One sample of stage's output, down from the last stage's input at
        position: the channels' values in lanes 0 and 2. */
    template <int stage, int numStages>
    inline Lanes downSample (Registers& r, const float* left, const float* right, size_t& position) noexcept
    {
        constexpr float half = 0.5f;
        Lanes in;
        if constexpr (stage + 1 == numStages)
        {
            in = Lanes { left[position], left[position + 1], right[position], right[position + 1] };
            position += 2;
        }
        else
        {
            const Lanes earlier = downSample<stage + 1, numStages> (r, left, right, position);
            const Lanes later = downSample<stage + 1, numStages> (r, left, right, position);
            in = __builtin_shuffle (earlier, later, LaneMask { 0, 4, 2, 6 });
        }
        const Lanes out = runChain<downSections[stage]> (r.chains[stage], in, r.states[stage]);
        const Lanes result = (r.delays[stage] + out) * half;
        r.delays[stage] = __builtin_shuffle (out, LaneMask { 1, 1, 3, 3 });
        return result;
    }

    /** A down run's registers and position. */
    template <int numStages>
    struct DownLoop
    {
        explicit DownLoop (const DownRun& run) noexcept : io (run)
        {
            loadChains<numStages> (r, run.filters->down);
            loadStates<numStages> (r, run.states->down);
            for (int s = 0; s < numStages; ++s)
                r.delays[s] = load (run.states->downDelays[s]);
        }

        void step (size_t i) noexcept
        {
            const Lanes out = downSample<0, numStages> (r, io.oversampledLeft, io.oversampledRight, position);
            io.baseLeft[i] = out[0];
            if (io.baseRight != nullptr)
                io.baseRight[i] = out[2];
        }

        void finish() noexcept
        {
            storeStates<numStages> (r, io.states->down);
            for (int s = 0; s < numStages; ++s)
                store (io.states->downDelays[s], r.delays[s]);
        }

        const DownRun& io;
        Registers r;
        size_t position = 0;
    };

    template <int numStages>
    void downStages (const DownRun& run, size_t numSamples) noexcept
    {
        DownLoop<numStages> loop (run);
        for (size_t i = 0; i < numSamples; ++i)
            loop.step (i);
        loop.finish();
    }

    template <int numStages>
    void downStagesBoth (const DownRun& a, const DownRun& b, size_t numSamples) noexcept
    {
        DownLoop<numStages> loopA (a), loopB (b);
        for (size_t i = 0; i < numSamples; ++i)
        {
            loopA.step (i);
            loopB.step (i);
        }
        loopA.finish();
        loopB.finish();
    }

    void up (const Filters& filters, States& states, int numStages, const Channels& io, size_t numSamples) noexcept
    {
        switch (numStages)
        {
            case 1: upStages<1> (filters, states, io, numSamples); break;
            case 2: upStages<2> (filters, states, io, numSamples); break;
            default: upStages<maxStages> (filters, states, io, numSamples); break;
        }
    }

    void down (const DownRun& run, int numStages, size_t numSamples) noexcept
    {
        switch (numStages)
        {
            case 1: downStages<1> (run, numSamples); break;
            case 2: downStages<2> (run, numSamples); break;
            default: downStages<maxStages> (run, numSamples); break;
        }
    }

    void downBoth (const DownRun& a, const DownRun& b, int numStages, size_t numSamples) noexcept
    {
        switch (numStages)
        {
            case 1: downStagesBoth<1> (a, b, numSamples); break;
            case 2: downStagesBoth<2> (a, b, numSamples); break;
            default: downStagesBoth<maxStages> (a, b, numSamples); break;
        }
    }
} // namespace
} // namespace zarvek::pre::oversampling
