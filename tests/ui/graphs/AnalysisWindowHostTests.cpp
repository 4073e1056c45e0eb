/*
 * Builds the layered host that carries a view inside an analysis window and checks its layout,
 * ownership, theme refresh and painting, along with the registry of open windows. The layers nest:
 * the host holds a background and a surface, the surface holds a card inset by 6 pixels, and the
 * card holds a view that it never owns. Some tests build a host directly around a plain component,
 * others open real windows through the fixture's processor. Theme seeds and the panel backing flag
 * are global state, so tests that change them also arrange for them to be put back.
 */
#include "AnalysisWindowTestSupport.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/graphs/StandaloneGraphWindowHost.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <cstring>

namespace
{
using windowtest::WindowTest;
using AnalysisWindowHost = WindowTest;
using NEVOWindowing::NEVOMeterWindow;
using NEVOWindowing::StandaloneGraphWindowHost;

/** A themed child that counts its refreshes. */
struct ThemeProbe : juce::Component, Theme::ThemeRefreshable
{
    void refreshTheme() override { ++refreshes; }
    int refreshes = 0;
};

/** Theme seeds whose background differs from the default one. */
ThemeSeeds seedsWithAnotherBackground()
{
    // Only the background seed changes, so a colour that differs later can be traced to this one
    // value.
    auto seeds = ThemeSeeds();
    seeds.backgroundBase = juce::Colour (0xff203040);
    return seeds;
}

/** Both images of one size and format hold the same bytes in every row. */
bool hostPaintsSameBytes (const juce::Image& expected, const juce::Image& actual)
{
    const juce::Image::BitmapData a (expected, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (actual, juce::Image::BitmapData::readOnly);
    // Rows are compared one by one over width times pixel stride, because a row in memory may be
    // longer than its pixels and the padding bytes carry no meaning. The size and stride come from
    // the first image, so the second must match it in both.
    for (int y = 0; y < expected.getHeight(); ++y)
        if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (expected.getWidth() * a.pixelStride)) !=
            0)
            return false;
    return true;
}
} // namespace

// With an inset of 6 on each side, a 300 by 200 host leaves a card of 288 by 188. The background
// and surface keep the full size.
TEST_F (AnalysisWindowHost, CardInsetAndHostedViewFollowTheSize)
{
    // Declared before the host, so the host is destroyed first and lets go of a view that still
    // exists.
    juce::Component view;
    StandaloneGraphWindowHost host (processor->getMainParameters(), &view);
    host.setSize (300, 200);

    ASSERT_NE (host.getBackground(), nullptr);
    EXPECT_EQ (host.getIndexOfChildComponent (host.getBackground()), 0) << "the background is backmost";
    EXPECT_EQ (host.getBackground()->getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_TRUE (host.getBackground()->isAnimationPaused()) << "paused by its owner";
    EXPECT_EQ (host.getSurface().getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (host.getCard().getBounds(), juce::Rectangle<int> (6, 6, 288, 188));
    EXPECT_EQ (view.getParentComponent(), &host.getCard());
    EXPECT_TRUE (view.isVisible());
    // Bounds are relative to the parent, so the view starts at 0, 0 in the card although the card
    // itself starts at 6, 6.
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 288, 188));

    // The layers pass clicks to their children only.
    bool selfClicks = true, childClicks = false;
    // The two flags start as the opposite of what is expected, so a call that left them unwritten
    // would fail the checks.
    host.getCard().getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);
    host.getSurface().getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);

    // Smaller than 12 pixels: the card gets nothing in that direction.
    host.setSize (10, 40);
    // The width would be 10 - 12 = -2 and is held at 0, while the height is 40 - 12 = 28. The
    // corner stays at 6, 6.
    EXPECT_EQ (host.getCard().getBounds(), juce::Rectangle<int> (6, 6, 0, 28));
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 0, 28));
}

TEST_F (AnalysisWindowHost, SetHostedComponentReplacesRemovesAndNeverDeletes)
{
    juce::Component first, second;
    StandaloneGraphWindowHost host (processor->getMainParameters(), &first);
    host.setSize (200, 100);
    auto& card = host.getCard();

    // These odd bounds act as a marker: laying the view out again would overwrite them with the
    // card's full area.
    first.setBounds (1, 2, 3, 4);
    card.setHostedComponent (&first);
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (1, 2, 3, 4)) << "the view already hosted: nothing happens";
    EXPECT_EQ (card.getNumChildComponents(), 1);

    card.setHostedComponent (&second);
    EXPECT_EQ (first.getParentComponent(), nullptr);
    EXPECT_EQ (second.getParentComponent(), &card);
    // A replacement view is laid out at once, without a resize: 200 - 12 = 188 and 100 - 12 = 88.
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 0, 188, 88));

    card.setHostedComponent (nullptr);
    EXPECT_EQ (second.getParentComponent(), nullptr);
    EXPECT_EQ (card.getHostedComponent(), nullptr);
    EXPECT_EQ (card.getNumChildComponents(), 0);

    // The host's end takes the view out without deleting it.
    {
        juce::Component view;
        // A SafePointer turns null when its component is deleted, so it can tell removal from
        // deletion after the host's scope ends.
        juce::Component::SafePointer<juce::Component> safe (&view);
        {
            StandaloneGraphWindowHost shortLived (processor->getMainParameters(), &view);
        }
        EXPECT_NE (safe.getComponent(), nullptr);
        EXPECT_EQ (view.getParentComponent(), nullptr);
    }
}

