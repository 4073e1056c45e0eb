#include "ui/views/StereoFieldFrame.h"

#include "ui/pixels/LayOver.h"
#include "ui/views/StereoFieldImages.h"

#include <algorithm>
#include <utility>

void StereoFieldFrame::setLayers (const juce::Image& backdrop, const juce::Image& overlay, const juce::Path& shape,
                                  const juce::AffineTransform& toPixels)
{
    jassert (overlay.getBounds() == backdrop.getBounds());
    juce::Image shapeMask (juce::Image::SingleChannel, backdrop.getWidth(), backdrop.getHeight(), true);
    {
        juce::Graphics g (shapeMask);
        g.setColour (juce::Colours::white);
        g.fillPath (shape, toPixels);
    }
    pixels.setLayers (backdrop, overlay, shapeMask);

    // Dots may light pixels inside the shape where the layers are clear.
    auto reach = pixels.getFrame().createCopy();
    {
        juce::Graphics g (reach);
        g.setColour (juce::Colours::black);
        g.drawImageAt (shapeMask, 0, 0, true);
    }
    bands = StereoFieldImages::findBands (reach);
    numLayers = 0;
}

void StereoFieldFrame::begin() { numLayers = 0; }

void StereoFieldFrame::addDots (const pixels::DotSprites& dots, juce::Colour colour)
{
    if (! hasLayers() || numLayers >= (int) layers.size())
        return;
    const auto& lit = dots.getLit();
    layers[(size_t) numLayers++] = { lit.data(), dots.getLitCoverages().data(), lit.size(), colour };
}

void StereoFieldFrame::finish()
{
    pixels.compose (layers.data(), numLayers);
    numLayers = 0;
}

void StereoFieldFrame::draw (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    if (hasLayers() && ! bounds.isEmpty())
        StereoFieldImages::drawInBands (g, pixels.getFrame(), bounds, bands);
}

void StereoFieldFrame::layOver (juce::Image& dest, const juce::Image& under, bool whole) const
{
    if (! hasLayers())
        return;
    if (whole)
        pixels::layOverOpaque (dest, under, pixels.getFrame(), { pixels.getFrame().getBounds() });
    else
        pixels.layWritesOver (dest, under);
}

std::vector<juce::Rectangle<int>> StereoFieldFrame::changedBoxes (int rowsPerBand, int columnsPerStrip,
                                                                  int maxBoxes) const
{
    std::vector<juce::Rectangle<int>> boxes;
    const auto& writes = pixels.getWrites();
    const auto width = pixels.getFrame().getWidth();
    if (writes.empty() || width <= 0)
        return boxes;
    rowsPerBand = std::max (1, rowsPerBand);
    columnsPerStrip = std::max (1, columnsPerStrip);

    // The writes go by index, so band by band; per band, the box of each strip's writes, runs of them joined.
    std::vector<juce::Rectangle<int>> inStrip ((size_t) ((width + columnsPerStrip - 1) / columnsPerStrip));
    std::vector<size_t> bandStarts;
    for (size_t n = 0; n < writes.size();)
    {
        const auto band = (int) (writes[n] >> 32) / width / rowsPerBand;
        const auto bandEnd = (std::uint64_t) (band + 1) * (std::uint64_t) rowsPerBand * (std::uint64_t) width;
        // A row's writes go left to right: each strip takes the span of them it holds at once.
        int y = -1, rowStart = 0, strip = -1, stripEnd = 0, from = 0, to = 0;
        const auto takeSpan = [&]
        {
            if (strip < 0)
                return;
            auto& box = inStrip[(size_t) strip];
            const juce::Rectangle<int> span (from, y, to - from, 1);
            box = box.isEmpty() ? span : box.getUnion (span);
        };
        for (; n < writes.size() && (writes[n] >> 32) < bandEnd; ++n)
        {
            const auto index = (int) (writes[n] >> 32);
            if (y < 0 || index >= rowStart + width)
            {
                takeSpan();
                strip = -1;
                y = index / width;
                rowStart = y * width;
            }
            const auto x = index - rowStart;
            if (strip < 0 || x >= stripEnd)
            {
                takeSpan();
                strip = x / columnsPerStrip;
                stripEnd = (strip + 1) * columnsPerStrip;
                from = x;
            }
            to = x + 1;
        }
        takeSpan();
        bandStarts.push_back (boxes.size());
        juce::Rectangle<int> run;
        for (auto& box : inStrip)
        {
            if (box.isEmpty() && ! run.isEmpty())
                boxes.push_back (std::exchange (run, {}));
            else if (! box.isEmpty())
                run = run.isEmpty() ? box : run.getUnion (box);
            box = {};
        }
        if (! run.isEmpty())
            boxes.push_back (run);
    }
    if ((int) boxes.size() <= maxBoxes)
        return boxes;

    // Too many: the narrowest gaps between boxes of a band are closed, as many as it takes.
    bandStarts.push_back (boxes.size());
    std::vector<int> gaps;
    for (size_t b = 0; b + 1 < bandStarts.size(); ++b)
        for (auto i = bandStarts[b] + 1; i < bandStarts[b + 1]; ++i)
            gaps.push_back (boxes[i].getX() - boxes[i - 1].getRight());
    const auto closing = std::min (gaps.size(), boxes.size() - (size_t) std::max (0, maxBoxes));
    if (closing == 0)
        return boxes;
    std::nth_element (gaps.begin(), gaps.begin() + (std::ptrdiff_t) closing - 1, gaps.end());
    const auto widest = gaps[closing - 1];
    std::vector<juce::Rectangle<int>> joined;
    for (size_t b = 0; b + 1 < bandStarts.size(); ++b)
        for (auto i = bandStarts[b]; i < bandStarts[b + 1]; ++i)
            if (i > bandStarts[b] && boxes[i].getX() - joined.back().getRight() <= widest)
                joined.back() = joined.back().getUnion (boxes[i]);
            else
                joined.push_back (boxes[i]);
    return joined;
}
