/*
 * Puts the account panel into a bare 480 x 500 parent and checks its row rectangles, callbacks,
 * links, live translation and painting. Each test builds its own PanelFixture, which loads English
 * before the panel exists, because the language lives in a singleton that outlasts a test. Clicks
 * and language changes reach the panel as posted messages, so a test acts, pumps the message loop
 * and only then asserts. Code that reads a result without pumping sees the old state.
 */
#include "services/ui/FreeAccountPanelComponent.h"

#include "core/ProductConstants.h"
#include "ui/foundation/TargetRegistry.h"

#include "RecordingLauncher.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// The account panel: its layout, its links, its callbacks and its texts.

namespace
{
// A base rather than a member: bases are constructed first, so English is loaded before the panel
// member below reads its texts.
struct EnglishFirst
{
    EnglishFirst() { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }
};

struct PanelFixture : EnglishFirst
{
    PanelFixture()
    {
        parent.setSize (480, 500);
        parent.addAndMakeVisible (panel);
    }

    // Declared before the panel, so the panel is destroyed first and leaves a parent that is still
    // alive.
    juce::Component parent;
    FreeAccountPanelComponent panel { nullptr, false };
};
} // namespace

TEST (FreeAccountPanel, LaysOutItsRowsAt480By500)
{
    PanelFixture f;
    auto& p = f.panel;
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, 0, 480, 500));
    // The right edge keeps the side margin of 14: 480 - 14 - 30 = 436. The title row spans the
    // full 480 - 2 * 14 = 452 and so runs beneath the button.
    EXPECT_EQ (p.getCloseButton().getBounds(), juce::Rectangle<int> (436, 14, 30, 30));
    EXPECT_EQ (p.getTitleLabel().getBounds(), juce::Rectangle<int> (14, 14, 452, 28));
    EXPECT_EQ (p.getContactLabel().getBounds(), juce::Rectangle<int> (14, 150, 452, 22));
    // The two links share the 452 with a gap of 8: 222 + 8 + 222.
    EXPECT_EQ (p.getEmailLink().getBounds(), juce::Rectangle<int> (14, 180, 222, 22));
    EXPECT_EQ (p.getCommunityLink().getBounds(), juce::Rectangle<int> (244, 180, 222, 22));
    EXPECT_EQ (p.getWebsiteLink().getBounds(), juce::Rectangle<int> (14, 206, 452, 22));
    EXPECT_EQ (p.getSoftwareLabel().getBounds(), juce::Rectangle<int> (14, 256, 220, 30));
    EXPECT_EQ (p.getCheckForUpdatesButton().getBounds(), juce::Rectangle<int> (234, 256, 180, 30));
    // The four bottom rows touch each other: 404 + 15 = 419, + 15 = 434, + 18 = 452, and the last
    // ends at 470, 30 above the panel's edge.
    EXPECT_EQ (p.getVersionLabel().getBounds(), juce::Rectangle<int> (14, 404, 452, 15));
    EXPECT_EQ (p.getCopyrightLabel().getBounds(), juce::Rectangle<int> (14, 419, 452, 15));
    EXPECT_EQ (p.getVstNotice().getBounds(), juce::Rectangle<int> (14, 434, 452, 18));
    EXPECT_EQ (p.getAsioNotice().getBounds(), juce::Rectangle<int> (14, 452, 452, 18));

    EXPECT_EQ (p.getTitleLabel().getText(), "ACCOUNT");
    EXPECT_EQ (p.getContactLabel().getText(), "CONTACT:");
    EXPECT_EQ (p.getSoftwareLabel().getText(), "SOFTWARE");
    EXPECT_EQ (p.getCheckForUpdatesButton().getButtonText(), "CHECK FOR UPDATES");
    EXPECT_EQ (p.getVersionLabel().getText(), "Version 0.9.17");
    // Compared with the translation and not a literal, so this pins the key the label uses, not
    // its wording.
    EXPECT_EQ (p.getCopyrightLabel().getText(), LocaleManager::getInstance().translate ("copyright_notice"));
    EXPECT_EQ (p.getCommunityLink().getButtonText(), "Orvalent Discord Server");
    EXPECT_EQ (p.getCloseButton().getButtonText(), "X");
}

TEST (FreeAccountPanel, NarrowAndShortPanelsKeepEveryRowInside)
{
    PanelFixture f;
    // Two margins of 14 need 28, more than the 20 given, so the row widths must stop at 0 and not
    // turn negative.
    f.panel.setSize (20, 500);
    for (auto* child : f.panel.getChildren())
    {
        if (child != &f.panel.getCloseButton())
        {
            EXPECT_EQ (child->getWidth(), 0) << child->getName();
        }
    }
    // The close button keeps its size and its distance from the right edge: 20 - 14 - 30 = -24.
    // That is why the loop leaves it out.
    EXPECT_EQ (f.panel.getCloseButton().getBounds(), juce::Rectangle<int> (-24, 14, 30, 30));

    // At full height the contact row starts at 150, so here the rows from there down must be cut
    // or moved to end by 120.
    f.panel.setSize (480, 120);
    for (auto* child : f.panel.getChildren())
    {
        EXPECT_GE (child->getY(), 0);
        EXPECT_LE (child->getBottom(), 120) << child->getName();
    }
}

