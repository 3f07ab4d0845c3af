#pragma once

#include <cstdint>

/** Queries over the directory (and model-link) views; callers hold the directory lock. */
namespace zarvek::console
{
/** Exactly one live BUS entry carries the group, and it is the given one's. */
bool isSoleLiveBus (std::uint8_t* directory, std::uint64_t busId, std::uint64_t group);

/** The console's BUS when model choices may be shared in it: the sole live BUS
    of the group with MODEL LINK on in its own model-link entry; 0 otherwise. */
std::uint64_t findModelLinkBus (std::uint8_t* directory, std::uint8_t* modelLink, std::uint64_t group);

/** Index of the directory slot owned by the id, or -1. */
int findOwnSlot (std::uint8_t* directory, std::uint64_t id);

/** Index whose directory slot and model-link entry are both owned by the id, or -1. */
int findOwnLinkedSlot (std::uint8_t* directory, std::uint8_t* modelLink, std::uint64_t id);
} // namespace zarvek::console
