/*
 * Exercises the preset settings card, first on its own and then inside the preset panel. The
 * stand-alone cases build a parameter tree whose mode range is wider than the selector's three
 * positions, set the mode through the parameter, pump the message loop and read the selector back.
 * In the other direction a choice in the selector must reach the parameter with a single host
 * notification. The panel case follows the card from the gear button to its removal. The last case
 * walks through seven languages and measures the wrapped description against its label.
 */
#include "ParameterHostProcessor.h"
#include "PresetPanelTestSupport.h"
#include "presets/ui/PresetSettingsComponent.h"

using namespace presetuitest;

namespace
{
/** A tree whose "factory_drive_mode" is a plain integer from -1 to 5, so out-of-range modes can be set. */
struct WideModeHost
{
    WideModeHost() : tree (host, nullptr, "Parameters", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout result;
        // The default of 1 is what a new card shows before a mode is set, so the tests expect item
        // 1 at the start.
        result.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "factory_drive_mode", 1 },
                                                               "Factory Drive", -1, 5, 1));
        return result;
    }

    void setMode (int mode)
    {
        auto* parameter = tree.getParameter ("factory_drive_mode");
        // The setter takes a normalised value: mode 2 in the range -1 to 5 becomes (2 + 1) / 6 =
        // 0.5.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) mode));
    }

    // Declared before the tree, which is constructed with a reference to it and must be destroyed
    // first.
    testsupport::ParameterHostProcessor host;
    juce::AudioProcessorValueTreeState tree;
};

/** Counts the host notifications of one parameter. */
struct HostNotifications : juce::AudioProcessorParameter::Listener
{
    // The listener registers itself here and leaves in the destructor, so the parameter must
    // outlive this object.
    explicit HostNotifications (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostNotifications() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    int count = 0;
};
} // namespace

TEST (PresetSettingsCard, LayoutAtItsSizeAndAtFortyPixels)
{
    ScopedInterfaceFonts fonts;
    WideModeHost host;
    PresetSettingsComponent card (host.tree);
    EXPECT_EQ (card.getWidth(), 440);
    EXPECT_EQ (card.getHeight(), 268);
    // The 20 pixel margin gives these numbers: 440 - 20 - 24 = 396 for the button, and a title
    // from 20 to 388 that stops 8 pixels before it.
    EXPECT_EQ (card.getCloseButton().getBounds(), juce::Rectangle<int> (396, 23, 24, 24));
    EXPECT_EQ (card.getTitleLabel().getBounds(), juce::Rectangle<int> (20, 20, 368, 30));
    EXPECT_EQ (card.getDriveLabel().getBounds(), juce::Rectangle<int> (20, 64, 400, 18));
    EXPECT_EQ (card.getDriveSelector().getBounds(), juce::Rectangle<int> (20, 88, 400, 34));
    EXPECT_EQ (card.getDescriptionLabel().getBounds(), juce::Rectangle<int> (20, 134, 400, 114));
    EXPECT_EQ (card.getTitleLabel().getText(), "PRESET SETTINGS");
    EXPECT_EQ (card.getDriveSelector().getItemText (1), "Neutral (0 dB)");

    // Two margins of 20 use up the whole width, so the labels and the selector collapse to nothing
    // while the button keeps its size.
    card.setSize (40, 40);
    EXPECT_EQ (card.getCloseButton().getWidth(), 24);
    EXPECT_EQ (card.getCloseButton().getHeight(), 24);
    for (auto* child : { (juce::Component*) &card.getTitleLabel(), (juce::Component*) &card.getDriveLabel(),
                         (juce::Component*) &card.getDriveSelector(), (juce::Component*) &card.getDescriptionLabel() })
        EXPECT_TRUE (child->getBounds().isEmpty());
}

