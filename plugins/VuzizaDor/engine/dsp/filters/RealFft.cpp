#include "RealFft.h"

#include <fftw3.h>

#include <mutex>
#include <new>

namespace zarvek::bus
{
namespace
{
    /** FFTW's planner keeps global state: one plan made or destroyed at a time. */
    std::mutex& plannerMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
} // namespace

void RealFft::FreeFloats::operator() (float* memory) const noexcept
{
    fftwf_free (memory);
}

RealFft::Floats RealFft::allocate (int count)
{
    Floats memory (fftwf_alloc_real (static_cast<size_t> (count)));
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void RealFft::destroy (fftwf_plan_s* plan) noexcept
{
    if (plan != nullptr)
        fftwf_destroy_plan (plan);
}

RealFft::RealFft (int transformSize)
    : size (transformSize), timeBuffer (allocate (size)), realBins (allocate (getNumBins())), imaginaryBins (allocate (getNumBins()))
{
    fftw_iodim dimension { size, 1, 1 };
    // By estimate, not by measurement: the same plan, so the same bits, in
    // every process and on every run.
    constexpr unsigned flags = FFTW_ESTIMATE;
    const std::lock_guard<std::mutex> planning (plannerMutex());
    forwardPlan = fftwf_plan_guru_split_dft_r2c (1, &dimension, 0, nullptr, time(), real(), imaginary(), flags);
    inversePlan = fftwf_plan_guru_split_dft_c2r (1, &dimension, 0, nullptr, real(), imaginary(), time(), flags);
    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        destroy (forwardPlan);
        destroy (inversePlan);
        throw std::bad_alloc();
    }
}

RealFft::~RealFft()
{
    const std::lock_guard<std::mutex> planning (plannerMutex());
    destroy (forwardPlan);
    destroy (inversePlan);
}

void RealFft::forward() noexcept
{
    fftwf_execute (forwardPlan);
}

void RealFft::inverse() noexcept
{
    fftwf_execute (inversePlan);
}
} // namespace zarvek::bus
