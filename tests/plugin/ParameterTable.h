#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

/**
    The reference table of every parameter the plug-in shows a host, in host order: the main parameters,
    then the crossfeed parameters, then the bypass the VST3 wrapper adds. Ranges, steps and skews come from
    the product's parameter tables (data/parameter_ranges.tsv), not from the code under test, so a test can
    work out what the plug-in must make of a host value on its own.
*/
namespace parametertable
{
struct Row
{
    enum class Kind
    {
        floating,
        integer,
        boolean,
        choice
    };

    std::string identifier;
    Kind kind = Kind::floating;
    float minimum = 0.0f, maximum = 1.0f, interval = 0.0f, skew = 1.0f, skewCentre = 0.0f;
    int numChoices = 0;

    /**
        The normalised value of the plain value a parameter of this row snaps a host value to: floats snap
        to their interval on their (skewed) range, integers and choices round to the nearest step, and
        booleans are on from one half upwards.
    */
    float snappedNormalised (float hostValue) const
    {
        const auto v = juce::jlimit (0.0f, 1.0f, hostValue);
        switch (kind)
        {
            case Kind::floating:
            {
                juce::NormalisableRange<float> range (minimum, maximum, interval, skew);
                if (skewCentre > 0.0f)
                    range.setSkewForCentre (skewCentre);
                return range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (v)));
            }
            case Kind::integer:
            {
                const auto plain = (float) juce::roundToInt (minimum + v * (maximum - minimum));
                return (plain - minimum) / (maximum - minimum);
            }
            case Kind::boolean: return v >= 0.5f ? 1.0f : 0.0f;
            case Kind::choice:
            {
                const auto last = (float) (numChoices - 1);
                return (float) juce::roundToInt (v * last) / last;
            }
        }
        return v;
    }
};

/** The rows in host order, the wrapper's bypass last; empty when the table file cannot be read. */
inline const std::vector<Row>& getRows()
{
    static const auto rows = []
    {
        std::vector<Row> result;
        std::ifstream file (ORVALENT_TEST_DATA_DIR "/parameter_ranges.tsv");
        std::string line;
        while (std::getline (file, line))
        {
            if (line.empty() || line[0] == '#')
                continue;

            std::vector<std::string> cells;
            std::stringstream stream (line);
            for (std::string cell; std::getline (stream, cell, '\t');)
                cells.push_back (cell);
            cells.resize (8);

            const auto number = [] (const std::string& text, float fallback)
            { return text.empty() ? fallback : std::stof (text); };

            Row row;
            row.identifier = cells[0];
            row.kind = cells[1] == "float"  ? Row::Kind::floating
                       : cells[1] == "int"  ? Row::Kind::integer
                       : cells[1] == "bool" ? Row::Kind::boolean
                                            : Row::Kind::choice;
            row.minimum = number (cells[2], 0.0f);
            row.maximum = number (cells[3], 1.0f);
            row.interval = number (cells[4], 0.0f);
            row.skew = number (cells[5], 1.0f);
            row.skewCentre = number (cells[6], 0.0f);
            row.numChoices = (int) number (cells[7], 0.0f);
            result.push_back (row);
        }

        if (! result.empty())
        {
            Row hostBypass;
            hostBypass.identifier = "(host bypass)";
            hostBypass.kind = Row::Kind::boolean;
            result.push_back (hostBypass);
        }
        return result;
    }();
    return rows;
}

/** Host-order index of an identifier; -1 when the table has no such row. */
inline int indexOf (const std::string& identifier)
{
    const auto& rows = getRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].identifier == identifier)
            return (int) i;
    return -1;
}
} // namespace parametertable
