/*
 * Checks the spectrogram holder against a real processor's parameters: layout at several sizes,
 * drop-down and slider handlers, typed values, language changes, restored state and sample
 * pumping. HolderFixture builds the processor, a parent component and the holder; the tests then
 * act through combo boxes, row sliders or host parameters and read the result from the holder's
 * spectrogram view. Where a change travels through a host parameter, messages are pumped before
 * the view or the box is read. The fade tests call timerCallback directly and replace the pointer
 * check with hoverProbe, so the number of ticks is exact.
 */
#include "SpectrogramTestSupport.h"
#include "core/AnalysisTaps.h"

#include "support/PreparedProcessor.h"
#include "support/TestSupport.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/widgets/WidgetTestSupport.h"

using namespace spectrogramtest;

namespace
{
/** A holder with a parent (its handlers act only inside one) on a real processor's tree. */
struct HolderFixture
{
    explicit HolderFixture (int width = 900, int height = 560,
                            std::function<void (testsupport::PreparedProcessor&)> restore = {})
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        testsupport::pumpMessages (10);
        // Runs before the holder exists, so the holder has to start from parameter values already
        // in place, as it would after a session is restored.
        if (restore)
            restore (host);
        holder = std::make_unique<SharedSpectrogramContainer> (host->getMainParameters(), false);
        parent.setSize (width, height);
        parent.addAndMakeVisible (*holder);
        holder->setBounds (0, 0, width, height);
    }

    // The holder goes first, while the parent and the processor whose parameters it uses still
    // exist. Member order gives the same sequence, so holder must stay declared last if this line
    // is ever dropped.
    ~HolderFixture() { holder.reset(); }

    // Picks a drop-down entry the way a user would. The synchronous notification runs the change
    // handler before this returns, so a caller can check the view on the next line. Ids start at
    // 1: id 5 in the window box gives window index 4.
    void choose (int box, int id)
    {
        holder->getSettingBox (box).getComboBox().setSelectedId (id, juce::sendNotificationSync);
    }

    // Reads a choice parameter back as its index. getValue is normalised to 0..1, convertFrom0to1
    // maps it to the parameter's own range, and rounding removes the float error, so the last of
    // 14 choices reads as 13.
    int parameterIndex (const char* id)
    {
        auto* parameter = host->getMainParameters().getParameter (id);
        return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
    }

    testsupport::PreparedProcessor host;
    juce::Component parent;
    std::unique_ptr<SharedSpectrogramContainer> holder;
};

// Builds a single-click event on the target. The press position equals the current position in
// every event made here, so a drag distance taken from the event would be zero; a slider under
// test has to remember where its own mouseDown happened.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {})
{
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             1.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &target,
             &target,
             juce::Time::getCurrentTime(),
             position,
             juce::Time::getCurrentTime(),
             1,
             false };
}
} // namespace

TEST (SpectrogramHolder, GearButtonFollowsTheLayoutScale)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> expected;
    };
    // The button is 24 px in the smallest case and 30 px in the other two, while its gap to the
    // right edge keeps growing: 200 - 192 = 8, 340 - 330 = 10 and 1000 - 985 = 15.
    for (const auto& c : { Case { 340, 250, { 300, -1, 30, 30 } }, Case { 200, 150, { 168, 0, 24, 24 } },
                           Case { 1000, 800, { 955, 3, 30, 30 } } })
    {
        HolderFixture f (c.w, c.h);
        EXPECT_EQ (f.holder->getSettingsButton().getBounds(), c.expected) << c.w << " x " << c.h;
    }
}

