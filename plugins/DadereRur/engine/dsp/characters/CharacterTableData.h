/*
 * Holds the constants from which CharacterTables.cpp builds its lookup tables: drive rows become
 * tanh norms, harmonic series become sampled shapers with slopes, and exponents become power
 * curves. All of it is inline constexpr, so the values are ready before any table is built during
 * static initialisation. The drive rows are found by the numeric value of CharacterId, which makes
 * their order part of the data. The level tables are indexed by whole decibels, so their position
 * carries meaning too.
 */
#pragma once

#include "PreampCharacters.h"

#include <array>

/** The measured constants behind the eight character kernels. Each row is a
    preamp's own data; nothing here is derived, the builders in
    CharacterTables.cpp turn it into the lookup tables. */
namespace zarvek::pre
{
/** Constant inputs of a character's saturation stage. */
struct CharacterDriveConstants
{
    // drive multiplies the input inside both tanh curves of characterSaturate, bias shifts only
    // the second, and asymmetryWeight is that second curve's share: 0.42 mixes 58 % symmetric with
    // 42 % biased. With a bias of 0 both curves coincide and the weight has no effect. A drive of
    // 0 would flatten both to 0 for every input.
    float drive, bias, asymmetryWeight;
};

/** Indexed by CharacterId. */
inline constexpr std::array<CharacterDriveConstants, numCharacters> characterDriveConstants { {
    { 2.55f, 0.015f, 0.16f }, // "12"
    { 2.8f, 0.02f, 0.22f },   // "TR"
    { 2.05f, 0.075f, 0.42f }, // "GR"
    { 2.4f, 0.09f, 0.58f },   // "P1"
    { 3.25f, 0.065f, 0.48f }, // "73"
    { 3.55f, 0.035f, 0.3f },  // "25"
    { 1.65f, 0.018f, 0.12f }, // "RED"
    { 4.1f, 0.01f, 0.08f },   // "4K"
} };

/** How a kernel's common prelude compresses and saturates (every character
    but "TR", which has a level path of its own). */
struct KernelTuning
{
    // The rows below fill these fields by position. All four are floats, so a changed order would
    // still compile and silently give each row the wrong values.
    float compressionHot, compressionBase, saturationLowShare, saturationThreshold;
};

namespace kernelTuning
{
    // These are named constants, not an array by CharacterId: there is no row for "TR" and the
    // order differs from the drive table, so an id cannot serve as an index here.
    inline constexpr KernelTuning discrete12 { 1.763f, 0.07f, 0.3f, 0.91f };
    inline constexpr KernelTuning classA73 { 0.883f, 0.049f, 0.72f, 0.86f };
    inline constexpr KernelTuning pureOne { 0.384f, 0.066f, 0.58f, 0.88f };
    inline constexpr KernelTuning vintage25 { 1.03f, 0.14f, 0.44f, 0.87f };
    inline constexpr KernelTuning graphiteRack { 0.266f, 0.09f, 0.68f, 0.83f };
    // The only row whose compressionBase is above its compressionHot, so code that combines the
    // two cannot assume that the hot value is the larger.
    inline constexpr KernelTuning redChannel { 0.18f, 0.1995f, 0.76f, 0.95f };
    inline constexpr KernelTuning console4K { 0.72f, 0.2796f, 0.08f, 0.89f };
} // namespace kernelTuning

/** Coefficients c0..c30 of a harmonic series: c_j multiplies T_(j+2). */
using ChebyshevCoefficients = std::array<float, 31>;

// The 31 values weight T_2 to T_32, so a series has no constant and no linear term of its own. Fed
// a cosine of amplitude 1, T_n returns the nth harmonic alone: c1 = 6.9e-05 is then a third
// harmonic at about -83 dB. At x = 1 each T_n is 1, so the curve ends at the plain sum of its
// coefficients.
inline constexpr ChebyshevCoefficients shaper12Coefficients {
    9.0392e-06f, 6.90317e-05f, 9.29e-06f, 6.5234e-06f, 1.8091e-06f, 4.5323e-06f, 4.5272e-06f, 1.7569e-06f,
    1.7279e-06f, 1.4404e-06f, 3.08e-06f, 4.9884e-06f, 4.5441e-06f, 1.3585e-06f, 3.2358e-06f, 6.9517e-06f,
    5.1535e-06f, 1.0705e-06f, 3.2484e-06f, 1.8489e-06f, 2.2389e-06f, 4.5964e-06f, 2.5579e-06f, 2.3427e-06f,
    6.1369e-06f, 7.9276e-06f, 2.2935e-06f, 1.5392e-06f, 2.0169e-06f, 4.8113e-06f, 5.5602e-06f
};

// The weights here are far larger than those of shaper12, so the two cannot be swapped without
// rescaling. T_3 leads with 0.955, followed by T_2 with 0.256.
inline constexpr ChebyshevCoefficients shaper73aCoefficients {
    0.25636753f, 0.9553944f, 0.107904635f, 0.089341916f, 0.034537748f, 0.007705696f, 0.0072542303f, 0.009564502f,
    0.007376392f, 0.0041620126f, 0.0064078453f, 0.003752314f, 0.0038546596f, 0.0027434628f, 0.0047471626f, 0.003503745f,
    0.0052316356f, 0.0039735176f, 0.00024151015f, 0.0041858307f, 0.003839668f, 0.0031261684f, 0.0017558541f, 0.0043215253f,
    0.0019446805f, 0.008376738f, 0.004365542f, 0.0060621793f, 0.0050223973f, 0.0048287814f, 0.002484849f
};

// The weights fall steadily from T_2 to T_10 and rise slightly again around T_12. Even and odd
// terms are of similar size; as only the odd ones change sign with x, the curve differs between
// positive and negative input.
inline constexpr ChebyshevCoefficients shaper73bCoefficients {
    0.5713132f, 0.5112222f, 0.42779446f, 0.34078237f, 0.25052848f, 0.1661493f, 0.093666874f, 0.041939322f,
    0.030129965f, 0.043891106f, 0.050202988f, 0.046215255f, 0.03517401f, 0.022045879f, 0.013934988f, 0.016391862f,
    0.020902617f, 0.021982165f, 0.019217847f, 0.014124566f, 0.00957352f, 0.0091646435f, 0.011552693f, 0.013037713f,
    0.012464723f, 0.010133104f, 0.0074263513f, 0.0064103245f, 0.0075127934f, 0.008738372f, 0.008839099f
};

// T_3 and T_2 lead, but the upper terms stay strong: c20, the weight of T_22, is still 0.133.
inline constexpr ChebyshevCoefficients shaperP1aCoefficients {
    0.58771485f, 0.71723455f, 0.06616332f, 0.037392933f, 0.06787816f, 0.039846893f, 0.130337f, 0.10161274f,
    0.08092031f, 0.0792719f, 0.02991934f, 0.13069628f, 0.028614039f, 0.059501063f, 0.0006418028f, 0.053370245f,
    0.061573714f, 0.06207536f, 0.045827266f, 0.086247414f, 0.13338058f, 0.06358736f, 0.06031436f, 0.023938494f,
    0.085966684f, 0.048784025f, 0.061676305f, 0.023194268f, 0.041040663f, 0.060442768f, 0.01369097f
};

// Close to shaperP1a in its first three terms, but from c4 on each weight is below 0.007, so the
// two differ mainly in their upper harmonics.
inline constexpr ChebyshevCoefficients shaperP1bCoefficients {
    0.6939838f, 0.7161947f, 0.06970757f, 0.021050807f, 0.0061004623f, 0.006586831f, 0.0031200217f, 0.0018233915f,
    0.00083432f, 0.0012979234f, 0.0027365948f, 0.0012733731f, 0.0028111173f, 0.0024108624f, 0.0026085828f, 0.0013470751f,
    0.0017603036f, 0.0006394082f, 0.0013511832f, 0.0012896293f, 0.0014428806f, 0.00029790602f, 0.0014616977f, 0.0012342206f,
    0.0005455057f, 0.0014316355f, 0.0006425641f, 0.0011433852f, 0.00032035768f, 0.0016773022f, 0.0014241729f
};

// Led by T_2 at 0.934, an even term that gives the same value for x and -x.
inline constexpr ChebyshevCoefficients shaper25aCoefficients {
    0.9344732f, 0.29260176f, 0.055523004f, 0.104952775f, 0.070526935f, 0.0528593f, 0.07228783f, 0.016819622f,
    0.05876597f, 0.0028085245f, 0.055992603f, 0.01986249f, 0.038312066f, 0.018509595f, 0.03086231f, 0.018761601f,
    0.017314114f, 0.032269802f, 0.004043492f, 0.020360138f, 0.010997278f, 0.011794777f, 0.008552534f, 0.01688776f,
    0.021308271f, 0.014361905f, 0.011283094f, 0.003926893f, 0.020111576f, 0.0029404638f, 0.0075514303f
};

// The counterpart led by T_3 at 0.983, with T_7 next at 0.154, so this curve is close to odd
// symmetry.
inline constexpr ChebyshevCoefficients shaper25bCoefficients {
    0.034953415f, 0.9833063f, 0.010075052f, 0.023672264f, 0.007674923f, 0.15357849f, 0.0080356095f, 0.05213739f,
    0.001065157f, 0.042372826f, 0.005798303f, 0.040944472f, 0.0019332105f, 0.0059411093f, 0.0034268028f, 0.02598028f,
    0.00319916f, 0.007780037f, 0.001153249f, 0.013340329f, 0.0031698677f, 0.01128708f, 0.0006733598f, 0.0039972668f,
    0.0023686334f, 0.0099918395f, 0.00177635f, 0.0018853861f, 0.0011427271f, 0.006519828f, 0.0021636477f
};

// c29 = 0.165 stands out among the upper terms. It weights T_31, whose slope at x = 1 is 31
// squared, or 961, so this term alone adds about 159 to the slope there.
inline constexpr ChebyshevCoefficients shaperGRaCoefficients {
    0.685199f, 0.6945919f, 0.06800972f, 0.03586414f, 0.028991172f, 0.009503591f, 0.02953229f, 0.01851299f,
    0.0143384f, 0.047100797f, 0.01949497f, 0.01673896f, 0.016909232f, 0.0199351f, 0.01191957f, 0.010787978f,
    0.022727149f, 0.0142445965f, 0.017674668f, 0.048039f, 0.009628286f, 0.018137176f, 0.033244826f, 0.019329118f,
    0.020911796f, 0.019634767f, 0.021595795f, 0.02149775f, 0.029842881f, 0.16538462f, 0.026961861f
};

// T_2 and T_4 lead with 0.955 and 0.26, so this curve is mostly even.
inline constexpr ChebyshevCoefficients shaperGRbCoefficients {
    0.9552845f, 0.08795929f, 0.259987f, 0.031596623f, 0.050613917f, 0.039309718f, 0.068170324f, 0.0023947833f,
    0.026923968f, 0.0062632537f, 0.017000431f, 0.012906302f, 0.023240542f, 0.001164409f, 0.0073804837f, 0.0076714456f,
    0.010377416f, 0.005478187f, 0.010416529f, 0.00082074373f, 0.0028833775f, 0.0068490966f, 0.007421065f, 0.0027528794f,
    0.0051544313f, 0.002074326f, 0.001888019f, 0.0054865866f, 0.0055362205f, 0.0014071035f, 0.0025964517f
};

/** Kernel 5's base series. */
inline constexpr ChebyshevCoefficients shaperTRaCoefficients {
    -1.5e-05f, 8.8e-05f, 4.8e-06f, -3.6e-06f, 7e-07f, 8e-07f, 5e-07f, -4e-07f,
    3.5e-07f, 3e-07f, 2.7e-07f, 2.4e-07f, 2.2e-07f, 2e-07f, 1.8e-07f, 1.6e-07f,
    1.5e-07f, 1.4e-07f, 1.3e-07f, 1.2e-07f, 1.1e-07f, 1e-07f, 9e-08f, 8e-08f,
    7.5e-08f, 7e-08f, 6.5e-08f, 6e-08f, 5.5e-08f, 5e-08f, 4.6e-08f
};

/** Kernel 5's level-dependent series. */
inline constexpr ChebyshevCoefficients shaperTRbCoefficients {
    -8.3e-05f, 0.000688f, 1.1e-05f, -0.000157f, 2e-06f, 4.9e-05f, 8e-07f, -1.8e-05f,
    6e-07f, 7.5e-06f, 5e-07f, 3.5e-06f, 4e-07f, 2.2e-06f, 3.5e-07f, 1.6e-06f,
    3e-07f, 1.2e-06f, 2.7e-07f, 9e-07f, 2.4e-07f, 7.5e-07f, 2.1e-07f, 6.2e-07f,
    1.9e-07f, 5.2e-07f, 1.7e-07f, 4.4e-07f, 1.5e-07f, 3.8e-07f, 1.4e-07f
};

/** Exponents p of the power-curve tables t^p. */
inline constexpr float powerCurve4KExponent = 1.18f;
// The steepest of the curves: t = 0.5 gives about 0.046. All exponents here are above 1, which the
// table builder relies on: its slope p x t^(p - 1) is 0 at t = 0, whereas an exponent below 1
// would make it infinite.
inline constexpr float powerCurve73Exponent = 4.45f;
inline constexpr float powerCurveP1Exponent = 1.2f;
inline constexpr float powerCurve25Exponent = 2.07f;
inline constexpr float powerCurveGRaExponent = 1.34f;
// Slightly fuller than the GRa curve: t = 0.5 gives 0.42 here and 0.395 there.
inline constexpr float powerCurveGRbExponent = 1.25f;

/** Measured levels by drive in dB: point n stands for n dB. */
using LevelTable16 = std::array<float, 17>;
using LevelTable48 = std::array<float, 49>;

inline constexpr LevelTable16 harmonicLevel73 {
    0.0040247f, 0.0040247f, 0.0040247f, 0.0040247f, 0.00416228f, 0.00444026f, 0.0044859f, 0.0045615f, 0.00469872f,
    0.00490327f, 0.0048848f, 0.00455643f, 0.00439419f, 0.00401251f, 0.00431305f, 0.00633656f, 2.2444906f
};

// Unlike harmonicLevel73 this one never falls and has no leap; it ends at 0.011.
inline constexpr LevelTable16 harmonicLevelP1 {
    0.0045f, 0.0045f, 0.0045f, 0.0045f, 0.0045f, 0.0045f, 0.0048f, 0.0052f, 0.0058f,
    0.0064f, 0.007f, 0.0076f, 0.0083f, 0.009f, 0.0097f, 0.0103f, 0.011f
};

/** In dB. */
inline constexpr LevelTable16 gainReduction25 {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.027f, -1.152f, -2.935f
};

// Bends at the same drive as gainReduction25: at 14 dB the level reaches 0.11 and the reduction
// starts with -0.027 dB, and at 16 dB they stand at 18.45 and -2.935 dB. A shift of one table's
// bend has to be made in the other as well.
inline constexpr LevelTable16 harmonicLevel25 {
    0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f,
    0.02f, 0.02109508f, 0.01928981f, 0.02151625f, 0.02537347f, 0.11102907f, 10.030185f, 18.450518f
};

// Flat up to 31 dB, then a slow rise to 0.044 at 39 dB and a leap to 2.2 at 40 dB, the point where
// gainReductionGR leaves 0. That table ends at -5.98 dB, just inside the 0 to -6 dB that
// fastDbToGain reads from its table; a deeper value would go through std::pow.
inline constexpr LevelTable48 harmonicLevelGR {
    0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f,
    0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f,
    0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f, 0.012f,
    0.012f, 0.012f, 0.015f, 0.018f, 0.021f, 0.024f, 0.028f, 0.033f, 0.038f, 0.04434491f,
    2.2147582f, 7.0168614f, 12.171489f, 17.405767f, 22.478436f, 27.376232f, 32.09156f, 36.64504f, 41.06638f
};

/** In dB. */
inline constexpr LevelTable48 gainReductionGR {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    -0.1241684f, -0.51823807f, -1.0806389f, -1.7654381f, -2.5259361f, -3.3404732f, -4.194111f, -5.0768623f, -5.983925f
};
} // namespace zarvek::pre
