#include "LanguageWalk.h"
#include "ui/DesktopTestSupport.h"
#include "ui/TooltipTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

// Every caption the walk shows, in every language, is drawn whole at its font inside its box and breaks
// lines only between words. Findings go to build/locale-coverage/<code>-fit.txt.

namespace languagefit
{
struct Violation
{
    juce::String step, path, kind, text, problem;
    int places = 1;
};

/** One violation per text and kind of place; the same widget in other steps, and its siblings, add a count. */
std::vector<Violation> violationsOf (const languagewalk::LanguageWalkRecord& walk)
{
    std::vector<Violation> found;
    std::map<juce::String, size_t> indexOfPlace;
    for (const auto& shown : walk.shown)
    {
        if (shown.fit.isEmpty() || shown.fit == "-")
            continue;
        const auto place = languagewalk::withoutIndices (shown.path) + "\n" + shown.kind + "\n" + shown.text;
        if (const auto seen = indexOfPlace.find (place); seen != indexOfPlace.end())
        {
            ++found[seen->second].places;
            continue;
        }
        indexOfPlace.emplace (place, found.size());
        found.push_back ({ shown.step, shown.path, shown.kind, shown.text, shown.fit });
    }
    return found;
}

juce::String lineOf (const Violation& v)
{
    return v.path + " (" + v.kind + ") \"" + v.text.replace ("\n", "\\n") + "\": " + v.problem + "  [" + v.step + "]" +
           (v.places > 1 ? " (" + juce::String (v.places) + " places)" : juce::String());
}
} // namespace languagefit

TEST (LanguageFit, EveryCaptionIsDrawnWholeInItsBox)
{
    using namespace languagefit;
    const auto& walks = languagewalk::walkAllLanguages();
    ASSERT_EQ ((int) walks.size(), languagewalk::languageCodes().size());

    for (const auto& walk : walks)
    {
        int measured = 0;
        for (const auto& shown : walk.shown)
            measured += shown.fit != "-" ? 1 : 0;
        ASSERT_GT (measured, 0) << walk.code << ": the walk measured no caption";

        const auto violations = violationsOf (walk);
        juce::String text;
        text << "Captions of " << walk.code << " not drawn whole in their boxes (" << (int) violations.size()
             << "); each line ends with the step that first showed it.\n\n";
        for (const auto& v : violations)
            text << "  " << lineOf (v) << "\n";
        const auto file = languagewalk::reportFolder().getChildFile (walk.code + "-fit.txt");
        file.replaceWithText (text);

        juce::String examples;
        for (size_t k = 0; k < violations.size(); ++k)
        {
            std::cout << walk.code << " | fit | " << lineOf (violations[k]) << "\n";
            if (k < 5)
                examples << "\n    " << lineOf (violations[k]);
        }
        std::cout << std::flush;
        EXPECT_TRUE (violations.empty()) << walk.code << ": " << (int) violations.size()
                                         << " captions do not fit (all in " << file.getFullPathName() << "), e.g."
                                         << examples;
    }
}

// Every tooltip text the walk meets, in every language, shown in the tooltip window: drawn whole, none cut to
// one line with dots (the Japanese ones have no spaces for the framework's wrap).
TEST (LanguageFit, EveryTooltipTheWalkMeetsIsDrawnWholeInTheTooltipWindow)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "the tooltip is a window of its own";

    const auto& walks = languagewalk::walkAllLanguages();
    ScopedInterfaceFonts fonts;
    juce::Component anchor;
    anchor.setBounds (600, 100, 120, 30);
    auto tooltip = makeEventDrivenTooltip();

    for (const auto& walk : walks)
    {
        SCOPED_TRACE (walk.code.toStdString());
        std::set<juce::String> seen;
        for (const auto& shown : walk.shown)
        {
            if (shown.kind != "tooltip" || shown.text.isEmpty() || ! seen.insert (shown.text).second)
                continue;
            tooltip->showTooltip (shown.text, &anchor);
            EXPECT_TRUE (tooltiptest::showsWhole (*tooltip)) << shown.path;
            EXPECT_LE (tooltip->getWidth(), 400) << shown.path;
        }
        EXPECT_GT (seen.size(), 20u) << "the walk met too few tooltips";
    }
    tooltip->hideTooltip();
}
