/*
 * Checks that the tooltips of the save button and the search field say what those controls really
 * do. Each test first observes the behaviour, the types offered or the names matched, and then
 * holds the tooltip to it. Texts are collected by switching the panel through the languages, and
 * are finally drawn in a real tooltip window where the desktop allows one.
 */
#include "PresetPanelTestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/TooltipTestSupport.h"

using namespace presetuitest;

namespace
{
/** The component's tooltip in each language, in language order, after the panel took the language. */
juce::StringArray tooltipsInEveryLanguage (PanelFixture& f, juce::SettableTooltipClient& control)
{
    juce::StringArray texts;
    auto& tree = f.processor->getMainParameters();
    // Indices 0 to 6 are visited in order, so a text's place in the result is its language index.
    for (int language = 0; language < 7; ++language)
    {
        // The index alone does not refresh the panel, so localeChanged() is called by hand and
        // pumped before the tooltip is read.
        setCurrentLanguageIndex (tree, language);
        f.panel->localeChanged();
        testsupport::pumpMessages (10);
        texts.add (control.getTooltip());
    }
    // Back to index 0, English, so the caller goes on with the language it started in.
    setCurrentLanguageIndex (tree, 0);
    f.panel->localeChanged();
    testsupport::pumpMessages (10);
    return texts;
}

/** Each text drawn whole in the tooltip window; pictures of the English, German and Japanese ones. */
void checkInTheTooltipWindow (const juce::StringArray& texts, const juce::String& name)
{
    // The skip leaves this helper and marks the running test as skipped, so callers put this check
    // last, after those that need no window.
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "the tooltip is a window of its own";
    tooltiptest::TooltipWindowCheck window;
    for (int language = 0; language < texts.size(); ++language)
        EXPECT_TRUE (window.drawsWhole (texts[language])) << language;
    // Pairs a language index with the code used in the picture's name: index 4 is German and is
    // saved with "de".
    for (const auto& [language, code] : { std::pair { 0, "en" }, { 4, "de" }, { 2, "jp" } })
        window.savePicture (texts[language], "presets", "tooltip-" + name + "-" + code);
}
} // namespace

// SAVE's tooltip names, in every language, each type the save dialog offers, by the type's own name.
TEST (PresetPanelTooltips, SaveNamesEveryTypeTheDialogOffers)
{
    PanelFixture f;
    f.open();
    f.panel->getSaveButton().triggerClick();
    testsupport::pumpMessages (10);
    ASSERT_NE (f.panel->saveDialog, nullptr);
    auto& box = f.panel->saveDialog->getTypeBox();
    juce::StringArray types;
    // Items that start with three dashes are not types to choose, so they are left out.
    for (int i = 0; i < box.getNumItems(); ++i)
        if (const auto text = box.getItemText (i); ! text.startsWith ("---"))
            types.add (text);
    ASSERT_EQ (types,
               (juce::StringArray { "CROSSFEED", "LIMITER FULL STATE", "GRAPHS FULL PANEL", "GRAPHS SPLIT PANEL" }));
    // The dialog is closed before the language changes, so only the panel's own controls are
    // translated.
    f.panel->saveDialog->getCancelButton().triggerClick();
    testsupport::pumpMessages (10);

    const auto texts = tooltipsInEveryLanguage (f, f.panel->getSaveButton());
    EXPECT_TRUE (tooltiptest::translatedInEveryLanguage (texts));
    // Type names are expected unchanged in every language, since the dialog's own list was read
    // once, in English.
    for (int language = 0; language < texts.size(); ++language)
        for (const auto& type : types)
            EXPECT_TRUE (texts[language].contains (type)) << language << ": " << type << " in " << texts[language];
    EXPECT_FALSE (texts[0].containsIgnoreCase ("column")) << texts[0];
    checkInTheTooltipWindow (texts, "save");
}

// The search field's tooltip says that it matches names, as the list does: a preset's type is no match.
TEST (PresetPanelTooltips, SearchSaysItMatchesNamesAsTheListDoes)
{
    PanelFixture f;
    // Written before open(), so the first scan finds both. File names and preset names sort in
    // opposite ways: "Near" comes first although it is in b.xml.
    writePreset (crossfeedFolder (true).getChildFile ("a.xml"), { { "name", "Wide Room" } });
    writePreset (crossfeedFolder (true).getChildFile ("b.xml"), { { "name", "Near" } });
    f.open();
    ASSERT_EQ (f.presetNames(), (std::vector<juce::String> { "Near", "Wide Room" }));

    // Case is ignored, so "room" and "ROOM" both find Wide Room. "crossfeed" and "Factory" are
    // true of both presets but stand in neither name, so they find none.
    const std::pair<const char*, std::vector<juce::String>> cases[] {
        { "room", { "Wide Room" } },
        { "ROOM", { "Wide Room" } },
        { "crossfeed", {} },
        { "Factory", {} },
    };
    for (const auto& [text, names] : cases)
    {
        // The notification is what makes the panel filter, as typing would.
        f.panel->getSearchEditor().setText (text, juce::sendNotification);
        testsupport::pumpMessages (10);
        EXPECT_EQ (f.presetNames(), names) << text;
    }
    // Clears the filter so that the tooltip is read with the full list showing.
    f.panel->getSearchEditor().setText ({}, juce::sendNotification);
    testsupport::pumpMessages (10);

    const auto texts = tooltipsInEveryLanguage (f, f.panel->getSearchEditor());
    EXPECT_TRUE (tooltiptest::translatedInEveryLanguage (texts));
    EXPECT_TRUE (texts[0].contains ("by name") && texts[0].contains ("whose name contains")) << texts[0];
    EXPECT_FALSE (texts[0].containsIgnoreCase ("category")) << texts[0];
    checkInTheTooltipWindow (texts, "search");
}