TEST (PresetSettingsCard, TheSelectorFollowsTheClampedModeAndAUserChoiceNotifiesOnce)
{
    ScopedInterfaceFonts fonts;
    WideModeHost host;
    PresetSettingsComponent card (host.tree);
    juce::Component parent; // the selector reports choices only with a parent
    parent.addAndMakeVisible (card);
    EXPECT_EQ (card.getDriveSelector().getSelectedItemIndex(), 1);

    // Modes 5 and -1 are clamped to items 2 and 0. Each step changes the item shown before it (1,
    // 2, 0, 2, 0), so a selector that failed to follow would be caught.
    for (auto [mode, item] : { std::pair { 5, 2 }, std::pair { -1, 0 }, std::pair { 2, 2 }, std::pair { 0, 0 } })
    {
        host.setMode (mode);
        testsupport::pumpMessages (10);
        EXPECT_EQ (card.getDriveSelector().getSelectedItemIndex(), item) << mode;
    }

    // Attached after the loop, so that the mode changes above are not counted.
    HostNotifications notifications (*host.tree.getParameter ("factory_drive_mode"));
    // The synchronous notification runs the listeners inside this call, so the count can be read
    // on the next line without pumping.
    card.getDriveSelector().getComboBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (notifications.count, 1);
    testsupport::pumpMessages (10); // the echo re-selects without a second notification
    EXPECT_EQ (notifications.count, 1);
    EXPECT_EQ (card.getDriveSelector().getSelectedItemIndex(), 1);
    EXPECT_EQ (juce::roundToInt (host.tree.getParameter ("factory_drive_mode")
                                     ->convertFrom0to1 (host.tree.getParameter ("factory_drive_mode")->getValue())),
               1);
}

TEST (PresetSettingsCard, TheGearOpensAndClosesTheCardOnTheDialogLayer)
{
    PanelFixture f;
    f.open();
    EXPECT_EQ (f.panel->getSettingsCard(), nullptr);

    // triggerClick posts the click instead of running it at once, so messages must be pumped
    // before the result is read.
    f.panel->getSettingsButton().triggerClick();
    testsupport::pumpMessages (5);
    auto* card = f.panel->getSettingsCard();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getParentComponent(), &f.panel->getDialogLayer());
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (251, 166, 440, 268));

    f.panel->getSettingsButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (f.panel->getSettingsCard(), nullptr);

    // The card's own close button: the card goes after the posted message.
    f.panel->openSettingsPanel();
    f.panel->getSettingsCard()->getCloseButton().triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.panel->getSettingsCard(), nullptr);
}

// The description in every language: translated (none left in English) and fitted whole into its label, every
// line inside the box at the fitted font.
TEST (PresetSettingsCard, TheDescriptionIsTranslatedAndFitsItsBoxInEveryLanguage)
{
    ScopedInterfaceFonts fonts;
    auto processor = testsupport::makeProcessor();
    auto& tree = processor->getMainParameters();
    PresetSettingsComponent card (tree);
    const auto english = card.getDescriptionText();

    for (int language = 0; language < 7; ++language)
    {
        setCurrentLanguageIndex (tree, language);
        card.localeChanged();
        const auto written = card.getDescriptionText();
        if (language > 0)
            EXPECT_NE (written, english) << language << " is left in English";

        auto& label = card.getDescriptionLabel();
        // The text area is what remains of the label once its border is taken off.
        const auto box = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
        juce::StringArray lines;
        lines.addLines (label.getText());
        // Wrapping may drop the blank at a line break, so blanks are removed from both sides
        // before comparing. Text that was cut short would still differ.
        EXPECT_EQ (lines.joinIntoString ({}).removeCharacters (" "), written.removeCharacters (" ")) << language;
        EXPECT_LE ((float) lines.size() * label.getFont().getHeight(), box.getHeight() + 0.5f) << language;
        for (const auto& line : lines)
            EXPECT_LE (label.getFont().getStringWidthFloat (line), box.getWidth() + 0.5f) << language << " " << line;
    }
    setCurrentLanguageIndex (tree, 0);
}