TEST (SpectrogramHolder, OverlayLayoutAtTwoSizes)
{
    {
        HolderFixture f (900, 560);
        f.holder->setSettingsOverlayVisible (true);
        // The panel sits 16 px from the top and right edges (600 + 284 = 884 = 900 - 16), and the
        // close button keeps 12 px inside it (848 + 24 = 872).
        EXPECT_EQ (f.holder->getOverlayLayer (0).getBounds(), juce::Rectangle<int> (600, 16, 284, 238));
        EXPECT_EQ (f.holder->getCloseButton().getBounds(), juce::Rectangle<int> (848, 28, 24, 24));
        // Eleven settings fill three columns row by row, so setting i sits in column i % 3 and row
        // i / 3. Columns step by 90 (80 px box plus 10 px gap), rows by 56.
        const int columns[] = { 612, 702, 792 }, rows[] = { 28, 84, 140, 196 };
        for (int i = 0; i < 11; ++i)
        {
            EXPECT_EQ (f.holder->getSettingLabel (i).getX(), columns[i % 3]) << i;
            EXPECT_EQ (f.holder->getSettingLabel (i).getY(), rows[i / 3]) << i;
            EXPECT_EQ (f.holder->getSettingBox (i).getWidth(), i == 2 ? 60 : 80) << i;
        }
        EXPECT_TRUE (f.holder->getSettingBox (5).isVisible());
    }
    {
        HolderFixture f (300, 200);
        EXPECT_EQ (f.holder->getOverlayLayer (0).getBounds(), juce::Rectangle<int> (32, 16, 252, 168));
        // The panel's 252 px less 12 px padding on both sides leaves 228; two 10 px gaps leave
        // 208, and a third of that is 69. Columns therefore step by 79.
        const int columns[] = { 44, 123, 202 };
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ (f.holder->getSettingLabel (c).getX(), columns[c]);
            EXPECT_EQ (f.holder->getSettingLabel (c).getWidth(), 69);
        }
        // The inner height is 168 - 24 = 144. Two full rows of 46 with 10 px gaps use 112, the
        // third row gets the remaining 32, and the fourth collapses to zero instead of spilling
        // out of the panel.
        const int heights[] = { 46, 46, 32, 0 };
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ (f.holder->getSettingLabel (r * 3).getHeight() + f.holder->getSettingBox (r * 3).getHeight(),
                       heights[r])
                << r;
        // In the cut-off row the label keeps its full 18 px and the box takes what is left, 32 -
        // 18 = 14.
        EXPECT_EQ (f.holder->getSettingLabel (6).getHeight(), 18);
        EXPECT_EQ (f.holder->getSettingBox (6).getHeight(), 14);
        EXPECT_FALSE (f.holder->getSettingBox (5).isVisible()); // closed by default
    }
}

TEST (SpectrogramHolder, WindowIndexForSelectionId)
{
    // Ids 1 to 8 map to indices 0 to 7. Anything outside that range, including 0 (a combo box with
    // no selection), falls back to index 2.
    const int expected[] = { 2, 0, 1, 2, 3, 4, 5, 6, 7, 2 };
    for (int id = 0; id <= 9; ++id)
        EXPECT_EQ (windowIndexForSelectionId (id), expected[id]) << id;
    EXPECT_EQ (windowIndexForSelectionId (-1), 2);
    EXPECT_EQ (windowIndexForSelectionId (1000), 2);
}

TEST (SpectrogramHolder, ChangeHandlersDriveTheView)
{
    HolderFixture f;
    auto& view = f.holder->spectrogram;
    f.choose (6, 8); // "38%"
    EXPECT_FLOAT_EQ (view.getFade(), 0.38f);
    f.choose (8, 5); // "-120"
    EXPECT_EQ (view.getFloorDb(), -120.0f);
    EXPECT_EQ (view.getCeilingDb(), 0.0f);
    // Ids 1 to 7 cover the whole intensity range: 0.1 * 1 + 0.3 = 0.4 up to 0.1 * 7 + 0.3 = 1.0.
    // The limit just absorbs float rounding at the ends.
    for (int id = 1; id <= 7; ++id)
    {
        f.choose (7, id);
        EXPECT_NEAR (view.getIntensity(), juce::jlimit (0.4f, 1.0f, 0.1f * id + 0.3f), 1.0e-6f) << id;
    }
    f.choose (0, 2);
    EXPECT_EQ (view.getFftSize(), 2048);
    f.choose (1, 5);
    EXPECT_EQ (view.getWindowType(), 4);
    f.choose (5, 1);
    EXPECT_EQ (view.getSliceCount(), 40);

    // Without a parent the handlers do nothing (the floor reaches the view only through its handler).
    f.parent.removeChildComponent (f.holder.get());
    f.choose (8, 1);
    EXPECT_EQ (view.getFloorDb(), -120.0f);
}

TEST (SpectrogramHolder, PumpSamplesEmptiesTheWaitingPairs)
{
    HolderFixture f;
    StereoSampleRing ring (5);
    for (int i = 0; i < 5000; ++i)
        ring.push ({ sine (1000, 44100, i), 0.0f });
    ASSERT_EQ (ring.getNumAvailable (4), 5000);
    f.holder->pumpSamples (ring, 4);
    EXPECT_EQ (ring.getNumAvailable (4), 0);
    // A history row is added per hop of 768 samples, so 5000 samples give 6 rows; the last 392
    // samples have left the ring but do not complete another hop.
    EXPECT_EQ (f.holder->spectrogram.getHistoryFilled(), 5000 / 768);
    EXPECT_EQ (ring.getNumAvailable (3), 5000); // other readers keep theirs
}

