/*
 * Provides two meters, one for the correlation of left and right and one for their balance, and
 * the easing both use. Pushed pairs update running sums over a ring of recent products; update()
 * turns the sums into a target, eases the shown value towards it and asks for a repaint of the
 * marker's old and new places, and paint() draws the shown value. These steps share plain members
 * without a lock, so pushing, updating and painting need to happen on one thread.
 */
#include "ui/views/SharedMetering.h"

#include "ui/foundation/ThemeColours.h"

#include <cmath>

namespace SharedMetering
{
namespace
{
constexpr float scaleLabelHeight = 12.0f;
constexpr int scaleLabelX = 15;

// One NaN or infinity would spoil a running sum, and subtracting it again later would not bring
// the sum back.
float finiteOrZero (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

double nowMs (const std::function<double()>& clock)
{
    return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes();
}

/** Elapsed time since the previous update (16 ms for the first), limited to [1, 100] ms. */
double stepElapsed (double& lastUpdateMs, const std::function<double()>& clock)
{
    const auto now = nowMs (clock);
    // A stored time of 0 stands for "no update yet", so a replacement clock that starts at 0 gets
    // the 16 ms step twice.
    const auto elapsed = lastUpdateMs > 0.0 ? now - lastUpdateMs : 16.0;
    lastUpdateMs = now;
    return juce::jlimit (1.0, 100.0, elapsed);
}

template <size_t N>
double sumOf (const std::array<float, N>& values) noexcept
{
    double sum = 0.0;
    for (auto v : values)
        sum += (double) v;
    return sum;
}
} // namespace

// For a shown 0, a target of 0.25, 16 ms and the correlation meter's constants (28, 260, 0.5), the
// speed is 0.5 and the time constant 144 ms. The value then moves by about 10.5 % of the gap, to
// 0.026. The fraction stays below 1, so the target is not overshot.
float smoothTowards (float current, float target, double elapsedMs, float fastMs, float slowMs,
                     float fullSpeedDifference)
{
    const auto difference = target - current;
    // Ends the approach; otherwise the value would creep on in ever smaller steps, each causing a
    // repaint.
    if (std::abs (difference) < 0.0001f)
        return target;

    const auto speed = juce::jlimit (0.0f, 1.0f, std::abs (difference) / std::max (fullSpeedDifference, 0.000001f));
    const auto timeConstant = std::max (slowMs + (fastMs - slowMs) * speed, 1.0f);
    return current + (1.0f - std::exp (-(float) elapsedMs / timeConstant)) * difference;
}

//==============================================================================
PolarityLineDisplay::PolarityLineDisplay() { setSize (40, 200); }

void PolarityLineDisplay::pushSamples (const StereoSample* pairs, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        pushSample (pairs[i].left, pairs[i].right);
}

void PolarityLineDisplay::pushSample (float left, float right) noexcept
{
    left = finiteOrZero (left);
    right = finiteOrZero (right);
    const float lr = left * right, ll = left * left, rr = right * right;

    // The slot at writeIndex holds the product from 512 pairs ago, or 0 during the first lap.
    // Adding the difference swaps it for the new one without summing the window again, so this
    // must happen before the slots are overwritten.
    sumLR += (double) (lr - productLR[(size_t) writeIndex]);
    sumLL += (double) (ll - productLL[(size_t) writeIndex]);
    sumRR += (double) (rr - productRR[(size_t) writeIndex]);
    productLR[(size_t) writeIndex] = lr;
    productLL[(size_t) writeIndex] = ll;
    productRR[(size_t) writeIndex] = rr;
    hasNewSamples = true;

    if (++writeIndex >= windowSize)
    {
        // Once per lap the sums are taken afresh from the arrays, so rounding residue cannot build up.
        writeIndex = 0;
        sumLR = sumOf (productLR);
        sumLL = sumOf (productLL);
        sumRR = sumOf (productRR);
    }
}

// Divides the summed products by the root of both energies, so level does not matter: 512 pairs of
// 0.5 and 0.25 give 64 / sqrt (128 * 32) = 1. Opposite signs give -1, and a silent channel gives
// 0.
float PolarityLineDisplay::computeTarget() const noexcept
{
    // Rounding can leave a sum slightly below zero, and the square root of a negative number would
    // be NaN.
    const auto denominator = std::sqrt (std::max (sumLL, 0.0) * std::max (sumRR, 0.0));
    if (denominator <= 1e-9)
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, (float) (sumLR / denominator));
}

void PolarityLineDisplay::update()
{
    // Without new pairs the marker stays where it is, even short of its target.
    if (! hasNewSamples)
        return;
    const auto target = computeTarget();
    const auto elapsed = stepElapsed (lastUpdateMs, clock);
    const auto previous = displayedCorrelation;
    // Taken before the value changes, since markerArea() follows the shown value and the old place
    // has to be erased.
    const auto previousArea = markerArea();
    displayedCorrelation = smoothTowards (displayedCorrelation, target, elapsed, 28.0f, 260.0f, 0.5f);
    hasNewSamples = false;
    // Only the marker moves: its old and new places are painted again.
    if (displayedCorrelation != previous)
        repaint (previousArea.getUnion (markerArea()));
}

juce::Rectangle<int> PolarityLineDisplay::markerArea() const noexcept
{
    // Must enclose the ellipse drawn in paint(); the margin takes in its soft edges.
    return juce::Rectangle<float> (1.0f, markerY() - 4.0f, 8.0f, 8.0f).getSmallestIntegerContainer().expanded (2);
}

float PolarityLineDisplay::markerY() const noexcept
{
    const auto h = (float) getHeight();
    // At height 200, +1 lands on 2, 0 on 100 and -1 on 198, exactly on the three ticks.
    return h / 2.0f - (h - 4.0f) * 0.5f * displayedCorrelation;
}

std::array<juce::Rectangle<int>, 3> PolarityLineDisplay::scaleLabelBounds() const noexcept
{
    // The end ticks sit 2 pixels from the edges: their texts move inwards rather than being cut.
    const auto w = getWidth(), h = getHeight();
    // Never taller than the display, so the upper limit used below cannot fall under 0.
    const auto boxHeight = juce::jmin (h, (int) scaleLabelHeight);
    const auto x = juce::jmin (w, scaleLabelX);
    const auto box = [&] (float tickY)
    {
        // At height 200 the boxes start at 0, 94 and 188; centred on their ticks, the outer two
        // would start at -4 and 192.
        const auto y = juce::jlimit (0, h - boxHeight, (int) (tickY - scaleLabelHeight / 2.0f));
        return juce::Rectangle<int> (x, y, w - x, boxHeight);
    };
    const auto fh = (float) h;
    return { box (2.0f), box (fh / 2.0f), box (fh - 2.0f) };
}

void PolarityLineDisplay::paint (juce::Graphics& g)
{
    if (getParentComponent() == nullptr)
        return;

    const auto h = (float) getHeight();
    const float top = 2.0f, bottom = h - 2.0f, centre = h / 2.0f;

    g.setColour (ThemeColours::analysisGrid);
    g.drawLine (5.0f, top, 5.0f, bottom);
    for (auto y : { top, centre, bottom })
        g.drawLine (2.0f, y, 8.0f, y);

    g.setColour (ThemeColours::analysisLabel);
    g.setFont (juce::Font (scaleLabelHeight));
    const auto boxes = scaleLabelBounds();
    const char* const texts[] = { "+1", "0", "-1" };
    for (size_t i = 0; i < boxes.size(); ++i)
        g.drawText (texts[i], boxes[i], juce::Justification::left, false);

    g.setColour (ThemeColours::analysisTrace);
    g.fillEllipse (1.0f, markerY() - 4.0f, 8.0f, 8.0f);
}

//==============================================================================
StereoBalanceDisplay::StereoBalanceDisplay() { setSize (200, 30); }

void StereoBalanceDisplay::pushSamples (const StereoSample* pairs, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        pushSample (pairs[i].left, pairs[i].right);
}

void StereoBalanceDisplay::pushSample (float left, float right) noexcept
{
    left = finiteOrZero (left);
    right = finiteOrZero (right);
    const float ll = left * left, rr = right * right;

    // Same exchange of oldest for newest as in the correlation meter, here over 256 pairs and with
    // the energies only.
    sumLL += (double) (ll - energyL[(size_t) writeIndex]);
    sumRR += (double) (rr - energyR[(size_t) writeIndex]);
    energyL[(size_t) writeIndex] = ll;
    energyR[(size_t) writeIndex] = rr;
    hasNewSamples = true;

    if (++writeIndex >= windowSize)
    {
        writeIndex = 0;
        sumLL = sumOf (energyL);
        sumRR = sumOf (energyR);
    }
}

// The sums are not divided by the pair count because it cancels out. 256 pairs of 0.5 left and
// 0.25 right give roots of 8 and 4, so the result is (4 - 8) / 12 = -0.33, towards the left. Near
// silence gives 0, the centre.
float StereoBalanceDisplay::computeTarget() const noexcept
{
    const auto rmsL = std::sqrt (std::max (sumLL, 0.0));
    const auto rmsR = std::sqrt (std::max (sumRR, 0.0));
    if (rmsL + rmsR <= 1e-6)
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, (float) ((rmsR - rmsL) / (rmsR + rmsL)));
}

