// The graphs page on a still background: the panel and its tiles turn opaque and draw what lies under them
// from one image. The editor painted that way is held against the same editor painted through the layers one
// by one (the flags cleared), at 1x and 2x display scale, and the image follows the tile's lock and the
// background's animation.
#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/widgets/RoundedDropDownContainer.h"

#include <functional>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
GraphPanel* findShownGraphPanel (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* panel = dynamic_cast<GraphPanel*> (child); panel != nullptr && panel->isShowing())
            return panel;
        if (auto* panel = findShownGraphPanel (*child))
            return panel;
    }
    return nullptr;
}

/** The largest difference of any channel between the two pictures. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}

class GraphBackdropTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        if (! uitest::prepareDesktopForWindows())
            GTEST_SKIP() << "needs an X display";
        processor = testsupport::makePreparedProcessor (48000.0, 512);
        editor = std::make_unique<MasterEditor> (*processor);
        editor->setSize (960, 780);
        editor->getMainView()->setGraphPanelVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        testsupport::pumpMessages (100);
        panel = findShownGraphPanel (*editor);
        ASSERT_NE (panel, nullptr);
        for (auto kind : { GraphKind::spectrum, GraphKind::spectrogram, GraphKind::waveform, GraphKind::vectorscope })
            if (panel->findTile (kind) == nullptr)
                panel->addGraph (kind);
        play (0.5);
        panel->updateBackdrops();
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        testsupport::pumpMessages (20);
    }

    void play (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < (int) (seconds * 48000.0 / 512.0); ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto t = (double) (b * 512 + i) / 48000.0;
                buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * t));
                buffer.setSample (1, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 3000.0 * t));
            }
            processor->processBlock (buffer, midi);
            if (b % 4 == 3)
                testsupport::pumpMessages (5);
        }
        testsupport::pumpMessages (40);
    }

    bool allOpaque() const
    {
        auto opaque = panel->isOpaque();
        for (int i = 0; i < panel->getNumTiles(); ++i)
            opaque = opaque && panel->getTile (i)->isOpaque();
        return opaque;
    }

    /** The editor painted with the backdrops, then with every flag cleared so that each layer paints itself. */
    void expectSameAsLayerByLayer (float scale, int tolerance)
    {
        ASSERT_TRUE (allOpaque());
        panel->timerCallback(); // the views take their data now, so that both pictures show the same
        const auto withBackdrops = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        panel->setOpaque (false);
        for (int i = 0; i < panel->getNumTiles(); ++i)
            panel->getTile (i)->setOpaque (false);
        const auto layerByLayer = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        EXPECT_LE (largestDifference (withBackdrops, layerByLayer), tolerance) << scale;
        panel->updateBackdrops();
    }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<MasterEditor> editor;
    GraphPanel* panel = nullptr;
};
} // namespace

TEST_F (GraphBackdropTest, PaintsTheSameAsTheLayersAtOneAndTwoTimesScale)
{
    // At 1x the image is the layers pixel for pixel; at 2x the background's snapshot is resampled from another
    // origin, which may round a channel differently.
    expectSameAsLayerByLayer (1.0f, 0);
    expectSameAsLayerByLayer (2.0f, 2);
}

TEST_F (GraphBackdropTest, FollowsTheLockOfATile)
{
    expectSameAsLayerByLayer (1.0f, 0);
    panel->setTileLocked (GraphKind::waveform, true);
    testsupport::pumpMessages (20);
    expectSameAsLayerByLayer (1.0f, 0);
    panel->setTileLocked (GraphKind::waveform, false);
    testsupport::pumpMessages (20);
    expectSameAsLayerByLayer (1.0f, 0);
}

TEST_F (GraphBackdropTest, LiveBackgroundLeavesThePanelToTheLayers)
{
    ASSERT_TRUE (allOpaque());
    auto* paused = processor->getMainParameters().getParameter ("bgAnimationPaused");
    ASSERT_NE (paused, nullptr);
    paused->setValueNotifyingHost (0.0f);
    testsupport::pumpMessages (60);
    panel->updateBackdrops();
    EXPECT_FALSE (panel->isOpaque());
    for (int i = 0; i < panel->getNumTiles(); ++i)
        EXPECT_FALSE (panel->getTile (i)->isOpaque());

    paused->setValueNotifyingHost (1.0f);
    testsupport::pumpMessages (60);
    panel->updateBackdrops();
    expectSameAsLayerByLayer (1.0f, 0);
}