TEST (SpectrogramHolder, ViewCardLayout)
{
    {
        HolderFixture f (900, 520);
        EXPECT_EQ (f.holder->getViewControlBounds(), juce::Rectangle<int> (900 - 8 - 112, 54, 112, 262));
    }
    {
        HolderFixture f (1300, 800);
        EXPECT_EQ (f.holder->getViewControlBounds().getWidth(), 132);
        EXPECT_EQ (f.holder->getViewControlBounds().getHeight(), 302);
    }
    {
        // At 360 px wide the card still appears but is too short for its five rows: row 3 keeps 42
        // px and row 4 gets no height.
        HolderFixture f (360, 260);
        EXPECT_EQ (f.holder->getViewControlBounds(), juce::Rectangle<int> (360 - 6 - 96, 6 + 42, 96, 192));
        EXPECT_EQ (f.holder->getViewRow (3).getHeight(), 42);
        EXPECT_EQ (f.holder->getViewRow (4).getHeight(), 0);
    }
    {
        // One pixel narrower and there is no card, however tall the holder is. The forced hover
        // and ten ticks would otherwise be enough to fade it in fully.
        HolderFixture f (359, 600);
        f.holder->hoverProbe = [] { return true; };
        for (int i = 0; i < 10; ++i)
            f.holder->timerCallback();
        EXPECT_TRUE (f.holder->getViewControlBounds().isEmpty());
        EXPECT_FALSE (f.holder->getViewControlPanel().isVisible());
    }
}

TEST (SpectrogramHolder, ViewCardFadesInAndOut)
{
    HolderFixture f (900, 520);
    bool hovered = true;
    f.holder->hoverProbe = [&] { return hovered; };
    auto& panel = f.holder->getViewControlPanel();

    // Alpha grows by 0.14 per tick and stops at 1 on tick 8 (8 * 0.14 = 1.12). The controls start
    // to respond on tick 3, at 0.42, but not yet at 0.28. No messages are pumped here, so the real
    // timer cannot add ticks of its own.
    for (int tick = 1; tick <= 8; ++tick)
    {
        f.holder->timerCallback();
        EXPECT_NEAR (f.holder->getViewControlsAlpha(), std::min (1.0f, 0.14f * tick), 1.0e-5f) << tick;
        EXPECT_EQ (f.holder->areViewControlsInteractive(), tick >= 3) << tick;
        EXPECT_TRUE (panel.isVisible());
    }
    EXPECT_FLOAT_EQ (panel.getAlpha(), 1.0f);

    hovered = false;
    // Fading out by the same step, tick 4 leaves 0.44 and tick 5 leaves 0.30, where the controls
    // stop responding. Tick 7 still leaves 0.02, so the panel is hidden on tick 8 and not before.
    for (int tick = 1; tick <= 8; ++tick)
    {
        f.holder->timerCallback();
        EXPECT_EQ (f.holder->areViewControlsInteractive(), tick < 5) << tick;
        EXPECT_EQ (panel.isVisible(), tick < 8) << tick;
    }

    hovered = true;
    f.holder->setSettingsOverlayVisible (true); // an open overlay keeps the card away
    // Without the overlay, four hovered ticks would have brought the alpha to 0.56.
    for (int tick = 0; tick < 4; ++tick)
        f.holder->timerCallback();
    EXPECT_EQ (f.holder->getViewControlsAlpha(), 0.0f);
}

TEST (SpectrogramHolder, RelativeDragOnTheRollSlider)
{
    HolderFixture f;
    auto& slider = f.holder->getViewRow (2).slider;
    // Both drags cover 90 px. With shift that moves the value by 39.6, or 0.44 per pixel; without
    // it the same distance ends at 180.
    for (auto [mods, expected] : { std::pair { juce::ModifierKeys(), 180.0 },
                                   std::pair { juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 39.6 } })
    {
        slider.setValue (0.0, juce::sendNotificationSync);
        slider.mouseDown (mouseAt (slider, { 10.0f, 5.0f }, mods));
        EXPECT_EQ (slider.getValue(), 0.0); // a click does not jump
        slider.mouseDrag (mouseAt (slider, { 100.0f, 5.0f }, mods));
        EXPECT_NEAR (slider.getValue(), expected, 0.011);
    }
    // The shift drag ran last, so its value is the one that must reach the view once the parameter
    // change has been delivered.
    testsupport::pumpMessages (20);
    EXPECT_NEAR (f.holder->spectrogram.getRoll(), 39.6f, 0.011f); // through the parameter
}

