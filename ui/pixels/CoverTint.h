#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <vector>

namespace pixels
{
/** A linear gradient as a table of premultiplied colours along it, sampled at whole pixel positions as the
    framework's gradient fills sample theirs. */
struct GradientTable
{
    GradientTable() = default;
    explicit GradientTable (const juce::ColourGradient& linearGradient);

    std::vector<juce::PixelARGB> colours;
    float startX = 0, stepX = 0, stepY = 0; // table position = startX + x * stepX + y * stepY (0..1)
};

/** Writes an area of the target (ARGB): the background's pixel (ARGB, the target's size) with the gradient's colour
    over it at the cover's alpha (SingleChannel, the target's size). Message thread. */
void tintThroughCover (const juce::Image& background, const juce::Image& cover, const GradientTable& gradient,
                       juce::Image& target, juce::Rectangle<int> area);

/** As tintThroughCover, with the first colour through the first cover, then the second colour over that through the
    second cover (both SingleChannel); the colours are opaque. */
void tintThroughTwoCovers (const juce::Image& background, const juce::Image& firstCover, juce::PixelARGB firstColour,
                           const juce::Image& secondCover, juce::PixelARGB secondColour, juce::Image& target,
                           juce::Rectangle<int> area);

namespace detail
{
inline std::atomic<bool> plainTintLoops { false };
}

/** Whether the cover tints take their SSE2 branch: where the build has SSE2, unless a ScopedPlainTintLoops lives. */
inline bool tintsTakeSse2() noexcept
{
#if defined(__SSE2__)
    return ! detail::plainTintLoops.load (std::memory_order_relaxed);
#else
    return false;
#endif
}

/** While it lives, the cover tints run their plain loops (given false, their SSE2 branch where the build has one);
    the choice before comes back when it goes. For tests and benchmarks, while no tint runs on another thread. */
class ScopedPlainTintLoops
{
public:
    explicit ScopedPlainTintLoops (bool plain = true) noexcept : previous (detail::plainTintLoops.exchange (plain)) {}
    ~ScopedPlainTintLoops() { detail::plainTintLoops.store (previous); }
    ScopedPlainTintLoops (const ScopedPlainTintLoops&) = delete;
    ScopedPlainTintLoops& operator= (const ScopedPlainTintLoops&) = delete;

private:
    bool previous;
};
} // namespace pixels
