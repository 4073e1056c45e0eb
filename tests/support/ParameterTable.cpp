/*
 * Loads the tab-separated parameter table and predicts from it the normalised value a host value
 * should become. The file is parsed on first use and kept for the life of the program, so later
 * edits to it go unseen. A second cached list adds the host's bypass row behind the table's own,
 * and identifier lookups search that longer list. An unreadable file leaves both lists empty.
 */
#include "ParameterTable.h"
#include "TestPaths.h"

#include <fstream>
#include <sstream>

namespace parametertable
{
namespace
{
std::vector<std::string> split (const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream (text);
    // Empty cells between separators are kept, but one after the last separator is lost: "a||b|"
    // gives "a", "" and "b".
    for (std::string part; std::getline (stream, part, separator);)
        parts.push_back (part);
    return parts;
}

float number (const std::string& text, float fallback) { return text.empty() ? fallback : std::stof (text); }

std::vector<Row> readTable()
{
    std::vector<Row> rows;
    std::ifstream file (std::string (testpaths::supportDataDir) + "/parameter_table.tsv");
    std::string line;
    while (std::getline (file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        // position, identifier, display name, class, minimum, maximum, default, interval, skew, skew centre, choices
        auto cells = split (line, '\t');
        // Restores trailing empty cells that split() dropped, so every index up to 10 is valid.
        cells.resize (11);

        Row row;
        row.position = std::stoi (cells[0]);
        row.identifier = cells[1];
        row.name = cells[2];
        row.parameterClass = cells[3];
        // Reads the class's last letter, so parameterClass must be set first: "NMB" gives boolean.
        switch (row.baseClass())
        {
            case 'I': row.kind = Row::Kind::integer; break;
            case 'B': row.kind = Row::Kind::boolean; break;
            case 'C': row.kind = Row::Kind::choice; break;
            default: row.kind = Row::Kind::floating; break;
        }
        row.minimum = number (cells[4], 0.0f);
        row.maximum = number (cells[5], 1.0f);
        row.defaultValue = number (cells[6], 0.0f);
        row.interval = number (cells[7], 0.0f);
        row.skew = number (cells[8], 1.0f);
        row.skewCentre = number (cells[9], 0.0f);
        if (! cells[10].empty())
            row.choices = split (cells[10], '|');
        row.numChoices = (int) row.choices.size();
        rows.push_back (row);
    }
    return rows;
}
} // namespace

float Row::snappedNormalised (float hostValue) const
{
    const auto v = juce::jlimit (0.0f, 1.0f, hostValue);
    switch (kind)
    {
        case Kind::floating:
        {
            juce::NormalisableRange<float> range (minimum, maximum, interval, skew);
            // A positive centre replaces the skew given above.
            if (skewCentre > 0.0f)
                range.setSkewForCentre (skewCentre);
            // Snapping happens in plain units: on 0 to 10 with interval 0.5 and skew 1, 0.33
            // becomes 3.3, then 3.5, then 0.35.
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
            // Five choices make four steps: 0.3 becomes 1.2, rounds to 1 and returns 0.25.
            const auto last = (float) (numChoices - 1);
            return (float) juce::roundToInt (v * last) / last;
        }
    }
    return v;
}

const std::vector<Row>& getAllRows()
{
    static const auto rows = readTable();
    return rows;
}

std::vector<Row> getMainRows()
{
    std::vector<Row> main;
    for (const auto& row : getAllRows())
        if (! row.isCrossfeed())
            main.push_back (row);
    return main;
}

const std::vector<Row>& getRows()
{
    static const auto rows = []
    {
        // Works on a copy, so getAllRows() stays without the bypass.
        auto result = getAllRows();
        if (! result.empty())
        {
            Row hostBypass;
            // Follows the last row: 285 rows give 286, which isCrossfeed() also accepts.
            hostBypass.position = (int) result.size() + 1;
            hostBypass.identifier = "(host bypass)";
            hostBypass.parameterClass = "B";
            hostBypass.kind = Row::Kind::boolean;
            result.push_back (hostBypass);
        }
        return result;
    }();
    return rows;
}

int indexOf (const std::string& identifier)
{
    const auto& rows = getRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].identifier == identifier)
            return (int) i;
    return -1;
}
} // namespace parametertable
