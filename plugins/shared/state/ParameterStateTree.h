#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Helpers on a saved parameter tree (a root with one "PARAM" child per
    parameter), used by host state and preset files of both plug-ins. */
namespace zarvek
{
/** Records which preset the state came from: kind "factory", "user" or empty, and its name. */
void setPresetIdentity (juce::ValueTree state, const juce::String& kind, const juce::String& name);

/** Whether the state came from the preset of that kind and name, both compared exactly. */
bool hasPresetIdentity (const juce::ValueTree& state, const juce::String& kind, const juce::String& name);

/** The first child whose "id" is the parameter id; invalid when there is none. */
juce::ValueTree findParameterState (const juce::ValueTree& state, const juce::String& parameterId);

/** Appends a "PARAM" child with that id and value unless one exists. */
void addParameterStateIfMissing (juce::ValueTree state, const juce::String& parameterId, float value);

/** Sets the parameter to 0 wherever it appears in the tree: one-shot switches
    are never stored or restored on. */
void zeroParameterInState (juce::ValueTree state, const juce::String& parameterId);

/** Takes out parameter values that are no finite number ("nan", "inf", or too large for
    the parameter's float): such a "PARAM" then has no value, and the parameter takes its
    default as for any missing value, so the value never reaches the host and is never
    saved again. */
void dropNonFiniteParameterValues (juce::ValueTree state);

/** Removes a property and gives its value (void when it had none). */
juce::var takeProperty (juce::ValueTree& tree, const juce::Identifier& name);

/** A tree of the live type with the loaded content: the host's block may spell
    the type in another case, which must not become the type of the live state. */
juce::ValueTree withStateType (const juce::ValueTree& tree, const juce::Identifier& type);
} // namespace zarvek
