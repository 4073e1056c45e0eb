/*
 * Exercises the general settings panel against a real processor: what its drop-downs show, where a
 * choice is stored, how the rows are measured and how the panel follows changes made elsewhere.
 * GeneralFixture builds the processor, opens the panel on request and puts the shared language and
 * settings file into a known state. Choices made through the fixture take effect synchronously,
 * whereas changes to the state or the migration registry reach the panel through posted messages,
 * so the tests pump before looking at it. One test replaces the processor with a bare host to show
 * how the panel behaves without its parameters.
 */
#include "../../presets/MigrationTestSupport.h"
#include "ParameterHostProcessor.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/GraphLayoutSettings.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/ui/MigrationDialog.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/panels/InvisibleScrollViewport.h"
#include "ui/panels/SettingsGeneralPanel.h"

#include <gtest/gtest.h>

namespace
{
struct GeneralFixture
{
    // The language and the layout settings file are shared beyond one test. A "1" left in the file
    // by an earlier test would make the new-instance drop-down start at index 1 instead of 0.
    GeneralFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        getGraphLayoutSettingsFile().deleteFile();
    }

    ~GeneralFixture()
    {
        // The panel goes first, so that it doesn't react to the language reset that follows.
        panel.reset();
        setCurrentLanguageIndex (processor->getMainParameters(), 0);
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        // The members are destroyed after this body, so messages posted by the reset are delivered
        // while the processor still exists.
        testsupport::pumpMessages (10);
    }

    SettingsGeneralPanel& open()
    {
        panel = std::make_unique<SettingsGeneralPanel> (processor->getMainParameters());
        // With a 12 px inset on both sides, a width of 420 leaves the 396 px that the layout tests
        // pass to layoutRows.
        panel->setSize (420, 700);
        return *panel;
    }

    /** Picks an item as a user does: the box reports the change synchronously. */
    static void choose (RoundedDropDownContainer& dropdown, int index)
    {
        // With the synchronous notification the box's listeners have run when this returns, so a
        // test can look at the stored value without pumping.
        dropdown.getComboBox().setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    // The order of these members matters: the fonts are in place before the processor and the
    // panel are built, and destruction runs backwards, so the panel goes before the processor
    // whose parameters it uses.
    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makeProcessor();
    std::unique_ptr<SettingsGeneralPanel> panel;
};

struct PropertyCounter : juce::ValueTree::Listener
{
    explicit PropertyCounter (juce::ValueTree t) : tree (t) { tree.addListener (this); }
    ~PropertyCounter() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        if (property.toString() == forceVolumeSliderProperty)
            ++writes;
    }
    // A ValueTree is a handle on shared data, and listeners belong to the handle they were added
    // to. Keeping this handle as a member keeps the registration alive for as long as the counter
    // exists.
    juce::ValueTree tree;
    int writes = 0;
};

juce::String storedNewInstanceLayout()
{
    return GraphLayoutSettings::getValue (GraphLayoutSettings::newInstanceLayoutKey).toString();
}
} // namespace

TEST (SettingsGeneralPanel, AFreshStateShowsTheVolumeSliderOff)
{
    GeneralFixture f;
    auto& panel = f.open();
    ASSERT_NE (panel.getForceVolumeDropdown(), nullptr);
    // In this box index 0 means on and index 1 off. The buffer defense box is the other way round,
    // with index 1 for on, so indices can't be carried over from one to the other.
    EXPECT_EQ (panel.getForceVolumeDropdown()->getSelectedItemIndex(), 1);
    EXPECT_EQ (panel.getForceVolumeDropdown()->getSelectedItemText(), "Off");
}

