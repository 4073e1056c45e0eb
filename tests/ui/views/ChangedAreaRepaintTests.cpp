// The spectrum, spectrogram and waveform views: repainting only the area where their next picture differs
// over the last picture shows the same pixels as painting the whole view, at each scale.
#include "SpectrogramTestSupport.h"
#include "SpectrumWaveformTestSupport.h"
#include "support/RepaintedAreas.h"

#include "ui/views/FFTComponent.h"
#include "ui/views/WaveformComponent.h"

#include <cmath>
#include <functional>
#include <memory>

namespace
{
/** A tone whose level and pitch drift from call to call, so that every frame's curves move. */
void feedDrifting (FFTComponent& view, int pairs, int& position, double gain = 1.0)
{
    for (int i = 0; i < pairs; ++i, ++position)
    {
        const double drift = 1.0 + 0.2 * std::sin ((double) position / 7000.0);
        const float l = spectrogramtest::sine (440.0 * drift, 48000, position, 0.3 * gain) +
                        spectrogramtest::sine (3000, 48000, position, 0.02 * drift * gain);
        const float r = spectrogramtest::sine (444.4, 48000, position, 0.2 * gain);
        view.pushSample (l, r);
    }
}

/** The window's side: what lies under the view where the area is repainted, then the view through the area. */
template <typename View>
void repaintArea (juce::Image& screen, const juce::Image& under, View& view, float scale,
                  const juce::RectangleList<int>& area)
{
    {
        juce::Graphics g (screen);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        g.drawImageTransformed (under, juce::AffineTransform::scale (1.0f / scale));
    }
    juce::Graphics g (screen);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (area);
    view.paint (g);
}

template <typename View>
juce::Image wholePaint (const juce::Image& under, View& view, float scale)
{
    auto image = under.createCopy();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    view.paint (g);
    return image;
}

int pixelsThatDiffer (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

juce::int64 areaOf (const juce::RectangleList<int>& list)
{
    juce::int64 total = 0;
    for (const auto& r : list)
        total += (juce::int64) r.getWidth() * r.getHeight();
    return total;
}
/** Frames over a screen repainted only in each frame's reported area, which must keep showing the whole paint:
    the idle frame reports nothing, the whole frame all of the view, the others some, a few less than half. Given
    checkScreen, each frame's screen and what lies under the view go to it too. */
template <typename View, typename Step, typename Update>
void repaintFrames (View& view, int width, int height, float scale, int frames, int idleFrame, int wholeFrame,
                    Step step, Update update,
                    const std::function<void (const juce::Image& screen, const juce::Image& under)>& checkScreen = {})
{
    const auto under = widgettest::backdropImage (juce::roundToInt ((float) width * scale),
                                                  juce::roundToInt ((float) height * scale), juce::Colour (0xff202830));
    auto screen = wholePaint (under, view, scale);
    const auto whole = (juce::int64) width * height;

    bool somePartial = false;
    for (int frame = 0; frame < frames; ++frame)
    {
        SCOPED_TRACE (frame);
        step (frame);
        const auto area = update();
        if (frame == idleFrame)
            EXPECT_TRUE (area.isEmpty());
        else if (frame == wholeFrame)
            EXPECT_EQ (areaOf (area), whole);
        else
        {
            EXPECT_FALSE (area.isEmpty());
            somePartial = somePartial || areaOf (area) < whole / 2;
        }
        repaintArea (screen, under, view, scale, area);
        EXPECT_EQ (pixelsThatDiffer (screen, wholePaint (under, view, scale)), 0);
        if (checkScreen)
            checkScreen (screen, under);
    }
    EXPECT_TRUE (somePartial);
}
} // namespace

TEST (SpectrumChangedArea, RepaintingTheReportedAreaShowsTheWholePicture)
{
    // The screen must also show what a new view given the same input draws whole: the last curves' rows are drawn
    // again as well as the new ones'. With jumps the level leaps between loud and near silence from frame to frame
    // (the curves cross most of the plot's rows, the strokes' shadow and the areas' edges with them), and a curve
    // goes at frame 8.
    struct Case
    {
        int width, height;
        float scale;
        std::vector<int> channels;
        bool jumps = false;
    };
    const Case cases[] = { { 340, 250, 1.0f, { 3, 4 } },          { 738, 270, 1.0f, { 3, 4 } },
                           { 738, 270, 2.0f, { 3, 4 } },          { 500, 300, 1.0f, { 0 } },
                           { 500, 300, 2.0f, { 0, 1, 2, 3, 4 } }, { 420, 260, 1.0f, { 1, 2 } },
                           { 500, 300, 1.0f, { 0, 1, 3 }, true }, { 900, 300, 2.0f, { 0, 1, 2, 3, 4 }, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " at " + juce::String (c.scale) +
                      (c.jumps ? ", jumps" : ""));
        // Every change to the view is kept, so that a new view can be given the same ones and painted whole.
        std::vector<std::function<void (FFTComponent&)>> changes;
        const auto change = [&changes] (FFTComponent& view, std::function<void (FFTComponent&)> next)
        {
            next (view);
            changes.push_back (std::move (next));
        };
        const auto newView = [&c]
        {
            auto view = std::make_unique<FFTComponent>();
            view->setSize (c.width, c.height);
            view->setSampleRate (48000);
            for (int channel = 0; channel < FFTComponent::numChannels; ++channel)
                view->getChannelButton (channel).setToggleState (false, juce::dontSendNotification);
            for (auto channel : c.channels)
                view->getChannelButton (channel).setToggleState (true, juce::dontSendNotification);
            return view;
        };

        auto view = newView();
        int position = 0;
        const auto feedView = [&] (int pairs, double gain)
        {
            const int from = position;
            change (*view,
                    [pairs, gain, from] (FFTComponent& v)
                    {
                        int at = from;
                        feedDrifting (v, pairs, at, gain);
                    });
            position += pairs;
        };
        feedView (12000, 1.0);
        repaintFrames (
            *view, c.width, c.height, c.scale, 10, 4, 6,
            [&] (int frame)
            {
                if (frame == 6) // the floor moves: all of it
                    change (*view,
                            [] (FFTComponent& v) { v.getRangeBox().setSelectedId (3, juce::sendNotificationSync); });
                if (c.jumps && frame == 8)
                    change (*view, [&c] (FFTComponent& v)
                            { v.getChannelButton (c.channels[1]).setToggleState (false, juce::dontSendNotification); });
                if (frame != 4)
                    feedView (1536 + 700 * (frame % 3), c.jumps && frame % 2 == 1 ? 0.001 : 1.0);
            },
            [&]
            {
                view->updateFrame (c.scale);
                return testsupport::repaintedAreas (view->getChangedAreas().getRepainted());
            },
            [&] (const juce::Image& screen, const juce::Image& under)
            {
                // The picture drawn again where it changed shows what one drawn whole shows.
                auto fresh = newView();
                for (const auto& next : changes)
                    next (*fresh);
                EXPECT_EQ (pixelsThatDiffer (screen, wholePaint (under, *fresh, c.scale)), 0);
            });
    }
}

TEST (SpectrumChangedArea, APaintThatFindsNewLevelsDrawsThemAsAFrameDrawnBeforeIt)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        FFTComponent ahead, inPaint;
        int positionAhead = 0, positionInPaint = 0;
        for (auto* view : { &ahead, &inPaint })
        {
            view->setSize (600, 280);
            view->setSampleRate (48000);
        }
        const auto under = widgettest::backdropImage (juce::roundToInt (600 * scale), juce::roundToInt (280 * scale));
        for (int frame = 0; frame < 5; ++frame)
        {
            feedDrifting (ahead, 4000, positionAhead);
            feedDrifting (inPaint, 4000, positionInPaint);
            ahead.updateFrame (scale);
            EXPECT_EQ (pixelsThatDiffer (wholePaint (under, ahead, scale), wholePaint (under, inPaint, scale)), 0);
        }
    }
}

