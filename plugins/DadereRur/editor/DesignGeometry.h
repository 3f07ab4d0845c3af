#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the PRE editor's parts sit, in the 1056 x 510 design space that every
    window size scales (the editor's pictures are drawn from the same numbers). */
namespace zarvek::pre::design
{
struct Point
{
    float x, y;
};

struct Rect
{
    float x, y, w, h;

    juce::Rectangle<float> toRectangle() const { return { x, y, w, h }; }
};

/** Knob order everywhere in the editor: INPUT, OUTPUT, HEADROOM, TEXTURE. */
inline constexpr int knobCount = 4;
inline constexpr std::array<const char*, knobCount> knobNames { "INPUT", "OUTPUT", "HEADROOM", "TEXTURE" };
inline constexpr std::array<Point, knobCount> knobCentres { { { 126.50004f, 267.49878f },
                                                              { 928.49994f, 267.49878f },
                                                              { 251.88373f, 229.21394f },
                                                              { 804.11627f, 229.21394f } } };
inline constexpr std::array<Rect, knobCount> knobBounds { { { 46, 187, 161, 212 },
                                                            { 848, 187, 161, 212 },
                                                            { 163, 112, 178, 244 },
                                                            { 715, 112, 178, 244 } } };

/** The knob picture's side as a share of the slider's layout width. */
inline constexpr float knobPictureFraction = 0.72f;

/** INPUT and OUTPUT value plates: 87 x 22.5, centred on this height. */
inline constexpr float mainValueBoxCentreY = 364.5f;
inline constexpr float mainValueBoxWidth = 87.0f;
inline constexpr float mainValueBoxHeight = 22.5f;

/** The two horizontal sliders' tracks: ends in x, one top and height. */
inline constexpr float trackTop = 427.54181f;
inline constexpr float trackHeight = 24.0f;
inline constexpr float mixTrackStart = 703.28369f, mixTrackEnd = 907.73022f;
inline constexpr float lowCutTrackStart = 156.55820f, lowCutTrackEnd = 293.46979f;
inline constexpr float sliderCapWidth = 48.3027f;
inline constexpr float sliderTextBoxWidth = 96.0f, sliderTextBoxHeight = 18.0f, sliderTextBoxTop = 457.0f;

/** Widths a parentless slider is taken to have been designed at. */
inline constexpr float mixDesignWidth = 345.0f, lowCutDesignWidth = 185.0f;

inline constexpr int preampCount = 8;
inline constexpr std::array<float, 4> preampColumns { 333, 437, 541, 645 };
inline constexpr std::array<float, 2> preampRows { 194.5f, 277.5f };
inline constexpr float preampWidth = 78, preampHeight = 64;

inline constexpr Rect lowCutButton { 90, 434, 33, 35 };
inline constexpr Rect lowCutFrequencySlider { 136, 411, 185, 70 };
inline constexpr std::array<Rect, 3> slopeButtons { { { 313, 434, 36, 35 }, { 347, 434, 36, 35 }, { 381, 434, 35, 35 } } };
inline constexpr Rect gainMatchButton { 463, 429, 130, 45 };
inline constexpr Rect mixSlider { 633, 411, 345, 70 };
inline constexpr Rect consoleStatusLabel { 812, 385, 187, 24 };
inline constexpr float consoleStatusFontHeight = 14.0f;

/** HEADROOM and TEXTURE value boxes inside their knobs, as shares of the knob. */
inline constexpr float optionValueBoxWidth = 92.0f / 163.0f;
inline constexpr float optionValueBoxTop = 0.8738739f;
inline constexpr float optionValueBoxHeight = 0.11711711f;

inline constexpr std::array<Rect, 2> ledMeters { { { 213, 176, 55, 168 }, { 788, 176, 55, 168 } } };
inline constexpr Rect nameDisplay { 287, 352, 482, 55 };

/** What the timer repaints: the lower control row, the meters with a margin, the signature mark. */
inline constexpr Rect lowerControlRow { 53, 411, 950, 70 };
inline constexpr std::array<Rect, 2> meterRepaintAreas { { { 211, 174, 59, 172 }, { 786, 174, 59, 172 } } };
inline constexpr Rect signatureMark { 34, 17, 76, 74 };
} // namespace zarvek::pre::design
