#pragma once

#include <memory>

struct fftwf_plan_s;

namespace zarvek::bus
{
/** A real transform of one size on FFTW, planned once, for the audio thread:
    forward from the time buffer to the bins (real and imaginary parts apart,
    size / 2 + 1 of each), inverse back, both unscaled. Construction allocates
    and plans; making and destroying plans is serialised across the process
    (FFTW's planner is not thread-safe), while forward and inverse take no
    lock and allocate nothing. */
class RealFft
{
public:
    /** Allocates and plans; throws std::bad_alloc when FFTW cannot. */
    explicit RealFft (int size);
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return size / 2 + 1; }

    float* time() noexcept { return timeBuffer.get(); }
    float* real() noexcept { return realBins.get(); }
    float* imaginary() noexcept { return imaginaryBins.get(); }

    /** time() to the bins. */
    void forward() noexcept;
    /** The bins to time(), size times the original; the bins are overwritten. */
    void inverse() noexcept;

private:
    struct FreeFloats
    {
        void operator() (float* memory) const noexcept;
    };
    using Floats = std::unique_ptr<float, FreeFloats>;
    static Floats allocate (int count);
    static void destroy (fftwf_plan_s* plan) noexcept;

    int size;
    Floats timeBuffer, realBins, imaginaryBins;
    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;
};
} // namespace zarvek::bus
