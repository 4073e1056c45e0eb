#include "AudioSettingsTestSupport.h"

#include "standalone/ui/CompactAudioSettingsPanel.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/ThemeColours.h"

using namespace audiosettingstest;
namespace search = CompactAudioChooserSearch;

namespace
{
const juce::StringArray outputKeys { "output" };
const juce::StringArray inputKeys { "input" };
// A joined and a spaced spelling; matching one of them is enough, as the buffer size cases below
// show with one keyword at a time.
const juce::StringArray rateKeys { "samplerate", "sample rate" };
const juce::StringArray bufferKeys { "audiobuffersize", "buffer size" };

// Gives the targets short, distinct ids, so that a test can look up one registration without
// depending on the ids in TargetIds.
CompactAudioSettingsPanel::DemoTargetIds allIds()
{
    CompactAudioSettingsPanel::DemoTargetIds ids;
    ids.panelId = "panel.test";
    ids.closeButtonId = "button.close";
    ids.viewportId = "panel.viewport";
    ids.deviceSelectorId = "panel.selector";
    ids.muteInputId = "control.mute";
    ids.outputDeviceId = "control.output";
    ids.inputDeviceId = "control.input";
    ids.sampleRateId = "control.rate";
    ids.bufferSizeId = "control.buffer";
    return ids;
}

/** Counts mute notifications from the window. */
struct CountingMuteListener : StandaloneAccess::MuteInputListener
{
    void muteInputStateChanged (bool) override { ++calls; }
    int calls = 0;
};
} // namespace

