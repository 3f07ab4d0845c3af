#pragma once

#include <type_traits>
#include <utility>

/** The protocol every DSP stage of both plug-ins follows:
    - prepare (const StageSpec&): all allocation and all coefficients for the
      spec (from pure functions of it), then reset(); off the audio thread;
    - process (...): the stage's own arguments; no allocation, lock or system call;
    - reset(): back to silence, exactly as prepare left it (filters, delays
      and envelopes cleared, smoothed values at their targets); no allocation.
    A chain lists its stages once and walks that list to prepare and to reset
    them, so none can be forgotten. */
namespace zarvek
{
struct StageSpec
{
    double sampleRate = 48000.0; ///< Hz, already limited to the supported range
    int maximumBlockSize = 512;  ///< the longest process call, at least 1
    int numChannels = 2;         ///< as the host gives them; a stage that needs one takes at least 1
    /** In samples: the delay of the chain the stage lines its signal up with
        (what the plug-in reports to the host); 0 where nothing is delayed. */
    float latency = 0.0f;

    /** The same spec for another latency. */
    StageSpec withLatency (float newLatency) const noexcept
    {
        auto spec = *this;
        spec.latency = newLatency;
        return spec;
    }
};

/** True for a type with prepare (const StageSpec&) and a noexcept reset(). */
template <typename Stage, typename = void>
struct IsStage : std::false_type
{
};

template <typename Stage>
struct IsStage<Stage, std::void_t<decltype (std::declval<Stage&>().prepare (std::declval<const StageSpec&>())),
                                  decltype (std::declval<Stage&>().reset())>>
    : std::bool_constant<noexcept (std::declval<Stage&>().reset())>
{
};

/** Prepares each stage for the spec, in order. */
template <typename... Stages>
void prepareStages (const StageSpec& spec, Stages&... stages)
{
    static_assert ((IsStage<Stages>::value && ...), "every stage follows the stage protocol");
    (stages.prepare (spec), ...);
}

/** Returns each stage to silence, in order. */
template <typename... Stages>
void resetStages (Stages&... stages) noexcept
{
    static_assert ((IsStage<Stages>::value && ...), "every stage follows the stage protocol");
    (stages.reset(), ...);
}

/** True for a stage that takes its own parameters' targets: follow (const Parameters&). */
template <typename Stage, typename Parameters, typename = void>
struct FollowsParameters : std::false_type
{
};

template <typename Stage, typename Parameters>
struct FollowsParameters<Stage, Parameters, std::void_t<decltype (std::declval<Stage&>().follow (std::declval<const Parameters&>()))>>
    : std::true_type
{
};

/** Every stage that has parameters takes their present values as targets; the others are passed over. */
template <typename Parameters, typename... Stages>
void followParameters (const Parameters& parameters, Stages&... stages) noexcept
{
    const auto follow = [&parameters] (auto& stage)
    {
        if constexpr (FollowsParameters<std::decay_t<decltype (stage)>, Parameters>::value)
            stage.follow (parameters);
    };
    (follow (stages), ...);
}
} // namespace zarvek
