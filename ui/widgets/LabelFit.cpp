/*
 * Fits text to a box by cutting it into pieces at the allowed breaks and joining them greedily
 * into lines. fitText walks font sizes downward, trying one line first and, once small enough,
 * wrapBest, which goes from the best kind of break to the weakest. wrapTextLines shares that path
 * at a fixed size, and breaksOnlyAtAllowedPlaces replays the same pieces against given lines. A
 * TextFit can then go to applyTextFit or drawTextFit, which take its height and lines as they are.
 */
#include "ui/widgets/LabelFit.h"

#include <limits>
#include <vector>

namespace labelfit
{
/** How good a break is: spaces and hyphens first, then changes of script in CJK text, then any CJK break. */
enum BreakKind
{
    // A larger number is a weaker break: keepBreaks compares these values and wrapBest walks them
    // in order. 0 is left for breakBetween's no break.
    wordBreak = 1,
    scriptBreak = 2,
    characterBreak = 3
};

/** A run of text between two allowed breaks; spaceBefore: the break before it was a space. */
struct Piece
{
    juce::String text;
    bool spaceBefore = false;
    int breakBefore = wordBreak;
};

// Each range scriptOf names lies inside these; what is left over becomes cjkMark there.
bool isCjk (juce::juce_wchar c)
{
    return (c >= 0x3000 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff) || (c >= 0x3400 && c <= 0x4dbf) ||
           (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xffef);
}

bool mayNotStartLine (juce::juce_wchar c)
{
    static const juce::String marks = juce::String::fromUTF8 (
        "\xe3\x81\x81\xe3\x81\x83\xe3\x81\x85\xe3\x81\x87\xe3\x81\x89\xe3\x81\xa3\xe3\x82\x83\xe3\x82\x85\xe3\x82\x87"
        "\xe3\x82\x8e\xe3\x82\xa1\xe3\x82\xa3\xe3\x82\xa5\xe3\x82\xa7\xe3\x82\xa9\xe3\x83\x83\xe3\x83\xa3\xe3\x83\xa5"
        "\xe3\x83\xa7\xe3\x83\xae\xe3\x83\xb5\xe3\x83\xb6\xe3\x83\xbc\xe3\x83\xbb\xe3\x80\x81\xe3\x80\x82\xe3\x80\x8d"
        "\xe3\x80\x8f\xe3\x80\x91\xe3\x80\x89\xe3\x80\x8b\xe3\x80\x95\xe3\x80\x85\xe3\x82\x9d\xe3\x82\x9e\xe3\x83\xbd"
        "\xe3\x83\xbe\xef\xbc\x89\xef\xbc\x8c\xef\xbc\x8e\xef\xbc\x81\xef\xbc\x9f\xef\xbc\x9a\xef\xbc\x9b"
        ")]},.!?:;%");
    return marks.containsChar (c);
}

bool mayNotEndLine (juce::juce_wchar c)
{
    static const juce::String marks = juce::String::fromUTF8 (
        "\xe3\x80\x8c\xe3\x80\x8e\xe3\x80\x90\xe3\x80\x88\xe3\x80\x8a\xe3\x80\x94\xef\xbc\x88([{");
    return marks.containsChar (c);
}

bool isHyphen (juce::juce_wchar c) { return c == '-' || c == 0x2010; }

enum Script
{
    otherScript,
    hiragana,
    katakana,
    ideograph,
    cjkMark
};

Script scriptOf (juce::juce_wchar c)
{
    if (c >= 0x3040 && c <= 0x309f)
        return hiragana;
    if ((c >= 0x30a0 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff) || (c >= 0xff66 && c <= 0xff9f))
        return katakana;
    // 0x3005 has to be caught here, before isCjk would turn it into a cjkMark.
    if ((c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || c == 0x3005)
        return ideograph;
    return isCjk (c) ? cjkMark : otherScript;
}

/** The kind of break allowed between c and next without a space, or 0 for none. */
int breakBetween (juce::juce_wchar c, juce::juce_wchar next)
{
    // Whitespace is left to splitIntoPieces, which records it as a word break with spaceBefore.
    if (next == 0 || juce::CharacterFunctions::isWhitespace (next))
        return 0;
    if (isHyphen (c))
        return juce::CharacterFunctions::isLetterOrDigit (next) ? wordBreak : 0;
    if ((! isCjk (c) && ! isCjk (next)) || mayNotStartLine (next) || mayNotEndLine (c))
        return 0;

    // Before a word in another script, or after a mark; not between a word and the kana that follow it.
    const auto from = scriptOf (c), to = scriptOf (next);
    if (from == cjkMark || from == otherScript || to == otherScript)
        return scriptBreak;
    if (from != to && to != hiragana)
        return scriptBreak;
    // Reached within one script, or from katakana or an ideograph to hiragana, so a word and the
    // kana after it part only as a last resort; hiragana to ideograph was a scriptBreak above.
    return characterBreak;
}

// Runs of whitespace, line breaks included, shrink to one spaceBefore flag on the next piece.
// "Low-cut  on" becomes "Low-", "cut" and, with the flag, "on".
std::vector<Piece> splitIntoPieces (const juce::String& text)
{
    std::vector<Piece> pieces;
    Piece current;
    auto pendingSpace = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            if (current.text.isNotEmpty())
            {
                pieces.push_back (current);
                current = {};
            }
            // Leading whitespace finds no piece yet and leaves no flag; trailing whitespace sets
            // one that no piece picks up.
            pendingSpace = ! pieces.empty();
            continue;
        }

        if (current.text.isEmpty() && pendingSpace)
        {
            current.spaceBefore = true;
            current.breakBefore = wordBreak;
            pendingSpace = false;
        }
        current.text += juce::String::charToString (c);

        if (const auto kind = breakBetween (c, *p); kind != 0)
        {
            pieces.push_back (current);
            current = {};
            current.breakBefore = kind;
        }
    }
    if (current.text.isNotEmpty())
        pieces.push_back (current);
    return pieces;
}