TEST (FreeAccountPanel, ButtonsCallTheirCallbacksAndEmptyOnesDoNothing)
{
    PanelFixture f;
    // The callbacks are still unset. The pump must deliver these two clicks before the counters
    // are attached, or they would be counted below.
    f.panel.getCheckForUpdatesButton().triggerClick();
    f.panel.getCloseButton().triggerClick();
    testsupport::pumpMessages (20); // empty: nothing happens

    int checks = 0, closes = 0;
    f.panel.onCheckForUpdates = [&] { ++checks; };
    f.panel.onCloseRequested = [&] { ++closes; };
    f.panel.getCheckForUpdatesButton().triggerClick();
    f.panel.getCloseButton().triggerClick();
    testsupport::pumpUntil ([&] { return checks > 0 && closes > 0; }, 1000);
    EXPECT_EQ (checks, 1);
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (f.panel.getCheckForUpdatesButton().getToggleState()) << "the check button does not stay lit";
    // A second click must count again, which shows that the first left no state behind in the
    // button.
    f.panel.getCheckForUpdatesButton().triggerClick();
    testsupport::pumpUntil ([&] { return checks > 1; }, 1000);
    EXPECT_EQ (checks, 2);
    EXPECT_FALSE (f.panel.getCheckForUpdatesButton().getToggleState());

    TargetRegistry registry;
    f.panel.registerDemoTargets (registry);
    EXPECT_NE (registry.findTarget ("panel.account"), nullptr);
    // ASSERT, because the pointer is dereferenced right after.
    ASSERT_NE (registry.findTarget ("button.account.checkForUpdates"), nullptr);
    // The tour's click is the button's own click, delivered as a message.
    registry.findTarget ("button.account.checkForUpdates")->trigger();
    registry.findTarget ("button.account.close")->trigger();
    testsupport::pumpUntil ([&] { return checks > 2; }, 1000);
    EXPECT_EQ (checks, 3);
    EXPECT_EQ (closes, 2);
}

TEST (FreeAccountPanel, LinksOpenThroughTheDesktopOpenerOnly)
{
    // Set up before any click, so that the launches land in its list.
    testsupport::RecordingLauncher launcher;
    PanelFixture f;
    f.panel.getEmailLink().triggerClick();
    f.panel.getCommunityLink().triggerClick();
    f.panel.getWebsiteLink().triggerClick();
    testsupport::pumpUntil ([&] { return launcher.started.size() >= 3; }, 1000);

    // The indexing below needs all three entries. They are in click order because posted messages
    // are delivered in order.
    ASSERT_EQ (launcher.started.size(), 3);
    EXPECT_EQ (launcher.started[0],
               juce::StringArray (juce::String ("xdg-open"), "mailto:" + ProductConstants::contactEmail));
    EXPECT_EQ (launcher.started[1],
               juce::StringArray (juce::String ("xdg-open"), ProductConstants::communityInviteUrl));
    EXPECT_EQ (launcher.started[2], juce::StringArray (juce::String ("xdg-open"), ProductConstants::makerWebsite));
    for (const auto& arguments : launcher.started)
        EXPECT_FALSE (arguments.contains ("sh") || arguments.contains ("-c")) << "never a shell";
    EXPECT_EQ (f.panel.getEmailLink().getButtonText(), ProductConstants::contactEmail);
    // The button shows the bare address, while the link it opens carries the mailto: prefix.
    EXPECT_EQ (f.panel.getEmailLink().getAddress(), "mailto:" + ProductConstants::contactEmail);
}

TEST (FreeAccountPanel, ALanguageChangeRetranslatesOnlyWhileAttached)
{
    PanelFixture f;
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    EXPECT_EQ (f.panel.getTitleLabel().getText(), "ACCOUNT") << "applied through a posted message";
    testsupport::pumpMessages (30);
    EXPECT_EQ (f.panel.getTitleLabel().getText(), "KONTO");
    EXPECT_EQ (f.panel.getContactLabel().getText(), "KONTAKT:");
    EXPECT_EQ (f.panel.getCheckForUpdatesButton().getButtonText(), "NACH UPDATES SUCHEN");

    // The panel stays alive without a parent, so its texts can still be read after the next
    // change.
    f.parent.removeChildComponent (&f.panel);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (30);
    EXPECT_EQ (f.panel.getTitleLabel().getText(), "KONTO") << "detached: unchanged";
}

TEST (FreeAccountPanel, PaintsNothingWhileHosted)
{
    PanelFixture f;
    f.panel.hosted = true;
    // Cleared to transparent, so an alpha of 0 means that nothing was painted at that pixel.
    juce::Image image (juce::Image::ARGB, 480, 500, true);
    {
        // The inner scope ends the drawing context before the pixel is read.
        juce::Graphics g (image);
        f.panel.paint (g);
    }
    // The sample lies between the title row, ending at 42, and the contact row, starting at 150,
    // so only the panel's own background can colour it.
    EXPECT_EQ (image.getPixelAt (240, 120).getAlpha(), 0);

    f.panel.hosted = false;
    {
        juce::Graphics g (image);
        f.panel.paint (g);
    }
    EXPECT_GT (image.getPixelAt (240, 120).getAlpha(), 0);
}
