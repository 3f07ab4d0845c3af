#include "ImpulseResponseResampler.h"

#include <array>
#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr int maxChannels = 2;

    /** Below 48 kHz more of the narrow band is kept; above, the top twelfth goes to the transition. */
    constexpr double lowRateLimit = 48000.0;
    constexpr double lowRatePassBand = 0.955;
    constexpr double passBand = 11.0 / 12.0;
    /** Half-length of the kernel in input samples per unit of ratio, when converting down. */
    constexpr double downKernelHalfLength = 64.0;
    /** Half-length when converting up: the source band is kept whole. */
    constexpr int upKernelHalfLength = 24;
    constexpr double sincZero = 1.0e-12;

    double windowedSinc (double x, double cutoff, int halfLength) noexcept
    {
        const double pi = juce::MathConstants<double>::pi;
        const double arg = cutoff * pi * x;
        const double sinc = std::abs (arg) < sincZero ? 1.0 : std::sin (arg) / arg;
        const double blackman = 0.42 + 0.5 * std::cos (pi * x / halfLength) + 0.08 * std::cos (2.0 * pi * x / halfLength);
        return blackman * cutoff * sinc;
    }
} // namespace

ResampledImpulse resampleImpulseResponse (const juce::AudioBuffer<float>& input, double sourceRate, double destinationRate)
{
    if (sourceRate == destinationRate)
        return { input, 0 };

    const int channels = std::min (input.getNumChannels(), maxChannels);
    const int inputLength = input.getNumSamples();
    const double ratio = sourceRate / destinationRate;

    double cutoff = 1.0;
    int halfLength = upKernelHalfLength;
    if (ratio > 1.0)
    {
        cutoff = (destinationRate < lowRateLimit ? lowRatePassBand : passBand) / ratio;
        halfLength = static_cast<int> (std::ceil (downKernelHalfLength * ratio));
    }

    const int offset = static_cast<int> (std::ceil (halfLength / ratio));
    const int outLength = static_cast<int> (std::ceil (inputLength / ratio)) + 2 * offset + 1;

    ResampledImpulse result { juce::AudioBuffer<float> (channels, outLength), offset };
    result.buffer.clear();

    for (int w = 0; w < outLength; ++w)
    {
        const double t = ratio * (w - offset);
        const int centre = static_cast<int> (std::floor (t));
        double weightSum = 0.0;
        std::array<double, maxChannels> sums {};

        for (int i = centre - halfLength + 1; i <= centre + halfLength; ++i)
        {
            const double x = t - i;
            if (std::abs (x) >= halfLength)
                continue;

            // Taps beyond the response count in the sum too, so its ends are
            // normalised like its middle.
            const double weight = windowedSinc (x, cutoff, halfLength);
            weightSum += weight;
            if (i >= 0 && i < inputLength)
                for (int c = 0; c < channels; ++c)
                    sums[static_cast<size_t> (c)] += weight * input.getSample (c, i);
        }

        for (int c = 0; c < channels; ++c)
            result.buffer.setSample (c, w, static_cast<float> (ratio * sums[static_cast<size_t> (c)] / weightSum));
    }
    return result;
}
} // namespace zarvek::bus