TEST (SpectrogramHolder, TypedValues)
{
    HolderFixture f;
    auto& pitch = f.holder->getViewRow (1);
    // A synchronous text change fires the label's change callback, as finishing an edit would, so
    // parsing and correction are done when this returns.
    const auto type = [] (SharedSpectrogramContainer::SpectrogramViewControlRow& row, const juce::String& text)
    { row.valueLabel.setText (text, juce::sendNotificationSync); };

    type (pitch, "12.5 deg");
    EXPECT_DOUBLE_EQ (pitch.slider.getValue(), 12.5);
    EXPECT_EQ (pitch.valueLabel.getText(), "12.5");

    // Text without a number and exponents far beyond what a double can hold, in either direction,
    // are rejected: the slider keeps its value and the label returns to the last good text.
    for (auto* bad : { "abc", "1e9999999999", "-1e-9999999999" })
    {
        type (pitch, bad);
        EXPECT_DOUBLE_EQ (pitch.slider.getValue(), 12.5) << bad;
        EXPECT_EQ (pitch.valueLabel.getText(), "12.5") << bad;
    }

    auto& yaw = f.holder->getViewRow (0);
    // A readable number outside the range is clamped instead of rejected.
    type (yaw, "500");
    EXPECT_DOUBLE_EQ (yaw.slider.getValue(), 180.0);
    testsupport::pumpMessages (20);
    EXPECT_FLOAT_EQ (f.holder->spectrogram.getYaw(), 180.0f);
}

