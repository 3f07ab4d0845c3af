/*
 * Times and paints the glow of the signature mark. update, called from a timer, stores the level
 * and starts or ends a breath; paint asks currentFrame for the moment's envelope, depth and phase
 * and stacks the silhouettes that setImage prepared. Both read the same clock, so the picture
 * follows real time rather than the number of timer calls. Until setImage has been given a valid
 * picture, paint draws nothing.
 */
#include "ui/painting/SignatureBreath.h"

#include "ui/painting/KitColours.h"

#include <cmath>
#include <cstdlib>

namespace zarvek
{
namespace
{
    // A variable that is unset, empty or does not start with a number counts as off.
    bool environmentFlag (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr && juce::String (value).getIntValue() != 0;
    }

    // Keeps only the artwork's alpha and replaces its colours, so the layers share one outline and
    // can be drawn over each other.
    juce::Image silhouette (const juce::Image& artwork, juce::Colour colour)
    {
        juce::Image layer (juce::Image::ARGB, artwork.getWidth(), artwork.getHeight(), true);
        const juce::Image::BitmapData source (artwork, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData target (layer, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
                target.setPixelColour (x, y, colour.withAlpha (source.getPixelColour (x, y).getAlpha()));
        return layer;
    }

    const juce::Colour warmWhite { 255, 248, 232 };

    // The breaths after the first come 18 to 35 s apart, from a fixed
    // generator so every instance and run breathes alike.
    constexpr double shortestIntervalMs = 18000.0, intervalSpreadMs = 17000.0;
    constexpr std::uint32_t generatorMultiplier = 1664525u, generatorIncrement = 1013904223u;

    // The frozen frame of the preview.
    constexpr float previewEnvelope = 0.74f, previewDepth = 0.82f, previewPhase = 0.765f;

    constexpr float baseOpacity = 0.86f;
    constexpr float aliveCyanOpacity = 0.44f, aliveAmberOpacity = 0.18f;
    constexpr float washOpacity = 0.28f, sweepOpacity = 0.68f;
} // namespace

SignatureBreath::SignatureBreath (UiClock clock)
    : now (std::move (clock)),
      reduceMotion (environmentFlag ("ZARVEK_REDUCE_MOTION")),
      preview (environmentFlag ("ZARVEK_SIGNATURE_BREATH_PREVIEW"))
{
    nextBreathMs = now() + firstBreathDelayMs;
}

void SignatureBreath::setImage (const juce::Image& signature)
{
    if (! signature.isValid())
        return;

    base = silhouette (signature, kit::ivory);
    warm = silhouette (signature, warmWhite);
    cyan = silhouette (signature, kit::displayCyan);
    amber = silhouette (signature, kit::amber);
}

bool SignatureBreath::update (float newLevel)
{
    level = std::clamp (newLevel, 0.0f, 1.0f);
    if (preview || reduceMotion)
        return false;

    const double t = now();
    bool ended = false;
    if (isBreathing() && t - breathStartMs > breathMs)
    {
        // A negative start time is what marks the mark as idle for isBreathing.
        breathStartMs = -1.0;
        randomState = randomState * generatorMultiplier + generatorIncrement;
        // The 32-bit state wraps, and dividing by 2^32 gives a fraction from 0 to just under 1: a
        // state of 2^31 gives 0.5, so 18000 + 8500 = 26.5 s.
        nextBreathMs = t + shortestIntervalMs + (randomState / 4294967296.0) * intervalSpreadMs;
        ended = true;
    }

    if (! isBreathing() && nextBreathMs <= t)
    {
        if (level >= signalThreshold)
        {
            breathStartMs = t;
            return true;
        }
        // Never breathe over silence: look again a little later.
        nextBreathMs = t + silencePostponeMs;
    }

    // The call that ends a breath also asks for a repaint; without it the last glow would stay on
    // screen.
    return ended || isBreathing();
}

SignatureBreath::Frame SignatureBreath::currentFrame() const
{
    // Tested before the preview, so with both flags set the mark stays still.
    if (reduceMotion)
        return {};
    if (preview)
        return { previewEnvelope, previewDepth, previewPhase };
    if (! isBreathing())
        return {};

    const auto phase = (float) ((now() - breathStartMs) / breathMs);
    // The clock may pass the end of a breath before update has closed it; the mark is then already
    // painted at rest.
    if (phase < 0.0f || phase > 1.0f)
        return {};

    const float rise = std::sin (phase * juce::MathConstants<float>::pi);
    // The squared sine starts and ends softly: 0.5 at phase 0.25, 1 at 0.5, 0 at the end. The root
    // lifts quiet signals, so level 0.25 gives depth 0.5 and, at the peak, a strength of 0.62 +
    // 0.19 = 0.81.
    return { rise * rise, std::sqrt (level), phase };
}

void SignatureBreath::paint (juce::Graphics& g, juce::Rectangle<float> area, float aliveAmount) const
{
    if (base.isNull())
        return;

    const float amount = std::clamp (aliveAmount, 0.0f, 1.0f);
    const auto frame = currentFrame();
    const float strength = (0.38f * frame.depth + 0.62f) * frame.envelope;

    const auto drawLayer = [&] (const juce::Image& layer, float opacity)
    {
        g.setOpacity (opacity);
        g.drawImage (layer, area, juce::RectanglePlacement::centred);
    };

    drawLayer (base, baseOpacity);

    constexpr float visibleAmount = 0.001f;
    if (amount > visibleAmount && cyan.isValid() && amber.isValid())
    {
        drawLayer (cyan, aliveCyanOpacity * amount);
        drawLayer (amber, aliveAmberOpacity * amount);
    }
    g.setOpacity (1.0f);

    if (warm.isNull() || frame.envelope <= visibleAmount)
        return;

    drawLayer (warm, washOpacity * strength);

    // A band 0.4 w wide, leaning right, that crosses the mark as the phase runs 0 to 1.
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // At phase 0 the band's rightmost corner is at x - 0.06 w, and at phase 1 its leftmost is at x
    // + 1.06 w, so the sweep enters and leaves unseen.
    const float c = x - 0.38f * w + 1.76f * w * frame.phase;
    juce::Path band;
    band.startNewSubPath (c - 0.08f * w, y);
    band.lineTo (c + 0.32f * w, y);
    band.lineTo (c + 0.08f * w, y + h);
    band.lineTo (c - 0.32f * w, y + h);
    band.closeSubPath();

    // The clip to the band must not outlive the sweep, or whatever the caller paints next would be
    // cut to it.
    g.saveState();
    g.reduceClipRegion (band);
    drawLayer (warm, sweepOpacity * strength);
    g.restoreState();
    g.setOpacity (1.0f);
}
} // namespace zarvek