TEST (SettingsGeneralPanel, ChoosingOnWritesThePropertyOnceAndTheResyncKeepsOn)
{
    GeneralFixture f;
    auto& panel = f.open();
    PropertyCounter counter (f.processor->getMainParameters().state);

    GeneralFixture::choose (*panel.getForceVolumeDropdown(), 0);
    // Checked before pumping, because the synchronous choice has already written the property. The
    // selection is looked at after the pump, once the posted re-sync has had its turn.
    EXPECT_TRUE ((bool) f.processor->getMainParameters().state.getProperty (forceVolumeSliderProperty));
    testsupport::pumpMessages (30);
    EXPECT_EQ (panel.getForceVolumeDropdown()->getSelectedItemIndex(), 0);
    EXPECT_EQ (counter.writes, 1) << "the posted re-sync selects without writing again";

    // A change from elsewhere is followed.
    setVolumeSliderForced (f.processor->getMainParameters(), false);
    testsupport::pumpMessages (30);
    EXPECT_EQ (panel.getForceVolumeDropdown()->getSelectedItemIndex(), 1);
}

TEST (SettingsGeneralPanel, TheNewInstanceLayoutIsWrittenToTheSharedFileKeepingOtherKeys)
{
    GeneralFixture f;
    auto& panel = f.open();
    auto& dropdown = *panel.getNewInstanceLayoutDropdown();
    EXPECT_EQ (dropdown.getSelectedItemIndex(), 0) << "nothing stored: last used layout";

    // Another instance writes its layout after this panel was built.
    GraphLayoutSettings::setValue (GraphLayoutSettings::fullLayoutKey, "from another instance");

    // The choice has to be merged into the file as it is now. A panel that wrote back a copy read
    // at its construction would lose the key stored just above.
    GeneralFixture::choose (dropdown, 1);
    EXPECT_EQ (storedNewInstanceLayout(), "1");
    EXPECT_EQ (GraphLayoutSettings::getValue (GraphLayoutSettings::fullLayoutKey).toString(), "from another instance");
    GeneralFixture::choose (dropdown, 0);
    EXPECT_EQ (storedNewInstanceLayout(), "0");

    // A new instance's drawer shows the stored choice.
    writeNewInstanceLayoutSetting (true);
    // A separate panel is needed here, since the first one holds its own selection; the new one
    // has to take index 1 from the file.
    SettingsGeneralPanel second (f.processor->getMainParameters());
    EXPECT_EQ (second.getNewInstanceLayoutDropdown()->getSelectedItemIndex(), 1);
}

TEST (SettingsGeneralPanel, TourTargetsSetTheLayoutToggleParametersAndCloseTheDrawer)
{
    GeneralFixture f;
    auto& panel = f.open();
    TargetRegistry registry;
    panel.registerDemoTargets (registry);
    int closes = 0;
    panel.onClose = [&closes] { ++closes; };

    // This pointer is used again after the panel has been destroyed, so it has to come from the
    // registry, which lives to the end of the test.
    const auto* layout = registry.findTarget ("control.graphLayoutNewInstance");
    ASSERT_NE (layout, nullptr);
    EXPECT_EQ (layout->kind, "comboBox");
    struct Case
    {
        int value, index;
        const char* stored;
    };
    // Values outside the two items are clamped: 5 selects index 1 and -3 index 0. The box, the
    // target's getter and the file must all show the clamped value, not the one passed in.
    for (const auto& c : { Case { 5, 1, "1" }, Case { -3, 0, "0" } })
    {
        layout->setValue (c.value);
        EXPECT_EQ (panel.getNewInstanceLayoutDropdown()->getSelectedItemIndex(), c.index) << c.value;
        EXPECT_EQ ((int) layout->getValue(), c.index) << c.value;
        EXPECT_EQ (storedNewInstanceLayout(), c.stored) << c.value;
    }

    for (const auto& [id, parameterId] : { std::pair { "toggle.bottomMenu.bufferDefense", "buff_defense" },
                                           std::pair { "toggle.bottomMenu.animation", "bgAnimationPaused" } })
    {
        const auto* target = registry.findTarget (id);
        ASSERT_NE (target, nullptr) << id;
        EXPECT_EQ (target->parameterId, parameterId);
        EXPECT_EQ (target->code, 0);
        auto* parameter = f.processor->getMainParameters().getParameter (parameterId);
        const auto before = parameter->getValue() > 0.5f;
        // Triggered twice: the first call must flip the switch and the second bring it back, which
        // works from either starting value and leaves the parameter as it was.
        target->trigger();
        EXPECT_EQ (parameter->getValue() > 0.5f, ! before) << id;
        target->trigger();
        EXPECT_EQ (parameter->getValue() > 0.5f, before) << id;
    }

    // The callback set above merely counts, so the panel still exists for the checks that follow.
    registry.findTarget ("button.settingsGeneral.close")->trigger();
    EXPECT_EQ (closes, 1);
    ASSERT_NE (registry.findTarget ("panel.settingsGeneral"), nullptr);

    // The targets remain in the registry when their panel goes, so their functions have to notice
    // its absence instead of relying on a plain reference to it.
    f.panel.reset();
    EXPECT_TRUE (layout->getValue().isVoid()) << "the getter is void once the panel is gone";
    layout->setValue (1); // does nothing
}

