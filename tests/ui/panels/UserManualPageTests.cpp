/*
 * Tests how the user manual is found, prepared and shown. A lookup tries the data folder and the
 * module's folder; the dialog turns the page found, or a notice when there is none, into HTML with
 * the search script added, writes it to a private temporary folder and requests that copy's URL,
 * or a data URL when writing fails. ScopedManualEnvironment gives the lookup, temporary folder and
 * dialog tests their own folders, and other scope objects change environment variables until the
 * end of their block. The later tests read the real manual pages, and one runs the search script
 * in jsdom on a fixture page.
 */
#include "TestPaths.h"
#include "UserManualTestSupport.h"
#include "platform/DataFolders.h"
#include "ui/foundation/ThemeColours.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using manualtest::ScopedManualEnvironment;

namespace
{
const juce::StringArray manualCodes { "en", "ru", "jp", "pt", "de", "es", "fr" };

juce::String pageOf (const juce::File& file) { return file.loadFileAsString(); }

// Uses lstat, which describes a link itself and not what it points to, so a link can't pass for
// the folder behind it. A path that can't be examined gives -1, which equals no mode.
int modeOf (const juce::File& file)
{
    // The word struct is required here, because stat is also the name of a function.
    struct stat info
    {
    };
    // Masks out the file type and keeps the nine permission bits: a folder's 040700 becomes 0700.
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}
} // namespace

TEST (UserManualFiles, NamesCheckTheCodeAndLieBelowTheProductDataFolder)
{
    EXPECT_EQ (userManualFileName ("de"), "Crossfeed_UserManual_de_Embed.html");
    EXPECT_EQ (userManualFile ("de"),
               getProductDataFolder().getChildFile ("data/manual/Crossfeed_UserManual_de_Embed.html"));

    for (const auto& code : manualCodes)
        EXPECT_EQ (userManualFileName (code), "Crossfeed_UserManual_" + code + "_Embed.html");

    // The code becomes part of a file name, so anything but an exact match is replaced by en.
    // Otherwise "../x" or "en/../../x" would bring path separators into the name. "DE" and "de "
    // show that neither case nor blanks are forgiven.
    for (const auto* code : { "xx", "../x", "", "DE", "de ", "en/../../x", "e\"n" })
    {
        SCOPED_TRACE (code);
        EXPECT_EQ (userManualLanguageCode (code), "en");
        EXPECT_EQ (userManualFileName (code), "Crossfeed_UserManual_en_Embed.html");
    }

    // Lasts until the end of the test, so this check has to come after the ones that need a home
    // folder.
    const testsupport::ScopedHome noHome (std::nullopt);
    EXPECT_EQ (userManualFile ("de"), juce::File()) << "without a data root there is no data-folder place";
}

TEST (UserManualFiles, LookupTriesTheDataFolderThenBesideTheModuleThenEnglishTheSameWays)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<bool, const char*>> present; // (in the data folder?, code)
        bool expectData;
        const char* expectCode; // nullptr: nothing found
    };
    // All cases ask for "de". The places are tried in the order de in the data folder, de beside
    // the module, en in the data folder, en beside the module. The language thus counts before the
    // place: with en in the data folder and de beside the module, the second is found.
    const Case cases[] {
        { "only beside the module", { { false, "de" } }, false, "de" },
        { "data folder wins", { { false, "de" }, { true, "de" } }, true, "de" },
        { "English in the data folder", { { true, "en" } }, true, "en" },
        { "English beside the module", { { false, "en" } }, false, "en" },
        { "the language beside the module beats English in the data folder",
          { { true, "en" }, { false, "de" } },
          false,
          "de" },
        { "nothing", {}, false, nullptr },
        { "another language does not count", { { true, "fr" } }, false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Made anew for each case, so that pages written for one case can't be found by the next.
        const ScopedManualEnvironment env;
        for (const auto& [inData, code] : c.present)
            env.writePage (inData ? env.dataFolder : env.moduleFolder, code, code);

        const auto found = findUserManualPage ("de", { env.dataFolder, env.moduleFolder });
        if (c.expectCode == nullptr)
        {
            // An empty File is how the lookup says that it found nothing.
            EXPECT_EQ (found, juce::File());
            continue;
        }
        EXPECT_EQ (found,
                   (c.expectData ? env.dataFolder : env.moduleFolder).getChildFile (userManualFileName (c.expectCode)));
    }

    const ScopedManualEnvironment env;
    env.writePage (env.moduleFolder, "de", "module");
    EXPECT_EQ (findUserManualPage ("de", { juce::File(), env.moduleFolder }),
               env.moduleFolder.getChildFile (userManualFileName ("de")))
        << "without a data root the module's folder is still searched";

    // Puts a folder where the page would be. Asking merely whether the path exists would pick it,
    // so the lookup has to ask for a regular file and go on to the module's folder.
    env.dataFolder.getChildFile (userManualFileName ("de")).createDirectory();
    EXPECT_EQ (findUserManualPage ("de", { env.dataFolder, env.moduleFolder }),
               env.moduleFolder.getChildFile (userManualFileName ("de")))
        << "a folder of the page's name is no page";
}