//==============================================================================
TEST (CompactAudioChooserSearch, LabelTextsMatchTheirKeywordsOnly)
{
    struct Case
    {
        const char* text;
        // Two cases below bind this reference to a temporary list. Brace initialisation of the
        // array extends that list's life to the array's own; moving the cases into a std::vector
        // would leave the references dangling.
        const juce::StringArray& keywords;
        bool matches;
    };
    // "Audio device type:" is tried against all four lists because it labels a combo box too: a
    // loose match would return the wrong chooser. "SAMPLE-RATE" shows that neither case nor the
    // hyphen matters.
    const Case cases[] {
        { "Sample rate:", rateKeys, true },
        { "Audio buffer size:", bufferKeys, true },
        { "Audio buffer size:", { "audiobuffersize" }, true },
        { "Audio buffer size:", { "buffer size" }, true },
        { "Output:", outputKeys, true },
        { "Input:", inputKeys, true },
        { "Audio device type:", outputKeys, false },
        { "Audio device type:", inputKeys, false },
        { "Audio device type:", rateKeys, false },
        { "Audio device type:", bufferKeys, false },
        { "Device:", outputKeys, false },
        { "", outputKeys, false },
        { "SAMPLE-RATE", rateKeys, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (search::labelTextMatches (c.text, c.keywords), c.matches)
            << c.text << " / " << c.keywords.joinIntoString (",");
}

TEST (CompactAudioChooserSearch, TheNearestLabelToTheLeftWinsWithinTheLimits)
{
    // Target at x 100, y 100, 150 x 24: its centre is at y 112; a label's vertical distance may be up to 24.
    struct LabelSpec
    {
        juce::Rectangle<int> bounds;
        const char* text;
    };
    struct Case
    {
        const char* name;
        std::vector<LabelSpec> labels;
        int expected; // index into labels, -1 for none
    };
    // The limits are probed from both sides: a label at y 124 has its centre at 136, 24 from the
    // target's 112, and qualifies; at y 125 it does not. For the score, "near" ends 5 left of the
    // target at the same height, while "far" ends 10 left and lies 10 lower; "near" is added
    // second, so order cannot explain its win. In the tie, the centres 116 and 108 are both 4 away
    // and both right edges are at 100.
    const Case cases[] {
        { "right edge at the target's x", { { { 0, 100, 100, 24 }, "A" } }, 0 },
        { "right edge 24 past the target's x still qualifies", { { { 24, 100, 100, 24 }, "A" } }, 0 },
        { "right edge 25 past does not", { { { 25, 100, 100, 24 }, "A" } }, -1 },
        { "centre distance 24 qualifies", { { { 0, 124, 100, 24 }, "A" } }, 0 },
        { "centre distance 25 does not", { { { 0, 125, 100, 24 }, "A" } }, -1 },
        { "empty text is no label", { { { 0, 100, 100, 24 }, "" } }, -1 },
        { "the lower score wins", { { { 0, 110, 90, 24 }, "far" }, { { 0, 100, 95, 24 }, "near" } }, 1 },
        { "equal scores: the first met wins",
          { { { 0, 104, 100, 24 }, "first" }, { { 0, 96, 100, 24 }, "second" } },
          0 },
    };

    for (const auto& c : cases)
    {
        juce::Component root;
        root.setBounds (0, 0, 400, 300);
        juce::ComboBox target;
        target.setBounds (100, 100, 150, 24);
        root.addAndMakeVisible (target);

        // The root keeps plain pointers to the labels, so they are allocated one by one: their
        // addresses stay the same while the vector grows.
        std::vector<std::unique_ptr<juce::Label>> labels;
        for (const auto& label : c.labels)
        {
            // The component name stays empty, so a label can only qualify through its text.
            labels.push_back (std::make_unique<juce::Label> (juce::String(), label.text));
            labels.back()->setBounds (label.bounds);
            // The order of adding is the order in which the search meets the labels, which decides
            // the tie.
            root.addAndMakeVisible (*labels.back());
        }

        auto* found = search::findNearestLabelLeftOf (root, target);
        if (c.expected < 0)
            EXPECT_EQ (found, nullptr) << c.name;
        else
            EXPECT_EQ (found, labels[(size_t) c.expected].get()) << c.name;
    }
}

TEST (CompactAudioChooserSearch, FindsComboBoxesByLabelInNestedTrees)
{
    juce::Component root, group;
    root.setBounds (0, 0, 400, 300);
    // The offset makes group and root coordinates differ: the rate label at (0, 20) in the group
    // lies at (10, 70) in the root.
    group.setBounds (10, 50, 380, 200);
    root.addAndMakeVisible (group);

    juce::Label typeLabel ({}, "Audio device type:"), rateLabel ({}, "Sample rate:"),
        sizeLabel ({}, "Audio buffer size:");
    juce::ComboBox typeBox, rateBox, sizeBox;
    typeLabel.setBounds (0, 10, 120, 24);
    typeBox.setBounds (120, 10, 200, 24);
    root.addAndMakeVisible (typeLabel);
    root.addAndMakeVisible (typeBox);
    // Inside the group, in the group's own coordinates.
    rateLabel.setBounds (0, 20, 110, 24);
    rateBox.setBounds (110, 20, 200, 24);
    sizeLabel.setBounds (0, 60, 110, 24);
    sizeBox.setBounds (110, 60, 200, 24);
    for (auto* c : std::initializer_list<juce::Component*> { &rateLabel, &rateBox, &sizeLabel, &sizeBox })
        group.addAndMakeVisible (c);

    // The two rows in the group are 40 apart, beyond the vertical limit of 24, so neither label
    // competes for the other's box.
    EXPECT_EQ (search::findComboBoxByLabel (&root, rateKeys), &rateBox);
    EXPECT_EQ (search::findComboBoxByLabel (&root, bufferKeys), &sizeBox);
    // No label mentions an output, and a null root has nothing to search; both give null.
    EXPECT_EQ (search::findComboBoxByLabel (&root, outputKeys), nullptr);
    EXPECT_EQ (search::findComboBoxByLabel (nullptr, rateKeys), nullptr);

    juce::Array<juce::Component*> all;
    // The order is depth first and leaves out the root. The group is at 0, rate label 1, rate box
    // 2 with its inner label 3, size label 4, size box 5 with its inner label 6, then type label
    // 7, type box 8 and its inner label 9: ten in all.
    search::collectDescendants (root, all);
    EXPECT_EQ (all.indexOf (&group), 0) << "each child, then its descendants";
    EXPECT_EQ (all.indexOf (&rateLabel), 1);
    // Each combo box holds its own text label.
    EXPECT_EQ (all.indexOf (&sizeLabel), 4);
    EXPECT_EQ (all.indexOf (&typeLabel), 7);
    EXPECT_EQ (all.size(), 10);
}

//==============================================================================
TEST (CompactAudioSettingsPanel, PluginFormHasNoToggleNoSelectorAndTheViewportBelowTheHeader)
{
    ASSERT_EQ (StandaloneAccess::getInstance(), nullptr);
    useEnglishTexts();
    ScopedInterfaceFonts fonts;
    ParameterTreeProcessor tree;
    CompactAudioSettingsPanel panel (tree.state);
    panel.setBounds (0, 0, 320, 400);

    EXPECT_FALSE (panel.isStandaloneForm());
    // The toggle exists in this form as well, so getMuteToggle can return a reference; it just has
    // no parent.
    EXPECT_EQ (panel.getMuteToggle().getParentComponent(), nullptr);
    EXPECT_EQ (panel.getDeviceSelector(), nullptr);
    EXPECT_EQ (panel.getViewport().getViewedComponent(), nullptr);
    // The header row runs from 12 to 50, and a gap of 12 puts the viewport at 62. With the bottom
    // margin its height is 400 - 12 - 62 = 326.
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (12, 62, 296, 326));
    EXPECT_EQ (panel.getTitleLabel().getText(), "Audio Settings");

    TargetRegistry registry;
    panel.registerDemoTargets (registry, allIds());
    EXPECT_EQ (registry.findTarget ("control.mute"), nullptr);
    EXPECT_EQ (registry.findTarget ("control.output"), nullptr);
    EXPECT_EQ (registry.findTarget ("panel.selector"), nullptr);
    ASSERT_NE (registry.findTarget ("panel.viewport"), nullptr);
    EXPECT_EQ (registry.findTarget ("panel.viewport")->component.get(), &panel.getViewport());
    // What remains is the panel, its close button and the viewport.
    EXPECT_EQ (registry.size(), 3);
    EXPECT_FALSE (panel.isDynamicRefreshPending());
}

TEST (CompactAudioSettingsPanel, HeaderLayoutOfNarrowAndLowPanels)
{
    ScopedInterfaceFonts fonts;
    ParameterTreeProcessor tree;
    CompactAudioSettingsPanel panel (tree.state);

    panel.setBounds (0, 0, 40, 200);
    // aw = 16: the close cell is 16 wide, the button that cell inset by 2.
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (14, 14, 12, 34));
    // The close cell takes all 16 pixels of width, so the title is left with 0, not a negative
    // width.
    EXPECT_EQ (panel.getTitleLabel().getBounds(), juce::Rectangle<int> (12, 12, 0, 38));

    // Embedding hides the background, so the rows around the divider show the plain black
    // backdrop.
    panel.setEmbeddedMode (true);
    panel.setBounds (0, 0, 200, 60);
    // 60 less the two margins of 12 leaves 36; the full 38 needs a height of 62.
    EXPECT_EQ (panel.getTitleLabel().getHeight(), 36) << "the header row shrinks below 62 px";

    // The divider still lies on row 50, below the shortened header.
    const auto image = widgettest::paintOver (panel);
    EXPECT_NE (image.getPixelAt (100, 50), juce::Colour (juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (100, 49), juce::Colour (juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (100, 51), juce::Colour (juce::Colours::black));
    // x = 100 is the middle of the 200 wide panel, where the divider's gradient is an even mix of
    // its two colours.
    const auto expected = widgettest::over (
        juce::Colours::black,
        ThemeColours::accentSecondaryMutedA52.interpolatedWith (ThemeColours::secondary6b1ae5A96, 0.5f));
    EXPECT_TRUE (widgettest::pixelNear (image, 100, 50, expected, 6));
}

TEST (CompactAudioSettingsPanel, EmbeddingTwiceDoesTheWorkOnce)
{
    ScopedInterfaceFonts fonts;
    ParameterTreeProcessor tree;
    CompactAudioSettingsPanel panel (tree.state);
    panel.setBounds (0, 0, 300, 300);
    ASSERT_NE (panel.getBackground(), nullptr);
    EXPECT_TRUE (panel.getBackground()->isVisible());
    EXPECT_TRUE (panel.countsAsFilled());

    // Only differences from this count matter, so styling done during construction does not
    // disturb the test.
    const auto before = panel.getEmbeddedStyleApplications();
    panel.setEmbeddedMode (true);
    // Asking for the mode already in force returns without applying the style again.
    panel.setEmbeddedMode (true);
    EXPECT_EQ (panel.getEmbeddedStyleApplications(), before + 1);
    EXPECT_TRUE (panel.isEmbedded());
    EXPECT_FALSE (panel.getBackground()->isVisible());
    EXPECT_FALSE (panel.countsAsFilled()) << "transparent, without outline";

    panel.setEmbeddedMode (false);
    EXPECT_EQ (panel.getEmbeddedStyleApplications(), before + 2);
    EXPECT_TRUE (panel.getBackground()->isVisible());
}

TEST (CompactAudioSettingsPanel, TheCloseButtonCallsTheOwner)
{
    ScopedInterfaceFonts fonts;
    ParameterTreeProcessor tree;
    CompactAudioSettingsPanel panel (tree.state);
    int requests = 0;
    // No callback is set yet: the click must pass without effect. Pumping lets it arrive before
    // the callback is installed below.
    panel.getCloseButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_EQ (requests, 0);

    // Setting the callback after construction is enough, since the panel looks it up when the
    // click arrives.
    panel.onCloseRequested = [&] { ++requests; };
    panel.getCloseButton().triggerClick();
    testsupport::pumpUntil ([&] { return requests == 1; }, 1000);
    EXPECT_EQ (requests, 1);
}

TEST (CompactAudioSettingsPanel, AWindowWithoutHolderRegistersEveryChooserOnThePanel)
{
    // Must come before the panel, which consults the current StandaloneAccess when it is built.
    // Being declared first, it also outlives the panel and then restores the previous instance.
    HolderlessAccess access;
    ScopedInterfaceFonts fonts;
    ParameterTreeProcessor tree;
    CompactAudioSettingsPanel panel (tree.state);
    EXPECT_TRUE (panel.isStandaloneForm());
    // The selector needs a device manager, and this access returns null for it; the form is
    // standalone all the same.
    EXPECT_EQ (panel.getDeviceSelector(), nullptr);
    EXPECT_TRUE (panel.getMuteToggle().getToggleState()) << "initialised from the window";

    TargetRegistry registry;
    panel.registerDemoTargets (registry, allIds());
    // With no selector to search, the four chooser ids fall back to the panel, so a lookup still
    // finds a component.
    for (const auto* id : { "control.output", "control.input", "control.rate", "control.buffer" })
    {
        const auto* target = registry.findTarget (id);
        ASSERT_NE (target, nullptr) << id;
        EXPECT_EQ (target->component.get(), &panel) << id;
    }
}

TEST (CompactAudioSettingsPanel, TheDeferredRegistrationSkipsAGoneRegistry)
{
    HolderlessAccess access;
    ScopedInterfaceFonts fonts;
    ParameterTreeProcessor tree;
    CompactAudioSettingsPanel panel (tree.state);
    {
        // The inner scope ends the registry's life while the refresh is still queued.
        TargetRegistry registry;
        panel.registerDemoTargets (registry, allIds());
        // Registering again while a refresh is pending must leave a state that still clears once
        // messages run.
        panel.registerDemoTargets (registry, allIds());
        EXPECT_TRUE (panel.isDynamicRefreshPending());
    }
    // The refresh runs here, after the registry's destruction: it has to notice that and still
    // clear its pending flag.
    testsupport::pumpUntil ([&] { return ! panel.isDynamicRefreshPending(); }, 1000);
    EXPECT_FALSE (panel.isDynamicRefreshPending());
}

//==============================================================================
using CompactAudioSettingsWindowTest = StandaloneWindowFixture;

TEST_F (CompactAudioSettingsWindowTest, TheRealSelectorShowsAllFourChoosersAndTheyAreFound)
{
    CompactAudioSettingsPanel panel (tree.state);
    panel.setBounds (0, 0, 320, 600);
    ASSERT_NE (panel.getDeviceSelector(), nullptr);
    EXPECT_EQ (panel.getViewport().getViewedComponent(), panel.getDeviceSelector());
    EXPECT_EQ (panel.getDeviceSelector()->getWidth(), 280);
    // Compares addresses: the selector must use the panel's own look and feel object, not merely
    // an equal one.
    EXPECT_EQ (&panel.getDeviceSelector()->getLookAndFeel(), &panel.getCompactLookAndFeel());

    TargetRegistry registry;
    panel.registerDemoTargets (registry, allIds());
    // Registration fills in the targets at once and also queues a later pass; the loop below
    // checks the immediate result, before messages are pumped.
    EXPECT_TRUE (panel.isDynamicRefreshPending());

    const std::pair<const char*, const char*> expected[] {
        { "control.output", "Output:" },
        { "control.input", "Input:" },
        { "control.rate", "Sample rate:" },
        { "control.buffer", "Audio buffer size:" },
    };
    for (const auto& [id, labelText] : expected)
    {
        const auto* target = registry.findTarget (id);
        ASSERT_NE (target, nullptr) << id;
        // A chooser that was not found would be registered as the selector itself, so this cast
        // tells a real find from the fallback.
        auto* combo = dynamic_cast<juce::ComboBox*> (target->component.get());
        ASSERT_NE (combo, nullptr) << id << " was not found by its label";
        // Goes the other way, from the box back to its label, to show that the id belongs to the
        // right chooser and not just to some combo box.
        auto* label = search::findNearestLabelLeftOf (*panel.getDeviceSelector(), *combo);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), labelText);
        EXPECT_EQ (target->kind, "semantic");
    }

    testsupport::pumpUntil ([&] { return ! panel.isDynamicRefreshPending(); }, 1000);
    EXPECT_FALSE (panel.isDynamicRefreshPending());
}

