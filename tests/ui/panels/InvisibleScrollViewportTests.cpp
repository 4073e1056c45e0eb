#include "ui/panels/InvisibleScrollViewport.h"

#include <gtest/gtest.h>

TEST (ForceVolumeSliderProperty, MissingReadsFalse)
{
    struct TreeProcessor : juce::AudioProcessor
    {
        TreeProcessor() : state (*this, nullptr, "PARAMETERS", {}) {}
        const juce::String getName() const override { return {}; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
        juce::AudioProcessorValueTreeState state;
    } tree;
    EXPECT_FALSE (isVolumeSliderForced (tree.state));
    setVolumeSliderForced (tree.state, true);
    EXPECT_TRUE (isVolumeSliderForced (tree.state));
    EXPECT_TRUE ((bool) tree.state.state.getProperty ("force_volume_slider"));
    setVolumeSliderForced (tree.state, false);
    EXPECT_FALSE (isVolumeSliderForced (tree.state));
}

TEST (InvisibleScrollViewport, ScrollsVerticallyWithoutVisibleBars)
{
    juce::Viewport viewport;
    juce::Component content;
    content.setSize (100, 1000);
    viewport.setViewedComponent (&content, false);
    viewport.setBounds (0, 0, 100, 200);
    viewport.setScrollBarThickness (3);

    configureInvisibleScrollViewport (viewport);
    configureInvisibleScrollViewport (viewport);

    EXPECT_FALSE (viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (viewport.isHorizontalScrollBarShown());
    EXPECT_TRUE (viewport.canScrollVertically());
    EXPECT_EQ (viewport.getScrollBarThickness(), viewport.getLookAndFeel().getDefaultScrollbarWidth());
    for (auto* bar : { &viewport.getVerticalScrollBar(), &viewport.getHorizontalScrollBar() })
    {
        EXPECT_FALSE (bar->isVisible());
        EXPECT_TRUE (bar->autoHides());
        bool self = true, children = true;
        bar->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        EXPECT_EQ (bar->findColour (juce::ScrollBar::thumbColourId), juce::Colour (0x00000000));
        EXPECT_EQ (bar->findColour (juce::ScrollBar::trackColourId), juce::Colour (0x00000000));
        EXPECT_EQ (bar->findColour (juce::ScrollBar::backgroundColourId), juce::Colour (0x00000000));
    }
    viewport.setViewPosition (0, 300);
    EXPECT_EQ (viewport.getViewPositionY(), 300);
}
