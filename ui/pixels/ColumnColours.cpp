/*
 * Treats a stretch of image as columns of one colour each: one function blends such colours down
 * the columns, the other finds which columns already hold a single colour. Both use one 32-bit
 * premultiplied value per column, indexed from the area's left edge, and walk the pixels row by
 * row.
 */
#include "ui/pixels/ColumnColours.h"

#include "ui/pixels/LayOver.h"
namespace pixels
{
void blendColumnColours (juce::Image& target, juce::Rectangle<int> area, const juce::PixelARGB* colours)
{
    const auto shown = area.getIntersection (target.getBounds());
    if (shown.isEmpty())
        return;
    const auto bytes = (size_t) shown.getWidth() * 4;
    // Keeps colours in step with the clipped area: if it starts at x = -3, the first three are
    // skipped.
    colours += shown.getX() - area.getX();
    // Per byte of a row: its column colour's, and the share of the pixel's own kept (256 minus the colour's alpha).
    std::vector<juce::uint8> adds (bytes);
    // Sixteen bits, since a clear colour keeps 256; an opaque one keeps 1.
    std::vector<juce::uint16> keeps (bytes);
    for (size_t i = 0; i < bytes; ++i)
        adds[i] = reinterpret_cast<const juce::uint8*> (colours + i / 4)[i % 4],
        keeps[i] = (juce::uint16) (256 - colours[i / 4].getAlpha());
    const juce::Image::BitmapData pixels (target, shown.getX(), shown.getY(), shown.getWidth(), shown.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    // Byte by byte, so that each row vectorises.
    for (int y = 0; y < shown.getHeight(); ++y)
        for (auto [line, i] = std::pair (pixels.getLinePointer (y), (size_t) 0); i < bytes; ++i)
            line[i] = blendOver (adds[i], line[i], keeps[i]);
}
void findAlikeColumns (const juce::Image& image, juce::Rectangle<int> area, juce::uint32* tops, juce::uint8* alike)
{
    const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const auto row = [&pixels] (int y) { return reinterpret_cast<const juce::uint32*> (pixels.getLinePointer (y)); };
    // Reads row 0 unconditionally, so the area needs at least one row.
    for (int i = 0; i < area.getWidth(); ++i)
        tops[i] = row (0)[i], alike[i] = 1;
    // The AND makes a mismatch stick: a later matching row can't set the flag back to 1.
    for (int y = 1; y < area.getHeight(); ++y)
        for (int i = 0; i < area.getWidth(); ++i)
            alike[i] &= (juce::uint8) (row (y)[i] == tops[i]);
}
} // namespace pixels