TEST (SpectrogramChangedArea, RepaintingTheReportedAreaShowsTheWholePicture)
{
    struct Case
    {
        int width, height;
        float scale;
        bool use3D;
        float yaw;
    };
    const Case cases[] = { { 410, 264, 1.0f, true, -60.0f },
                           { 410, 264, 2.0f, true, -60.0f },
                           { 700, 420, 1.0f, true, -30.0f },
                           { 600, 300, 1.0f, false, -60.0f },
                           { 600, 300, 2.0f, false, -20.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " at " + juce::String (c.scale) +
                      (c.use3D ? " 3D" : " 2D"));
        SpectrogramComponent view;
        view.sampleRate = 48000.0;
        view.setSize (c.width, c.height);
        view.setProjection3D (c.use3D);
        view.setViewAngles (c.yaw, 25.0f, 0.0f, 320.0f);
        const auto signal = [] (int i)
        {
            const float tone = spectrogramtest::sine (440, 48000, i, 0.5) +
                               spectrogramtest::sine (5000, 48000, i, 0.2 + 0.2 * std::sin (i / 20000.0));
            return std::pair { tone, 0.6f * tone };
        };
        int position = 0;
        spectrogramtest::feed (view, 6000, signal, position);
        position += 6000;
        repaintFrames (
            view, c.width, c.height, c.scale, 12, 5, 8,
            [&] (int frame)
            {
                if (frame == 8)
                    view.setViewAngles (c.yaw + 10.0f, 25.0f, 0.0f, 320.0f); // the layer changes: all of it
                if (frame != 5)
                {
                    spectrogramtest::feed (view, 2500, signal, position);
                    position += 2500;
                }
            },
            [&]
            {
                view.drawFrame (c.scale);
                juce::RectangleList<int> repainted;
                for (const auto& area : view.getChangedAreas().getRepainted())
                    repainted.add (area);
                return repainted;
            });
    }
}

