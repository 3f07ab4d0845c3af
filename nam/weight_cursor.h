#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace nam
{
/** The read position in a model's flat weight list; never reads past its end. */
class WeightCursor
{
public:
    explicit WeightCursor (const std::vector<float>& weights) : begin (weights.data()), position (weights.data()), end (weights.data() + weights.size()) {}

    float next();
    size_t consumed() const { return static_cast<size_t> (position - begin); }
    size_t provided() const { return static_cast<size_t> (end - begin); }

private:
    const float* begin;
    const float* position;
    const float* end;
};

/** The load error of a weight list too short for its model. */
std::string too_few_weights_message (size_t provided);
} // namespace nam
