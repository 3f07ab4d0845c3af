#pragma once

#include <vector>

namespace nam
{
/** A model whose size can be chosen after loading: 0 is the smallest, 1 the full model. */
class SlimmableModel
{
public:
    virtual ~SlimmableModel() = default;
    virtual void set_slimmable_size (double size) = 0;
    /** The sizes at which the chosen model changes, ascending. */
    virtual std::vector<double> size_breakpoints() = 0;
};
} // namespace nam