TEST_F (CompactAudioSettingsWindowTest, ChoosersMissingFromTheSelectorAreRegisteredOnIt)
{
    // The single-device type: the selector says "Device:", without separate outputs and inputs.
    window.reset();
    // These options lack the fixture's prepareDeviceManager hook, so SeparateInOutDeviceType is
    // not added.
    window = std::make_unique<CustomStandaloneFilterWindow> ("Orvalent Crossfeed 2", juce::Colours::black,
                                                             standalonetest::makeTestOptions (scratch.folder), [] {});
    CompactAudioSettingsPanel panel (tree.state);
    panel.setBounds (0, 0, 320, 600);
    ASSERT_NE (panel.getDeviceSelector(), nullptr);

    TargetRegistry registry;
    panel.registerDemoTargets (registry, allIds());
    for (const auto* id : { "control.output", "control.input" })
    {
        ASSERT_NE (registry.findTarget (id), nullptr);
        // Here a selector exists, so it is the fallback rather than the panel, as it would be
        // without a holder.
        EXPECT_EQ (registry.findTarget (id)->component.get(), panel.getDeviceSelector()) << id;
    }
    // The sample rate is still found by its label: the fallback applies to single choosers, not to
    // the whole set.
    EXPECT_NE (dynamic_cast<juce::ComboBox*> (registry.findTarget ("control.rate")->component.get()), nullptr);
}

