#pragma once

#include "KernelValues.h"
#include "plugins/DadereRur/engine/dsp/characters/CharacterTables.h"

/** What the builds of the kernel pass (AVX-512, AVX2 and portable, see
    CharacterKernelsImpl.h) share with the code that picks one: plain structs
    and pointers only, so no inline function compiled for AVX2 can stand in for
    the portable one. */
namespace zarvek::pre::kernels
{
inline constexpr int maxChannels = 2;

struct PowerCurveView
{
    const HermitePoint* points;
    float exponent;
};

/** A measured table, one point per dB from 0 to last dB. Up to flatPoints
    its points are all the first one's value: there it needs no lookup. */
struct LevelTableView
{
    const float* points;
    int last;
    int flatPoints;
};

/** The lookup tables of CharacterTables.h. */
struct TableView
{
    const float* decibels;
    const float* gains;
    const CharacterDrive* drives; ///< by CharacterId

    struct Shapers
    {
        const HermitePoint *shaper12, *shaper73a, *shaper73b, *shaperP1a, *shaperP1b, *shaper25a, *shaper25b, *shaperGRa,
            *shaperGRb, *shaperTRa, *shaperTRb;
    } shapers;

    struct PowerCurves
    {
        PowerCurveView classA73, pureOne, vintage25, graphiteRackDrive, graphiteRackBlend, console4K;
    } powerCurves;

    struct Levels16
    {
        LevelTableView harmonicLevel73, harmonicLevelP1, harmonicLevel25, gainReduction25;
    } levels16;

    struct Levels48
    {
        LevelTableView harmonicLevelGR, gainReductionGR;
    } levels48;
};

/** The channels of one pass. */
struct Pass
{
    float* const* samples;
    float* const* sides; ///< null: no side part wanted
    CharacterKernelState* states;
    int numChannels;
    int numSamples;
};

/** The kernel values over a pass: the course's end values throughout while
    steady, else the course sample by sample. */
struct PassValues
{
    const KernelCourse* course;
    bool moving;
};

struct PassSet
{
    float (*run) (CharacterId, const KernelCoefficients&, float dcCoefficient, const Pass&, const PassValues&, const TableView&) noexcept;
    const char* instructionSet;
};

const PassSet& avx512Passes() noexcept;
const PassSet& avx2Passes() noexcept;
const PassSet& portablePasses() noexcept;

/** The set this processor runs: the widest it has. */
const PassSet& selectedPasses() noexcept;

/** The tables of CharacterTables.h, as the passes read them. */
const TableView& tables() noexcept;
} // namespace zarvek::pre::kernels
