#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace nam
{
class DSP;
}

namespace zarvek
{
/** The model files of the process, each parsed once. Every model host that loads a file
    gets a model of its own (its own histories and running state) over the file's
    weights, which all of them share read-only, so a second instance of a plug-in costs
    no second copy of the weights and no second parse. */
class SharedModelFiles
{
public:
    struct Loaded
    {
        std::unique_ptr<nam::DSP> model;
        std::optional<int> fileSampleRate; ///< the file's "sample_rate", when it has one
    };

    /** A new, unsized model from the JSON text of the given size. Files are told apart by
        their content, not their address. Models whose class cannot share its weights are
        parsed and loaded afresh. Throws what parsing and loading throw. */
    static Loaded load (const void* data, std::uint64_t size);
};
} // namespace zarvek
