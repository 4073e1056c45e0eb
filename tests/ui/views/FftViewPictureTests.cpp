// The spectrogram, spectrum and waveform views painted from fixed input at 1x and 2x display scale, against
// reference pictures: a change to how they draw must leave what they show as it was.
#include "support/ReferencePicture.h"
#include "support/TestSupport.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/views/FFTComponent.h"
#include "ui/views/SpectrogramComponent.h"
#include "ui/views/WaveformComponent.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace fftviewpictures
{
/** Two tones with a slow swell and a little seeded noise, one pair at a time. */
class TestSignal
{
public:
    std::pair<float, float> next()
    {
        const double i = (double) index++;
        const double swell = 0.5 + 0.5 * std::sin (i / 9000.0);
        const auto noise = 0.02f * (random.nextFloat() - 0.5f);
        const auto l = (float) (0.4 * std::sin (0.031 * i) + 0.2 * swell * std::sin (0.77 * i)) + noise;
        return { l, 0.7f * l - noise };
    }

private:
    juce::Random random { 20240611 };
    int index = 0;
};

template <typename View>
void feed (View& view, int pairs)
{
    TestSignal signal;
    for (int i = 0; i < pairs; ++i)
    {
        const auto [l, r] = signal.next();
        view.pushSample (l, r);
    }
}

/** Paints the component and its children over black into an image scale times its size. */
juce::Image paintAtScale (juce::Component& view, int scale)
{
    juce::Image image (juce::Image::ARGB, view.getWidth() * scale, view.getHeight() * scale, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    view.paintEntireComponent (g, true);
    return image;
}

struct Holder : juce::Component
{
};

struct PictureCase
{
    const char* name;
    int width, height, scale;
    std::function<juce::Image (int width, int height, int scale)> paint;
    const char* variant = ""; // tells cases against the same reference apart
};

juce::Image paintSpectrogram (int width, int height, int scale, bool large)
{
    SpectrogramComponent view;
    view.setSize (width, height);
    view.sampleRate = 48000.0;
    if (large)
    {
        view.setHistoryRows (540);
        view.setSliceCount (360);
        view.setProjection3D (true);
    }
    feed (view, 768 * (large ? 560 : 380));
    auto first = paintAtScale (view, scale);
    juce::ignoreUnused (first); // the second paint reuses the caches the first one filled
    return paintAtScale (view, scale);
}

/** The spectrum after a second of the signal with the channels on, over the range (20 dB steps). */
juce::Image paintSpectrumWith (int width, int height, int scale, std::initializer_list<int> channels, int pairs,
                               int rangeId = 5)
{
    FFTComponent view;
    view.setSize (width, height);
    for (int c = 0; c < FFTComponent::numChannels; ++c)
        view.getChannelButton (c).setToggleState (false, juce::dontSendNotification);
    for (auto c : channels)
        view.getChannelButton (c).setToggleState (true, juce::dontSendNotification);
    view.getRangeBox().setSelectedId (rangeId, juce::sendNotificationSync);
    view.setSampleRate (48000);
    feed (view, pairs);
    return paintAtScale (view, scale);
}

juce::Image paintSpectrum (int width, int height, int scale)
{
    return paintSpectrumWith (width, height, scale, { 0, 1, 2, 3, 4 }, 48000);
}

/** No input yet: the plot, grid and labels alone. */
juce::Image paintEmptySpectrum (int width, int height, int scale)
{
    return paintSpectrumWith (width, height, scale, { 0, 1, 2, 3, 4 }, 0);
}

/** One channel (its area at full strength) over a 60 dB range. */
juce::Image paintStereoSpectrum (int width, int height, int scale)
{
    return paintSpectrumWith (width, height, scale, { 0 }, 48000, 3);
}

/** The first built-in theme with a light background. */
void useLightTheme()
{
    for (int i = 0; i < Theme::numBuiltInThemes; ++i)
    {
        Theme::ThemeManager::getInstance().setSeeds (Theme::getBuiltInThemeSeeds (i));
        if (ThemeColours::background.getPerceivedBrightness() > 0.5f)
            return;
    }
}

juce::Image paintLightSpectrum (int width, int height, int scale)
{
    useLightTheme();
    return paintSpectrumWith (width, height, scale, { 0, 3, 4 }, 48000);
}

/** The waveform from fixed points; painted once before the last ones arrive when paintedBefore is above 0, so
    the second paint must bring the kept picture up to date. */
juce::Image paintWaveformFrom (int width, int height, int scale, int paintedBefore)
{
    Holder parent;
    WaveformComponent view;
    parent.addAndMakeVisible (view);
    view.setBounds (0, 0, width, height);
    for (auto* button : { &view.inputButton, &view.outputButton, &view.grButton })
        button->setToggleState (true, juce::dontSendNotification);
    view.setVisibleSeconds (60.0);
    const int points = juce::roundToInt (60.0 * view.getPointsPerSecond()) + 10;
    juce::Random random (7);
    for (int i = 0; i < points; ++i)
    {
        if (i == points - paintedBefore)
            juce::ignoreUnused (paintAtScale (view, scale));
        const float v = -12.0f + 8.0f * std::sin ((float) i * 0.05f) + random.nextFloat();
        view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 4.0f));
    }
    view.updatePeakMarkers();
    return paintAtScale (view, scale);
}