TEST (UserManualFiles, InstalledPlacesAreTheProductDataFolderAndBesideTheModule)
{
    const auto folders = UserManualFolders::installed();
    EXPECT_EQ (folders.dataFolder, getProductDataFolder().getChildFile ("data/manual"));
    // For a plug-in JUCE gives the plug-in's own binary here and not the host's program, so the
    // manual folder is looked for next to the module.
    EXPECT_EQ (folders.moduleFolder,
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("manual"));
}

TEST (UserManualColours, CssHexHasAlphaOnlyWhenNotOpaque)
{
    // JUCE writes the alpha byte first and CSS last, so 0x80112233 becomes #11223380. A full alpha
    // of ff is left out, as in #112233. The row of zeros shows that leading zeros are kept and
    // that a fully transparent colour still gets its alpha.
    const std::pair<juce::uint32, const char*> cases[] {
        { 0xff112233, "#112233" },   { 0x80112233, "#11223380" }, { 0xff4a90e2, "#4A90E2" },
        { 0x00000000, "#00000000" }, { 0xffffffff, "#FFFFFF" },   { 0x0affffff, "#FFFFFF0A" },
    };
    for (const auto& [argb, text] : cases)
        EXPECT_EQ (colourToCssHex (juce::Colour (argb)), text) << std::hex << argb;
}

TEST (UserManualPages, NotInstalledPageUsesTheThemeAndEscapesTheExpectedPath)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    // The path holds the five characters that have to be escaped in HTML: <, >, &, the double
    // quote and the apostrophe. The function gets it as text to show, so no such file has to
    // exist.
    const auto page = makeManualNotInstalledPage (juce::File ("/tmp/a<b>&\"c'/Crossfeed_UserManual_fr_Embed.html"));

    for (const auto* rule : { "border: 2px solid #4A90E2", "a.btn { display: inline-block; background: #4A90E2",
                              "a.btn:hover { background: #407DC4; }", "<title>Orvalent Crossfeed 2 User Manual</title>",
                              "<h2>Manual Not Installed</h2>", ">Open Manual Online</a>", "target=\"_blank\"" })
        EXPECT_TRUE (page.contains (rule)) << rule;

    EXPECT_TRUE (page.contains ("background: " + colourToCssHex (ThemeColours::background) + ";"));
    EXPECT_TRUE (page.contains (".notice { background: " + colourToCssHex (ThemeColours::backgroundElevated)));
    EXPECT_TRUE (
        page.contains ("color: " + colourToCssHex (ThemeColours::textSecondary) + ";\">Expected path: <code>"));
    EXPECT_TRUE (page.contains (
        "Expected path: <code>/tmp/a&lt;b&gt;&amp;&quot;c&#39;/Crossfeed_UserManual_fr_Embed.html</code>"));
    // The page has no such element of its own, so finding one would mean that the path had come
    // through as markup.
    EXPECT_FALSE (page.contains ("<b>"));
    EXPECT_FALSE (page.contains ("http://"));
}

