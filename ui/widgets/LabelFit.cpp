#include "ui/widgets/LabelFit.h"

#include "ui/foundation/InterfaceFonts.h"

#include <cmath>

namespace
{
constexpr int maxLineLength = 9;

bool fitsWidth (const juce::Font& font, const juce::String& line, float maxWidth)
{
    return std::ceil (font.getStringWidthFloat (line)) <= maxWidth;
}

juce::StringArray splitAtSingleSpaces (const juce::String& text)
{
    juce::StringArray words;
    auto remaining = text;
    for (;;)
    {
        const auto space = remaining.indexOfChar (' ');
        if (space < 0)
        {
            words.add (remaining);
            return words;
        }
        words.add (remaining.substring (0, space));
        remaining = remaining.substring (space + 1);
    }
}
} // namespace

void splitCaptionLines (const juce::String& text, juce::String& firstLine, juce::String& secondLine)
{
    const auto length = text.length();
    if (length <= maxLineLength)
    {
        const auto half = length / 2;
        firstLine = text.substring (0, half);
        secondLine = text.substring (half);
        return;
    }

    firstLine = {};
    secondLine = {};
    auto onSecondLine = false;
    for (const auto& word : splitAtSingleSpaces (text))
    {
        if (! onSecondLine)
        {
            const auto candidate = firstLine.isEmpty() ? word : firstLine + " " + word;
            if (candidate.length() <= maxLineLength)
            {
                firstLine = candidate;
                continue;
            }
            onSecondLine = true;
        }

        const auto candidate = secondLine.isEmpty() ? word : secondLine + " " + word;
        if (candidate.length() > maxLineLength)
            break;
        secondLine = candidate;
    }

    if (firstLine.isEmpty())
    {
        firstLine = text.substring (0, maxLineLength);
        secondLine = text.substring (maxLineLength);
    }
    else if (secondLine.isEmpty())
    {
        secondLine = text.substring (maxLineLength);
    }
}

LabelFit computeLabelFit (const juce::String& text, float maxWidth, float maxHeight,
                          const LabelFitParameters& parameters, float textScale)
{
    const auto s = textScale;
    LabelFit fit;
    fit.fontSize = parameters.start * s;
    fit.firstLine = text;

    while (fit.fontSize >= parameters.oneLineFloor * s)
    {
        const auto font = makeFont (fit.fontSize, true);
        if (fitsWidth (font, text, maxWidth) && font.getHeight() <= maxHeight)
            return fit;
        fit.fontSize -= parameters.oneLineStep * s;
    }

    fit.twoLines = true;
    fit.fontSize = parameters.oneLineFloor * s;
    splitCaptionLines (text, fit.firstLine, fit.secondLine);

    while (fit.fontSize >= parameters.twoLineFloor * s)
    {
        const auto font = makeFont (fit.fontSize, true);
        if (fitsWidth (font, fit.firstLine, maxWidth) && fitsWidth (font, fit.secondLine, maxWidth) &&
            2.0f * font.getHeight() <= maxHeight)
            break;
        fit.fontSize -= parameters.twoLineStep * s;
    }

    if (fit.fontSize < parameters.twoLineFloor * s)
        fit.fontSize = parameters.twoLineFloor * s;
    return fit;
}

float snapLabelFontSize (float fitted, float largest)
{
    for (auto size = largest; size > 8.0f; size -= 2.0f)
        if (fitted >= size - 1.0f)
            return size;
    return 8.0f;
}