void StereoBalanceDisplay::update()
{
    if (! hasNewSamples)
        return;
    const auto target = computeTarget();
    const auto elapsed = stepElapsed (lastUpdateMs, clock);
    const auto previous = displayedBalance;
    const auto previousArea = markerArea();
    // Shorter time constants and a smaller full-speed difference than the correlation meter, so
    // this marker reacts faster.
    displayedBalance = smoothTowards (displayedBalance, target, elapsed, 18.0f, 210.0f, 0.35f);
    hasNewSamples = false;
    // Only the marker moves: its old and new places are painted again.
    if (displayedBalance != previous)
        repaint (previousArea.getUnion (markerArea()));
}

juce::Rectangle<int> StereoBalanceDisplay::markerArea() const noexcept
{
    const auto x = markerX(), cy = (float) getHeight() * 0.5f;
    return juce::Rectangle<float> (x - 4.0f, cy - 4.0f, 8.0f, 8.0f).getSmallestIntegerContainer().expanded (2);
}

// Uses the same line as paint(), 90 % of the width; change both together. At width 200, -1 lands
// on 10, 0 on 100 and +1 on 190.
float StereoBalanceDisplay::markerX() const noexcept
{
    const auto w = (float) getWidth();
    const auto lineWidth = w * 0.9f;
    const auto mid = (w - lineWidth) * 0.5f + lineWidth * 0.5f;
    return mid + lineWidth * displayedBalance * 0.5f;
}

