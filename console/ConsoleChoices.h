#pragma once

#include "CompareChannel.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace zarvek::console
{
/** What a choice of console reads: the consoles live BUS instances announce,
    the one this instance is in, and how each is named. Message thread. */
class ConsoleChoices
{
public:
    virtual ~ConsoleChoices() = default;

    virtual std::vector<ConsoleListEntry> listConsoles() = 0;
    /** 0 when in none. */
    virtual std::uint64_t currentGroup() const noexcept = 0;
    /** BUS name, " / " and the console id text; the id text alone without a name. */
    virtual juce::String consoleLabel (std::uint64_t group) = 0;
};
} // namespace zarvek::console