TEST (WaveformChangedArea, NewPointsChangeThePictureOnlyWhereTheViewSays)
{
    struct Holder : juce::Component
    {
    };
    for (const float scale : { 1.0f, 2.0f, 1.5f })
        for (const auto size : { juce::Point<int> (308, 108), juce::Point<int> (600, 300) })
        {
            SCOPED_TRACE (juce::String (scale) + " " + size.toString());
            Holder parent;
            WaveformComponent view;
            parent.addAndMakeVisible (view);
            view.setBounds (0, 0, size.x, size.y);
            for (auto* button : { &view.inputButton, &view.outputButton, &view.grButton })
                button->setToggleState (true, juce::dontSendNotification);
            view.setVisibleSeconds (10.0);
            juce::Random random (11);
            int point = 0;
            const auto append = [&] (int count)
            {
                for (int i = 0; i < count; ++i, ++point)
                {
                    const float v = -12.0f + 8.0f * std::sin ((float) point * 0.05f) + random.nextFloat();
                    view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 4.0f));
                }
                view.updatePeakMarkers();
            };
            append (400);
            const auto under =
                widgettest::backdropImage (juce::roundToInt ((float) size.x * scale),
                                           juce::roundToInt ((float) size.y * scale), juce::Colour (0xff202830));
            auto screen = wholePaint (under, view, scale);
            const auto plot = view.getPictureChangeArea();
            // The first paint found all of it changed.
            EXPECT_EQ (testsupport::repaintedAreas (view.getChangedAreas().getRepainted()).getBounds(),
                       view.getLocalBounds());
            for (int frame = 0; frame < 12; ++frame)
            {
                SCOPED_TRACE (frame);
                // Between new points: the gain reduction with its 0 dB line above the other traces switched off and
                // on, and a shorter span.
                const bool changed = frame == 4 || frame == 7 || frame == 9;
                if (frame == 4 || frame == 9)
                    view.grButton.setToggleState (frame == 9, juce::dontSendNotification);
                if (frame == 7)
                    view.setVisibleSeconds (7.5);
                append (1 + frame % 3);
                view.repaintChanges();
                const auto area = testsupport::repaintedAreas (view.getChangedAreas().getRepainted());
                EXPECT_TRUE (plot.contains (area.getBounds())) << area.getBounds().toString();
                if (! changed)
                    EXPECT_LT (areaOf (area), (juce::int64) plot.getWidth() * plot.getHeight());
                repaintArea (screen, under, view, scale, area);
                EXPECT_EQ (pixelsThatDiffer (screen, wholePaint (under, view, scale)), 0);
            }
        }
}