TEST (SettingsGeneralPanel, FourCollapsedCardsMeasure262WithTheSecondSeparatorAt138)
{
    GeneralFixture f;
    auto& panel = f.open();
    // The numbers below hold with the migrations card hidden; a visible one adds a row.
    ASSERT_FALSE (f.processor->getMigrationRegistry().hasPendingVisible());
    // Rows repeat every 46 px, a 40 px card and a 6 px gap. The first separator at 6 is followed
    // 34 px later by a card at 40, and two cards end at 126. The second separator comes 12 px
    // below at 138, its cards start at 172 and 218, and the last one ends at 258. Another 4 px at
    // the bottom give 262.
    EXPECT_EQ (panel.layoutRows (396, false), 262);
    EXPECT_EQ (panel.getFirstSeparatorY(), 6);
    EXPECT_EQ (panel.getSecondSeparatorY(), 138);
    EXPECT_FALSE (panel.getMigrationsCard().isVisible());

    // Panel frame: 12 px inset, 34 px header, 10 px gap; the content fills at least the viewport.
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (12, 56, 396, 632));
    // The square button is as high as the header and ends at the right inset: 420 - 12 - 34 = 374.
    // The title runs from 12 to 366, which leaves 8 px between them.
    EXPECT_EQ (panel.getCloseButton()->getBounds(), juce::Rectangle<int> (374, 12, 34, 34));
    EXPECT_EQ (panel.getTitleLabel().getBounds(), juce::Rectangle<int> (12, 12, 354, 34));
    EXPECT_EQ (panel.getRowsContent().getHeight(), 632);
    EXPECT_EQ (panel.getForceVolumeCard().getBounds(), juce::Rectangle<int> (0, 40, 396, 40));
    EXPECT_EQ (panel.getAnimationCard().getBounds(), juce::Rectangle<int> (0, 218, 396, 40));
    // Card: chevron slot, title, drop-down at the right end in the middle of the header.
    EXPECT_EQ (panel.getForceVolumeDropdown()->getBounds(), juce::Rectangle<int> (236, 5, 150, 30));
    // The title starts after the 30 px chevron slot and ends at 228, 8 px before the drop-down at
    // 236. That one ends at 386, 10 px from the card's right edge.
    EXPECT_EQ (panel.getForceVolumeCard().getTitleLabel().getBounds(), juce::Rectangle<int> (30, 0, 198, 40));
}

