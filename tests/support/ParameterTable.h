#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

/**
    The reference table of every parameter the processor shows a host, in host order: the 261 main
    parameters, then the 24 crossfeed parameters (data/parameter_table.tsv). Names, classes, ranges, steps,
    skews, defaults and choices come from the product's parameter tables, not from the code under test, so a
    test can work out on its own what the processor must show and make of a host value.
*/
namespace parametertable
{
constexpr int numMainParameters = 261;
constexpr int numCrossfeedParameters = 24;

struct Row
{
    enum class Kind
    {
        floating,
        integer,
        boolean,
        choice
    };

    int position = 0; // 1-based host position
    std::string identifier, name;
    /** The class as the table writes it: F, I, B or C, after M for a meta parameter and N for one
        that cannot be automated ("NMB": not automatable, meta, boolean). */
    std::string parameterClass;
    Kind kind = Kind::floating;
    float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f, interval = 0.0f, skew = 1.0f, skewCentre = 0.0f;
    std::vector<std::string> choices;
    int numChoices = 0;

    bool isMeta() const { return parameterClass.rfind ("M", 0) == 0 || parameterClass.rfind ("NM", 0) == 0; }
    bool isAutomatable() const { return parameterClass.rfind ("N", 0) != 0; }
    char baseClass() const { return parameterClass.empty() ? '?' : parameterClass.back(); }
    bool isCrossfeed() const { return position > numMainParameters; }

    /**
        The normalised value of the plain value a parameter of this row snaps a host value to: floats snap
        to their interval on their (skewed) range, integers and choices round to the nearest step, and
        booleans are on from one half upwards.
    */
    float snappedNormalised (float hostValue) const;
};

/** Every row in host order; empty when the table file cannot be read. */
const std::vector<Row>& getAllRows();

/** The 261 main parameters, in host order. */
std::vector<Row> getMainRows();

/** The rows as a VST3 host sees them: every parameter, then the bypass the wrapper adds. */
const std::vector<Row>& getRows();

/** Host-order index of an identifier in getRows(); -1 when the table has no such row. */
int indexOf (const std::string& identifier);
} // namespace parametertable
