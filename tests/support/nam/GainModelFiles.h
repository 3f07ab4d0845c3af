#pragma once

#include "support/nam/ModelFiles.h"

#include <optional>
#include <string>
#include <vector>

namespace zarvek::test
{
/** A2 weights for output = (gain x LeakyReLU(input) + offset) x scale with no delay: only
    layer 0 hears the input (through its mix-in) and the head reads that layer's first
    channel at its newest tap. For non-negative input a plain gain plus a constant, so
    tests can tell models apart by level. */
std::vector<float> a2GainWeights (int channels, float gain, float offset = 0.0f, float scale = 1.0f);

/** A2 weights whose output is the input itself, without delay: layer 0 hears the input
    on two channels, once inverted, and the head takes their difference, which undoes the
    LeakyReLU's bend (x = (LeakyReLU(x) - LeakyReLU(-x)) / 1.01). */
std::vector<float> a2PassThroughWeights (int channels);

/** A container file of the embedded shape (3 channels below 0.5, 8 up to 1) whose
    submodels are gain models; without a rate the file has no "sample_rate". Models for
    96 kHz use the doubled dilations. */
std::string gainContainerFile (std::optional<double> sampleRate, float smallGain, float fullGain,
                               float offset = 0.0f, float scale = 1.0f);

/** The same shape with pass-through submodels: what is done around a model shows. */
std::string passThroughContainerFile (double sampleRate);
} // namespace zarvek::test
