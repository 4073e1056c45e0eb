// The first picture of each analysis window, taken right after it opens (before any message runs), against a
// reference picture: how a window is built and put on the desktop must not change what it shows first.
#include "AnalysisWindowTestSupport.h"
#include "ReferencePicture.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/WidgetTestSupport.h"

namespace firstpicture
{
struct PictureCase
{
    AnalysisWindowKind kind;
    const char* name;
};

const PictureCase pictureCases[] = {
    { AnalysisWindowKind::vectorscope, "vectorscope" }, { AnalysisWindowKind::polarSample, "polar_sample" },
    { AnalysisWindowKind::polarLevel, "polar_level" },  { AnalysisWindowKind::fft, "spectrum" },
    { AnalysisWindowKind::spectrogram, "spectrogram" }, { AnalysisWindowKind::waveform, "waveform" },
    { AnalysisWindowKind::metering, "metering" },       { AnalysisWindowKind::loudness, "loudness" },
};
} // namespace firstpicture

using AnalysisWindowFirstPicture = windowtest::WindowTest;

TEST_F (AnalysisWindowFirstPicture, EachWindowFirstShowsItsReferencePicture)
{
    using namespace firstpicture;
    ScopedInterfaceFonts fonts;
    widgettest::DefaultThemeAfterTest restoreTheme;
    testsupport::prepare (*processor, 48000.0, 512);

    for (const auto& c : pictureCases)
    {
        SCOPED_TRACE (c.name);
        auto* window = processor->getAnalysisWindows().open (c.kind);
        ASSERT_NE (window, nullptr);
        const auto image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (testsupport::compareWithReferencePicture (image, juce::String ("analysis-window-first-") + c.name),
                   juce::String());
        processor->getAnalysisWindows().close (c.kind);
    }
}
