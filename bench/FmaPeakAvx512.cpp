#include "FmaPeak.h"
#include "FmaPeakLoop.h"

// Built with AVX-512F: 12 chains of sixteen-lane fused multiply-adds.
double zarvek::bench::measurePeakMultiplyAddsAvx512 (double seconds) { return peakLoop<Vec16, 12> (seconds); }