TEST_F (GraphBackdropTest, ThePanelAloneHasNoBackdrop)
{
    // Off the editor (no still background beside it) the panel keeps painting its layers.
    auto other = std::make_unique<GraphPanel> (processor->getMainParameters(), *processor, juce::String(),
                                               GraphLayout::PanelMode::full);
    juce::Component parent;
    parent.setSize (600, 500);
    parent.addAndMakeVisible (*other);
    other->setBounds (parent.getLocalBounds());
    other->addGraph (GraphKind::waveform);
    other->updateBackdrops();
    EXPECT_FALSE (other->isOpaque());
}

TEST_F (GraphBackdropTest, TheBackgroundIsTheFirstVisibleOneBeforeThePanel)
{
    auto* parent = panel->getParentComponent();
    ASSERT_NE (parent, nullptr);
    auto* background = GraphBackdrop::findStillBackground (*panel, *panel);
    ASSERT_NE (background, nullptr);

    // A hidden background and a visible control clear of the panel, both before the page's own background, are
    // passed over.
    DynamicBackgroundContainer hidden (processor->getMainParameters(), true);
    hidden.setBounds (parent->getLocalBounds());
    parent->addChildComponent (hidden, 0);
    juce::Component control;
    control.setBounds (panel->getBounds().withY (panel->getBottom()).withHeight (1));
    parent->addAndMakeVisible (control, 0);
    EXPECT_EQ (GraphBackdrop::findStillBackground (*panel, *panel), background);
    for (int i = 0; i < panel->getNumTiles(); ++i)
        EXPECT_EQ (GraphBackdrop::findStillBackground (*panel, *panel->getTile (i)), background) << i;

    // Hidden, the page's background stands for nothing, and the hidden one before it stays out of it.
    background->setVisible (false);
    EXPECT_EQ (GraphBackdrop::findStillBackground (*panel, *panel), nullptr);
    background->setVisible (true);
    EXPECT_EQ (GraphBackdrop::findStillBackground (*panel, *panel), background);

    parent->removeChildComponent (&control);
    parent->removeChildComponent (&hidden);
}

TEST_F (GraphBackdropTest, TheArrangementPickerDrawsFromItsPictureAsItselfAfterEachChange)
{
    auto* picker = panel->getMacroPicker();
    ASSERT_NE (picker, nullptr);
    ASSERT_TRUE (picker->isVisible());
    ASSERT_NE (picker->getCachedComponentImage(), nullptr);
    const auto area = editor->getLocalArea (picker, picker->getLocalBounds());

    const auto expectSameAsUnbuffered = [&] (const char* when)
    {
        for (auto scale : { 1.0f, 2.0f })
        {
            const auto buffered = editor->createComponentSnapshot (area, true, scale);
            picker->setCachedComponentImage (nullptr);
            const auto direct = editor->createComponentSnapshot (area, true, scale);
            picker->setBufferedToImage (true);
            // The see-through picker's picture is blended over what lies under it: a channel may round by one.
            EXPECT_LE (largestDifference (buffered, direct), 1) << when << " at " << scale;
        }
    };
    expectSameAsUnbuffered ("at first");
    ASSERT_GT (picker->getComboBox().getNumItems(), 1);
    picker->setSelectedItemIndex ((picker->getSelectedItemIndex() + 1) % picker->getComboBox().getNumItems());
    testsupport::pumpMessages (20);
    expectSameAsUnbuffered ("after another arrangement");
    picker->getComboBox().setEnabled (false);
    expectSameAsUnbuffered ("disabled");
    picker->getComboBox().setEnabled (true);
}

