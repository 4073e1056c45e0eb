#include "ui/views/StereoFieldFrame.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
juce::PixelARGB premultiplied (juce::Random& random)
{
    const auto alpha = (juce::uint8) random.nextInt (256);
    return juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                         (juce::uint8) random.nextInt (256), alpha)
        .getPixelARGB();
}
} // namespace

TEST (StereoFieldFrame, ALitPixelIsComposedAsBlendByBlend)
{
    juce::Random random (31);
    const std::array<int, 6> levels { 0, 1, 127, 254, 255, 255 };
    for (int i = 0; i < 200000; ++i)
    {
        std::array<juce::PixelARGB, 4> colours;
        std::array<int, 4> coverages;
        for (size_t j = 0; j < colours.size(); ++j)
        {
            colours[j] = premultiplied (random);
            const auto pick = random.nextInt (4);
            coverages[j] = pick == 0 ? 0 : (pick == 1 ? 255 : random.nextInt (256));
        }
        if (i % 7 == 0)
            colours[0] = juce::Colours::white.getPixelARGB();
        const auto back = premultiplied (random), over = premultiplied (random);
        const auto level = i % 3 == 0 ? levels[(size_t) random.nextInt ((int) levels.size())] : random.nextInt (256);
        const auto count = random.nextInt (5);
        const auto fast = StereoFieldFrame::composeLit (back, over, level, colours.data(), coverages.data(), count);
        const auto slow =
            StereoFieldFrame::composeLitReference (back, over, level, colours.data(), coverages.data(), count);
        ASSERT_EQ (fast.getNativeARGB(), slow.getNativeARGB()) << i;
    }
}
