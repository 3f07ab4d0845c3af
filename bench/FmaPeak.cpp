#include "FmaPeak.h"
#include "FmaPeakLoop.h"

#include "nam/a2/a2_fast_kernels.h"

double zarvek::bench::measurePeakMultiplyAdds (double seconds)
{
    if (nam::wavenet::a2_fast::cpu_has_avx2_fma())
        return measurePeakMultiplyAddsAvx2 (seconds);
    return peakLoop<Vec4, 12> (seconds);
}