// The reverse order of destruction: the view goes while the host lives on. The card must then
// report null instead of a dangling pointer, and a later layout must cope with having no view.
TEST_F (AnalysisWindowHost, AHostedViewDeletedFirstIsForgotten)
{
    auto view = std::make_unique<juce::Component>();
    StandaloneGraphWindowHost host (processor->getMainParameters(), view.get());
    view.reset();
    EXPECT_EQ (host.getCard().getHostedComponent(), nullptr);
    host.setSize (100, 100); // lays out without a view
}

TEST_F (AnalysisWindowHost, ThemeChangeReachesEveryRefreshableOfTheContent)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    auto* window = open<NEVOWindowing::VectorscopeWindow> (AnalysisWindowKind::vectorscope);
    ASSERT_NE (window, nullptr);

    ThemeProbe deepProbe, cardProbe;
    // addChildComponent leaves the probe invisible, so the refresh has to reach hidden components
    // too.
    window->getView()->addChildComponent (deepProbe); // inside the view
    StandaloneGraphWindowHost standalone (processor->getMainParameters(), &cardProbe);

    Theme::ThemeManager::getInstance().setSeeds (seedsWithAnotherBackground());
    // The refresh arrives through the message loop, so the test pumps messages until the probe has
    // counted one.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return deepProbe.refreshes > 0; }));
    EXPECT_EQ (deepProbe.refreshes, 1) << "the window's tree walk";

    // A hosted view gets the host's, the surface's, the card's and its own walk turn: any number is fine.
    standalone.refreshTheme();
    standalone.getSurface().refreshTheme();
    standalone.getCard().refreshTheme();
    // One refresh comes from each of the three direct calls above. This host is in no window, and
    // the theme change itself added nothing to the count.
    EXPECT_EQ (cardProbe.refreshes, 3);
}

TEST_F (AnalysisWindowHost, OnlyTheMeteringWindowBackgroundFollowsTheTheme)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // Lets messages from the reset to default seeds run before the starting colour is read and the
    // windows are created.
    testsupport::pumpMessages (10);
    const auto before = ThemeColours::backgroundDeep;

    auto* scope = open<NEVOWindowing::VectorscopeWindow> (AnalysisWindowKind::vectorscope);
    auto* metering = open<NEVOWindowing::MeteringWindow> (AnalysisWindowKind::metering);
    ASSERT_TRUE (scope != nullptr && metering != nullptr);
    const auto colourOf = [] (juce::Component& w) { return w.findColour (juce::ResizableWindow::backgroundColourId); };
    EXPECT_EQ (colourOf (*scope), before);
    EXPECT_EQ (colourOf (*metering), before);

    Theme::ThemeManager::getInstance().setSeeds (seedsWithAnotherBackground());
    // The shared colour is read without pumping, so it has to change inside setSeeds. The windows
    // follow later by message.
    const auto after = ThemeColours::backgroundDeep;
    // If both colours were equal, the checks below would pass without proving anything.
    ASSERT_NE (after, before);
    // Waiting for the metering window first shows that the theme change was delivered, which gives
    // the unchanged vectorscope colour its meaning.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return colourOf (*metering) == after; }));
    EXPECT_EQ (colourOf (*scope), before) << "kept from its creation time";
}