TEST (SpectrogramHolder, ValueTextsUseTheRowDecimals)
{
    HolderFixture f;
    const char* expected[] = { "-60.0", "25.0", "0.0", "320", "1.15" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (f.holder->getViewRow (i).valueLabel.getText(), expected[i]) << i;
}

TEST (SpectrogramHolder, LanguageChangeRetranslatesWithoutRunningHandlers)
{
    HolderFixture f;
    f.choose (1, 5);
    f.holder->spectrogram.setDbRange (-40.0f, 0.0f); // differs from the drop-down on purpose
    const auto englishWindow = f.holder->getSettingBox (1).getSelectedItemText();

    // Relabelling the boxes must keep their selection and stay silent. If the floor handler ran,
    // the view would take the drop-down's floor and lose the -40 set above.
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    testsupport::pumpMessages (30);
    EXPECT_EQ (f.holder->getSettingLabel (0).getText(),
               LocaleManager::getInstance().translate ("spectrogram_setting_fft_size"));
    EXPECT_EQ (f.holder->getSettingBox (1).getComboBox().getSelectedId(), 5);
    EXPECT_EQ (f.holder->getSettingBox (1).getSelectedItemText(),
               LocaleManager::getInstance().translate ("spectrogram_window_blackman"));
    EXPECT_EQ (f.holder->spectrogram.getFloorDb(), -40.0f);
    EXPECT_EQ (f.holder->spectrogram.getWindowType(), 4);
    // Going back proves the round trip and also leaves the shared LocaleManager in English.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (30);
    EXPECT_EQ (f.holder->getSettingBox (1).getSelectedItemText(), englishWindow);
}

TEST (SpectrogramHolder, RestoredSizeWindowAndFloorAreApplied)
{
    HolderFixture f (900, 560,
                     [] (testsupport::PreparedProcessor& host)
                     {
                         // These are zero-based choice indices, one less than the drop-down ids:
                         // floor index 4 is the same -120 that id 5 selects.
                         host.setParameter ("spectrogram_fft_size", 1.0f);
                         host.setParameter ("spectrogram_window_type", 4.0f);
                         host.setParameter ("spectrogram_db_floor", 4.0f);
                     });
    testsupport::pumpMessages (30);
    auto& view = f.holder->spectrogram;
    EXPECT_EQ (view.getFftSize(), 2048);
    EXPECT_EQ (view.getWindowType(), 4);
    EXPECT_EQ (view.getFloorDb(), -120.0f);
    EXPECT_EQ (f.holder->getSettingBox (0).getSelectedItemText(), "2048");
}

TEST (SpectrogramHolder, HistoryItemsMatchTheChoices)
{
    HolderFixture f;
    auto& box = f.holder->getSettingBox (4);
    EXPECT_EQ (box.getComboBox().getNumItems(), 14);

    // Checks both directions: a host change must update the box and the view, and a choice in the
    // box must write the parameter. Index 10 is the eleventh item, "360"; id 14 is index 13, 540
    // rows.
    f.host.setParameter ("spectrogram_history", 10.0f);
    testsupport::pumpMessages (30);
    EXPECT_EQ (box.getSelectedItemText(), "360");
    EXPECT_EQ (f.holder->spectrogram.getHistoryRows(), 360);

    f.choose (4, 14);
    EXPECT_EQ (f.parameterIndex ("spectrogram_history"), 13);
    EXPECT_EQ (f.holder->spectrogram.getHistoryRows(), 540);

    f.host.setParameter ("spectrogram_history", 0.0f);
    testsupport::pumpMessages (30);
    EXPECT_EQ (box.getSelectedItemText(), "30");
}

TEST (SpectrogramHolder, RealProcessorToneThroughRingSlotFour)
{
    HolderFixture f (340, 250);
    auto& view = f.holder->spectrogram;
    const double rate = f.host->getSampleRate();
    // The start offset of block * 512 keeps the tone's phase continuous across blocks. The ring is
    // drained after every block so that samples do not pile up, and 120 * 512 = 61440 samples make
    // 80 hops of 768.
    for (int block = 0; block < 120; ++block)
    {
        auto buffer = testsupport::makeBlock (f.host.channels(), 512, block * 512,
                                              [rate] (int n, int) { return sine (1000.0, rate, n, 0.5); });
        f.host.process (buffer);
        view.sampleRate = rate;
        f.holder->pumpSamples (f.host->getAnalysisTaps().getSpectrumRing(), 4);
    }
    const auto levels = view.getSpectrum (0);
    const auto row = peakRow (levels);
    // The tone rarely falls exactly on a row, so it is enough that 1000 Hz lies between the
    // neighbours of the loudest row.
    const double rowBelow = rowFrequency (row - 1, view.getNumBins()),
                 rowAbove = rowFrequency (row + 1, view.getNumBins());
    EXPECT_LE (rowBelow, 1000.0);
    EXPECT_GE (rowAbove, 1000.0);
    EXPECT_GT (levels[(size_t) row], -30.0f);
}

TEST (SpectrogramHolder, Screenshots)
{
    const auto twoTones = [] (SharedSpectrogramContainer& holder, double rate)
    {
        holder.spectrogram.sampleRate = rate;
        // Feeds 300 hops of 768 samples directly into the view. This test asserts nothing; it
        // saves images to be looked at.
        for (int i = 0; i < 768 * 300; ++i)
        {
            const float sweep = sine (300.0 + 200.0 * std::sin (i / 30000.0), rate, i, 0.4);
            const float l = sweep + sine (6000, rate, i, 0.2 + 0.15 * std::sin (i / 15000.0));
            holder.spectrogram.pushSample (l, 0.8f * l);
        }
    };

    {
        HolderFixture f (900, 560);
        // Index 13 keeps 540 rows, so the 300 rows fed below fit without dropping any.
        f.host.setParameter ("spectrogram_history", 13.0f);
        f.host.setParameter ("spectrogram_slices", 10.0f);
        testsupport::pumpMessages (20);
        twoTones (*f.holder, 48000.0);
        f.holder->hoverProbe = [] { return true; };
        for (int i = 0; i < 8; ++i)
            f.holder->timerCallback();
        saveScreenshot (widgettest::paintOver (f.parent, juce::Colour (0xff0b0714)), "holder-3d-900x560-card");
        f.holder->setSettingsOverlayVisible (true);
        // Enough ticks for the card, fully faded in above, to fade out again behind the overlay.
        for (int i = 0; i < 8; ++i)
            f.holder->timerCallback();
        testsupport::pumpMessages (20);
        saveScreenshot (widgettest::paintOver (f.parent, juce::Colour (0xff0b0714)), "holder-3d-900x560-overlay");
    }
    {
        HolderFixture f (340, 250);
        f.host.setParameter ("spectrogram_projection", 0.0f);
        f.host.setParameter ("spectrogram_placement", 2.0f);
        testsupport::pumpMessages (20);
        twoTones (*f.holder, 48000.0);
        saveScreenshot (widgettest::paintOver (f.parent, juce::Colour (0xff0b0714)), "holder-classic-340x250");
    }
}

TEST (SpectrogramHolder, HidingStopsTheTimerAndFreezesTheFade)
{
    HolderFixture f (900, 520);
    f.holder->hoverProbe = [] { return true; };
    EXPECT_TRUE (f.holder->isTimerRunning());
    f.holder->timerCallback();
    f.holder->setVisible (false);
    EXPECT_FALSE (f.holder->isTimerRunning());
    // Long enough for a running timer to tick. The alpha must still be the 0.14 of the single
    // manual tick, neither raised further nor reset by hiding.
    testsupport::pumpMessages (200);
    EXPECT_NEAR (f.holder->getViewControlsAlpha(), 0.14f, 1.0e-5f);
    f.holder->setVisible (true);
    EXPECT_TRUE (f.holder->isTimerRunning());
}
