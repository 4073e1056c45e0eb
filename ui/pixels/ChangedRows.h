#pragma once
#include "ui/pixels/LayOver.h"
#include <cstring>

namespace pixels
{
/** Of each run, the rows on which over's columns differ from the previous ones (adjacent rows as one run), found
    row by row across the runs. */
inline std::vector<ChangedColumns> changedRows (const juce::Image& over, const std::vector<ChangedColumns>& runs)
{
    const juce::Image::BitmapData data (over, juce::Image::BitmapData::readOnly);
    std::vector<ChangedColumns> changed;
    std::vector<size_t> open (runs.size(), 0); // per run, 1 + the index of its changed rows ending at the row
    int top = over.getHeight(), bottom = 0;
    for (const auto& r : runs)
        top = std::min (top, r.top), bottom = std::max (bottom, r.bottom);
    for (int y = top; y < bottom; ++y)
        for (size_t i = 0; i < runs.size(); ++i)
            if (const auto& r = runs[i];
                y < r.top || y >= r.bottom ||
                std::memcmp (data.getPixelPointer (r.overX, y), data.getPixelPointer (r.previousX, y),
                             4u * (size_t) r.width) == 0)
                open[i] = 0;
            else if (open[i] != 0)
                changed[open[i] - 1].bottom = y + 1;
            else
                changed.push_back ({ r.x, r.width, r.overX, r.previousX, y, y + 1 }), open[i] = changed.size();
    return changed;
}
} // namespace pixels