TEST_F (AnalysisWindowHost, RegistryListsWindowsOfAKindInCreationOrder)
{
    // Held by reference, so the later checks see the live map. Its keys are the windows' kind
    // numbers, here 0 for the vectorscope and 9 for loudness.
    const auto& registry = NEVOMeterWindow::getWindowsByKind();
    ASSERT_EQ (registry.count (0), 0u);

    // A second processor allows two windows of one kind at once, as each processor keeps one per
    // kind. The registry spans both processors.
    auto second = testsupport::makeProcessor();
    auto* a = dynamic_cast<NEVOMeterWindow*> (processor->getAnalysisWindows().open (AnalysisWindowKind::vectorscope));
    auto* b = dynamic_cast<NEVOMeterWindow*> (second->getAnalysisWindows().open (AnalysisWindowKind::vectorscope));
    auto* other = dynamic_cast<NEVOMeterWindow*> (second->getAnalysisWindows().open (AnalysisWindowKind::loudness));
    ASSERT_TRUE (a != nullptr && b != nullptr && other != nullptr);

    ASSERT_EQ (registry.count (0), 1u);
    EXPECT_EQ (registry.at (0), (std::vector<NEVOMeterWindow*> { a, b }));
    EXPECT_EQ (registry.at (9), (std::vector<NEVOMeterWindow*> { other }));

    processor->getAnalysisWindows().close (AnalysisWindowKind::vectorscope);
    EXPECT_EQ (registry.at (0), (std::vector<NEVOMeterWindow*> { b }));

    second->getAnalysisWindows().close (AnalysisWindowKind::vectorscope);
    EXPECT_EQ (registry.count (0), 0u) << "the key goes with the last window";
    EXPECT_EQ (registry.count (9), 1u);
}

TEST_F (AnalysisWindowHost, ProbesFindTheCardInsetInTheWindow)
{
    auto* window = open<NEVOWindowing::VectorscopeWindow> (AnalysisWindowKind::vectorscope);
    ASSERT_NE (window, nullptr);
    auto* host = window->getHost();
    ASSERT_NE (host, nullptr);

    const auto card = host->getCard().getBoundsInParent();
    EXPECT_EQ (card, host->getLocalBounds().reduced (6));
    // Converts the card's area to window coordinates. Equality with the window's area reduced by 6
    // means that the host adds no offset of its own.
    const auto cardInWindow = window->getLocalArea (&host->getCard(), host->getCard().getLocalBounds());
    EXPECT_EQ (cardInWindow, window->getLocalBounds().reduced (6));
    EXPECT_EQ (window->getView()->getScreenBounds(), host->getCard().getScreenBounds());
}

TEST_F (AnalysisWindowHost, LayersDrawWhatRoundedPanelsWithTheirSettingsDraw)
{
    // The flag is global, so it is saved here and restored at the end. The checks in the loops are
    // non-fatal, so a mismatch still reaches the restoring line.
    const auto backingBefore = ThemeColours::sunlightPanelBackingEnabled;
    juce::Component view;
    StandaloneGraphWindowHost host (processor->getMainParameters(), &view);

    // The surface and card as plain panels with the layers' settings, nested the same way.
    struct Panel : RoundedPanelBase
    {
        Panel() : RoundedPanelBase (15.0f)
        {
            setFillTransparent (false);
            setOutlineThickness (1.4f);
            setGlassEnabled (true);
        }
    };
    Panel surface, card;
    card.setGradientAlphas (0.8f, 0.3f);
    surface.addAndMakeVisible (card);

    const auto paint = [] (juce::Component& c, juce::Image::PixelFormat format, float scale)
    {
        // The 5 extra pixels leave room for the shift below and for fractional edges. A width of
        // 133 at scale 1.25 gives 166 + 5 = 171 pixels, while the drawing ends at 167.25.
        juce::Image image (format, juce::roundToInt ((float) c.getWidth() * scale) + 5,
                           juce::roundToInt ((float) c.getHeight() * scale) + 5, true);
        juce::Graphics g (image);
        // An opaque coloured backdrop makes differences in the panels' transparency show up in the
        // bytes.
        g.fillAll (juce::Colour (0xff281830));
        g.addTransform (juce::AffineTransform::scale (scale).translated (1.0f, 2.0f));
        c.paintEntireComponent (g, true);
        return image;
    };

    for (const auto backing : { true, false })
        for (const auto size : { juce::Point<int> (800, 600), juce::Point<int> (133, 71) })
        {
            ThemeColours::sunlightPanelBackingEnabled = backing;
            host.setSize (size.x, size.y);
            surface.setSize (size.x, size.y);
            // The plain panels have no layout of their own, so the card's bounds are copied from
            // the host after its resize: 121 by 59 for the 133 by 71 size.
            card.setBounds (host.getCard().getBounds());
            for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
                for (const auto scale : { 1.0f, 2.0f, 1.25f })
                {
                    const auto expected = paint (surface, format, scale);
                    // Painting starts at the surface, not at the host, so the background behind it
                    // stays out of the comparison.
                    const auto actual = paint (host.getSurface(), format, scale);
                    EXPECT_TRUE (hostPaintsSameBytes (expected, actual))
                        << "backing " << backing << " size " << size.x << "x" << size.y << " format " << (int) format
                        << " scale " << scale;
                }
        }
    ThemeColours::sunlightPanelBackingEnabled = backingBefore;
}