juce::String join (const juce::String& line, const Piece& piece)
{
    // The space comes back only inside a line; a piece that opens one drops it.
    if (line.isEmpty())
        return piece.text;
    return piece.spaceBefore ? line + " " + piece.text : line + piece.text;
}

bool fitsWidth (const juce::Font& font, const juce::String& line, float width)
{
    return font.getStringWidthFloat (line) <= width + 0.01f;
}

/** The pieces joined across every break weaker than the given kind. */
std::vector<Piece> keepBreaks (const std::vector<Piece>& pieces, int weakest)
{
    std::vector<Piece> kept;
    for (const auto& piece : pieces)
    {
        // With wordBreak as weakest, pieces of kinds 2 and 3 are glued to the one before; with
        // characterBreak none are.
        if (! kept.empty() && piece.breakBefore > weakest)
            kept.back().text = join (kept.back().text, piece);
        else
            kept.push_back (piece);
    }
    return kept;
}

/** Greedy lines using only breaks of that kind or better. */
juce::StringArray wrap (const std::vector<Piece>& pieces, const juce::Font& font, float width, int weakest)
{
    juce::StringArray lines;
    juce::String line;
    for (const auto& piece : keepBreaks (pieces, weakest))
    {
        const auto candidate = join (line, piece);
        // An empty line takes a piece of any width, so a word too wide gets its own line and no
        // empty line is added.
        if (line.isEmpty() || fitsWidth (font, candidate, width))
        {
            line = candidate;
            continue;
        }
        lines.add (line);
        line = piece.text;
    }
    if (line.isNotEmpty())
        lines.add (line);
    return lines;
}

bool linesFit (const juce::StringArray& lines, const juce::Font& font, juce::Rectangle<float> box, int maximumLines)
{
    if (maximumLines > 0 && lines.size() > maximumLines)
        return false;
    if ((float) lines.size() * font.getHeight() > box.getHeight() + 0.01f)
        return false;
    for (const auto& line : lines)
        if (! fitsWidth (font, line, box.getWidth()))
            return false;
    return true;
}

