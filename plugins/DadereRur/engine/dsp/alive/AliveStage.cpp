/*
 * Feeds the engine its character and console load, runs the sag over the pass and then publishes
 * the level, which therefore includes that pass. The flag sagged carries the outcome of process to
 * takeSagOff, which has to follow it on the same pass.
 */
#include "AliveStage.h"

#include "console/PsuTelemetryChannel.h"

namespace zarvek::pre
{
void AliveStage::prepare (const StageSpec& spec)
{
    prepareStages (spec, engine, sag);
    reset();
}

void AliveStage::reset() noexcept
{
    resetStages (engine, sag);
    sagged = false;
}

void AliveStage::process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings& findings) noexcept
{
    const auto& block = context.block;
    // If any condition fails the load is set to 0, not left at its last value.
    const bool readLoad = block.mixLinked && block.consoleActive && block.telemetry != nullptr;
    engine.setCharacter (context.character);
    engine.setConsoleLoad (readLoad ? block.telemetry->readConsoleLoad (false).sum : 0.0f);
    sagged = sag.process (engine, pass, context.numChannels, aliveOn, context.controls.push(), context.takeover);

    if (block.publishTelemetry && block.telemetry != nullptr)
        block.telemetry->publishLevel (block.mixLinked, static_cast<float> (engine.getTelemetryLevel()));
}

void AliveStage::takeSagOff (juce::AudioBuffer<float>& pass, int numChannels) const noexcept
{
    if (sagged)
        sag.applyPostGain (pass, numChannels);
}
} // namespace zarvek::pre