TEST (SettingsGeneralPanel, ClicksOutsideTheControlExpandTheCardAndGrowItsRow)
{
    GeneralFixture f;
    auto& panel = f.open();
    auto& card = panel.getBufferDefenseCard();
    const auto collapsed = panel.layoutRows (396, false);

    // Hands mouseDown a position in the card's own coordinates, with the card as the event's
    // component even when the point lies on a control. The card therefore has to tell from the
    // position whether to toggle.
    const auto click = [] (juce::Component& target, juce::Point<float> at)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &target, &target, juce::Time::getCurrentTime(), at,
                                  juce::Time::getCurrentTime(), 1, false);
        target.mouseDown (e);
    };
    click (card, { 40.0f, 20.0f });
    EXPECT_TRUE (card.isExpanded());
    EXPECT_TRUE (card.getDescriptionLabel().isVisible());
    const auto grown = panel.layoutRows (396, false);
    EXPECT_GT (grown, collapsed);
    // The label is measured at 376 px, the 396 px row less 20. The other 50 px are the 40 px
    // header and 10 px more, so a description 26 px high gives a card of 76.
    EXPECT_EQ (card.getHeight(), card.getDescriptionLabel().getPreferredHeight (376) + 50);
    EXPECT_GE (card.getDescriptionLabel().getPreferredHeight (376), 13);

    // The drop-down's bounds are relative to the card, its parent, so their centre can serve
    // directly as the click position.
    click (card, panel.getBufferDefenseDropdown()->getBounds().getCentre().toFloat());
    EXPECT_TRUE (card.isExpanded()) << "a click on the control does not toggle";
    click (card, { 40.0f, 20.0f });
    EXPECT_FALSE (card.isExpanded());
    EXPECT_EQ (panel.layoutRows (396, false), collapsed);

    // An expanded card without a description keeps its 40 px row.
    auto& migrations = panel.getMigrationsCard();
    migrations.getDescriptionLabel().setText ({}, juce::dontSendNotification);
    // x = 300 lies to the right of the migrations button, which ends at 210, so this counts as a
    // click on the card itself.
    click (migrations, { 300.0f, 20.0f });
    EXPECT_TRUE (migrations.isExpanded());
    EXPECT_FALSE (migrations.getDescriptionLabel().isVisible());
}

TEST (SettingsGeneralPanel, PendingAnnouncedMigrationsShowTheirCardUnderSystem)
{
    GeneralFixture f;
    auto& registry = f.processor->getMigrationRegistry();
    int pending = 3;
    auto d = migrationtest::definition ("settings.test.pending", 1, 0);
    // Reads the local through a reference, so the test can later clear the pending work by setting
    // it to 0 and refreshing the registry.
    d.pendingCount = [&pending] { return pending; };
    registry.registerDefinition (d);
    registry.refreshStatus();
    ASSERT_TRUE (registry.hasPendingVisible());

    auto& panel = f.open();
    auto& card = panel.getMigrationsCard();
    EXPECT_TRUE (card.isVisible());
    EXPECT_EQ (card.getY(), panel.getAnimationCard().getBottom() + 6);
    // The extra card adds one row of 40 + 6 px, which makes 308.
    EXPECT_EQ (panel.layoutRows (396, false), 262 + 46);
    // The {count} placeholder in the translated text must have been replaced by the registry's
    // number, here 3.
    EXPECT_TRUE (card.getDescriptionLabel().getText().contains ("3"));
    EXPECT_FALSE (card.getDescriptionLabel().getText().contains ("{count}"));
    // The button sits left of the (empty) title.
    EXPECT_EQ (panel.getMigrationsButton()->getBounds(), juce::Rectangle<int> (30, 5, 180, 30));

    // A click on the button opens the dialog and leaves the card collapsed.
    juce::Component top;
    top.setSize (900, 800);
    // The panel gets a parent here because the dialog is attached to the topmost component and not
    // to the panel.
    top.addAndMakeVisible (panel);
    panel.getMigrationsButton()->onClick();
    ASSERT_NE (panel.getMigrationDialog(), nullptr);
    EXPECT_EQ (panel.getMigrationDialog()->getParentComponent(), &top);
    EXPECT_FALSE (card.isExpanded());
    auto* dialog = dynamic_cast<MigrationDialog*> (panel.getMigrationDialog());
    ASSERT_NE (dialog, nullptr);
    dialog->close();
    // The panel lets go of the dialog in a message that follows close(), so `dialog` must not be
    // used after this pump.
    testsupport::pumpMessages (30);
    EXPECT_EQ (panel.getMigrationDialog(), nullptr) << "the posted close callback releases it";

    pending = 0;
    registry.refreshStatus();
    testsupport::pumpMessages (20);
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (panel.layoutRows (396, false), 262);
    // `top` is a local and is destroyed before the fixture's panel, so the two are separated while
    // both exist.
    top.removeChildComponent (&panel);
}