TEST_F (GraphBackdropTest, ACardPaintedWithinAClipDrawsThoseOfItsPixelsAndNoOthers)
{
    // The card's image is drawn only under the clip's bounds: inside them the pixels are those of the card
    // painted whole, outside them the target is left as it was (clear).
    ASSERT_TRUE (allOpaque());
    auto* tile = panel->getTile (1);
    ASSERT_NE (tile, nullptr);
    const auto paintTile = [tile] (float scale, juce::Rectangle<int> clip)
    {
        juce::Image image (juce::Image::ARGB, tile->getWidth() * (int) scale, tile->getHeight() * (int) scale, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (clip);
        tile->paint (g);
        return image;
    };

    const auto bounds = tile->getLocalBounds();
    struct Case
    {
        float scale;
        juce::Rectangle<int> clip;
    };
    for (const auto& c : { Case { 1.0f, { 7, 31, 53, 17 } }, Case { 2.0f, { 7, 31, 53, 17 } },
                           Case { 2.0f, bounds.withTrimmedLeft (bounds.getWidth() - 3) },
                           Case { 1.0f, bounds.withTrimmedTop (bounds.getHeight() / 2).translated (0, 9) } })
    {
        const auto whole = paintTile (c.scale, bounds);
        const auto part = paintTile (c.scale, c.clip);
        const auto inside = (c.clip.getIntersection (bounds) * (int) c.scale);
        int differing = 0, touchedOutside = 0;
        for (int y = 0; y < part.getHeight(); ++y)
            for (int x = 0; x < part.getWidth(); ++x)
            {
                const auto p = part.getPixelAt (x, y);
                if (inside.contains (x, y))
                    differing += p != whole.getPixelAt (x, y) ? 1 : 0;
                else
                    touchedOutside += p.getAlpha() != 0 ? 1 : 0;
            }
        EXPECT_EQ (differing, 0) << c.scale << " " << c.clip.toString();
        EXPECT_EQ (touchedOutside, 0) << c.scale << " " << c.clip.toString();
    }
}

/** A view bound to its card's image turns opaque and draws its picture laid over that image: the window shows
    what it shows unbound, the picture blended over the card, at 1x and 2x, at first and after new data (laid
    again only where it changed); still opaque when the card's image goes (until its tick finds that), it paints
    the card under its picture itself; without the image at the scale it is not opaque. */
void expectOverCardAsUnbound (GraphBackdropTest& t, GraphKind kind, const std::function<juce::Component&()>& viewOf,
                              const std::function<void (juce::Component&)>& tick,
                              const std::function<void (juce::Component&)>& newData, int inset)
{
    auto* tile = t.panel->findTile (kind);
    ASSERT_NE (tile, nullptr);
    auto* holder = dynamic_cast<ViewBackdrop::Target*> (tile->getContent());
    ASSERT_NE (holder, nullptr);
    auto& view = viewOf();
    const auto area = t.editor->getLocalArea (tile, tile->getLocalBounds());
    const auto expectAsUnbound = [&] (juce::Rectangle<int> shown, float scale, const char* when)
    {
        const auto bound = t.editor->createComponentSnapshot (shown, true, scale);
        holder->setViewBackdrop (nullptr);
        EXPECT_FALSE (view.isOpaque());
        const auto unbound = t.editor->createComponentSnapshot (shown, true, scale);
        EXPECT_LE (largestDifference (bound, unbound), 0) << when << " at " << scale;
        t.panel->updateBackdrops();
        EXPECT_TRUE (view.isOpaque());
        t.editor->createComponentSnapshot (shown, true, scale);
    };
    for (auto scale : { 1.0f, 2.0f })
    {
        ASSERT_TRUE (t.allOpaque());
        t.editor->createComponentSnapshot (area, true, scale); // the card's image and the view's picture at the scale
        tick (view);
        EXPECT_TRUE (view.isOpaque()) << scale;
        expectAsUnbound (area, scale, "at first");
        for (int frame = 0; frame < 4; ++frame)
        {
            newData (view);
            t.editor->createComponentSnapshot (area, true, scale);
        }
        expectAsUnbound (area, scale, "after new data");
    }
    for (auto scale : { 2.0f, 1.0f })
    {
        tile->getBackdrop().reset();
        ASSERT_TRUE (view.isOpaque());
        expectAsUnbound (t.editor->getLocalArea (&view, view.getLocalBounds().reduced (inset)), scale,
                         "with the card's image gone");
    }
    tile->getBackdrop().reset();
    tick (view);
    EXPECT_FALSE (view.isOpaque());
}

TEST_F (GraphBackdropTest, TheWaveformOverItsCardsImagePaintsAsOverTheLayers)
{
    auto* holder = dynamic_cast<SharedWaveformContainer*> (panel->findTile (GraphKind::waveform)->getContent());
    ASSERT_NE (holder, nullptr);
    auto& view = *holder->getWaveformComponent();
    float level = -20.0f;
    expectOverCardAsUnbound (
        *this, GraphKind::waveform, [&]() -> juce::Component& { return view; }, [&] (auto&) { view.timerCallback(); },
        [&] (auto&)
        {
            for (int point = 0; point < 2; ++point, level += 3.0f)
                view.appendHistoryPoint (level + 1.0f, level, -2.0f);
        },
        10);
}

TEST_F (GraphBackdropTest, TheVectorscopeOverItsCardsImagePaintsAsOverTheLayers)
{
    auto* holder = dynamic_cast<SharedVectorscopeContainer*> (panel->findTile (GraphKind::vectorscope)->getContent());
    ASSERT_NE (holder, nullptr);
    auto& view = holder->getScope();
    view.setActive (true);
    juce::Random random (3);
    expectOverCardAsUnbound (
        *this, GraphKind::vectorscope, [&]() -> juce::Component& { return view; },
        [&] (auto&) { view.timerCallback(); },
        [&] (auto&)
        {
            for (int i = 0; i < 800; ++i)
                view.pushSample (random.nextFloat() * 1.6f - 0.8f, random.nextFloat() * 1.6f - 0.8f);
        },
        4);
}
