#pragma once

#include <array>
#include <cstdint>

namespace zarvek::pre
{
/** One factory preset: the parameters it sets. A low cut of 0 Hz means off. */
struct FactoryPreset
{
    const char* name;
    std::int32_t model;
    float input;
    float headroom;
    float texture;
    float mix;
    float output;
    float lowCutHz;
    std::int32_t lowCutSlope;
    std::int32_t alive;
};

// Row 0 holds the parameter defaults; the preset menu's item id is the index plus 1.
inline constexpr std::array<FactoryPreset, 11> factoryPresets { {
    // name                     model input headroom texture  mix  output lowCutHz slope alive
    { "Init PRE",                  0,  0.0f, 20.4f, 100.0f, 100.0f,  0.0f,  0.0f, 1, 1 },
    { "01 - Clean Reference",      0,  0.0f, 20.4f, 100.0f, 100.0f,  0.0f,  0.0f, 1, 0 },
    { "02 - Alive Ready",          0,  0.0f, 20.4f, 100.0f, 100.0f,  0.0f,  0.0f, 1, 1 },
    { "03 - Drum Bite",            0,  8.0f,  9.0f, 140.0f, 100.0f, -6.0f, 30.0f, 0, 1 },
    { "04 - Bass Iron",            1,  6.0f, 10.0f, 130.0f, 100.0f, -4.0f,  0.0f, 1, 1 },
    { "05 - Vocal Body",           4,  5.0f, 12.0f, 120.0f, 100.0f, -3.0f, 65.0f, 2, 1 },
    { "06 - Rounded Edges",        2,  8.0f,  8.0f, 150.0f,  80.0f, -5.0f, 30.0f, 0, 1 },
    { "07 - Acoustic Detail",      3,  3.0f, 16.0f, 110.0f, 100.0f, -2.0f, 65.0f, 2, 1 },
    { "08 - RED Focus",            6,  7.0f,  9.0f, 145.0f,  90.0f, -4.0f, 60.0f, 1, 1 },
    { "09 - Synth Grain",          5, 10.0f,  7.0f, 150.0f,  75.0f, -6.0f, 35.0f, 0, 1 },
    { "10 - Parallel Grit",        7, 16.0f,  4.0f, 150.0f,  45.0f, -8.0f, 50.0f, 0, 1 },
} };
} // namespace zarvek::pre