void StereoBalanceDisplay::paint (juce::Graphics& g)
{
    if (getParentComponent() == nullptr)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto lineWidth = w * 0.9f;
    const auto left = (w - lineWidth) * 0.5f;
    const auto cy = h * 0.5f;
    const auto mid = left + lineWidth * 0.5f;

    g.setColour (ThemeColours::analysisGrid);
    g.drawLine (left, cy, left + lineWidth, cy);
    g.drawLine (mid, cy - 5.0f, mid, cy + 5.0f);

    g.setColour (ThemeColours::analysisLabel);
    g.setFont (juce::Font (12.0f));
    g.drawText ("L", (int) left, (int) (cy + 2.0f), 20, 12, juce::Justification::centredLeft, true);
    g.drawText ("R", (int) (left + lineWidth - 20.0f), (int) (cy + 2.0f), 20, 12, juce::Justification::centredRight,
                true);

    // At the centre no marker is drawn, only the tick. The repaint from update() still covers its
    // last place, so it disappears properly.
    if (std::abs (displayedBalance) > 0.001f)
    {
        g.setColour (ThemeColours::analysisTrace);
        const auto x = markerX();
        g.fillEllipse (x - 4.0f, cy - 4.0f, 8.0f, 8.0f);
    }
}
} // namespace SharedMetering