juce::Image paintWaveform (int width, int height, int scale) { return paintWaveformFrom (width, height, scale, 0); }

juce::Image paintWaveformAfterNewPoints (int width, int height, int scale)
{
    return paintWaveformFrom (width, height, scale, 300);
}

/** The spectrum painted at another size first: its reused layers and picture must show nothing of it. */
juce::Image paintSpectrumAfterResize (int width, int height, int scale)
{
    FFTComponent view;
    view.setSize (width + 137, height + 61);
    for (int c = 0; c < FFTComponent::numChannels; ++c)
        view.getChannelButton (c).setToggleState (true, juce::dontSendNotification);
    view.setSampleRate (48000);
    feed (view, 48000);
    juce::ignoreUnused (paintAtScale (view, scale));
    view.setSize (width, height);
    return paintAtScale (view, scale);
}

class FftViewPictures : public ::testing::TestWithParam<PictureCase>
{
protected:
    void SetUp() override
    {
        Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        testsupport::pumpMessages (10);
    }
};

TEST_P (FftViewPictures, PaintAsTheReference)
{
    const auto& c = GetParam();
    const auto image = c.paint (c.width, c.height, c.scale);
    ASSERT_EQ (image.getWidth(), c.width * c.scale);
    const auto difference = testsupport::compareWithReferencePicture (image, c.name);
    EXPECT_EQ (difference, "") << c.name;
    if (difference.isNotEmpty())
    {
        // The reference and the new picture side by side, to look at.
        const auto reference = juce::ImageFileFormat::loadFrom (juce::File (testpaths::supportDataDir)
                                                                    .getChildFile ("reference-pictures")
                                                                    .getChildFile (c.name + juce::String (".png")));
        juce::Image both (juce::Image::ARGB, image.getWidth() * 2, image.getHeight(), true);
        juce::Graphics g (both);
        g.drawImageAt (reference, 0, 0);
        g.drawImageAt (image, image.getWidth(), 0);
        widgettest::saveScreenshotIn ("fft-views", both, juce::String (c.name) + c.variant + "-reference-and-new");
    }
}

const auto large = [] (int w, int h, int s) { return paintSpectrogram (w, h, s, true); };
const auto small = [] (int w, int h, int s) { return paintSpectrogram (w, h, s, false); };

INSTANTIATE_TEST_SUITE_P (
    Views, FftViewPictures,
    ::testing::Values (PictureCase { "spectrogram-3d-900x560", 900, 560, 1, large },
                       PictureCase { "spectrogram-3d-450x280-2x", 450, 280, 2, large },
                       PictureCase { "spectrogram-defaults-340x250", 340, 250, 1, small },
                       PictureCase { "spectrum-1200x600", 1200, 600, 1, paintSpectrum },
                       PictureCase { "spectrum-600x300-2x", 600, 300, 2, paintSpectrum },
                       PictureCase { "spectrum-empty-600x300", 600, 300, 1, paintEmptySpectrum },
                       PictureCase { "spectrum-empty-600x300-2x", 600, 300, 2, paintEmptySpectrum },
                       PictureCase { "spectrum-stereo-60db-600x300", 600, 300, 1, paintStereoSpectrum },
                       PictureCase { "spectrum-stereo-60db-600x300-2x", 600, 300, 2, paintStereoSpectrum },
                       PictureCase { "spectrum-light-600x300", 600, 300, 1, paintLightSpectrum },
                       PictureCase { "spectrum-light-600x300-2x", 600, 300, 2, paintLightSpectrum },
                       PictureCase { "spectrum-1200x600", 1200, 600, 1, paintSpectrumAfterResize, "-resized" },
                       PictureCase { "spectrum-600x300-2x", 600, 300, 2, paintSpectrumAfterResize, "-resized" },
                       PictureCase { "waveform-1200x600", 1200, 600, 1, paintWaveform },
                       PictureCase { "waveform-600x300-2x", 600, 300, 2, paintWaveform },
                       PictureCase { "waveform-1200x600", 1200, 600, 1, paintWaveformAfterNewPoints, "-new-points" },
                       PictureCase { "waveform-600x300-2x", 600, 300, 2, paintWaveformAfterNewPoints, "-new-points" }),
    [] (const auto& info)
    {
        auto name = (juce::String (info.param.name) + info.param.variant).replaceCharacter ('-', '_');
        return name.toStdString();
    });
} // namespace fftviewpictures
