/*
 * Supplies the layout tests with random layouts, the layout to expect after writing and reading, a
 * check of the model's rules, a text mutator and a temporary German locale. The random helpers
 * advance the caller's generator, so its seed decides what they produce. keepsTheModelRules is
 * stricter than makeRandomLayout, whose layouts can hold a mobile graph or a locked size on an
 * unlocked graph; expectedAfterRoundTrip removes both. The locale class changes the state of the
 * whole process and restores it at the end of its scope.
 */
#pragma once

#include "ui/graphs/GraphLayout.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <optional>
#include <random>
#include <set>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace graphlayouttest
{
/** A layout within the model's rules: one entry per kind ("mobile" included), one divider per pair. */
inline GraphLayout makeRandomLayout (std::mt19937& random)
{
    GraphLayout layout;
    layout.mode = (GraphLayout::PanelMode) (random() % 2);
    layout.pinned = random() % 2 == 0;
    layout.arrangement = (GraphArrangement) (random() % 3);

    std::vector<int> kinds { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    std::shuffle (kinds.begin(), kinds.end(), random);
    // Keeps the first 0 to 9 of the shuffled kinds: a random subset in random order, with no kind
    // twice.
    kinds.resize (random() % 10);

    std::uniform_real_distribution<float> logWeight (-2.0f, 6.0f);
    const float plainWeights[] = { 1.0f, 0.5f, 0.75f, 2.0f, 0.01f, 1000000.0f, 123.456f };
    for (auto kind : kinds)
    {
        GraphLayout::GraphEntry entry;
        entry.kind = (GraphKind) kind;
        entry.region = (GraphRegion) (random() % 4);
        entry.userPlaced = random() % 2 == 0;
        entry.locked = random() % 2 == 0;
        // One weight in three is a plain value; the others are spread evenly over the powers of
        // ten. The cap is there in case a power rounds to just above 1.0e6, the largest weight
        // that keepsTheModelRules accepts.
        entry.weight = random() % 3 == 0 ? plainWeights[random() % std::size (plainWeights)]
                                         : std::min (1.0e6f, std::pow (10.0f, logWeight (random)));
        entry.lockedPx = random() % 4 == 0 ? 0 : (int) (random() % 100001);
        layout.graphs.push_back (entry);
    }

    std::vector<int> pairs { 0, 1, 2, 3, 4, 5 };
    std::shuffle (pairs.begin(), pairs.end(), random);
    pairs.resize (random() % 7);
    // Each number stands for one pair of arrangement and divider: 5 gives arrangement 2 and
    // divider 1. Distinct numbers therefore give distinct pairs.
    for (auto pair : pairs)
        layout.dividers.push_back ({ pair / 2, (GraphDividerId) (pair % 2), (int) (random() % 100001) });

    return layout;
}

/** What reading the written text gives back: no "mobile", weights with four significant digits (the C
    library's "%.4g" in the C locale), no locked size on an unlocked graph. */
inline GraphLayout expectedAfterRoundTrip (GraphLayout layout)
{
    layout.removeGraph (GraphKind::mobile);
    for (auto& graph : layout.graphs)
    {
        char text[32];
        // Turns 123.456 into 123.5. snprintf and strtod follow the same current locale, so a
        // decimal comma written by one is understood by the other.
        std::snprintf (text, sizeof (text), "%.4g", (double) graph.weight);
        graph.weight = (float) std::strtod (text, nullptr);
        if (! graph.locked)
            graph.lockedPx = 0;
    }
    return layout;
}

inline bool keepsTheModelRules (const GraphLayout& layout)
{
    if ((int) layout.mode < 0 || (int) layout.mode > 1 || (int) layout.arrangement < 0 || (int) layout.arrangement > 2)
        return false;

    std::set<int> kinds;
    for (const auto& g : layout.graphs)
    {
        const auto kind = (int) g.kind;
        // insert returns false in second for a kind that was seen before, which rejects
        // duplicates.
        if (kind < 0 || kind > 7 || ! kinds.insert (kind).second)
            return false;
        if ((int) g.region < 0 || (int) g.region > 3)
            return false;
        // NaN passes both comparisons, so isfinite is what rejects it.
        if (! std::isfinite (g.weight) || g.weight <= 0.0f || g.weight > 1.0e6f)
            return false;
        if (g.lockedPx < 0 || g.lockedPx > 100000 || (! g.locked && g.lockedPx != 0))
            return false;
    }

    std::set<std::pair<int, int>> pairs;
    for (const auto& d : layout.dividers)
    {
        if (d.arrangement < 0 || d.arrangement > 2 || (int) d.dividerId < 0 || (int) d.dividerId > 1)
            return false;
        if (d.px < 0 || d.px > 100000 || ! pairs.insert ({ d.arrangement, (int) d.dividerId }).second)
            return false;
    }
    return true;
}

/** Random byte, quote and bracket changes, cuts, copies and hostile number words. */
inline void mutate (std::string& text, std::mt19937& random)
{
    static const char* const tokens[] = { "99999999999",
                                          "1e39",
                                          "inf",
                                          "nan",
                                          "-",
                                          "+",
                                          "2147483647",
                                          "-2147483648",
                                          "1e-45",
                                          "0x1p4",
                                          "<GraphLayout",
                                          "</GraphLayout>",
                                          "<Graph kind=\"spectrum\" locked=\"1\" lockedPx=\"",
                                          "<Divider macro=\"stack\" id=\"bandHeight\" px=\"",
                                          " weight=\"",
                                          "<!--",
                                          "?>",
                                          "/>",
                                          "000000000000000000000000000000000000007" };

    // Gives a position from 0 to the size, the end included, which insert, erase and substr all
    // accept. It is drawn anew for each use because the size changes.
    const auto at = [&] { return text.empty() ? size_t { 0 } : (size_t) (random() % (text.size() + 1)); };
    const auto changes = 1 + random() % 6;
    for (unsigned i = 0; i < changes; ++i)
    {
        switch (random() % 7)
        {
            case 0:
                // Avoids a modulo by zero, as cuts can leave the text empty.
                if (! text.empty())
                    text[random() % text.size()] = (char) (random() % 256);
                break;
            case 1: text.insert (at(), 1, random() % 2 == 0 ? '"' : '\''); break;
            case 2: text.insert (at(), 1, "<>/="[random() % 4]); break;
            case 3:
            {
                const auto start = at();
                text.erase (start, random() % 17);
                break;
            }
            case 4:
            {
                const auto start = at();
                const auto piece = text.substr (start, random() % 64);
                text.insert (at(), piece);
                break;
            }
            // Covers the draws 5 and 6, so tokens come twice as often as any other change.
            default: text.insert (at(), tokens[random() % std::size (tokens)]); break;
        }
    }
}

/**
    Switches the process to the German locale (comma as decimal separator) for one test and back.
    The build machines have only the C locales, so the locale is compiled with localedef next to
    the test program and LOCPATH is pointed there.
*/
class ScopedGermanLocale
{
public:
    ScopedGermanLocale()
    {
        // Copied at once, because a later setlocale call may overwrite the string behind the
        // pointer.
        previousCLocale = std::setlocale (LC_ALL, nullptr);
        if (const auto* path = std::getenv ("LOCPATH"))
            previousLocPath = std::string (path);

        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                .getParentDirectory()
                                .getChildFile ("locale");
        const auto target = folder.getChildFile (localeName);
        if (! folder.createDirectory())
        {
            failureText = "cannot create " + folder.getFullPathName().toStdString();
            return;
        }

        juce::ChildProcess localedef;
        if (! localedef.start (
                juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", target.getFullPathName() }))
        {
            failureText = "localedef cannot be started (Debian package 'locales')";
            return;
        }
        // Reading to the end before waiting keeps a full pipe from blocking localedef. Success is
        // then judged by the LC_NUMERIC file and not by the exit code.
        const auto output = localedef.readAllProcessOutput();
        localedef.waitForProcessToFinish (60000);
        if (! target.getChildFile ("LC_NUMERIC").existsAsFile())
        {
            failureText = "localedef made no de_DE.UTF-8: " + output.toStdString();
            return;
        }

        // Has to come before the locale is created, because glibc looks in LOCPATH when it loads
        // one by name.
        setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
        // Set before the attempt, so the destructor restores LOCPATH even if the locale cannot be
        // loaded.
        changed = true;
        // An exception leaving the constructor would skip the destructor and leave LOCPATH
        // changed, so the message is kept for failure() instead.
        try
        {
            // glibc's newlocale keeps the copy of LOCPATH it makes; that is not our leak.
#if defined(__SANITIZE_ADDRESS__)
            __lsan::ScopedDisabler glibcKeepsTheLocalePath;
#endif
            std::locale::global (std::locale (localeName));
        }
        catch (const std::exception& e)
        {
            failureText = std::string ("the compiled locale cannot be used: ") + e.what();
            return;
        }
        active = std::string (std::setlocale (LC_NUMERIC, nullptr)) == localeName;
        if (! active)
            failureText = "the C library did not switch to " + std::string (localeName);
    }

    ~ScopedGermanLocale()
    {
        if (! changed)
            return;

        // The C++ locale goes first because setting it can change the C locale too. The saved C
        // locale then has the last word.
        std::locale::global (previousCppLocale);
        std::setlocale (LC_ALL, previousCLocale.c_str());
        if (previousLocPath)
            setenv ("LOCPATH", previousLocPath->c_str(), 1);
        else
            unsetenv ("LOCPATH");
    }

    // Has to be asked after construction, since the constructor only records a failure.
    bool isActive() const { return active; }
    const std::string& failure() const { return failureText; }

private:
    static constexpr const char* localeName = "de_DE.UTF-8";

    // Default construction copies the current global locale, and members are initialised before
    // the constructor body switches it.
    std::locale previousCppLocale;
    std::string previousCLocale;
    // Holds no value if LOCPATH was not set, which is different from set but empty; the destructor
    // then removes the variable.
    std::optional<std::string> previousLocPath;
    std::string failureText;
    bool changed = false, active = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedGermanLocale)
};
} // namespace graphlayouttest
