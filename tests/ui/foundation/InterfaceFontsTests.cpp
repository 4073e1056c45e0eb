/*
 * Renders text off screen to check that the bundled interface fonts are installed while held, have
 * glyphs for the characters the text resources use, and paint in two weights. The helpers gather
 * characters from parsed JSON, draw short texts into small images, and count or compare the
 * pixels. A glyph counts as lacking when its outline or picture equals that of a character known
 * to be absent. Tests that measure or paint with the bundled faces must hold a
 * ScopedInterfaceFonts for that time, because the typefaces are gone once the last holder is.
 */
#include "TestPaths.h"
#include "platform/MessageLoop.h"
#include "RawJson.h"
#include "ui/foundation/BuiltInResources.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Walks the value recursively, through array items and object members, and puts the characters of
// keys as well as of texts into the same set.
void collectCharacters (const rawjson::Value& value, std::set<juce::juce_wchar>& out)
{
    const auto add = [&out] (const std::string& text)
    {
        // getAndAdvance steps by whole code points, not bytes, so the two bytes of "é" give one
        // entry. Control characters below 0x20, such as a line feed, are left out because they
        // have no glyph to draw; the space at 0x20 is kept.
        for (auto p = juce::CharPointer_UTF8 (text.c_str()); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); c >= 0x20)
                out.insert (c);
    };
    add (value.text);
    for (const auto& item : value.items)
        collectCharacters (item, out);
    for (const auto& [key, member] : value.members)
    {
        add (key);
        collectCharacters (member, out);
    }
}

// Joins the locale and tooltip tables of each available language with the walkthrough scripts. The
// set drops repeats, so each character is checked once however many texts use it.
std::set<juce::juce_wchar> charactersOfEveryResource()
{
    std::vector<ResourceBytes> resources;
    for (const auto& code : LocaleManager::getAvailableLanguages())
    {
        resources.push_back (getBuiltInLocaleTable (code));
        resources.push_back (getBuiltInTooltipTable (code));
    }
    for (const auto& script : getBuiltInWalkthroughScripts())
        resources.push_back (script.bytes);

    std::set<juce::juce_wchar> characters;
    for (const auto& bytes : resources)
        collectCharacters (rawjson::Reader::parse (std::string (bytes.data, (size_t) bytes.size)), characters);
    return characters;
}

// Turns the outline into a string so that two glyphs can be compared with ==. The character code
// itself is handed over as the glyph number.
juce::String outlineOf (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Path path;
    face.getOutlineForGlyph ((int) c, path);
    return path.toString();
}

// The image starts out transparent, so a pixel's alpha tells whether text covered it. The last
// argument of drawText turns the ellipsis off: a text too long for the width is not shortened to
// dots.
juce::Image paintText (const juce::String& text, bool bold)
{
    juce::Image image (juce::Image::ARGB, 360, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (makeFont (22.0f, bold));
    g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    return image;
}

// Counts pixels with an alpha above 64 of 255, so the faintest antialiased edges are left out. The
// right and bottom edges of the area are exclusive.
int inkedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 64)
                ++count;
    return count;
}

// Loops over the size of the first image alone, so both must have the same size, as two results of
// paintText or of paintTextCall do. Stops at the first pixel that differs.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The character the bundled subsets leave out on purpose: it shows the missing-glyph box. */
constexpr juce::juce_wchar missing = 0xE000;
} // namespace