TEST (SettingsGeneralPanel, ALanguageChangeRefillsTheDropDownsAndKeepsSelectionsAndBindings)
{
    GeneralFixture f;
    auto& panel = f.open();
    setVolumeSliderForced (f.processor->getMainParameters(), true);
    testsupport::pumpMessages (20);
    f.processor->getMainParameters().getParameter ("buff_defense")->setValueNotifyingHost (1.0f);
    testsupport::pumpMessages (20);
    ASSERT_EQ (panel.getBufferDefenseDropdown()->getSelectedItemIndex(), 1);

    setCurrentLanguageIndex (f.processor->getMainParameters(), 1);
    LocaleManager::getInstance().loadEmbeddedLanguage ("ru");
    testsupport::pumpMessages (30);
    panel.localeChanged();

    // Refilling a box must keep its index while the texts change: the volume box stays at 0 and
    // the buffer defense box at 1, both meaning on, now in Russian.
    EXPECT_EQ (panel.getForceVolumeDropdown()->getSelectedItemText(), juce::String::fromUTF8 ("Вкл"));
    EXPECT_EQ (panel.getBufferDefenseDropdown()->getSelectedItemText(), juce::String::fromUTF8 ("ВКЛ"));
    EXPECT_EQ (panel.getSystemLabel().getText(), juce::String::fromUTF8 ("СИСТЕМА"));
    EXPECT_EQ (panel.getForceVolumeCard().getTitleLabel().getText(),
               juce::String::fromUTF8 ("ВСЕГДА ПОКАЗЫВАТЬ РЕГУЛЯТОР ГРОМКОСТИ"));
    EXPECT_TRUE (panel.hasBufferDefenseAttachment());

    // Still bound: the parameter follows the box and the box the parameter.
    GeneralFixture::choose (*panel.getBufferDefenseDropdown(), 0);
    // Index 0 is off in this box, so the normalised value has to fall below one half.
    EXPECT_LT (f.processor->getMainParameters().getParameter ("buff_defense")->getValue(), 0.5f);
    f.processor->getMainParameters().getParameter ("buff_defense")->setValueNotifyingHost (1.0f);
    testsupport::pumpMessages (30);
    EXPECT_EQ (panel.getBufferDefenseDropdown()->getSelectedItemIndex(), 1);
}

TEST (SettingsGeneralPanel, ATreeWithoutTheParametersHasNoCardsForThem)
{
    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::ParameterHostProcessor processor;
    // An empty layout means that the tree returns null for each parameter the panel asks for, and
    // the processor behind it has no migration registry.
    juce::AudioProcessorValueTreeState tree (processor, nullptr, "plain", {});
    {
        SettingsGeneralPanel panel (tree);
        panel.setSize (420, 600);
        EXPECT_EQ (panel.getBufferDefenseDropdown(), nullptr);
        EXPECT_EQ (panel.getAnimationDropdown(), nullptr);
        EXPECT_FALSE (panel.hasBufferDefenseAttachment());
        EXPECT_FALSE (panel.getBufferDefenseCard().isVisible());
        EXPECT_FALSE (panel.getMigrationsCard().isVisible()) << "not the product's processor: no registry";
        // The handler is run although its card is hidden: without a registry it has to return
        // without making a dialog.
        panel.getMigrationsButton()->onClick();
        EXPECT_EQ (panel.getMigrationDialog(), nullptr);
        // The buffer defense and animation rows are gone, 2 x 46 = 92 px, which leaves 170.
        EXPECT_EQ (panel.layoutRows (396, false), 262 - 92);

        TargetRegistry registry;
        panel.registerDemoTargets (registry);
        EXPECT_EQ (registry.findTarget ("toggle.bottomMenu.bufferDefense"), nullptr);
        EXPECT_EQ (registry.findTarget ("toggle.bottomMenu.animation"), nullptr);
    }
}

TEST (SettingsGeneralPanel, ANarrowDrawerKeepsTheCloseButtonSquareAndTheTitleEmpty)
{
    GeneralFixture f;
    auto& panel = f.open();
    // The two insets leave 30 px for a 34 px button. It keeps its size and is centred on that
    // space at x = 27, so it spans 10 to 44 and reaches 2 px into each inset.
    panel.setSize (24 + 30, 300);
    EXPECT_EQ (panel.getCloseButton()->getWidth(), 34);
    EXPECT_EQ (panel.getCloseButton()->getBounds().getCentreX(), 12 + 30 - 15);
    EXPECT_EQ (panel.getTitleLabel().getWidth(), 0);

    // Narrower than the two insets together: the widths must come out as 0 and not as negative
    // numbers.
    panel.setSize (10, 10);
    EXPECT_EQ (panel.getViewport().getWidth(), 0);
    EXPECT_EQ (panel.getCloseButton()->getWidth(), 0);
}

