/*
 * Converts theme seeds to and from two stores: properties of a state tree and a JSON file shared
 * between processes. A change to the file goes through updateColorThemeJson, which takes the lock,
 * loads the root object, applies the caller's edit, fills in the required entries and saves
 * through a temporary file. Loading and saving take no lock themselves, so a read followed by a
 * write belongs inside that call. Reading is lenient: bad colours fall back to defaults and
 * amounts are clamped.
 */
#include "ui/foundation/ThemePersistence.h"

#include "core/CheckedFile.h"
#include "platform/DataFolders.h"
#include "platform/InterProcessLock.h"
#include "presets/SharedJsonFile.h"
#include "ui/foundation/ThemeManager.h"

namespace Theme
{
namespace
{
// Every process has to use the same name; one that used another would not be kept out, and its
// save could overwrite a change made in between.
constexpr const char* colorThemeLockName = "Orvalent.color_theme.json.lock";

namespace JsonKeys
{
// These names are the file format and differ from the SeedKeys of the state tree. After a rename,
// entries already stored would read as missing and give defaults.
const juce::Identifier version ("version");
const juce::Identifier current ("current");
const juce::Identifier userSlots ("userSlots");
const juce::Identifier backgroundBase ("backgroundBase");
const juce::Identifier panelTint ("panelTint");
const juce::Identifier accentPrimary ("accentPrimary");
const juce::Identifier accentSecondary ("accentSecondary");
const juce::Identifier pastelAmount ("pastelAmount");
const juce::Identifier sunlightBasePastel ("sunlightBasePastel");
const juce::Identifier sunlightStackedPastel ("sunlightStackedPastel");
const juce::Identifier sunlightPanelBacking ("sunlightPanelBacking");
} // namespace JsonKeys

bool isHexDigit (juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// With low 0, as for the pastel amount, -0.3 becomes 0; with low -1, as for the two sunlight
// amounts, it stays. Values above 1 become 1.
float clampedAmount (const juce::var& value, float low) { return juce::jlimit (low, 1.0f, (float) (double) value); }

/** Moves an entry that is there but holds no readable JSON object aside, so a save never replaces it. */
void keepMalformedFile (const juce::File& file)
{
    // A missing file also yields no object, so the entry check comes first: there would be nothing
    // to move aside.
    if (CheckedFile::hasEntry (file) && CheckedFile::readJsonObject (file, CheckedFile::settingsFileCap).isVoid())
        CheckedFile::keepRefused (file);
}

/** The "userSlots" array of the root, made to hold exactly four entries (changed in place, since the
    object would not replace an equal array). */
juce::var slotsArray (juce::var& root)
{
    // The root must hold an object, which both callers check beforehand. Copies of a juce::var
    // share one array, so the edits below show up in the root as well.
    auto* object = root.getDynamicObject();
    auto slots = object->getProperty (JsonKeys::userSlots);
    if (slots.getArray() == nullptr)
    {
        slots = juce::Array<juce::var>();
        object->setProperty (JsonKeys::userSlots, slots);
    }

    auto& entries = *slots.getArray();
    // Six entries lose the last two, and a single entry gains three empty ones, which are written
    // as null.
    if (entries.size() > numUserSlots)
        entries.removeRange (numUserSlots, entries.size() - numUserSlots);
    while (entries.size() < numUserSlots)
        entries.add (juce::var());
    return slots;
}
} // namespace

// parseHexColour reads this text back as opaque, so a translucent seed does not survive saving and
// loading.
juce::String colourToHex (juce::Colour colour)
{
    return juce::String::formatted ("#%02X%02X%02X", colour.getRed(), colour.getGreen(), colour.getBlue());
}

bool parseHexColour (const juce::String& text, juce::Colour& colour)
{
    auto digits = text.trimCharactersAtStart (" \t\r\n").trimCharactersAtEnd (" \t\r\n");
    if (digits.startsWithChar ('#'))
        digits = digits.substring (1);
    else if (digits.startsWithIgnoreCase ("0x"))
        digits = digits.substring (2);

    // Only one prefix has been removed, so text such as "#0x112233" fails here with its eight
    // remaining characters only at the digit check, on the "x".
    if (digits.length() != 6 && digits.length() != 8)
        return false;
    // Every character is checked because getHexValue32 skips those that are not hex digits instead
    // of failing.
    for (auto p = digits.getCharPointer(); ! p.isEmpty();)
        if (! isHexDigit (p.getAndAdvance()))
            return false;

    const auto byteAt = [&digits] (int index)
    { return (juce::uint8) digits.substring (index, index + 2).getHexValue32(); };
    // Alpha comes last in the text, unlike in juce's 0xAARRGGBB numbers: "11223380" is red 0x11,
    // green 0x22, blue 0x33 and alpha 0x80. This is the only write to the output, so a rejected
    // text leaves it as it was.
    colour = juce::Colour (byteAt (0), byteAt (2), byteAt (4), digits.length() == 8 ? byteAt (6) : (juce::uint8) 255);
    return true;
}

juce::Colour readColourProperty (const juce::ValueTree& state, const juce::Identifier& key, juce::Colour defaultColour)
{
    auto colour = defaultColour;
    // A missing property takes the same path, with the default turned into text and parsed again;
    // this works for the seed defaults because they are opaque.
    if (! parseHexColour (state.getProperty (key, colourToHex (defaultColour)).toString(), colour))
        return defaultColour;
    return colour;
}

ThemeSeeds seedsFromSettings (const juce::ValueTree& state)
{
    const ThemeSeeds defaults;
    ThemeSeeds seeds;
    seeds.backgroundBase = readColourProperty (state, SeedKeys::backgroundBase, defaults.backgroundBase);
    seeds.panelTint = readColourProperty (state, SeedKeys::panelTint, defaults.panelTint);
    seeds.accentPrimary = readColourProperty (state, SeedKeys::accentPrimary, defaults.accentPrimary);
    seeds.accentSecondary = readColourProperty (state, SeedKeys::accentSecondary, defaults.accentSecondary);
    seeds.pastelAmount = clampedAmount (state.getProperty (SeedKeys::pastelAmount, 0.0), 0.0f);
    seeds.sunlightBasePastel = clampedAmount (state.getProperty (SeedKeys::sunlightBasePastel, 0.0), -1.0f);
    seeds.sunlightStackedPastel = clampedAmount (state.getProperty (SeedKeys::sunlightStackedPastel, 0.0), -1.0f);
    seeds.sunlightPanelBacking = (bool) state.getProperty (SeedKeys::sunlightPanelBacking, false);
    return seeds;
}

// Keys and value forms must stay in step with seedsFromSettings. A double holds each float
// exactly, so the amounts do not drift.
void writeSeedsToSettings (const ThemeSeeds& seeds, juce::ValueTree& state)
{
    state.setProperty (SeedKeys::backgroundBase, colourToHex (seeds.backgroundBase), nullptr);
    state.setProperty (SeedKeys::panelTint, colourToHex (seeds.panelTint), nullptr);
    state.setProperty (SeedKeys::accentPrimary, colourToHex (seeds.accentPrimary), nullptr);
    state.setProperty (SeedKeys::accentSecondary, colourToHex (seeds.accentSecondary), nullptr);
    state.setProperty (SeedKeys::pastelAmount, (double) seeds.pastelAmount, nullptr);
    state.setProperty (SeedKeys::sunlightBasePastel, (double) seeds.sunlightBasePastel, nullptr);
    state.setProperty (SeedKeys::sunlightStackedPastel, (double) seeds.sunlightStackedPastel, nullptr);
    state.setProperty (SeedKeys::sunlightPanelBacking, seeds.sunlightPanelBacking, nullptr);
}

juce::File getColorThemeFile()
{
    const auto stateFolder = getStateFolder();
    // Without this check the file name would be attached to an empty folder path.
    if (stateFolder == juce::File())
        return {};
    return stateFolder.getChildFile ("color_theme.json");
}

// Callers cannot tell a missing file from a malformed one, as both give an empty object. That is
// why saveColorThemeJson looks at the file again before replacing it.
juce::var loadColorThemeJson()
{
    const auto file = getColorThemeFile();
    auto parsed = file != juce::File() ? CheckedFile::readJsonObject (file, CheckedFile::settingsFileCap) : juce::var();
    return parsed.isVoid() ? juce::var (new juce::DynamicObject()) : parsed;
}

bool saveColorThemeJson (const juce::var& root)
{
    if (root.getDynamicObject() == nullptr || ! isDataRootAvailable())
        return false;

    // The temporary file is created beside the target, so the folder has to exist before it is
    // opened.
    ensureStateFolderExists();
    const auto target = getColorThemeFile();
    if (target == juce::File())
        return false;

    // Must run before the overwrite below, which would otherwise destroy the unreadable content.
    keepMalformedFile (target);

    const auto text = SharedJsonFile::withCrLf (juce::JSON::toString (root, false, 15));
    // On an early return its destructor deletes the temporary file, and the half-written text
    // never reaches the target.
    juce::TemporaryFile temporary (target);
    {
        // The block closes the stream before the file is moved, since Windows does not normally
        // let an open file be replaced. The null line-end argument keeps the CRLF ends already in
        // the text.
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk() || ! out.writeText (text, false, false, nullptr))
            return false;
        // Buffered text may reach the disk only now, so a full disk can first show up in the
        // status after the flush.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool updateColorThemeJson (std::function<void (juce::var&)> edit, const std::function<void()>& onWaiting)
{
    if (! isDataRootAvailable())
        return false;

    bool written = false;
    const auto locked = platform::runWithInterProcessLock (
        colorThemeLockName,
        [&]
        {
            // Loading happens inside the lock; a root read earlier could miss another process's
            // save and then write over it.
            auto root = loadColorThemeJson();
            if (edit)
                edit (root);
            // The edit gets the root by reference and may have replaced it with something else;
            // then nothing is written and the call returns false.
            if (root.getDynamicObject() == nullptr)
                return;

            auto* object = root.getDynamicObject();
            // The fixed entries are set after the edit, so the edit cannot leave them out.
            object->setProperty (JsonKeys::version, 2);
            // An existing entry stays, even when it differs from this process's theme. Reading the
            // manager here ties the call to the message thread.
            if (! object->hasProperty (JsonKeys::current))
                setCurrentSeeds (root, ThemeManager::getInstance().getSeeds());
            slotsArray (root);
            written = saveColorThemeJson (root);
        },
        onWaiting);
    // Holding the lock is not enough: the edit may have spoiled the root or the save may have
    // failed.
    return locked && written;
}

void setUserSlot (juce::var& root, int slot, const ThemeSeeds* seeds)
{
    if (root.getDynamicObject() == nullptr || ! juce::isPositiveAndBelow (slot, numUserSlots))
        return;
    // slotsArray guarantees four entries, so set replaces one and never appends. A cleared slot
    // holds an empty value, for which getUserSlot returns false.
    auto slots = slotsArray (root);
    slots.getArray()->set (slot, seeds != nullptr ? seedsToVar (*seeds) : juce::var());
}

void setCurrentSeeds (juce::var& root, const ThemeSeeds& seeds)
{
    // The whole entry is replaced, so members of the old one that seedsToVar does not write are
    // lost.
    if (auto* object = root.getDynamicObject())
        object->setProperty (JsonKeys::current, seedsToVar (seeds));
}

bool getUserSlot (const juce::var& root, int slot, ThemeSeeds& seeds)
{
    // The pointer outlives the temporary value because the root still holds the shared array. The
    // array is not brought to four entries here, so the index is checked against its real length.
    const auto* slots = root.getProperty (JsonKeys::userSlots, {}).getArray();
    if (slots == nullptr || ! juce::isPositiveAndBelow (slot, slots->size()))
        return false;
    return seedsFromVar (slots->getReference (slot), seeds);
}

// Reads the file afresh on each call and without the lock; on false the caller's seeds keep their
// values.
bool readCurrentSeedsFromFile (ThemeSeeds& seeds)
{
    return seedsFromVar (loadColorThemeJson().getProperty (JsonKeys::current, {}), seeds);
}

juce::var seedsToVar (const ThemeSeeds& seeds)
{
    // The object is reference counted and belongs to the returned value, so it needs no delete.
    auto* object = new juce::DynamicObject();
    object->setProperty (JsonKeys::backgroundBase, colourToHex (seeds.backgroundBase));
    object->setProperty (JsonKeys::panelTint, colourToHex (seeds.panelTint));
    object->setProperty (JsonKeys::accentPrimary, colourToHex (seeds.accentPrimary));
    object->setProperty (JsonKeys::accentSecondary, colourToHex (seeds.accentSecondary));
    object->setProperty (JsonKeys::pastelAmount, (double) seeds.pastelAmount);
    object->setProperty (JsonKeys::sunlightBasePastel, (double) seeds.sunlightBasePastel);
    object->setProperty (JsonKeys::sunlightStackedPastel, (double) seeds.sunlightStackedPastel);
    object->setProperty (JsonKeys::sunlightPanelBacking, seeds.sunlightPanelBacking);
    return juce::var (object);
}

bool seedsFromVar (const juce::var& value, ThemeSeeds& seeds)
{
    const auto* object = value.getDynamicObject();
    if (object == nullptr)
        return false;

    // Starts from the defaults, not from the caller's seeds: an object holding only "panelTint"
    // resets the other seven values.
    ThemeSeeds result;
    const auto member = [object] (const juce::Identifier& key) -> juce::var
    { return object->hasProperty (key) ? object->getProperty (key) : juce::var(); };
    const auto readColour = [&member] (const juce::Identifier& key, juce::Colour& colour)
    {
        const auto text = member (key);
        // A missing or null member is skipped, and parseHexColour leaves the colour alone on bad
        // text, so either way the default remains.
        if (! text.isVoid())
            parseHexColour (text.toString(), colour);
    };

    readColour (JsonKeys::backgroundBase, result.backgroundBase);
    readColour (JsonKeys::panelTint, result.panelTint);
    readColour (JsonKeys::accentPrimary, result.accentPrimary);
    readColour (JsonKeys::accentSecondary, result.accentSecondary);
    if (const auto v = member (JsonKeys::pastelAmount); ! v.isVoid())
        result.pastelAmount = clampedAmount (v, 0.0f);
    if (const auto v = member (JsonKeys::sunlightBasePastel); ! v.isVoid())
        result.sunlightBasePastel = clampedAmount (v, -1.0f);
    if (const auto v = member (JsonKeys::sunlightStackedPastel); ! v.isVoid())
        result.sunlightStackedPastel = clampedAmount (v, -1.0f);
    if (const auto v = member (JsonKeys::sunlightPanelBacking); ! v.isVoid())
        result.sunlightPanelBacking = (bool) v;

    seeds = result;
    return true;
}

ThemeSeeds getBuiltInThemeSeeds (int index)
{
    struct BuiltIn
    {
        juce::uint32 backgroundBase, panelTint, accentPrimary, accentSecondary;
        float pastelAmount, sunlightBasePastel, sunlightStackedPastel;
        bool sunlightPanelBacking;
    };

    // The position is the theme's index, so reordering rows changes which theme an index gives.
    // Row 0 repeats the defaults of ThemeSeeds and must follow them. Amounts have to stay within
    // the ranges of clampedAmount, or a theme would change when saved and loaded. The 0.88 in row
    // 7 does not alter its seed colours, because applyPastel skips its light background.
    static constexpr BuiltIn themes[numBuiltInThemes] {
        { 0xff0a0a0a, 0xff4e198e, 0xffc315ff, 0xff511ce3, 0.0f, 0.0f, 0.0f, false },
        { 0xff060010, 0xff100c2f, 0xffed1d6b, 0xff5337b0, 0.0f, 0.0f, 0.0f, false },
        { 0xff0a0f1a, 0xff1a2540, 0xff2563eb, 0xff4f46e5, 0.0f, 0.0f, 0.0f, false },
        { 0xff050010, 0xff0f0c2f, 0xffeda11d, 0xff291782, 0.0f, 0.0f, 0.0f, false },
        { 0xff14192c, 0xff120f0f, 0xff0c4150, 0xff006e75, 0.0f, 0.0f, 0.0f, false },
        { 0xff1b1630, 0xff4a3c8c, 0xffe04dff, 0xffb39dff, 0.0f, 0.1f, 0.4f, true },
        { 0xff06050d, 0xff171329, 0xff4c63f7, 0xff7c5cff, 0.65f, 0.0f, 0.0f, false },
        { 0xfffafafa, 0xff0e121d, 0xff4f7cff, 0xff7c5cff, 0.88f, -0.29f, 1.0f, true },
        { 0xff060010, 0xff100c2f, 0xffc315ff, 0xff5337b0, 0.0f, 0.0f, 0.0f, false },
        { 0xffe4e2ee, 0xff4a3a8a, 0xffc315ff, 0xff5b3fd6, 0.0f, -0.2f, 0.3f, true },
    };

    // Both -1 and 10 end up at row 0, so the lookup below stays inside the table.
    if (! juce::isPositiveAndBelow (index, numBuiltInThemes))
        index = 0;

    const auto& theme = themes[index];
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (theme.backgroundBase);
    seeds.panelTint = juce::Colour (theme.panelTint);
    seeds.accentPrimary = juce::Colour (theme.accentPrimary);
    seeds.accentSecondary = juce::Colour (theme.accentSecondary);
    seeds.pastelAmount = theme.pastelAmount;
    seeds.sunlightBasePastel = theme.sunlightBasePastel;
    seeds.sunlightStackedPastel = theme.sunlightStackedPastel;
    seeds.sunlightPanelBacking = theme.sunlightPanelBacking;
    return seeds;
}
} // namespace Theme