TEST (InterfaceFonts, InstalledWhileHeldAndRemovedWithTheLastHolder)
{
    auto* systemDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    // Holds only if no other holder is alive in the process when this test starts.
    EXPECT_EQ (ScopedInterfaceFonts::getTypeface (false), nullptr);
    {
        ScopedInterfaceFonts outer;
        auto* installed = &juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_NE (installed, systemDefault);
        {
            ScopedInterfaceFonts inner;
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), installed) << "installed once per process";
        }
        // The inner holder is gone by now, but the outer one still keeps the fonts installed.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), installed);

        const auto regular = ScopedInterfaceFonts::getTypeface (false);
        const auto bold = ScopedInterfaceFonts::getTypeface (true);
        ASSERT_NE (regular, nullptr);
        ASSERT_NE (bold, nullptr);
        // Both weights report the same family name, so the name cannot tell them apart; the checks
        // that follow compare typeface pointers instead.
        EXPECT_EQ (regular->getName(), "Noto Sans CJK JP");
        EXPECT_EQ (bold->getName(), "Noto Sans CJK JP");
        EXPECT_EQ (makeFont (14.0f, false).getTypefacePtr(), regular);
        EXPECT_EQ (makeFont (14.0f, true).getTypefacePtr(), bold);
        // A font made without makeFont must reach the bundled bold face too, by its style name
        // alone.
        EXPECT_EQ (juce::Font (12.0f).withTypefaceStyle ("Bold").getTypefacePtr(), bold);
        EXPECT_FLOAT_EQ (makeFont (17.5f, true).getHeight(), 17.5f);
        EXPECT_TRUE (makeFont (17.5f, true).isBold());
    }
    EXPECT_EQ (ScopedInterfaceFonts::getTypeface (true), nullptr);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), nullptr);
}

TEST (InterfaceFonts, EveryCharacterOfTheTextResourcesHasAGlyphInBothFaces)
{
    ScopedInterfaceFonts fonts;
    const auto characters = charactersOfEveryResource();
    // Guards the loop below, which would pass without checking anything if the resources gave an
    // empty set.
    ASSERT_GT (characters.size(), 500u);

    for (const bool bold : { false, true })
    {
        SCOPED_TRACE (bold ? "bold" : "regular");
        auto face = ScopedInterfaceFonts::getTypeface (bold);
        ASSERT_NE (face, nullptr);
        // A character without a glyph is given the missing-glyph box, so an outline equal to this
        // one means the face lacks that character.
        const auto missingBox = outlineOf (*face, missing);
        // An empty box outline would equal the empty outline of a space, and the comparison below
        // would then report the space as lacking.
        ASSERT_TRUE (missingBox.isNotEmpty()) << "the missing-glyph box has an outline";

        // Collects the code points first and fails once per face, so that one run names each gap,
        // for example "U+0416 " for "Ж".
        juce::String lacking;
        for (const auto c : characters)
            if (outlineOf (*face, c) == missingBox)
                lacking << juce::String::formatted ("U+%04X ", (int) c);
        EXPECT_TRUE (lacking.isEmpty()) << "no glyph for " << lacking << "(run scripts/subset_fonts.py)";
    }
}

TEST (InterfaceFonts, RussianAndJapaneseCaptionsPaintRealGlyphs)
{
    ScopedInterfaceFonts fonts;
    LocaleManager manager;
    for (const auto* code : { "ru", "jp" })
    {
        SCOPED_TRACE (code);
        ASSERT_TRUE (manager.loadEmbeddedLanguage (code));
        for (const auto* key : { "audio_settings_title", "mute_audio_input" })
        {
            const auto text = manager.translate (key);
            // A key without a text comes back in brackets. Its Latin letters would paint well and
            // pass the checks below without testing the language.
            ASSERT_FALSE (text.startsWith ("["));
            for (const bool bold : { false, true })
            {
                const auto painted = paintText (text, bold);
                // Paints as many missing-glyph boxes as the text has characters, which is what the
                // caption would look like if the face had none of them.
                const auto boxes = paintText (
                    juce::String::repeatedString (juce::String::charToString (missing), text.length()), bold);
                EXPECT_GT (inkedPixels (painted, painted.getBounds()), 50) << key;
                EXPECT_FALSE (sameImage (painted, boxes)) << key << " paints as missing-glyph boxes";
            }
        }
    }
    // Loading a language posts a notification; this lets the message loop handle it while the
    // manager still exists.
    platform::runMessageLoopFor (20);
}

