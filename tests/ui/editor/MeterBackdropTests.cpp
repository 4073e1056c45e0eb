#include "EditorTestSupport.h"
#include "ui/DesktopTestSupport.h"

#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/editor/MeterBackdrop.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/views/MeterRowWithSliders.h"

namespace
{
using Editor = NEVOLimiterAudioProcessorEditorV2;

/** An editor on the desktop over a painted, still background, its meter row shown. */
struct OnScreenEditor
{
    OnScreenEditor() : processor (testsupport::makePreparedProcessor (48000.0, 256))
    {
        set ("backgroundStyle", 1.0f);
        set ("bgAnimationPaused", 1.0f);
        master = std::make_unique<MasterEditor> (*processor);
        master->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        master->setVisible (true);
        editor = master->getMainView();
    }

    void set (const char* id, float value)
    {
        auto* parameter = processor->getMainParameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The meter row shown, and the backdrop behind it opaque, within the wait. */
    bool showsOpaqueBackdrop() const
    {
        return testsupport::pumpUntil ([&] { return row() != nullptr && row()->isShowing(); }) &&
               testsupport::pumpUntil ([&] { return editor->getMeterBackdrop()->isOpaque(); });
    }

    MeterRowWithSliders* row() const
    {
        for (auto* child : editor->getChildren())
            if (auto* found = dynamic_cast<MeterRowWithSliders*> (child))
                return found;
        return nullptr;
    }

    /** The backdrop drawn alone, and the window's background over the same area, at a display scale. */
    std::pair<juce::Image, juce::Image> backdropAndBackground (float scale = 1.0f) const
    {
        auto& backdrop = *editor->getMeterBackdrop();
        auto* background = editor->getBackground();
        // Taken a column wider and cut back: a scaled draw covers the last column inside its clip only 255/256,
        // which the window, whose clip goes on, does not show.
        const auto area = backdrop.getBounds();
        const auto under = background->createComponentSnapshot (area.withWidth (area.getWidth() + 1), false, scale);
        return { backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, scale),
                 under.getClippedImage (
                     { 0, 0, juce::roundToInt (scale * (float) area.getWidth()), under.getHeight() }) };
    }

    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<MasterEditor> master;
    Editor* editor = nullptr;
};

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()));
        }
    return largest;
}
} // namespace

// Over a still background the backdrop stands opaque just behind the row and shows what the background shows there.
TEST (MeterBackdrop, StandsOpaqueBehindTheRowAndShowsTheBackground)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    OnScreenEditor f;
    auto* row = f.row();
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return row->isShowing(); }));

    // The backdrop takes its state at a layout or a later editor tick: on a slow machine that may take a while.
    auto& backdrop = *f.editor->getMeterBackdrop();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return backdrop.isOpaque(); }));
    ASSERT_TRUE (f.editor->getBackground()->isShowingSnapshot());
    EXPECT_TRUE (backdrop.isVisible());
    EXPECT_EQ (backdrop.getBounds(), row->getBounds());
    EXPECT_EQ (f.editor->getIndexOfChildComponent (&backdrop) + 1, f.editor->getIndexOfChildComponent (row));

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto renders = backdrop.getImageRenderCount();
        const auto [drawn, background] = f.backdropAndBackground (scale);
        EXPECT_EQ (backdrop.getImageRenderCount(), renders + (scale > 1.0f ? 1 : 0)) << "kept at each scale: " << scale;
        EXPECT_EQ (drawn.getWidth(), juce::roundToInt (scale * (float) backdrop.getWidth())) << scale;
        EXPECT_LE (largestDifference (drawn, background), 1) << scale;
    }
}

// An editor opened before leaves its pictures' memory to the next one; at twice the scale the kept image is still the
// background to its last column, to the level: it is the same draw of the same snapshot.
TEST (MeterBackdrop, AfterAnEarlierEditorTheKeptImageAtTwiceTheScaleIsTheBackgroundToItsLastColumn)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    {
        OnScreenEditor earlier;
        ASSERT_TRUE (earlier.showsOpaqueBackdrop());
        earlier.backdropAndBackground (2.0f);
    }
    OnScreenEditor f;
    ASSERT_TRUE (f.showsOpaqueBackdrop());
    const auto [drawn, background] = f.backdropAndBackground (2.0f);
    EXPECT_EQ (largestDifference (drawn, background), 0);
}

// The kept image follows the background: a new style's snapshot is drawn, not the picture kept before it.
TEST (MeterBackdrop, TheKeptImageIsMadeAnewWhenTheBackgroundChanges)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    OnScreenEditor f;
    ASSERT_TRUE (f.showsOpaqueBackdrop());
    auto& backdrop = *f.editor->getMeterBackdrop();
    const auto before = f.backdropAndBackground().first;
    const auto renders = backdrop.getImageRenderCount();
    EXPECT_GE (renders, 1);

    for (const auto style : { 8.0f, 12.0f })
    {
        f.set ("backgroundStyle", style);
        ASSERT_TRUE (
            testsupport::pumpUntil ([&] { return f.editor->getBackground()->getCurrentStyleIndex() == (int) style; }));
        EXPECT_TRUE (testsupport::pumpUntil (
            [&] { return f.editor->getBackground()->isShowingSnapshot() && backdrop.isOpaque(); }))
            << style;

        const auto [drawn, background] = f.backdropAndBackground();
        EXPECT_GT (largestDifference (background, before), 8) << "the new style looks different here: " << style;
        EXPECT_LE (largestDifference (drawn, background), 1) << style;
    }
    EXPECT_GT (backdrop.getImageRenderCount(), renders);
}

// A running background or hidden meters leave it transparent or hidden; paused again, it stands in once more.
TEST (MeterBackdrop, TransparentOverARunningBackgroundAndHiddenWithTheMeters)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    OnScreenEditor f;
    ASSERT_TRUE (f.showsOpaqueBackdrop());
    auto& backdrop = *f.editor->getMeterBackdrop();

    f.set ("bgAnimationPaused", 0.0f);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! backdrop.isOpaque(); }));
    EXPECT_TRUE (backdrop.isVisible());
    f.set ("bgAnimationPaused", 1.0f);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return backdrop.isOpaque(); }));

    f.editor->setMetersVisible (false);
    EXPECT_FALSE (backdrop.isVisible());
    f.editor->setMetersVisible (true);
    EXPECT_TRUE (backdrop.isVisible());
    EXPECT_EQ (backdrop.getBounds(), f.row()->getBounds());

    // In column form it stands behind the container instead, transparent: the crossfeed panel lies under that.
    f.editor->toggleMeterLayout();
    ASSERT_FALSE (f.row()->isVisible());
    const auto& children = f.editor->getChildren();
    const auto at = f.editor->getIndexOfChildComponent (&backdrop);
    ASSERT_LT (at + 1, children.size());
    auto* container = children[at + 1];
    EXPECT_NE (dynamic_cast<MeterContainerWithSliders*> (container), nullptr);
    EXPECT_TRUE (container->isVisible());
    EXPECT_EQ (backdrop.getBounds(), container->getBounds());
    ASSERT_TRUE (f.editor->getCrossfeedPanel()->getBounds().intersects (container->getBounds()));
    EXPECT_FALSE (backdrop.isOpaque());
}