TEST_F (CompactAudioSettingsWindowTest, AClickSetsTheWindowsMuteOnceAndNotificationsMoveTheToggle)
{
    // Set before the panel is built, because the toggle takes its first state from the window, and
    // before the counter is added, so that the count starts from 0.
    window->setInputMuted (false);
    CompactAudioSettingsPanel panel (tree.state);
    CountingMuteListener counter;
    window->addMuteInputListener (&counter);
    EXPECT_FALSE (panel.getMuteToggle().getToggleState());
    EXPECT_EQ (panel.getMuteToggle().getButtonText(), "Mute Audio Input");

    panel.getMuteToggle().triggerClick();
    testsupport::pumpUntil ([&] { return window->isInputMuted(); }, 1000);
    EXPECT_TRUE (window->isInputMuted());
    EXPECT_TRUE (panel.getMuteToggle().getToggleState());
    // Gives a possible echo time to arrive: if the notified toggle set the window again, the count
    // would pass 1.
    testsupport::pumpMessages (20);
    EXPECT_EQ (counter.calls, 1) << "the panel's own notification does not set the window again";

    // A change made elsewhere (the top bar) moves the toggle without a click.
    int clicks = 0;
    panel.getMuteToggle().onStateChange = [&] { ++clicks; };
    // On the message thread the notification moves the toggle within this call, so no pumping is
    // needed before the check.
    window->setInputMuted (false);
    EXPECT_FALSE (panel.getMuteToggle().getToggleState());
    EXPECT_EQ (counter.calls, 2);

    // ... also when announced from another thread.
    std::thread worker ([&] { window->notifyMuteInputListeners (true); });
    // The worker only announces "muted" and leaves the window's own state at live. The two then
    // differ on purpose, which shows whether the panel writes an announced state back.
    worker.join();
    testsupport::pumpUntil ([&] { return panel.getMuteToggle().getToggleState(); }, 1000);
    EXPECT_TRUE (panel.getMuteToggle().getToggleState());
    EXPECT_FALSE (window->isInputMuted()) << "the panel only follows; it sets nothing back";

    // The counter is local while the fixture's window lives until TearDown, so it must be removed
    // before it goes out of scope.
    window->removeMuteInputListener (&counter);
}

