#pragma once

#include <array>
#include <cstddef>

/** The eight preamp characters: one row each, with everything the chain's
    stages look up by character. The character kernels (CharacterKernels.h) are
    named after them. */
namespace zarvek::pre
{
/** In the order of the "model" parameter's choices. */
enum class CharacterId
{
    discrete12,
    transformer,
    graphiteRack,
    pureOne,
    classA73,
    vintage25,
    redChannel,
    console4K
};

inline constexpr int numCharacters = 8;

/** One stage of a character's fixed tilt before the kernel. */
struct ShelfDesign
{
    enum Shape
    {
        notRun,    ///< the stage is skipped
        flat,      ///< runs, passing the signal unchanged
        lowShelf,
        highShelf
    };

    Shape shape = notRun;
    double frequency = 0.0; ///< Hz
    double q = 0.0;
    float gainDb = 0.0f;
    /** When above 0, the frequency is at most this share of the host rate. */
    double largestRateShare = 0.0;
};

/** The "alive" sag's constants. */
struct AliveConstants
{
    double releaseSeconds; ///< of the sag envelopes
    double depth;          ///< of the sag per unit of detector output
    /** Which side alive width raises above 700 Hz: +1 left, -1 right. */
    double widthSign;
};

/** How the neural model is driven and blended with the kernel path. With the
    heat m (the larger of the headroom's and the input gain's), scale =
    1 - heatDuck x m, and with S the smooth step:
    model weight W = modelWeight + modelWeightScaled x scale
                     + modelWeightLift x S((headroomUsed - 0.15) / 0.85),
    side weight K = sideWeight + sideWeightScaled x scale. */
struct ModelBlend
{
    float driveHeadroomDb; ///< model drive per unit of headroom used above 0.15
    float driveOffsetDb;   ///< added to the drive's -12 dB
    float makeup;          ///< brings the model back to the kernel path's level
    float channelOffsetDb; ///< the left model output is raised, the right lowered, by this
    bool alignedByDelay;   ///< a plain delay, not the oversampler's FIR, lines it up
    float heatDuck;
    float modelWeight, modelWeightScaled, modelWeightLift;
    float sideWeight, sideWeightScaled;

    /** The kernel's harmonic part joins the blend through the side path. */
    constexpr bool usesSide() const noexcept { return sideWeight != 0.0f || sideWeightScaled != 0.0f; }
};

struct PreampCharacter
{
    const char* label;       ///< the "model" choice
    const char* displayName; ///< starts its model errors
    const char* file96;
    const char* file48;
    std::array<ShelfDesign, 2> equaliser;
    AliveConstants alive;
    ModelBlend model;
};

/** Indexed by CharacterId. Equaliser: shape, Hz, Q, dB (and the largest share of
    the host rate). Model blend columns in the order of ModelBlend's fields. */
inline constexpr std::array<PreampCharacter, numCharacters> preampCharacters { {
    { "12", "Discrete 12", "DadereRurDiscrete12Atomic96A2.json", "Discrete12Normal48.json",
      { ShelfDesign {}, ShelfDesign {} },
      { 0.5, 0.042, 1.0 },
      { 14.0f, 0.0f, 2.0f, 0.0f, false, 0.0f, 0.2f, 0.0f, 0.0f, 0.2f, 0.0f } },
    { "TR", "Transformer pair", "DadereRurTransformerAtomic96A2.json", "TransformerNormal48.json",
      { ShelfDesign { ShelfDesign::lowShelf, 95.0, 0.55, -0.14f },
        ShelfDesign { ShelfDesign::highShelf, 12000.0, 0.58, -0.14f, 0.31 } },
      { 0.72, 0.055, -1.0 },
      { 14.0f, 0.0f, 2.53803f, 0.04f, false, 0.68f, 0.0f, 1.0f, 0.0f, 0.55f, 0.0f } },
    { "GR", "Graphite Rack", "DadereRurGraphiteRackAtomic96A2.json", "GraphiteRackNormal48.json",
      { ShelfDesign { ShelfDesign::lowShelf, 30.0, 1.0, 0.36f }, ShelfDesign { ShelfDesign::highShelf, 13000.0, 1.0, 0.95f } },
      { 0.84, 0.03, 1.0 },
      { 14.0f, 0.0f, 2.1451f, 0.0f, false, 0.68f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f } },
    { "P1", "Pure One", "DadereRurPureOneAtomic96A2.json", "PureOneNormal48.json",
      { ShelfDesign { ShelfDesign::lowShelf, 30.0, 0.72, -0.15f }, ShelfDesign {} },
      { 0.42, 0.038, 1.0 },
      { 14.0f, 0.0f, 4.29027f, 0.0f, true, 0.68f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "73", "Class-A 73", "DadereRurClassA73Atomic96A2.json", "ClassA73Normal48.json",
      { ShelfDesign { ShelfDesign::lowShelf, 21.182, 1.0, 0.6232f }, ShelfDesign { ShelfDesign::highShelf, 12591.6, 1.0, -1.3157f } },
      { 0.62, 0.049, -1.0 },
      { 9.0f, -6.0f, 1.88318f, 0.0f, false, 0.0f, 0.25f, 0.0f, 0.2f, 0.0f, 0.0f } },
    { "25", "Vintage 25", "DadereRurVintage25Atomic96A2.json", "Vintage25Normal48.json",
      { ShelfDesign { ShelfDesign::lowShelf, 30.0, 1.0, 0.2f }, ShelfDesign { ShelfDesign::highShelf, 16000.0, 1.0, 0.24f } },
      { 0.31, 0.064, -1.0 },
      { 12.0f, 0.0f, 3.221f, 0.0f, false, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "RED", "Red Channel", "DadereRurRedChannelAtomic96A2.json", "RedChannelNormal48.json",
      { ShelfDesign { ShelfDesign::highShelf, 15000.0, 0.7, 0.07f }, ShelfDesign { ShelfDesign::flat } },
      { 0.55, 0.023, 1.0 },
      { 14.0f, 0.0f, 2.85794f, 0.0f, false, 0.52f, 0.0f, 0.7f, 0.0f, 0.0f, 0.0f } },
    { "4K", "Console 4K", "DadereRurConsole4KAtomic96A2.json", "Console4KNormal48.json",
      { ShelfDesign { ShelfDesign::lowShelf, 42.0, 0.72, 1.18f }, ShelfDesign { ShelfDesign::highShelf, 9800.0, 0.62, 2.18f } },
      { 0.28, 0.047, -1.0 },
      { 14.0f, 0.0f, 3.75944f, 0.0f, false, 0.68f, 0.0f, 1.0f, 0.0f, 0.22f, 0.0f } },
} };

/** The row of a character. */
constexpr const PreampCharacter& characterOf (CharacterId id) noexcept { return preampCharacters[static_cast<std::size_t> (id)]; }

/** The character of a "model" choice 0..7, limited to that range. */
constexpr CharacterId characterAt (int index) noexcept
{
    return static_cast<CharacterId> (index < 0 ? 0 : (index >= numCharacters ? numCharacters - 1 : index));
}
} // namespace zarvek::pre
