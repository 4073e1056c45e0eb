#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/**
    Image draws through the framework's Graphics calls. A picture kept at the display's pixel size lands on whole
    pixels, which the framework copies unscaled; the blits draw only there and say so. Message thread only.
*/
namespace FrameBlit
{
/** Tests: while false, blit and blitTransformed draw nothing and decline, so callers draw their own way. */
inline bool enabled = true;

/** For each row of an image, the columns outside which every pixel is 0 (an empty range: the whole row is). */
using RowSpans = std::vector<juce::Range<int>>;

/** The image's row spans, taken as whole rows: the draws no longer skip clear pixels, so none are looked for. */
RowSpans findRowSpans (const juce::Image& image);

/** As g.drawImageAt (image, x, y). */
void drawAt (juce::Graphics& g, const juce::Image& image, int x, int y);

/** As g.drawImage (image, area), the image stretched to fit the area. */
void draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);

/** As g.drawImage (image, dx, dy, dw, dh, sx, sy, sw, sh). */
void drawSection (juce::Graphics& g, const juce::Image& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                  int sh);

/** As g.drawImageTransformed (image, transform). */
void drawTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

/** Draws the image's pixels within source, transform mapping the top-left of the part of source within the image
    to user space, where they land one to one on whole display pixels (so that parts drawn apart join without a
    seam). False, having drawn nothing, anywhere else, for an invalid image or while `enabled` is false. */
bool blit (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
           const juce::AffineTransform& transform);

/** Draws what g.drawImageTransformed (image, transform) draws, limited to the image's pixels in `area` (all of
    them when none is given), where blit draws. The spans are accepted for the callers that keep them and not
    needed. False, having drawn nothing, where blit declines. */
bool blitTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform,
                      std::optional<juce::Rectangle<int>> area = std::nullopt, const RowSpans* spans = nullptr);

/**
    A picture kept at the display's pixel size whose rows between two edges are opaque (a rounded card's straight
    middle, say): those rows are kept again without alpha, which the framework copies instead of blending.
*/
class OpaqueMiddlePicture
{
public:
    /** Keeps the picture; rows [opaqueTop, opaqueBottom) of it must be opaque (a pixel some levels short of it
        comes out as many levels darker). */
    void set (const juce::Image& picture, int opaqueTop, int opaqueBottom);
    void clear() { *this = {}; }
    const juce::Image& getPicture() const noexcept { return picture; }

    /** As g.drawImage (picture, area). */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) const;

private:
    juce::Image picture, middle;
    int top = 0, bottom = 0;
};

/** Blends a row of premultiplied pixels over another as PixelARGB::blend does, with the source's opacity scaled by
    extraAlpha / 256 first when extraAlpha (1 to 256) is below 256. */
void blendRow (juce::PixelARGB* dest, const juce::PixelARGB* source, int width, juce::uint32 extraAlpha) noexcept;
} // namespace FrameBlit