namespace
{
/** A window that takes down what the view in it asks to repaint. */
struct RecordingWindow
{
    explicit RecordingWindow (juce::Component& viewToHold) : view (viewToHold)
    {
        window.setBounds (view.getBounds());
        window.setVisible (true);
        window.setCachedComponentImage (recorder);
        window.addAndMakeVisible (view);
    }

    ~RecordingWindow()
    {
        window.removeChildComponent (&view);
        window.setCachedComponentImage (nullptr);
    }

    juce::Component& view;
    juce::Component window;
    testsupport::RepaintRecorder* recorder = new testsupport::RepaintRecorder (window);
};

/** Paints the view through a region of two strips apart whose bounds hold the whole view, then through what that
    paint asked for: together they must show the whole paint of what the view holds now. */
template <typename View>
void expectNoChangeLostBetweenStrips (View& view, RecordingWindow& window, const juce::Image& under,
                                      juce::Image& screen, float scale)
{
    window.recorder->asked.clear();
    juce::RectangleList<int> strips (juce::Rectangle<int> (0, 0, view.getWidth(), 12));
    strips.add (juce::Rectangle<int> (0, view.getHeight() - 12, view.getWidth(), 12));
    repaintArea (screen, under, view, scale, strips);
    const auto asked = testsupport::repaintedAreas (window.recorder->asked);
    EXPECT_TRUE (asked.intersectsRectangle (view.getLocalBounds().reduced (0, 12))) << "a change between the strips";
    repaintArea (screen, under, view, scale, asked);
    EXPECT_EQ (pixelsThatDiffer (screen, wholePaint (under, view, scale)), 0);
}
} // namespace

// Views that find changes in their paint (new data read there) ask for every one again: a paint of the window through
// two strips apart loses none of them.
TEST (ChangedAreaInPaint, APaintThroughStripsApartLosesNoChange)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto under = widgettest::backdropImage (juce::roundToInt (600 * scale), juce::roundToInt (300 * scale),
                                                      juce::Colour (0xff202830));
        {
            SCOPED_TRACE ("spectrogram");
            SpectrogramComponent view;
            view.sampleRate = 48000.0;
            view.setSize (600, 300);
            RecordingWindow window (view);
            const auto signal = [] (int i)
            {
                const float tone =
                    spectrogramtest::sine (440, 48000, i, 0.5) + spectrogramtest::sine (5000, 48000, i, 0.2);
                return std::pair { tone, 0.6f * tone };
            };
            spectrogramtest::feed (view, 6000, signal);
            auto screen = wholePaint (under, view, scale);
            spectrogramtest::feed (view, 2500, signal, 6000);
            expectNoChangeLostBetweenStrips (view, window, under, screen, scale);
        }
        {
            SCOPED_TRACE ("spectrum");
            FFTComponent view;
            view.setSize (600, 300);
            view.setSampleRate (48000);
            for (const auto channel : { 0, 3 })
                view.getChannelButton (channel).setToggleState (true, juce::dontSendNotification);
            RecordingWindow window (view);
            int position = 0;
            feedDrifting (view, 12000, position);
            auto screen = wholePaint (under, view, scale);
            feedDrifting (view, 8000, position); // more than a hop
            expectNoChangeLostBetweenStrips (view, window, under, screen, scale);
        }
        {
            SCOPED_TRACE ("waveform");
            WaveformComponent view;
            view.setBounds (0, 0, 600, 300);
            RecordingWindow window (view);
            view.setVisibleSeconds (10.0);
            for (int point = 0; point < 400; ++point)
                view.appendHistoryPoint (-10.0f + 6.0f * std::sin ((float) point * 0.05f), -12.0f, -1.0f);
            auto screen = wholePaint (under, view, scale);
            for (int point = 0; point < 3; ++point)
                view.appendHistoryPoint (-2.0f, -3.0f, -1.0f);
            view.updatePeakMarkers();
            expectNoChangeLostBetweenStrips (view, window, under, screen, scale);
        }
    }
}
