#pragma once

#include "ui/widgets/SlideTimeline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace slidetest
{
/** A millisecond clock the test moves by hand; the slides read it through clock(). */
struct ManualClock
{
    std::shared_ptr<juce::int64> nowMs = std::make_shared<juce::int64> (100000);

    SlideTimeline::Clock clock() const
    {
        return [now = nowMs] { return *now; };
    }

    void advance (juce::int64 ms) { *nowMs += ms; }
};

/** A parent painted in vertical stripes of two colours, 20 px wide, so a blur shows. */
struct StripedParent : juce::Component
{
    juce::Colour a { 0xff2040e0 }, b { 0xfff0d020 };

    void paint (juce::Graphics& g) override
    {
        for (int x = 0; x < getWidth(); x += 20)
        {
            g.setColour ((x / 20) % 2 == 0 ? a : b);
            g.fillRect (x, 0, 20, getHeight());
        }
    }
};
} // namespace slidetest
