/*
 * Keeps a window's content within size limits and, where one is set, a range of width-to-height
 * ratios. setLimits stores the limits for the content and gives the base class the same limits
 * with the decoration added. While the window is resized, checkBounds lets the base class work
 * first, takes the decoration off, has constrainSize correct the content and puts the decoration
 * back. The two static size functions need no window and take the limits as an argument.
 */
#include "standalone/WindowSizeConstrainer.h"

#include <cmath>
#include <optional>

namespace
{
// Ratios are compared with this much room, so that a size exactly at a limit (2400 x 1000 at 2.4) counts as
// inside it whatever the rounding of the division.
constexpr double aspectTolerance = 1.0e-9;

struct Span
{
    int low, high;
};

std::optional<Span> intersect (Span a, int low, int high)
{
    const Span both { juce::jmax (a.low, low), juce::jmin (a.high, high) };
    // An empty result can also come from rounding: at a fixed ratio of 1.5, a width of 1000 needs
    // a height of 666.67, which gives low 667 and high 666. constrainSize then tries the other
    // side.
    if (both.low > both.high)
        return {};
    return both;
}

/** The heights that give a width a ratio inside the range, within the height limits. */
std::optional<Span> heightsFor (const WindowSizeConstrainer::Limits& limits, int width)
{
    // The widest ratio gives the lowest height and the narrowest the highest. Without the
    // tolerance, a quotient a rounding error above 1000 would be rounded up to 1001.
    const Span forRatio { (int) std::ceil (width / limits.maxAspect - aspectTolerance),
                          (int) std::floor (width / limits.minAspect + aspectTolerance) };
    return intersect (forRatio, limits.minHeight, limits.maxHeight);
}

/** The widths that give a height a ratio inside the range, within the width limits. */
std::optional<Span> widthsFor (const WindowSizeConstrainer::Limits& limits, int height)
{
    const Span forRatio { (int) std::ceil (height * limits.minAspect - aspectTolerance),
                          (int) std::floor (height * limits.maxAspect + aspectTolerance) };
    return intersect (forRatio, limits.minWidth, limits.maxWidth);
}

bool isRatioInRange (const WindowSizeConstrainer::Limits& limits, juce::Point<int> size)
{
    if (! limits.hasAspectRange())
        return true;
    if (size.y <= 0)
        return false;
    const auto ratio = (double) size.x / (double) size.y;
    return ratio >= limits.minAspect - aspectTolerance && ratio <= limits.maxAspect + aspectTolerance;
}

int clampInto (Span span, int value) { return juce::jlimit (span.low, span.high, value); }
} // namespace

bool WindowSizeConstrainer::Limits::operator== (const Limits& other) const noexcept
{
    return minWidth == other.minWidth && minHeight == other.minHeight && maxWidth == other.maxWidth &&
           maxHeight == other.maxHeight && minAspect == other.minAspect && maxAspect == other.maxAspect;
}

juce::Point<int> WindowSizeConstrainer::constrainSize (const Limits& limits, juce::Point<int> size, Yield yield)
{
    // jlimit needs its lower bound not to exceed the upper one; should a maximum lie below the
    // minimum, the minimum wins.
    size.x = juce::jlimit (limits.minWidth, juce::jmax (limits.minWidth, limits.maxWidth), size.x);
    size.y = juce::jlimit (limits.minHeight, juce::jmax (limits.minHeight, limits.maxHeight), size.y);
    if (isRatioInRange (limits, size))
        return size;

    const auto moveHeight = [&]
    {
        if (const auto heights = heightsFor (limits, size.x))
        {
            size.y = clampInto (*heights, size.y);
            return true;
        }
        return false;
    };
    const auto moveWidth = [&]
    {
        if (const auto widths = widthsFor (limits, size.y))
        {
            size.x = clampInto (*widths, size.x);
            return true;
        }
        return false;
    };

    // For ratios 1.5 to 2.4 and wide enough limits, 2400 x 900 becomes 2400 x 1000 when the height
    // yields and 2160 x 900 when the width does. The other side moves only if the yielding one
    // finds no fitting value.
    if (yield == Yield::height ? (moveHeight() || moveWidth()) : (moveWidth() || moveHeight()))
        return size;

    // Neither side alone reaches the range: the yielding side goes to its limit nearest the range, and the
    // other follows it there when it can.
    const auto tooWide = (double) size.x / (double) size.y > limits.maxAspect;
    // Take widths 900 to 2000, heights 400 to 800 and ratios 1.5 to 2: 2000 x 400 would need a
    // height of at least 1000 or a width of at most 800. With the height yielding it goes to 800,
    // and the width follows to 1600.
    if (yield == Yield::height)
    {
        size.y = tooWide ? limits.maxHeight : limits.minHeight;
        moveWidth();
    }
    else
    {
        size.x = tooWide ? limits.minWidth : limits.maxWidth;
        moveHeight();
    }
    return size;
}

bool WindowSizeConstrainer::isWithinLimits (const Limits& limits, juce::Point<int> size)
{
    return size.x >= limits.minWidth && size.x <= limits.maxWidth && size.y >= limits.minHeight &&
           size.y <= limits.maxHeight && isRatioInRange (limits, size);
}

void WindowSizeConstrainer::setLimits (const Limits& contentLimits, juce::BorderSize<int> decorationAroundContent)
{
    limits = contentLimits;
    decoration = decorationAroundContent;

    const auto across = decoration.getLeftAndRight(), down = decoration.getTopAndBottom();
    // The base class compares whole window bounds, so its limits include the decoration, while the
    // ratio applies to the content alone.
    setSizeLimits (limits.minWidth + across, limits.minHeight + down, limits.maxWidth + across,
                   limits.maxHeight + down);
}

void WindowSizeConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                         const juce::Rectangle<int>& limitsOfScreen, bool isStretchingTop,
                                         bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limitsOfScreen, isStretchingTop,
                                                   isStretchingLeft, isStretchingBottom, isStretchingRight);
    if (! limits.hasAspectRange() || bounds.isEmpty())
        return;

    const auto content = decoration.subtractedFrom (bounds);
    const auto stretchingAcross = isStretchingLeft || isStretchingRight;
    const auto stretchingDown = isStretchingTop || isStretchingBottom;
    // Dragging only a side edge lets the width stop at the ratio limit, so the height stays if it
    // can. Top, bottom and corner drags, and changes without a dragged edge, adjust the height
    // first.
    const auto yield = stretchingAcross && ! stretchingDown ? Yield::width : Yield::height;
    const auto size = constrainSize (limits, { content.getWidth(), content.getHeight() }, yield);
    if (size == juce::Point<int> (content.getWidth(), content.getHeight()))
        return;

    const auto width = size.x + decoration.getLeftAndRight(), height = size.y + decoration.getTopAndBottom();
    // The edge opposite the dragged one stays in place; changing only the width here would move
    // the right edge during a drag on the left.
    if (isStretchingLeft)
        bounds.setLeft (bounds.getRight() - width);
    else
        bounds.setWidth (width);
    if (isStretchingTop)
        bounds.setTop (bounds.getBottom() - height);
    else
        bounds.setHeight (height);
}
