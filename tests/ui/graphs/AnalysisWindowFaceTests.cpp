// An analysis window belongs to the processor and outlives the editor that opened it: closing the editor, and
// opening one again, leaves what the window shows as it was.
#include "AnalysisWindowTestSupport.h"
#include "ReferencePicture.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/WidgetTestSupport.h"

namespace windowface
{
struct FaceCase
{
    AnalysisWindowKind kind;
    const char* name;
};

const FaceCase faceCases[] = {
    { AnalysisWindowKind::vectorscope, "vectorscope" }, { AnalysisWindowKind::fft, "spectrum" },
    { AnalysisWindowKind::spectrogram, "spectrogram" }, { AnalysisWindowKind::waveform, "waveform" },
    { AnalysisWindowKind::metering, "metering" },       { AnalysisWindowKind::loudness, "loudness" },
};
} // namespace windowface

using AnalysisWindowFace = windowtest::WindowTest;

TEST_F (AnalysisWindowFace, AWindowShowsTheSameTextAfterTheEditorThatOpenedItClosesAndOpensAgain)
{
    using namespace windowface;
    widgettest::DefaultThemeAfterTest restoreTheme;
    testsupport::prepare (*processor, 48000.0, 512);

    for (const auto& c : faceCases)
    {
        SCOPED_TRACE (c.name);
        const auto reference = juce::String ("analysis-window-first-") + c.name;
        auto editorFonts = std::make_unique<ScopedInterfaceFonts>(); // what the editor holds while it is open
        auto* window = processor->getAnalysisWindows().open (c.kind);
        ASSERT_NE (window, nullptr);
        const auto snapshot = [window]
        { return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f); };
        EXPECT_EQ (testsupport::compareWithReferencePicture (snapshot(), reference), juce::String());

        editorFonts.reset();
        EXPECT_EQ (testsupport::compareWithReferencePicture (snapshot(), reference), juce::String())
            << "after the editor closed";

        editorFonts = std::make_unique<ScopedInterfaceFonts>();
        EXPECT_EQ (testsupport::compareWithReferencePicture (snapshot(), reference), juce::String())
            << "after an editor opened again";
        processor->getAnalysisWindows().close (c.kind);
    }
}