TEST (UserManualPages, NotInstalledPageIsWrittenInTheInterfaceLanguage)
{
    auto& locale = LocaleManager::getInstance();
    // English is left out because the last check of the loop demands that the English heading is
    // absent.
    for (const auto* code : { "ru", "jp", "pt", "de", "es", "fr" })
    {
        locale.loadEmbeddedLanguage (code);
        const auto page = makeManualNotInstalledPage (juce::File ("/tmp/manual.html"));
        // The translation is escaped in the same way as the page's text; otherwise one with an
        // apostrophe would not be found, as the page holds &#39; in its place.
        for (const auto* key : { "manual_window_title", "manual_not_installed_heading", "manual_not_installed_message",
                                 "manual_open_online", "manual_expected_path" })
            EXPECT_TRUE (page.contains (escapeHtml (locale.translate (key)))) << code << " " << key;
        EXPECT_FALSE (page.contains ("Manual Not Installed")) << code;
    }
    // The locale manager is shared by the whole process, so tests that run later would otherwise
    // see French.
    locale.loadEmbeddedLanguage ("en");
}

TEST (UserManualPages, SearchFragmentPercentEncodesAllButUnreservedCharacters)
{
    EXPECT_EQ (makeManualSearchFragment (1, "Gain"), "#n=1&q=Gain");
    // A bare & would end the q value, so it has to travel as %26. For the same reason a percent
    // sign becomes %25 in the next case, or decoding would take it for the start of an escape.
    EXPECT_EQ (makeManualSearchFragment (12, "a b&c#d\"e\\f"), "#n=12&q=a%20b%26c%23d%22e%5Cf");
    EXPECT_EQ (makeManualSearchFragment (3, "-_.~%"), "#n=3&q=-_.~%25");
    // Other characters are encoded byte by byte from their UTF-8 form: Ü is the two bytes C3 9C
    // and 日 the three bytes E6 97 A5.
    EXPECT_EQ (makeManualSearchFragment (2, juce::String::fromUTF8 ("Ü日")), "#n=2&q=%C3%9C%E6%97%A5");
}

TEST (UserManualPages, ScriptGoesBeforeEveryHeadEndAndNowhereWithoutOne)
{
    const auto script = getManualSearchScript();
    EXPECT_TRUE (script.startsWith ("<script>"));
    EXPECT_TRUE (script.trimEnd().endsWith ("</script>"));

    // The insertion is a plain text replacement that knows nothing of the page's structure: a head
    // end tag inside the body gets the script as well.
    const auto twice = injectManualSearchScript ("<html><head></head><body><pre></head></pre></body></html>");
    EXPECT_EQ (twice, "<html><head>" + script + "</head><body><pre>" + script + "</head></pre></body></html>");
    // Without a head end tag the page comes back unchanged and therefore has no search.
    EXPECT_EQ (injectManualSearchScript ("<p>no head</p>"), "<p>no head</p>");
    EXPECT_EQ (injectManualSearchScript ({}), juce::String());
}

TEST (UserManualTemporaryFiles, PrivateFolderBelowTheRuntimeFolderElseTheCacheWithMode0700)
{
    const ScopedManualEnvironment env;
    const auto folder = getUserManualTempFolder();
    EXPECT_EQ (folder, env.privateFolder());
    EXPECT_EQ (modeOf (folder), 0700);

    chmod (folder.getFullPathName().toRawUTF8(), 0777);
    EXPECT_EQ (getUserManualTempFolder(), folder);
    EXPECT_EQ (modeOf (folder), 0700) << "an existing folder of ours is made private again";

    const manualtest::TemporaryFolder cache;
    // From here on each scope object takes away one more place and stays in force, so the choice
    // moves down step by step: the runtime folder, then XDG_CACHE_HOME, then .cache below the home
    // folder, and at last none at all.
    const testsupport::ScopedEnvironmentVariable noRuntime ("XDG_RUNTIME_DIR", std::nullopt);
    const testsupport::ScopedEnvironmentVariable cacheHome ("XDG_CACHE_HOME",
                                                            cache.folder.getFullPathName().toStdString());
    EXPECT_EQ (getUserManualTempFolder(), cache.folder.getChildFile ("orvalent-crossfeed-2-manual"));
    EXPECT_EQ (modeOf (getUserManualTempFolder()), 0700);

    const testsupport::ScopedEnvironmentVariable noCacheHome ("XDG_CACHE_HOME", std::nullopt);
    // Read now, because HOME is unset for the last step.
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    EXPECT_EQ (getUserManualTempFolder(), home.getChildFile (".cache/orvalent-crossfeed-2-manual"));

    const testsupport::ScopedHome noHome (std::nullopt);
    EXPECT_EQ (getUserManualTempFolder(), juce::File()) << "no place at all: nothing is written";
}