TEST (InterfaceFonts, BoldIsWiderThanRegular)
{
    ScopedInterfaceFonts fonts;
    for (const auto& text : { juce::String ("Audio Settings"), juce::String::fromUTF8 ("Настройки звука") })
    {
        SCOPED_TRACE (text.toStdString());
        const auto regular = makeFont (20.0f, false).getStringWidthFloat (text);
        const auto bold = makeFont (20.0f, true).getStringWidthFloat (text);
        EXPECT_GT (regular, 0.0f);
        EXPECT_GT (bold, regular);
    }

    // Kana and kanji keep one full-width advance in both weights; bold shows in heavier strokes.
    const auto japanese = juce::String::fromUTF8 ("オーディオ設定");
    EXPECT_FLOAT_EQ (makeFont (20.0f, true).getStringWidthFloat (japanese),
                     makeFont (20.0f, false).getStringWidthFloat (japanese));
    const auto regularInk = paintText (japanese, false);
    const auto boldInk = paintText (japanese, true);
    // Integer arithmetic asks for over a tenth more ink: with 1000 regular pixels, bold needs at
    // least 1101.
    EXPECT_GT (inkedPixels (boldInk, boldInk.getBounds()), inkedPixels (regularInk, regularInk.getBounds()) * 11 / 10);
}

TEST (InterfaceFonts, ScreenshotOfTwoCaptionsInSevenLanguages)
{
    ScopedInterfaceFonts fonts;
    LocaleManager manager;
    const auto languages = LocaleManager::getAvailableLanguages();
    constexpr int rowHeight = 44, labelWidth = 50, cellWidth = 290, margin = 12;
    // With seven languages the image is 50 + 4 * 290 + 24 = 1234 wide and 7 * 44 + 24 + 30 = 362
    // high; the extra 30 is the header line.
    juce::Image image (juce::Image::RGB, labelWidth + 4 * cellWidth + 2 * margin,
                       languages.size() * rowHeight + 2 * margin + 30, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff16161d));

    g.setColour (juce::Colour (0xff9aa0b4));
    g.setFont (makeFont (13.0f, true));
    const char* headers[] = { "audio_settings_title", "(bold)", "mute_audio_input", "(bold)" };
    for (int column = 0; column < 4; ++column)
        g.drawText (headers[column], margin + labelWidth + column * cellWidth, margin, cellWidth, 24,
                    juce::Justification::centredLeft);

    for (int row = 0; row < languages.size(); ++row)
    {
        ASSERT_TRUE (manager.loadEmbeddedLanguage (languages[row]));
        // Row 0 starts at 12 + 30 = 42 and row 6 at 306, so the last row ends at 350 and leaves
        // the bottom margin of 12.
        const int y = margin + 30 + row * rowHeight;
        g.setColour (juce::Colour (0xff9aa0b4));
        g.setFont (makeFont (14.0f, true));
        g.drawText (languages[row], margin, y, labelWidth, rowHeight, juce::Justification::centredLeft);

        // Counts on through both loops, key first and then weight, which gives the order of the
        // headers above.
        int column = 0;
        for (const auto* key : { "audio_settings_title", "mute_audio_input" })
        {
            for (const bool bold : { false, true })
            {
                // The cell is 10 narrower than its column, which keeps a gap between neighbouring
                // texts.
                const juce::Rectangle<int> cell (margin + labelWidth + column * cellWidth, y, cellWidth - 10,
                                                 rowHeight);
                g.setColour (juce::Colours::white);
                g.setFont (makeFont (20.0f, bold));
                g.drawFittedText (manager.translate (key), cell, juce::Justification::centredLeft, 1);
                EXPECT_GT (inkedPixels (image, cell), 40) << languages[row] << " " << key;
                ++column;
            }
        }
    }

    const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("languages");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("texts.png");
    // FileOutputStream appends to an existing file, so an old picture has to go first or the new
    // one would be written after it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    platform::runMessageLoopFor (20);
}