TEST_F (CompactAudioSettingsWindowTest, TheMuteTourTargetSetsTheWindow)
{
    window->setInputMuted (false);
    CompactAudioSettingsPanel panel (tree.state);
    TargetRegistry registry;
    panel.registerDemoTargets (registry, allIds());
    const auto* target = registry.findTarget ("control.mute");
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->kind, "toggle");
    EXPECT_FALSE ((bool) target->getValue());
    // Writing through the target reaches the window directly: the next line checks it without a
    // click or pumping.
    target->setValue (true);
    EXPECT_TRUE (window->isInputMuted());
    EXPECT_TRUE ((bool) target->getValue());
}

TEST_F (CompactAudioSettingsWindowTest, ThemeChangesReachTheSelectorsColours)
{
    // The theme manager is shared by all tests, so the changed seeds must not outlast this one.
    widgettest::DefaultThemeAfterTest restoreTheme;
    CompactAudioSettingsPanel panel (tree.state);
    panel.setBounds (0, 0, 320, 600);

    // A copy of the current seeds, so that one accent changes and the others keep their values.
    auto seeds = Theme::ThemeManager::getInstance().getSeeds();
    seeds.accentPrimary = juce::Colour (0xff20c040);
    Theme::ThemeManager::getInstance().setSeeds (seeds);
    // The panel is told explicitly, after the seeds are set; the look and feel is checked first,
    // then the combo boxes that draw their colours through it.
    panel.refreshTheme();

    EXPECT_EQ (panel.getCompactLookAndFeel().findColour (juce::ComboBox::focusedOutlineColourId),
               ThemeColours::accentPrimaryV11);
    juce::Array<juce::Component*> all;
    search::collectDescendants (*panel.getDeviceSelector(), all);
    int combos = 0;
    for (auto* c : all)
        if (auto* combo = dynamic_cast<juce::ComboBox*> (c))
        {
            ++combos;
            EXPECT_EQ (combo->findColour (juce::ComboBox::focusedOutlineColourId), ThemeColours::accentPrimaryV11);
        }
    // Keeps the loop from passing on an empty list: output, input, sample rate and buffer size
    // make at least four.
    EXPECT_GE (combos, 4);
}
