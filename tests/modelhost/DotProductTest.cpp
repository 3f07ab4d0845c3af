#include "modelhost/DotProduct.h"

#include "nam/a2/a2_fast_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace zarvek::resampling;

struct Build
{
    const char* name;
    DotProduct run;
};

/** The vector builds this processor runs. */
std::vector<Build> vectorBuilds()
{
    namespace cpu = nam::wavenet::a2_fast;
    std::vector<Build> builds;
    if (cpu::cpu_has_avx2_fma())
        builds.push_back ({ "avx2", dotProductAvx2 });
    if (cpu::cpu_has_avx512_fma())
        builds.push_back ({ "avx512", dotProductAvx512 });
    return builds;
}

/** Each rounding of a chain of sums and products moves a sum by at most one unit
    roundoff of its terms' magnitude, so a form whose longest chain has n roundings is
    within n u sum |a b| of the exact sum. The portable form's longest chain: a quarter
    of the products, the tail's three and its two closing additions. The vector form's:
    a 32nd of the products, joining its two sums, folding them to eight lanes, the
    eight-lane step, three additions across the lanes and the tail's seven. */
double portableRoundings (int count) { return count / 4 + 3 + 2; }
double vectorRoundings (int count) { return count / 32 + 1 + 1 + 1 + 3 + 7; }

/** Phase lengths the resampler uses (24 converting up; 146, 160 and up to 1600
    converting down) and lengths ending anywhere inside the vectors' steps. */
constexpr int counts[] = { 0, 1, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 47, 48, 63, 146, 160, 640, 1600 };

TEST (ResamplerDotProduct, VectorBuildsStayWithinRoundingOfThePortable)
{
    constexpr double unitRoundoff = std::numeric_limits<float>::epsilon() / 2.0;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (const auto& build : vectorBuilds())
        for (const int count : counts)
        {
            std::vector<float> a ((size_t) count), b ((size_t) count);
            double magnitude = 0.0;
            for (int i = 0; i < count; ++i)
            {
                a[(size_t) i] = value (random);
                b[(size_t) i] = value (random);
                magnitude += std::abs (static_cast<double> (a[(size_t) i]) * b[(size_t) i]);
            }
            const double bound = (portableRoundings (count) + vectorRoundings (count)) * unitRoundoff * magnitude;
            EXPECT_LE (std::abs (static_cast<double> (build.run (a.data(), b.data(), count)) - dotProductPortable (a.data(), b.data(), count)), bound)
                << build.name << " count " << count;
        }
}

/** A missed or doubled product shows far above rounding: each position alone. */
TEST (ResamplerDotProduct, VectorBuildsTakeEveryProductOnce)
{
    for (const auto& build : vectorBuilds())
        for (const int count : counts)
            for (int at = 0; at < count; ++at)
            {
                std::vector<float> a ((size_t) count, 0.0f), b ((size_t) count, 1.0f);
                a[(size_t) at] = 0.5f;
                ASSERT_EQ (build.run (a.data(), b.data(), count), 0.5f) << build.name << " count " << count << " at " << at;
            }
}

/** The AVX2 and AVX-512 builds take the same steps: the same result to the bit. */
TEST (ResamplerDotProduct, VectorBuildsAgreeToTheBit)
{
    const auto builds = vectorBuilds();
    if (builds.size() < 2)
        GTEST_SKIP() << "this processor runs one vector build";
    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (const int count : counts)
    {
        std::vector<float> a ((size_t) count), b ((size_t) count);
        for (int i = 0; i < count; ++i)
        {
            a[(size_t) i] = value (random);
            b[(size_t) i] = value (random);
        }
        EXPECT_EQ (builds[0].run (a.data(), b.data(), count), builds[1].run (a.data(), b.data(), count)) << "count " << count;
    }
}
} // namespace