namespace
{
/** One of the framework's text calls, drawing text at a vertical offset of the area it is given. */
struct TextCall
{
    const char* name;
    // dy is added to the baseline or to the top of the area, whichever the call takes, so
    // paintTextCall can move the text without knowing which call it is.
    void (*draw) (juce::Graphics&, const juce::String&, int dy);
};

// The first two calls take a baseline, at 26, and the other two an area from 2 to 38. Either way
// the text stays inside the 40 high image of paintTextCall.
const TextCall textCalls[] = {
    { "drawSingleLineText",
      [] (juce::Graphics& g, const juce::String& t, int dy) { g.drawSingleLineText (t, 6, 26 + dy); } },
    { "drawMultiLineText",
      [] (juce::Graphics& g, const juce::String& t, int dy) { g.drawMultiLineText (t, 6, 26 + dy, 340); } },
    { "drawText",
      [] (juce::Graphics& g, const juce::String& t, int dy)
      {
          g.drawText (t, juce::Rectangle<float> (6.0f, 2.0f + (float) dy, 340.0f, 36.0f),
                      juce::Justification::centredLeft);
      } },
    { "drawFittedText",
      [] (juce::Graphics& g, const juce::String& t, int dy) {
          g.drawFittedText (t, { 6, 2 + dy, 340, 36 }, juce::Justification::centredLeft, 1, 0.7f);
      } },
};

/** The text drawn by the call in a fresh font. A nonzero shift moves the area down and the origin up by as
    much: the same pixels from a layout the framework has not made before. */
juce::Image paintTextCall (const TextCall& call, const juce::String& text, bool bold, int shift)
{
    juce::Image image (juce::Image::ARGB, 360, 40, true);
    juce::Graphics g (image);
    // Cancels the offset passed to the call: with a shift of 1 the baseline is asked for at 27 and
    // lands on pixel row 26, as with a shift of 0.
    g.setOrigin (0, -shift);
    g.setColour (juce::Colours::white);
    g.setFont (makeFont (15.0f, bold));
    call.draw (g, text, shift);
    return image;
}
} // namespace

TEST (InterfaceFonts, TextLaidOutInOneFaceIsLaidOutAgainWhenTheFaceChanges)
{
    // Either way round: drawn without the bundled face and then with it, or with it and then without.
    for (const bool installedFirst : { false, true })
        for (const auto& call : textCalls)
            for (const bool bold : { false, true })
            {
                SCOPED_TRACE (juce::String (call.name) + (bold ? " bold" : " regular") +
                              (installedFirst ? ", installed first" : ", removed first"));
                // The text differs for each call and each direction, so no earlier pass of the
                // loops has laid it out and left a result that could be reused here.
                const auto text = juce::String ("Settings ") + call.name + (installedFirst ? " 1" : " 2");

                // With installedFirst the fonts stay in place for the first painting; otherwise
                // the holder is dropped at once, so that painting is done without them.
                auto first = std::make_unique<ScopedInterfaceFonts>();
                if (! installedFirst)
                    first.reset();
                const auto before = paintTextCall (call, text, bold, 0);
                std::unique_ptr<ScopedInterfaceFonts> second;
                if (installedFirst)
                    first.reset();
                else
                    second = std::make_unique<ScopedInterfaceFonts>();

                // Repeats the first painting with the same arguments after the face has changed. A
                // layout kept from the old face would show up here.
                const auto after = paintTextCall (call, text, bold, 0);
                const auto fresh = paintTextCall (call, text, bold, 1);
                // Two blank images would also be equal, so the reference must hold visible text.
                ASSERT_GT (inkedPixels (fresh, fresh.getBounds()), 50);
                // If both faces painted alike, the next check could not tell a stale layout from a
                // new one.
                EXPECT_FALSE (sameImage (before, fresh)) << "the two faces paint differently";
                EXPECT_TRUE (sameImage (after, fresh)) << "painted as a text never laid out before";
            }
}
