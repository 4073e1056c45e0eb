#pragma once

#include "TestPaths.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace testsupport
{
/**
    Compares a painted image with a reference picture checked in under tests/support/data/reference-pictures/.
    The reference is painted by the view as it drew before a change to how it draws; afterwards every pixel
    may differ by at most the tolerance in each channel. With ORVALENT_WRITE_REFERENCE_PICTURES=1 in the
    environment the image is written as the reference instead (and the comparison passes).
    Returns an empty string when the pictures agree, else what differs.
*/
inline juce::String compareWithReferencePicture (const juce::Image& image, const juce::String& name, int tolerance = 2)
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
    if (reference.getBounds() != image.getBounds())
        return "size " + image.getBounds().toString() + " against the reference's " + reference.getBounds().toString();

    int differing = 0, worst = 0;
    juce::Point<int> first;
    const juce::Image::BitmapData a (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (reference, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
            const auto d = juce::jmax (
                std::abs ((int) p.getRed() - (int) q.getRed()), std::abs ((int) p.getGreen() - (int) q.getGreen()),
                std::abs ((int) p.getBlue() - (int) q.getBlue()), std::abs ((int) p.getAlpha() - (int) q.getAlpha()));
            if (d > tolerance)
            {
                if (differing++ == 0)
                    first = { x, y };
                worst = juce::jmax (worst, d);
            }
        }
    if (differing == 0)
        return {};
    return juce::String (differing) + " pixels differ by more than " + juce::String (tolerance) + " (at most " +
           juce::String (worst) + "), the first at " + first.toString();
}
} // namespace testsupport