TEST (UserManualTemporaryFiles, ALinkOrAFolderOfAnotherUserIsRefused)
{
    const ScopedManualEnvironment env;
    const manualtest::TemporaryFolder elsewhere;
    const manualtest::TemporaryFolder cache;
    const testsupport::ScopedEnvironmentVariable cacheHome ("XDG_CACHE_HOME",
                                                            cache.folder.getFullPathName().toStdString());
    // The place that must be chosen when the private folder can't be used.
    const auto fallback = cache.folder.getChildFile ("orvalent-crossfeed-2-manual");

    // The link leads to a folder that belongs to the current user, so a check that follows links
    // would accept it. The refusal has to come from looking at the link itself.
    ASSERT_EQ (
        symlink (elsewhere.folder.getFullPathName().toRawUTF8(), env.privateFolder().getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (getUserManualTempFolder(), fallback) << "a link planted in the runtime folder is not followed";
    // The page file's path goes through the same choice of folder, so the write succeeds in the
    // fallback and leaves the link's target empty.
    EXPECT_TRUE (writeUserManualPage (UserManualDialog::getTemporaryPageFile ("en", true), "page"));
    EXPECT_EQ (elsewhere.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Changing an owner is reserved to root, so for other users the test ends here as skipped,
    // after the link has been checked.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    // Removes the link and not the folder it points to, which frees the name for a real folder.
    unlink (env.privateFolder().getFullPathName().toRawUTF8());
    ASSERT_TRUE (env.privateFolder().createDirectory());
    // Any id other than the one running the test would do; here that is root with id 0, as the
    // skip above has let nobody else through.
    ASSERT_EQ (chown (env.privateFolder().getFullPathName().toRawUTF8(), 65534, 65534), 0);
    EXPECT_EQ (getUserManualTempFolder(), fallback) << "a folder pre-created by another user is not used";
}

TEST (UserManualTemporaryFiles, PagesAreUtf8WithoutMarkAndWithCrLfOnly)
{
    const manualtest::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("page.html");
    // Mixes the kinds of line end. A lone LF becomes CR LF, an existing CR LF is not doubled, an
    // empty line is kept, and the lone CR between d and e stays as it is.
    const auto text = juce::String::fromUTF8 ("a\nb\r\nc\n\nd\re — Ü\n");
    ASSERT_TRUE (writeUserManualPage (target, text));

    // Read as raw bytes, since loading the file as text could hide a byte-order mark.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 ("a\r\nb\r\nc\r\n\r\nd\re — Ü\r\n"));
    EXPECT_NE ((unsigned char) bytes[0], 0xef) << "no byte-order mark";
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
        << "the hidden temporary sibling is gone";

    ASSERT_TRUE (writeUserManualPage (target, "second"));
    EXPECT_EQ (target.loadFileAsString(), "second");

    const auto blocked = temp.folder.getChildFile ("blocked.html");
    // Creating the inner file also creates blocked.html as its parent folder. A folder that isn't
    // empty can't be replaced by a file, so the write has to fail.
    blocked.getChildFile ("inside").create();
    EXPECT_FALSE (writeUserManualPage (blocked, "x")) << "a folder in the way fails the write";
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile()) << "and loses nothing";
    EXPECT_FALSE (writeUserManualPage (juce::File(), "x"));
}

TEST (UserManualTemporaryFiles, DialogWritesTheScriptedCopyAndFallsBackToADataPageWhenItCannot)
{
    const ScopedManualEnvironment env;
    env.writePage (env.dataFolder, "de", "<html><head><title>T</title></head>\n<body>Hallo</body></html>\n");

    // The constructor already loads the page, so the copy and the requested URL can be checked
    // without a further call.
    UserManualDialog dialog ("de");
    const auto copy = env.privateFolder().getChildFile ("OrvalentLimiter_UserManual_de_temp.html");
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_EQ (UserManualDialog::getTemporaryPageFile ("de", true), copy);
    // Line ends are first brought to LF and then turned into CR LF. Replacing LF straight away
    // would give CR CR LF wherever the script already has CR LF.
    EXPECT_EQ (pageOf (copy),
               ("<html><head><title>T</title>" + getManualSearchScript() + "</head>\n<body>Hallo</body></html>\n")
                   .replace ("\r\n", "\n")
                   .replace ("\n", "\r\n"));
    EXPECT_EQ (dialog.getLastRequestedUrl(), juce::URL (copy).toString (false));
    EXPECT_TRUE (dialog.getLastRequestedUrl().startsWith ("file://"));

    // A folder where the copy of another language belongs makes its write fail.
    env.privateFolder().getChildFile ("OrvalentLimiter_UserManual_fr_temp.html").getChildFile ("x").create();
    // No copy can be written for this language, so the dialog must not stay on the German page; it
    // requests a small data page that names the language instead.
    dialog.setLanguage ("fr");
    EXPECT_EQ (dialog.getLastRequestedUrl(),
               "data:text/html;charset=utf-8,<html><body><h1>Manual Load Error</h1><p>Could not load manual content "
               "for language: fr</p></body></html>");
}

TEST (UserManualDialogPages, PageChoiceFollowsTheFilesThatExist)
{
    {
        SCOPED_TRACE ("fr missing, en present");
        const ScopedManualEnvironment env;
        env.writePage (env.moduleFolder, "en", "<html><head></head><body>English</body></html>");
        UserManualDialog dialog ("en");
        dialog.setLanguage ("fr");
        // The choice stays French although an English page is shown; the temporary copy, too, is
        // named after fr and not after the page that was found.
        EXPECT_EQ (dialog.getCurrentLanguage(), "fr");
        EXPECT_EQ (dialog.getLanguageCombo().getText(), juce::String::fromUTF8 ("FRANÇAIS (FR)"));
        EXPECT_EQ (dialog.prepareManualHtml ("fr"), "<html><head></head><body>English</body></html>");
        EXPECT_TRUE (pageOf (UserManualDialog::getTemporaryPageFile ("fr", true)).contains ("English"));
    }
    {
        SCOPED_TRACE ("an empty file gives an empty page");
        const ScopedManualEnvironment env;
        // A page that exists but is empty counts as found, so the English one beside it is not
        // used.
        env.writePage (env.dataFolder, "es", "");
        env.writePage (env.dataFolder, "en", "<html><head></head><body>English</body></html>");
        UserManualDialog dialog ("es");
        EXPECT_EQ (dialog.prepareManualHtml ("es"), juce::String());
        EXPECT_EQ (pageOf (UserManualDialog::getTemporaryPageFile ("es", true)), juce::String());
    }
    {
        SCOPED_TRACE ("nothing installed, a data root whose path holds <b>&");
        const manualtest::TemporaryFolder oddHome;
        const auto home = oddHome.folder.getChildFile ("home <b>&");
        ASSERT_TRUE (home.createDirectory());
        // Set before the environment and the dialog are made, so that the data folder lies below
        // the oddly named home when the dialog looks for its page.
        const testsupport::ScopedHome homeSet (home.getFullPathName().toStdString());
        const ScopedManualEnvironment env;
        UserManualDialog dialog ("ru");
        const auto page = dialog.prepareManualHtml ("ru");
        const auto expected = userManualFile ("ru").getFullPathName();
        // Makes sure that the path really holds characters to escape; without them the checks
        // below would pass even for unescaped text.
        EXPECT_TRUE (expected.contains ("<b>&"));
        EXPECT_TRUE (page.contains ("Expected path: <code>" + escapeHtml (expected) + "</code>"));
        EXPECT_TRUE (page.contains ("home &lt;b&gt;&amp;"));
        EXPECT_TRUE (page.contains ("#4A90E2") && page.contains ("#407DC4"));
        EXPECT_TRUE (pageOf (UserManualDialog::getTemporaryPageFile ("ru", true)).contains ("Manual Not Installed"));
    }
    {
        SCOPED_TRACE ("nothing installed and no data root: the module's place is named");
        const ScopedManualEnvironment env;
        // Without a home folder userManualFile() is empty, so the notice has to name the path
        // beside the module, the one place left.
        const testsupport::ScopedHome noHome (std::nullopt);
        UserManualDialog dialog ("de");
        EXPECT_TRUE (dialog.prepareManualHtml ("de").contains (
            "Expected path: <code>" +
            escapeHtml (env.moduleFolder.getChildFile (userManualFileName ("de")).getFullPathName())));
    }
}

//==============================================================================
TEST (UserManualContent, SevenPagesWithTheSameSectionsAndNoRemoteResources)
{
    const auto folder = manualtest::manualSourceFolder();
    ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName();
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.html").size(), 7);

    // The delimiter re is needed because the pattern itself contains a closing parenthesis
    // followed by a quote, which would end a plain raw string.
    const std::regex sectionId (R"re(<section id="([a-z-]+)")re");
    // Collects the ids in page order, so comparing two lists also finds sections that were moved
    // and not just ones that were added or lost.
    auto sectionIds = [&] (const std::string& page)
    {
        std::vector<std::string> ids;
        for (auto it = std::sregex_iterator (page.begin(), page.end(), sectionId); it != std::sregex_iterator(); ++it)
            ids.push_back ((*it)[1]);
        return ids;
    };

    const auto english = sectionIds (pageOf (folder.getChildFile (userManualFileName ("en"))).toStdString());
    EXPECT_EQ (english, (std::vector<std::string> { "overview", "crossfeed", "presets", "analysis", "settings" }));

    for (const auto& code : manualCodes)
    {
        SCOPED_TRACE (code);
        const auto file = folder.getChildFile ("Crossfeed_UserManual_" + code + "_Embed.html");
        ASSERT_TRUE (file.existsAsFile());
        const auto page = pageOf (file);
        // The first and last positions agree when the text occurs once, but also when it doesn't
        // occur at all, as both are then -1. The next check rules that out.
        EXPECT_EQ (page.indexOf ("class=\"docs-content\""), page.lastIndexOf ("class=\"docs-content\""));
        EXPECT_TRUE (page.contains ("<div class=\"docs-content\">"));
        EXPECT_TRUE (page.contains ("</head>")) << "the search script needs a head";
        EXPECT_EQ (sectionIds (page.toStdString()), english);
        // The bare double slash also covers addresses without a scheme. It bars line comments in
        // embedded scripts as well, so a page can't use them.
        EXPECT_FALSE (page.containsIgnoreCase ("http:") || page.containsIgnoreCase ("https:") || page.contains ("//"))
            << "nothing is fetched from elsewhere";
        EXPECT_FALSE (page.contains ("{{")) << "every text was filled in";
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (page.toRawUTF8(), (int) page.getNumBytesAsUTF8()));
    }

    EXPECT_TRUE (pageOf (folder.getChildFile (userManualFileName ("de"))).contains ("Benutzerhandbuch"));
    EXPECT_TRUE (
        pageOf (folder.getChildFile (userManualFileName ("jp"))).contains (juce::String::fromUTF8 ("マニュアル")));
}

TEST (UserManualContent, EveryPageDrawsItsOwnScrollbarOnThePageBackground)
{
    // WebKitGTK's overlay scrollbar repaints the page about 60 times a second while idle; a page that styles
    // its scrollbar gets WebKit's plain one, painted once. Its track shows the view's white base unless given
    // the page's colour, and scrollbar-width or scrollbar-color would bring the overlay one back.
    const auto folder = manualtest::manualSourceFolder();
    // [^}]* can't cross a closing brace, which keeps the match inside one CSS rule; group 1 is the
    // colour. Just lower-case hex digits match.
    const std::regex bodyBackground (R"re(body \{[^}]*background: (#[0-9a-f]{6});)re");
    // Expects the width before the background within the rule. Group 1 is the width in pixels and
    // group 2 the colour.
    const std::regex barBackground (
        R"re(::-webkit-scrollbar \{[^}]*width: ([0-9]+)px;[^}]*background: (#[0-9a-f]{6});)re");
    for (const auto& code : manualCodes)
    {
        SCOPED_TRACE (code);
        // Kept in a named string, because the smatch objects below hold iterators into it and
        // would dangle with a temporary.
        const auto page = pageOf (folder.getChildFile (userManualFileName (code))).toStdString();
        std::smatch body, bar;
        ASSERT_TRUE (std::regex_search (page, body, bodyBackground));
        ASSERT_TRUE (std::regex_search (page, bar, barBackground));
        EXPECT_EQ (bar[2].str(), body[1].str());
        EXPECT_LE (std::stoi (bar[1].str()), 10) << "a thin bar";
        EXPECT_NE (page.find ("::-webkit-scrollbar-thumb {"), std::string::npos);
        EXPECT_NE (page.find ("::-webkit-scrollbar-corner {"), std::string::npos);
        EXPECT_EQ (page.find ("scrollbar-width"), std::string::npos);
        EXPECT_EQ (page.find ("scrollbar-color"), std::string::npos);
    }
}

//==============================================================================
namespace
{
/** Runs the prepared fixture page through Node's jsdom, one step per fragment; an empty var when the tool
    is missing (the reason in missing). */
juce::var runSearchScriptInJsdom (const juce::StringArray& fragments, juce::String& missing)
{
    const manualtest::TemporaryFolder temp;
    const auto data = juce::File (testpaths::dataDir).getChildFile ("manual");
    const auto page = temp.folder.getChildFile ("page.html");
    const auto steps = temp.folder.getChildFile ("fragments.json");
    // Adds the script with the function that the dialog's pages depend on, so the insertion is
    // tried out together with the script.
    page.replaceWithText (injectManualSearchScript (data.getChildFile ("search_fixture.html").loadFileAsString()));
    juce::Array<juce::var> list;
    for (const auto& fragment : fragments)
        list.add (fragment);
    // The fragments travel as JSON in a file, so quotes, backslashes and hashes reach Node without
    // any command-line quoting.
    steps.replaceWithText (juce::JSON::toString (juce::var (list)));

    // Entries already set come first and the system's module folder is added after them:
    // "/opt/modules" becomes "/opt/modules:/usr/share/nodejs". The scope object puts the old value
    // back when the function returns.
    const auto nodePath = juce::SystemStats::getEnvironmentVariable ("NODE_PATH", {});
    const testsupport::ScopedEnvironmentVariable modules (
        "NODE_PATH",
        (nodePath.isEmpty() ? juce::String ("/usr/share/nodejs") : nodePath + ":/usr/share/nodejs").toStdString());

    juce::ChildProcess node;
    if (! node.start (juce::StringArray { "node", data.getChildFile ("search_check.js").getFullPathName(),
                                          page.getFullPathName(), steps.getFullPathName() },
                      juce::ChildProcess::wantStdOut))
    {
        missing = "node is missing (Debian packages nodejs and node-jsdom)";
        return {};
    }
    // Read to the end before waiting: a process that fills its output pipe stops until somebody
    // reads, so waiting first could run into the time limit of 60 seconds.
    const auto output = node.readAllProcessOutput();
    node.waitForProcessToFinish (60000);
    // These two codes are reported as a missing tool, which lets the caller decide between failing
    // and skipping. Any other code but 0 counts as a failure and shows the output.
    if (node.getExitCode() == 3 || node.getExitCode() == 255)
    {
        missing = "jsdom for Node is missing (Debian package node-jsdom)";
        return {};
    }
    EXPECT_EQ (node.getExitCode(), 0u) << output;
    return juce::JSON::parse (output);
}

// Gives the marked texts in the order reported. A step without such an array gives an empty list,
// the same as a step without marks.
std::vector<std::string> marksOf (const juce::var& step)
{
    std::vector<std::string> marks;
    if (const auto* inside = step["inside"].getArray())
        for (const auto& mark : *inside)
            marks.push_back (mark.toString().toStdString());
    return marks;
}
} // namespace

TEST (UserManualSearchScript, MarksHitsInsideTheContentWithDomNodesInJsdom)
{
    const juce::String quoted = "\"x\\\\y#z\""; // as a pattern: "x\\y#z" matches the page text "x\y#z"
    // The steps run one after another on the same page, so the order matters: step 7 has an empty
    // term and must still show the mark left by step 6, while step 2 must have cleared the marks
    // of step 1.
    const juce::StringArray fragments { makeManualSearchFragment (1, "Gain"),
                                        makeManualSearchFragment (2, "knob"),
                                        makeManualSearchFragment (3, "("),
                                        makeManualSearchFragment (4, "Gain"),
                                        makeManualSearchFragment (5, "x*"),
                                        makeManualSearchFragment (6, quoted),
                                        "#n=7&q=",
                                        makeManualSearchFragment (8, "img") };

    juce::String missing;
    const auto results = runSearchScriptInJsdom (fragments, missing);
    if (missing.isNotEmpty())
    {
        // Where the outside tools are required a missing one fails the test, so that it can't go
        // unnoticed; elsewhere the test is skipped.
        if (manualtest::outsideToolsRequired())
            FAIL() << missing.toStdString();
        GTEST_SKIP() << missing.toStdString() << ": skipped outside CI";
    }
    ASSERT_TRUE (results.isArray());
    // The loop below pairs results, fragments and expectations by index, so their numbers have to
    // agree.
    ASSERT_EQ (results.size(), fragments.size());

    // Hits counted by hand in the fixture: "Gain staging: the GAIN knob and the gain meter. Again." and "... gain".
    const std::vector<std::string> gainHits { "Gain", "GAIN", "gain", "gain", "gain" };
    // The first step's text is the reference for all steps; marking wraps text in elements and
    // must not alter a letter.
    const auto text = results[0]["text"].toString();
    // The expected marks for x* are worked out from the text: each x or X on its own. This holds
    // while no two of them stand side by side, as x* would mark such a pair once. The pattern also
    // matches the empty string between letters, and the search has to step over those matches to
    // come to an end.
    std::vector<std::string> xs;
    for (auto c : text)
        if (c == 'x' || c == 'X')
            xs.push_back (juce::String::charToString (c).toStdString());

    struct Expected
    {
        const char* what;
        std::vector<std::string> marks;
    };
    // In the order of the fragments above; a step added there needs an entry at the same place
    // here.
    const Expected expected[] {
        { "a load with a hash searches: every case-insensitive hit inside the content", gainHits },
        { "a second search removes the first marks", { "knob" } },
        { "an invalid pattern leaves no marks", {} },
        { "and the next search works", gainHits },
        { "a pattern that matches the empty text ends", xs },
        { "quote, backslash and hash arrive unchanged", { "\"x\\y#z\"" } },
        { "an empty term leaves the marks", { "\"x\\y#z\"" } },
        { "page text that looks like markup stays text", { "img" } },
    };

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        SCOPED_TRACE (expected[i].what);
        const auto& step = results[i];
        EXPECT_EQ (marksOf (step), expected[i].marks);
        EXPECT_EQ ((int) step["outside"], 0) << "nothing outside the docs-content element is marked";
        EXPECT_EQ ((int) step["images"], 0) << "no element was made from the page's text";
        EXPECT_EQ (step["published"].toString(), "function");
        EXPECT_EQ (step["errors"].size(), 0) << juce::JSON::toString (step["errors"]);
        EXPECT_EQ (step["text"].toString(), text) << "marking never changes the text";
    }
    // Confirms that the fixture has two such letters. With none, the expected list would be empty
    // and a search that found nothing would pass.
    EXPECT_EQ (xs.size(), 2u);
}