// Each card's description and each drop-down's tooltip in every language: translated (none left in English),
// and the description, expanded at the drawer's width, drawn whole in the lines its label paints.
TEST (SettingsGeneralPanel, EveryCardTextIsTranslatedAndEachDescriptionIsDrawnWholeInItsCard)
{
    GeneralFixture f;
    auto& panel = f.open();
    // Expanded once, before the loop over the languages; the checks there rely on the cards
    // staying expanded when the texts change.
    for (auto* card : { &panel.getForceVolumeCard(), &panel.getNewInstanceLayoutCard(), &panel.getBufferDefenseCard(),
                        &panel.getAnimationCard() })
    {
        const juce::Point<float> at (40.0f, 20.0f);
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, card, card, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1,
                                  false);
        card->mouseDown (e);
    }

    // Gives the four descriptions and then the four tooltips. The names below follow the same
    // order, so an index means the same text in both lists.
    const auto textsOf = [&panel]
    {
        juce::StringArray texts;
        for (auto* card : { &panel.getForceVolumeCard(), &panel.getNewInstanceLayoutCard(),
                            &panel.getBufferDefenseCard(), &panel.getAnimationCard() })
            texts.add (card->getDescriptionLabel().getText());
        for (auto* dropdown : { panel.getForceVolumeDropdown(), panel.getNewInstanceLayoutDropdown(),
                                panel.getBufferDefenseDropdown(), panel.getAnimationDropdown() })
            texts.add (dropdown->getTooltip());
        return texts;
    };
    const char* const names[] { "volume description",     "layout description", "buffer defense description",
                                "animation description",  "volume tooltip",     "layout tooltip",
                                "buffer defense tooltip", "animation tooltip" };

    // Read before the loop, while the fixture's English is in force, as the reference for the
    // other six languages. At index 0 the texts are compared for emptiness alone.
    const auto english = textsOf();
    for (int language = 0; language < 7; ++language)
    {
        setCurrentLanguageIndex (f.processor->getMainParameters(), language);
        panel.localeChanged();
        const auto texts = textsOf();
        for (int i = 0; i < texts.size(); ++i)
        {
            EXPECT_TRUE (texts[i].isNotEmpty()) << language << " " << names[i];
            if (language > 0)
                EXPECT_NE (texts[i], english[i]) << language << " " << names[i] << " is left in English";
        }

        for (auto* card : { &panel.getForceVolumeCard(), &panel.getNewInstanceLayoutCard(),
                            &panel.getBufferDefenseCard(), &panel.getAnimationCard() })
        {
            auto& label = card->getDescriptionLabel();
            ASSERT_TRUE (label.isVisible());
            // The label draws its text inside its border, so the lines are measured against this
            // smaller area.
            const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
            const auto lines = label.getLinesAt (label.getWidth());
            const auto title = card->getTitleLabel().getText();
            // Half a pixel is allowed because font heights can be fractions while the label's
            // height is whole: three lines of 13.1 px need 39.3 and pass in an area of 39.
            EXPECT_LE ((float) lines.size() * label.getFont().getHeight(), (float) area.getHeight() + 0.5f)
                << language << ": " << title << " needs " << lines.size() << " lines";
            // Wrapping may drop the space at a line's end, so spaces are removed on both sides. A
            // lost word or a cut-off ending still makes the two differ.
            EXPECT_EQ (lines.joinIntoString ({}).removeCharacters (" "), label.getText().removeCharacters (" "))
                << language << ": " << title;
            // Wrapping breaks between words, so a single long word could still be wider than the
            // area even when the number of lines fits.
            for (const auto& line : lines)
                EXPECT_LE (label.getFont().getStringWidthFloat (line), (float) area.getWidth())
                    << language << ": " << title << " \"" << line << "\"";
        }
    }
}
