/*
 * Edits and queries state trees in place, without undo. A ValueTree is a handle to shared data, so
 * the functions that take one by value still change the caller's tree; withStateType is the
 * exception, as it may build a new one.
 */
#include "ParameterStateTree.h"

#include <cmath>
#include <limits>

namespace zarvek
{
namespace
{
    const juce::Identifier parameterType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    // Spelt after the PRE's code name, as both plug-ins have always stored them:
    // hosts' projects and preset files hold them so.
    const juce::Identifier presetKindProperty { "dadereRursetKind" };
    const juce::Identifier presetNameProperty { "dadereRursetName" };
} // namespace

void setPresetIdentity (juce::ValueTree state, const juce::String& kind, const juce::String& name)
{
    state.setProperty (presetKindProperty, kind, nullptr);
    state.setProperty (presetNameProperty, name, nullptr);
}

bool hasPresetIdentity (const juce::ValueTree& state, const juce::String& kind, const juce::String& name)
{
    // A missing property reads as empty text, so a state that never had an identity matches an
    // empty kind and name just like one whose identity was cleared.
    return state[presetKindProperty].toString() == kind && state[presetNameProperty].toString() == name;
}

juce::ValueTree findParameterState (const juce::ValueTree& state, const juce::String& parameterId)
{
    return state.getChildWithProperty (idProperty, parameterId);
}

void addParameterStateIfMissing (juce::ValueTree state, const juce::String& parameterId, float value)
{
    if (findParameterState (state, parameterId).isValid())
        return;

    juce::ValueTree parameter (parameterType);
    parameter.setProperty (idProperty, parameterId, nullptr);
    parameter.setProperty (valueProperty, static_cast<double> (value), nullptr);
    state.appendChild (parameter, nullptr);
}

void zeroParameterInState (juce::ValueTree state, const juce::String& parameterId)
{
    // The parameter can appear in two forms: a node whose "id" names it, with the number in
    // "value", or a property named after the parameter itself. Both are checked on this node and
    // then on its descendants.
    if (state[idProperty].toString() == parameterId)
        state.setProperty (valueProperty, 0.0, nullptr);

    if (state.hasProperty (parameterId))
        state.setProperty (parameterId, 0.0, nullptr);

    for (auto child : state)
        zeroParameterInState (child, parameterId);
}

void dropNonFiniteParameterValues (juce::ValueTree state)
{
    // Parameters hold floats: a finite double beyond the float range is no value either.
    const auto isFloatValue = [] (double value) { return std::isfinite (value) && std::abs (value) <= std::numeric_limits<float>::max(); };

    // Looks at direct children only. For example, 1e39 is finite as a double but above the float
    // maximum of about 3.4e38, so it is removed; the child itself stays, which keeps the loop's
    // child list unchanged.
    for (auto child : state)
        if (child.hasType (parameterType) && child.hasProperty (valueProperty) && ! isFloatValue (child[valueProperty]))
            child.removeProperty (valueProperty, nullptr);
}

juce::var takeProperty (juce::ValueTree& tree, const juce::Identifier& name)
{
    // Must be a copy, not a reference, since the next step removes the property that holds it.
    const auto value = tree[name];
    tree.removeProperty (name, nullptr);
    return value;
}

juce::ValueTree withStateType (const juce::ValueTree& tree, const juce::Identifier& type)
{
    if (tree.getType() == type)
        return tree;

    // A tree's type is fixed once created, so the content is copied into a new tree and the one
    // passed in keeps its own type.
    juce::ValueTree renamed (type);
    renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
    return renamed;
}
} // namespace zarvek
