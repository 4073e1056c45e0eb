// The spectrogram's projections and placements painted from fixed input at 1x and 2x display scale, against
// reference pictures: how the view draws may change, what it shows may not.
#include "SpectrogramTestSupport.h"
#include "support/ReferencePicture.h"
#include "support/TestSupport.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"

namespace
{
// Width and height are the component's size; the picture is scale times larger, so 340 x 250 at
// scale 2 gives 680 x 500. The cases below fill the fields by position, so their order matters.
struct PictureCase
{
    const char* name;
    int width, height, scale;
    bool use3D;
    int placement, historyRows, slices;
    float yaw, pitch, roll;
    int rows; // rows of history fed
};

juce::Image paintCase (const PictureCase& c)
{
    SpectrogramComponent view;
    view.sampleRate = 48000.0;
    view.setSize (c.width, c.height);
    view.setHistoryRows (c.historyRows);
    view.setSliceCount (c.slices);
    view.setProjection3D (c.use3D);
    view.setPlacement (c.placement);
    view.setViewAngles (c.yaw, c.pitch, c.roll, 320.0f);
    // With rows at 0 the generator is never called and the view paints its empty state. A count
    // above historyRows, such as 560 into 540, replaces the oldest rows.
    spectrogramtest::feed (view, 768 * c.rows,
                           [] (int i)
                           {
                               using spectrogramtest::sine;
                               const float tone = sine (440, 48000, i, 0.5) +
                                                  sine (5000, 48000, i, 0.2 + 0.2 * std::sin (i / 20000.0));
                               return std::pair { tone, 0.6f * tone };
                           });

    juce::Image image (juce::Image::ARGB, c.width * c.scale, c.height * c.scale, true);
    // Each pass makes a new Graphics, so the scale does not accumulate, and blackens the image so
    // that nothing of the first pass shows through. The returned picture is the second one, drawn
    // from the caches.
    for (int pass = 0; pass < 2; ++pass) // the second paint reuses what the first one cached
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale ((float) c.scale));
        view.paintEntireComponent (g, true);
    }
    return image;
}

class SpectrogramPictures : public ::testing::TestWithParam<PictureCase>
{
protected:
    // Theme and language live in singletons shared by the whole test program, so they are set
    // before each case; otherwise colours and labels could depend on which tests ran earlier. The
    // messages are pumped before the test body creates its view.
    void SetUp() override
    {
        Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        testsupport::pumpMessages (10);
    }
};
} // namespace

TEST_P (SpectrogramPictures, PaintAsTheReference)
{
    const auto& c = GetParam();
    const auto image = paintCase (c);
    // Saved before the comparison, so the picture is there to look at when the comparison fails.
    spectrogramtest::saveScreenshot (image, juce::String ("picture-") + c.name);
    EXPECT_EQ (testsupport::compareWithReferencePicture (image, juce::String ("spectrogram-") + c.name), "");
}

// GoogleTest allows only letters, digits and underscores in these names, so empty-900x560 becomes
// empty_900x560 here, while the picture files keep the dashes.
INSTANTIATE_TEST_SUITE_P (
    Views, SpectrogramPictures,
    ::testing::Values (PictureCase { "classic-front-grid-340x250", 340, 250, 1, false, 2, 360, 160, -60, 25, 0, 200 },
                       PictureCase { "classic-front-grid-340x250-2x", 340, 250, 2, false, 2, 360, 160, -60, 25, 0,
                                     200 },
                       PictureCase { "rolled-envelope-fit-900x560", 900, 560, 1, true, 1, 540, 360, 35, 50, 20, 560 },
                       PictureCase { "front-anchor-700x430-2x", 700, 430, 2, true, 3, 120, 80, 40, 10, 0, 130 },
                       PictureCase { "empty-900x560", 900, 560, 1, true, 0, 360, 160, -60, 25, 0, 0 }),
    [] (const auto& info) { return juce::String (info.param.name).replaceCharacter ('-', '_').toStdString(); });
