#pragma once

#include "TestPaths.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace testsupport
{
/**
    How far a painted picture may stray from its reference and still count as the same picture to a person
    looking at it at its size.

    - Every pixel within `channelLevels` in each channel: two levels of 255 is below the smallest step of
      brightness a display shows a viewer, and absorbs rounding that differs between instruction sets.
    - But a share of at most `outlierShare` of the pixels may differ by up to `outlierLevels`: edge pixels of
      anti-aliased shapes and text whose coverage rounds another way. One pixel in five hundred, scattered along
      edges and off by at most an eighth of the range, cannot be told from the reference at 1:1; a colour or
      gradient gone off over any region larger than that share fails, however slightly it is off.
    Structure (what is drawn where, contrast, labels apart) is the business of the views' own probes.
*/
struct PictureTolerance
{
    int channelLevels = 2;
    double outlierShare = 0.002;
    int outlierLevels = 32;
};

/** The comparison of two pictures of one size: empty when they agree under the tolerance, else what differs. */
inline juce::String compareImages (const juce::Image& image, const juce::Image& reference,
                                   const PictureTolerance& tolerance = {})
{
    if (reference.getBounds() != image.getBounds())
        return "size " + image.getBounds().toString() + " against the reference's " + reference.getBounds().toString();

    int outliers = 0, beyond = 0, worst = 0;
    juce::Point<int> first;
    const juce::Image::BitmapData a (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (reference, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
            const int channels[] = { std::abs ((int) p.getRed() - (int) q.getRed()),
                                     std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                     std::abs ((int) p.getBlue() - (int) q.getBlue()),
                                     std::abs ((int) p.getAlpha() - (int) q.getAlpha()) };
            int d = 0;
            for (const auto c : channels)
                d = juce::jmax (d, c);
            if (d <= tolerance.channelLevels)
                continue;
            if (outliers++ == 0)
                first = { x, y };
            worst = juce::jmax (worst, d);
            if (d > tolerance.outlierLevels)
                ++beyond;
        }

    const auto pixels = (double) image.getWidth() * image.getHeight();
    const auto share = pixels > 0 ? outliers / pixels : 0.0;
    if (beyond == 0 && share <= tolerance.outlierShare)
        return {};
    return juce::String (outliers) + " pixels (" + juce::String (100.0 * share, 3) + " %) differ by more than " +
           juce::String (tolerance.channelLevels) + ", " + juce::String (beyond) + " by more than " +
           juce::String (tolerance.outlierLevels) + " (at most " + juce::String (worst) + "), the first at " +
           first.toString();
}

/** How many pixels of two pictures of one size differ. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++differing;
    return differing;
}

/**
    Compares a painted image with a reference picture checked in under tests/support/data/reference-pictures/,
    painted by the product's own drawing when the reference was recorded, under the tolerance above. With
    ORVALENT_WRITE_REFERENCE_PICTURES=1 in the environment the image is written as the reference instead (and the
    comparison passes). Returns an empty string when the pictures agree, else what differs.
*/
inline juce::String compareWithReferencePicture (const juce::Image& image, const juce::String& name,
                                                 const PictureTolerance& tolerance = {})
{
    const auto folder = juce::File (testpaths::supportDataDir).getChildFile ("reference-pictures");
    const auto file = folder.getChildFile (name + ".png");
    if (const auto* write = std::getenv ("ORVALENT_WRITE_REFERENCE_PICTURES"); write != nullptr && *write == '1')
    {
        folder.createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return {};
    }

    const auto reference = juce::ImageFileFormat::loadFrom (file);
    if (! reference.isValid())
        return "no reference picture " + file.getFullPathName();
    return compareImages (image, reference, tolerance);
}
} // namespace testsupport
