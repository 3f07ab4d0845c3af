#include "FmaPeak.h"
#include "FmaPeakLoop.h"

// Built with AVX2 and FMA: 12 chains of eight-lane fused multiply-adds.
double zarvek::bench::measurePeakMultiplyAddsAvx2 (double seconds) { return peakLoop<Vec8, 12> (seconds); }
