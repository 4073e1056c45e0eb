/*
 * Checks the help texts of the crossfeed page in seven languages, as data and as drawn. The first
 * test compares each text with the English one and reads tooltips back from a live panel; the
 * second draws each text in a tooltip window and in the editor's help strip and measures the fit.
 * The language is held in two places, an index in the processor's parameters and the strings
 * loaded into the LocaleManager singleton, and LanguageScope sets both together. It refers to the
 * processor, so it has to be declared after it and go first.
 */
#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/DesktopTestSupport.h"
#include "ui/TooltipTestSupport.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/panels/CrossfeedPanelTexts.h"
#include "ui/panels/HelpPanel.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace crossfeedtextstest
{
// The position is the language index, used alike for the parameter and for the column of a
// tooltip's texts. English has to stay at 0: the destructor below and the comparison in the first
// test count on it. The loops run to a literal 7, so a new language needs those changed too.
const char* const languageCodes[] { "en", "ru", "jp", "pt", "de", "es", "fr" };

// The controls whose texts say what the processing does to their signal, in the page's order.
const ParameterIdentifier describedControls[] { ParamId::cfFeedbackDb,   ParamId::cfBoostDb,
                                                ParamId::cfHighShelf,    ParamId::cfApproach,
                                                ParamId::cfPeakSmoother, ParamId::cfLimiterRelease };

// Returns a reference into the tooltip table. An id that is not in the table throws, which fails
// the running test at once.
const crossfeedtexts::ControlTooltip& textsOf (ParameterIdentifier id)
{
    // The ids are compared as Strings, so by their characters and not by address.
    for (const auto& entry : crossfeedtexts::tooltips)
        if (juce::String (entry.parameterId) == id.text())
            return entry;
    throw std::logic_error ("no tooltip for the control");
}

// The texts hold non-ASCII characters, so they have to be decoded as UTF-8. The index is not
// range-checked and must be 0 to 6.
juce::String textIn (const crossfeedtexts::ControlTooltip& entry, int language)
{
    return juce::String::fromUTF8 (entry.texts[language]);
}

struct LanguageScope
{
    explicit LanguageScope (NEVOLimiterAudioProcessor& p) : processor (p) {}
    // Runs as well when an ASSERT leaves the test early, so a failure in one language does not
    // carry that language into the tests that follow.
    ~LanguageScope()
    {
        setCurrentLanguageIndex (processor.getMainParameters(), 0);
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    void choose (int language)
    {
        setCurrentLanguageIndex (processor.getMainParameters(), language);
        // A failing ASSERT returns from this function alone, which is why it is void; the calling
        // loop goes on with the failure recorded.
        ASSERT_TRUE (LocaleManager::getInstance().loadEmbeddedLanguage (languageCodes[language]));
    }

    NEVOLimiterAudioProcessor& processor;
};

void setPlain (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    // The id must exist in the tree, as the pointer is used unchecked. setValueNotifyingHost takes
    // a value normalised to 0..1, hence the conversion from the plain one.
    auto* parameter = tree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace crossfeedtextstest

using namespace crossfeedtextstest;

// Every text of the page is that language's own, and the design switch is named in each language as its button
// shows it: MODERN and CLASSIC in the approach text, MODERN where FEEDBACK says what it doubles.
TEST (CrossfeedPanelTexts, EachLanguageHasItsOwnTextsAndNamesTheDesignsAsTheButtonShowsThem)
{
    ScopedInterfaceFonts fonts;
    auto processor = testsupport::makeProcessor();
    auto& tree = processor->getCrossfeedParameters();
    LanguageScope language (*processor);
    CrossfeedPanel panel (tree, *processor, [] { return 48000.0; });
    panel.setBounds (0, 0, 760, 560);

    for (int index = 0; index < 7; ++index)
    {
        SCOPED_TRACE (languageCodes[index]);
        language.choose (index);
        panel.localeChanged();

        // English is skipped, since it would be compared with itself.
        if (index > 0)
            for (const auto& entry : crossfeedtexts::tooltips)
                EXPECT_NE (textIn (entry, index), textIn (entry, 0)) << entry.parameterId << " is left in English";

        auto& approach = panel.getApproachButton();
        // The expected names are read from the button in both states, so the test follows a
        // changed translation without an edit.
        juce::String shown[2];
        for (const int state : { 0, 1 })
        {
            setPlain (tree, "cf_approach", (float) state);
            // Called by hand, so that the button takes up the new value without waiting for a
            // running message loop.
            panel.timerCallback();
            shown[state] = approach.getButtonText();
        }
        // With equal captions the checks below would prove nothing about naming both designs.
        ASSERT_NE (shown[0], shown[1]);
        for (const auto& name : shown)
            EXPECT_TRUE (approach.getTooltip().contains (name)) << name << " in \"" << approach.getTooltip() << "\"";
        // The switch is left at 1 here, yet the text must still name the caption of state 0: it is
        // the fixed table text, whatever design is chosen.
        const auto feedback = panel.findKnob (ParamId::cfFeedbackDb.text())->getTooltip();
        EXPECT_EQ (feedback, textIn (textsOf (ParamId::cfFeedbackDb), index));
        EXPECT_TRUE (feedback.contains (shown[0])) << "FEEDBACK names " << shown[0];
    }
}

// Each text, in every language, is drawn whole in the tooltip window and fits the help strip as the editor lays it
// out at its default size; the mended ones are pictured in English, German and Japanese, as tooltips and in the
// strip over the editor's background.
TEST (CrossfeedPanelTexts, EveryTextIsDrawnWholeInTheTooltipWindowAndTheHelpStrip)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "the tooltip is a window of its own";

    ScopedInterfaceFonts fonts;
    auto processor = testsupport::makeProcessor();
    LanguageScope language (*processor);
    NEVOLimiterAudioProcessorEditorV2 editor (*processor, processor->getMainParameters());
    editor.setVisible (true);
    editor.setHelpPanelVisible (true);
    auto& help = *editor.getHelpPanel();
    // The help panel drops its text editor when it is hidden, so this reference holds only while
    // the panel stays shown. That is also why the editor and the strip are made visible first.
    auto& area = help.getTextArea();
    ASSERT_GE (help.getWidth(), 700) << "the help row under the crossfeed page";

    juce::Component anchor;
    anchor.setBounds (600, 100, 120, 30);
    auto tooltip = makeEventDrivenTooltip();

    for (int index = 0; index < 7; ++index)
    {
        const juce::String code (languageCodes[index]);
        SCOPED_TRACE (code);
        language.choose (index);
        const bool pictured = code == "en" || code == "de" || code == "jp";

        std::vector<juce::Image> tips, strips;
        for (const auto& entry : crossfeedtexts::tooltips)
        {
            const auto text = textIn (entry, index);
            tooltip->showTooltip (text, &anchor);
            EXPECT_TRUE (tooltiptest::showsWhole (*tooltip)) << entry.parameterId;
            EXPECT_LE (tooltip->getWidth(), 400) << entry.parameterId;

            help.setHelpText (text);
            EXPECT_EQ (area.getText(), text);
            // The height is that of the wrapped text; anything above the area's height would be
            // out of sight without scrolling.
            EXPECT_LE (area.getTextHeight(), area.getHeight()) << entry.parameterId << " runs past the help strip";

            const bool described =
                std::any_of (std::begin (describedControls), std::end (describedControls),
                             [&] (auto id) { return id.text() == juce::String (entry.parameterId); });
            if (pictured && described)
            {
                // Ten pixels of background on each side: a tooltip of 300 x 80 gives an image of
                // 320 x 100.
                auto tip = widgettest::backdropImage (tooltip->getWidth() + 20, tooltip->getHeight() + 20,
                                                      ThemeColours::background);
                {
                    // The inner block ends the Graphics before the image is stored, so its drawing
                    // is finished by then.
                    juce::Graphics g (tip);
                    g.setOrigin ({ 10, 10 });
                    tooltip->paintEntireComponent (g, false);
                }
                tips.push_back (tip);
                strips.push_back (editor.createComponentSnapshot (help.getBounds(), true, 1.0f));
            }
        }
        tooltip->hideTooltip();

        if (! pictured)
            continue;
        for (auto* images : { &tips, &strips })
        {
            // The first pass finds the widest image and the total height with a gap of 4 after
            // each, the second draws them at the same steps. Heights of 60 and 80 give a sheet of
            // 148, with the second image at y = 64.
            int width = 0, height = 0;
            for (const auto& image : *images)
            {
                width = juce::jmax (width, image.getWidth());
                height += image.getHeight() + 4;
            }
            auto sheet = widgettest::backdropImage (width, height, ThemeColours::background);
            juce::Graphics g (sheet);
            int y = 0;
            for (const auto& image : *images)
            {
                g.drawImageAt (image, 0, y);
                y += image.getHeight() + 4;
            }
            widgettest::saveScreenshotIn ("panels", sheet,
                                          (images == &tips ? "crossfeed-tooltips-" : "crossfeed-help-strip-") + code);
        }
    }
}