/** The lines of the best kind of breaks that fit the box, or of every break when none do (fits false). */
juce::StringArray wrapBest (const std::vector<Piece>& pieces, const juce::Font& font, juce::Rectangle<float> box,
                            int maximumLines, bool& fits)
{
    for (auto weakest : { wordBreak, scriptBreak, characterBreak })
    {
        auto lines = wrap (pieces, font, box.getWidth(), weakest);
        if (linesFit (lines, font, box, maximumLines))
        {
            fits = true;
            return lines;
        }
        if (weakest == characterBreak)
        {
            fits = false;
            return lines;
        }
    }
    return {};
}
} // namespace labelfit

TextFit fitText (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box, float minimumHeight,
                 float maximumHeight, const TextFitOptions& options)
{
    using namespace labelfit;
    const auto pieces = splitIntoPieces (text);
    // Keeps the loop moving down when the option is zero or negative.
    const auto step = juce::jmax (options.step, 0.01f);
    const auto smallest = juce::jmin (minimumHeight, maximumHeight);
    const auto wrapFrom = juce::jmax (options.wrapFrom, smallest);

    TextFit fit;
    for (auto height = maximumHeight;; height -= step)
    {
        // The last step lands on the smallest size itself: from 14 by 1 to 11.5, the sizes are 14,
        // 13, 12 and 11.5.
        const auto last = height <= smallest + 0.001f;
        if (last)
            height = smallest;

        const auto sized = font.withHeight (height);
        fit.fontHeight = height;
        // Unlimited width yields the whole text as one line, or no lines at all for empty text.
        fit.lines = wrap (pieces, sized, std::numeric_limits<float>::max(), characterBreak);
        if (linesFit (fit.lines, sized, box, options.maximumLines))
        {
            fit.fits = true;
            return fit;
        }

        // With sizes 16 to 10 and wrapFrom 13, sizes 16 to 14 are tried on one line only; from 13
        // down each size is also wrapped.
        if (height <= wrapFrom + 0.001f || last)
        {
            fit.lines = wrapBest (pieces, sized, box, options.maximumLines, fit.fits);
            if (fit.fits || last)
                return fit;
        }
    }
}

juce::StringArray wrapTextLines (const juce::String& text, const juce::Font& font, float width)
{
    // Height and line count are unlimited here, so width alone picks the kind of break.
    auto fits = false;
    return labelfit::wrapBest (labelfit::splitIntoPieces (text), font, { width, std::numeric_limits<float>::max() }, 0,
                               fits);
}

bool breaksOnlyAtAllowedPlaces (const juce::String& text, const juce::StringArray& lines)
{
    const auto pieces = labelfit::splitIntoPieces (text);
    size_t next = 0;
    for (const auto& line : lines)
    {
        juce::String built;
        // Joins pieces until they are as long as the line. For the text "low cut", the line "lo"
        // meets "low" and fails. Repeated spaces must already be single in the lines, as join
        // makes them.
        while (next < pieces.size() && built.length() < line.length())
        {
            built = labelfit::join (built, pieces[next]);
            ++next;
        }
        if (built != line)
            return false;
    }
    return next == pieces.size();
}

void applyTextFit (juce::Label& label, const TextFit& fit, const juce::Font& font)
{
    label.setFont (font.withHeight (fit.fontHeight));
    label.setText (fit.getJoinedLines(), juce::dontSendNotification);
}

void drawTextFit (juce::Graphics& g, const TextFit& fit, const juce::Font& font, juce::Rectangle<float> area,
                  juce::Justification justification)
{
    const auto sized = font.withHeight (fit.fontHeight);
    const auto lineHeight = sized.getHeight();
    const auto block = juce::Rectangle<float> (area.getWidth(), lineHeight * (float) fit.lines.size());
    auto y = justification.appliedToRectangle (block, area).getY();
    const auto horizontal =
        juce::Justification (justification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred);
    g.setFont (sized);
    for (const auto& line : fit.lines)
    {
        g.drawText (line, juce::Rectangle<float> (area.getX(), y, area.getWidth(), lineHeight), horizontal, false);
        y += lineHeight;
    }
}

float snapLabelFontSize (float fitted, float largest)
{
    // With largest 14, a fitted 11.2 fails at 14 (needs 13) and passes at 12 (needs 11), so the
    // result may exceed the fitted size.
    for (auto size = largest; size > 8.0f; size -= 2.0f)
        if (fitted >= size - 1.0f)
            return size;
    return 8.0f;
}
