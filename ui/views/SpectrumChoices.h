#pragma once

#include "ui/foundation/LanguageTexts.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

/** Choice tables, texts and the channel split shared by the spectrum and the spectrogram views. */
namespace SpectrumChoices
{
/** Per-frame smoothing coefficient of a time defined for a nominal 60 updates per second. */
inline float frameCoefficient (float seconds) { return 1.0f - std::exp (-1.0f / (seconds * 60.0f)); }

inline constexpr std::array<float, 8> averagingTimes { 0.02f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f };
inline constexpr std::array<float, 8> attackTimes { 0.001f, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.075f, 0.1f };
inline constexpr std::array<float, 11> releaseTimes { 0.01f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f,
                                                      0.3f,  0.35f, 0.4f, 0.45f, 0.5f };

/** Fills the table with the normalised window of that type (0 to 7 as JUCE numbers them; Kaiser with beta 0). */
inline void fillWindowTable (std::vector<float>& table, int size, int type)
{
    table.assign ((size_t) size, 0.0f);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (
        table.data(), (size_t) size,
        static_cast<juce::dsp::WindowingFunction<float>::WindowingMethod> (juce::jlimit (0, 7, type)), true, 0.0f);
}

/** The analysis channels of count stereo pairs: mid ((l + r) / 2), left, right and sides ((l - r) / 2). */
template <typename Pair>
void splitPairs (const Pair* pairs, int count, float* mid, float* left, float* right, float* sides) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float l = pairs[i].left, r = pairs[i].right;
        mid[i] = (l + r) * 0.5f;
        left[i] = l;
        right[i] = r;
        sides[i] = (l - r) * 0.5f;
    }
}

/** Channel button captions: stereo, left, right, mid, sides. */
inline const LanguageTextArray channelTexts[5] = {
    { "STEREO", "СТЕРЕО", "ステレオ", "ESTÉREO", "STEREO", "ESTÉREO", "STÉRÉO" },
    { "L", "Л", "左", "E", "L", "I", "G" },
    { "R", "П", "右", "D", "R", "D", "D" },
    { "MID", "СРЕДН", "ミッド", "MEIO", "MITTE", "MEDIO", "MID" },
    { "SIDES", "СТОРОН", "サイド", "LADOS", "SEITEN", "LADOS", "CÔTÉS" },
};
} // namespace SpectrumChoices
