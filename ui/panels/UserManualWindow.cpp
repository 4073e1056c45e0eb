/*
 * Shows the HTML user manual in its own window, with a language selector, a text search and a way
 * to open the page in the external browser. A page is looked up in the installed folders, or
 * generated when none is found, then given a search script, written to a private per-user folder
 * and handed to the web view as a file address. Searches travel to the script in the address
 * fragment, so that same file must stay in place while the page is shown. Windows own themselves
 * and are tracked in a list used on the message thread, with an atomic count beside it for other
 * threads. File writing, program launching and message boxes go through optional hooks before the
 * built-in behaviour.
 */
#include "ui/panels/UserManualWindow.h"

#include "platform/ExternalOpener.h"

#include "platform/DataFolders.h"
#include "ui/foundation/ThemeColours.h"

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::String productTitle { "Orvalent Crossfeed 2" };
const juce::String onlineManualAddress { "https://orvalent.audio/manuals/crossfeed-2/" };
// Name of the folder created below the runtime or cache folder; privateFolderBelow gives it mode
// 0700.
const juce::String privateFolderName { "orvalent-crossfeed-2-manual" };

// Theme roles of the dialog, read when used.
juce::Colour textColour() { return ThemeColours::textPrimary; }
// These roles are functions rather than constants, so that a theme change shows at the next call;
// a stored colour would keep the old theme.
juce::Colour deepBackground() { return ThemeColours::backgroundTinted; }
juce::Colour baseBackground() { return ThemeColours::background; }
juce::Colour panelBackground() { return ThemeColours::backgroundElevated; }
juce::Colour mutedTextColour() { return ThemeColours::textSecondary; }
juce::Colour accentPrimary() { return ThemeColours::accentPrimary; }
juce::Colour accentSecondary() { return ThemeColours::accentSecondary; }

/** The selector's entries, in its order (item ids 1 to 7). */
const std::pair<const char*, const char*> languageEntries[] {
    { "en", "ENGLISH (EN)" }, { "de", "DEUTSCH (DE)" },   { "es", "ESPAÑOL (ES)" }, { "fr", "FRANÇAIS (FR)" },
    { "jp", "日本語 (JP)" },  { "pt", "PORTUGUÊS (PT)" }, { "ru", "РУССКИЙ (RU)" },
};
/** Open windows, oldest first; touched on the message thread only. */
juce::Array<UserManualWindow*>& openWindows()
{
    // A function-local static is built on first use, so the list does not depend on the order in
    // which static objects are initialised.
    static juce::Array<UserManualWindow*> windows;
    return windows;
}

/** How many windows are open, readable from any thread without the message manager's lock. */
std::atomic<int> openWindowCount { 0 };

// True when the path is a real folder owned by the effective user with no access for group or
// others. Extra permission bits are removed if possible: mode 0755 has 055 set below the owner's
// digits, so chmod must bring it to 0700 or the check fails.
bool isPrivateFolder (const juce::File& folder)
{
    struct stat info
    {
    };
    // lstat looks at the path itself and does not follow a symbolic link, so a link to a folder
    // fails the S_ISDIR test below.
    if (lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    if (! S_ISDIR (info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && chmod (folder.getFullPathName().toRawUTF8(), 0700) != 0)
        return false;
    return true;
}

/** The folder below the base, made private (mode 0700) and checked; empty when that fails. */
juce::File privateFolderBelow (const juce::File& base)
{
    if (base == juce::File() || ! base.isDirectory())
        return {};

    const auto folder = base.getChildFile (privateFolderName);
    // The result is ignored on purpose: mkdir also fails when the folder exists from an earlier
    // run, which is fine. isPrivateFolder decides for both cases.
    mkdir (folder.getFullPathName().toRawUTF8(), 0700);
    return isPrivateFolder (folder) ? folder : juce::File();
}

// Reads a folder from an environment variable. An unset variable or a relative path gives an empty
// File, since juce::File expects absolute paths and a relative one would depend on the working
// directory.
juce::File absoluteFolderFromEnvironment (const char* name)
{
    const auto* value = std::getenv (name);
    if (value == nullptr || ! juce::File::isAbsolutePath (juce::String::fromUTF8 (value)))
        return {};
    return juce::File (juce::String::fromUTF8 (value));
}

// Takes XDG_CACHE_HOME when it holds an absolute path, else .cache below HOME, which is created if
// needed. A folder named by XDG_CACHE_HOME is not created here, and privateFolderBelow turns it
// down if it does not exist.
juce::File userCacheFolder()
{
    if (const auto cache = absoluteFolderFromEnvironment ("XDG_CACHE_HOME"); cache != juce::File())
        return cache;

    const auto home = absoluteFolderFromEnvironment ("HOME");
    if (home == juce::File())
        return {};

    const auto cache = home.getChildFile (".cache");
    mkdir (cache.getFullPathName().toRawUTF8(), 0700);
    return cache;
}

// Existing CRLF pairs are first reduced to LF; replacing LF directly would turn a CRLF into CR CR
// LF.
juce::String withCrLfLineEnds (const juce::String& text) { return text.replace ("\r\n", "\n").replace ("\n", "\r\n"); }

// Runs inside the page and marks the matches of the term in the q field of the address fragment.
// The term is a case-insensitive regular expression, so "a.c" also finds "abc"; an invalid one
// gives 0. Old marks are removed and their text nodes rejoined first, or split words would no
// longer match. Text nodes are collected before any is replaced, because replacing them would
// disturb the tree walk. Empty matches advance lastIndex by hand, otherwise the loop would never
// end. The returned count is of text nodes with a match, not of matches.
const char* const searchScript = R"js(<script>
(function () {
  function clearHighlights() {
    var marks = Array.prototype.slice.call(document.getElementsByTagName('mark'));
    marks.forEach(function (mark) {
      var parent = mark.parentNode;
      if (!parent) return;
      parent.replaceChild(document.createTextNode(mark.textContent), mark);
      parent.normalize();
    });
  }

  function markMatches(node, pattern) {
    var text = node.data, ranges = [], match;
    pattern.lastIndex = 0;
    while ((match = pattern.exec(text)) !== null) {
      if (match[0].length === 0) { pattern.lastIndex++; continue; }
      ranges.push([match.index, match[0].length]);
    }
    if (ranges.length === 0) return false;
    var span = document.createElement('span'), position = 0;
    ranges.forEach(function (range) {
      if (range[0] > position) span.appendChild(document.createTextNode(text.substring(position, range[0])));
      var mark = document.createElement('mark');
      mark.appendChild(document.createTextNode(text.substr(range[0], range[1])));
      span.appendChild(mark);
      position = range[0] + range[1];
    });
    if (position < text.length) span.appendChild(document.createTextNode(text.substring(position)));
    node.parentNode.replaceChild(span, node);
    return true;
  }

  function searchManual(term) {
    term = String(term);
    clearHighlights();
    if (term.length === 0) return 0;
    var root = document.querySelector('.docs-content') || document.body;
    if (!root) return 0;
    var pattern;
    try { pattern = new RegExp(term, 'gi'); } catch (error) { return 0; }
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null), nodes = [];
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      var parentName = node.parentNode ? node.parentNode.nodeName : '';
      if (parentName !== 'SCRIPT' && parentName !== 'STYLE') nodes.push(node);
    }
    var count = 0;
    nodes.forEach(function (textNode) { if (markMatches(textNode, pattern)) count++; });
    if (count > 0) {
      var first = document.querySelector('mark');
      if (first && first.scrollIntoView) first.scrollIntoView({ behavior: 'smooth', block: 'center' });
    }
    return count;
  }

  function searchFromHash() {
    var found = /[#&]q=([^&]*)/.exec(window.location.hash || '');
    if (!found) return;
    var term;
    try { term = decodeURIComponent(found[1]); } catch (error) { return; }
    if (term.length > 0) window.juceSearchManual(term);
  }

  window.juceSearchManual = searchManual;
  window.addEventListener('hashchange', searchFromHash);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', searchFromHash);
  else searchFromHash();
})();
</script>
)js";
} // namespace

//==============================================================================
const juce::StringArray& getUserManualLanguages()
{
    // The accepted codes. The selector has its own order in languageEntries, so an index into this
    // list must not be used as a selector position.
    static const juce::StringArray codes { "en", "ru", "jp", "pt", "de", "es", "fr" };
    return codes;
}

// Every code used in a file name passes through here, so only the listed ones can appear there.
// The comparison is case-sensitive: "de" is kept, while "DE" and unknown codes become "en".
juce::String userManualLanguageCode (const juce::String& code)
{
    return getUserManualLanguages().contains (code, false) ? code : juce::String ("en");
}

juce::String userManualFileName (const juce::String& code)
{
    return "Crossfeed_UserManual_" + userManualLanguageCode (code) + "_Embed.html";
}

// The path where the product's data folder would hold the page; the file need not exist. Empty
// when there is no product data folder.
juce::File userManualFile (const juce::String& code)
{
    const auto product = getProductDataFolder();
    if (product == juce::File())
        return {};
    return product.getChildFile ("data").getChildFile ("manual").getChildFile (userManualFileName (code));
}

// Gives #RRGGBB, or #RRGGBBAA when the colour is not opaque. Each byte is padded to two digits,
// since 0x0a would otherwise give one digit and shift the rest. For example, 0xff4a90e2 becomes
// #4A90E2, and the same colour with alpha 0x80 becomes #4A90E280.
juce::String colourToCssHex (juce::Colour colour)
{
    auto hex = [] (juce::uint8 value) { return juce::String::toHexString ((int) value).paddedLeft ('0', 2); };
    auto text = "#" + hex (colour.getRed()) + hex (colour.getGreen()) + hex (colour.getBlue());
    if (colour.getAlpha() != 255)
        text << hex (colour.getAlpha());
    return text.toUpperCase();
}

juce::String escapeHtml (const juce::String& text)
{
    // The ampersand must be replaced first; done later, it would also change the entities made by
    // the other steps, turning &lt; into &amp;lt;.
    return text.replace ("&", "&amp;")
        .replace ("<", "&lt;")
        .replace (">", "&gt;")
        .replace ("\"", "&quot;")
        .replace ("'", "&#39;");
}

UserManualFolders UserManualFolders::installed()
{
    // The folder is the same for all languages, so the English page's path serves to find it.
    const auto dataPage = userManualFile ("en");
    return {
        dataPage == juce::File() ? juce::File() : dataPage.getParentDirectory(),
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("manual")
    };
}

// Language takes precedence over folder: the requested language is tried in the data folder and
// the module folder, and only then English in the same two. For "de" this gives data/de,
// module/de, data/en, module/en. Empty when none of them exists.
juce::File findUserManualPage (const juce::String& code, const UserManualFolders& folders)
{
    const juce::StringArray codes { userManualLanguageCode (code), "en" };
    for (const auto& candidate : codes)
        for (const auto& folder : { folders.dataFolder, folders.moduleFolder })
            if (folder != juce::File())
                if (const auto page = folder.getChildFile (userManualFileName (candidate)); page.existsAsFile())
                    return page;
    return {};
}

// Builds the page shown in place of a missing manual, with a link to the online one and the path
// where the file was expected. Every translated text and the path are escaped before they enter
// the markup, so characters such as an ampersand in a folder name show correctly.
juce::String makeManualNotInstalledPage (const juce::File& expectedPath)
{
    const auto accent = juce::Colour (0xff4a90e2);
    constexpr float hoverFactor = 0.86956525f;
    // Scales each channel and truncates it: 74, 144 and 226 become 64, 125 and 196, so the hover
    // colour is #407DC4.
    const auto hover =
        juce::Colour ((juce::uint8) (accent.getRed() * hoverFactor), (juce::uint8) (accent.getGreen() * hoverFactor),
                      (juce::uint8) (accent.getBlue() * hoverFactor), accent.getAlpha());
    const auto title = escapeHtml (productTitle + " " + tr ("manual_window_title"));

    juce::String page;
    page << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << title << "</title>\n<style>\n"
         << "body { font-family: -apple-system, sans-serif; padding: 40px; max-width: 800px; margin: 0 auto; "
         << "background: " << colourToCssHex (baseBackground()) << "; color: " << colourToCssHex (textColour())
         << "; }\n"
         << ".notice { background: " << colourToCssHex (panelBackground()) << "; border: 2px solid "
         << colourToCssHex (accent) << "; padding: 20px; border-radius: 8px; }\n"
         << "h1 { color: " << colourToCssHex (textColour()) << "; }\n"
         << "p { line-height: 1.6; }\n"
         << "a.btn { display: inline-block; background: " << colourToCssHex (accent)
         << "; color: " << colourToCssHex (textColour())
         << "; padding: 12px 24px; border-radius: 6px; text-decoration: none; font-weight: 600; margin-top: 10px; }\n"
         << "a.btn:hover { background: " << colourToCssHex (hover) << "; }\n"
         << "</style>\n</head>\n<body>\n<h1>" << title << "</h1>\n<div class=\"notice\">\n"
         << "<h2>" << escapeHtml (tr ("manual_not_installed_heading")) << "</h2>\n"
         << "<p>" << escapeHtml (tr ("manual_not_installed_message")) << "</p>\n"
         << "<p>" << escapeHtml (tr ("manual_view_online_prompt")) << "</p>\n"
         << "<a class=\"btn\" href=\"" << escapeHtml (onlineManualAddress) << "\" target=\"_blank\">"
         << escapeHtml (tr ("manual_open_online")) << "</a>\n"
         << "<p style=\"margin-top: 20px; color: " << colourToCssHex (mutedTextColour()) << ";\">"
         << escapeHtml (tr ("manual_expected_path")) << " <code>" << escapeHtml (expectedPath.getFullPathName())
         << "</code></p>\n"
         << "</div>\n</body>\n</html>\n";
    return page;
}

juce::String getManualSearchScript() { return searchScript; }

// Puts the script just before the closing head tag. The match is case-sensitive, and a page
// without that tag comes back unchanged, so searches have no effect on it.
juce::String injectManualSearchScript (const juce::String& html)
{
    return html.replace ("</head>", getManualSearchScript() + "</head>");
}

// Builds the fragment read by the search script, which uses only q. The rising count in n makes
// the address differ even when the same term is searched again; without it the fragment would not
// change and the page would get no hashchange event. For count 2 and the term "a b" the result is
// #n=2&q=a%20b.
juce::String makeManualSearchFragment (int count, const juce::String& term)
{
    juce::String encoded;
    const auto* bytes = term.toRawUTF8();
    for (size_t i = 0, n = term.getNumBytesAsUTF8(); i < n; ++i)
    {
        const auto c = (unsigned char) bytes[i];
        // Works on UTF-8 bytes, and the limit of 0x80 keeps bytes of multi-byte characters from
        // passing as letters. An "é" therefore becomes %C3%A9, which decodeURIComponent in the
        // script turns back.
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
            encoded << (char) c;
        else if (c == '-' || c == '_' || c == '.' || c == '~')
            encoded << (char) c;
        else
            encoded << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }
    return "#n=" + juce::String (count) + "&q=" + encoded;
}

// Prefers the runtime folder and falls back to the cache folder when the first is unset, missing
// or cannot be made private. Empty when both fail, in which case no page can be written.
juce::File getUserManualTempFolder()
{
    if (const auto runtime = privateFolderBelow (absoluteFolderFromEnvironment ("XDG_RUNTIME_DIR"));
        runtime != juce::File())
        return runtime;
    return privateFolderBelow (userCacheFolder());
}

// Replaces the target in one step, so a browser reading it does not meet a half-written page.
// False for an empty path, a folder or any failed write; the previous target then stays as it was.
bool writeUserManualPage (const juce::File& target, const juce::String& html)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // The hidden file lies beside the target, which lets the final step be a rename within one
    // folder. Its destructor removes it on the early returns.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the temporary file is moved over the target.
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk())
            return false;
        const auto text = withCrLfLineEnds (html);
        if (! stream.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
        // Buffered data may fail only when it reaches the disk, so the status is checked after the
        // flush and not just after write.
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

// One set of hooks shared by the process. An empty hook means the built-in behaviour at each place
// that calls it.
UserManualHooks& getUserManualHooks()
{
    static UserManualHooks hooks;
    return hooks;
}

//==============================================================================
ManualDialogLookAndFeel::ManualDialogLookAndFeel() { applyThemeColours(); }

// setColour stores the values, so this must run again after each theme change;
// UserManualDialog::applyThemeColours does that.
void ManualDialogLookAndFeel::applyThemeColours()
{
    const auto text = textColour(), deep = deepBackground();
    setColour (juce::ComboBox::backgroundColourId, deep);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::arrowColourId, accentPrimary());
    setColour (juce::TextEditor::backgroundColourId, deep);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::highlightColourId, accentSecondary().withAlpha ((juce::uint8) 0x66));
    setColour (juce::TextEditor::highlightedTextColourId, text);
    setColour (juce::CaretComponent::caretColourId, text);
    setColour (juce::PopupMenu::backgroundColourId, deep);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentSecondary());
    setColour (juce::PopupMenu::highlightedTextColourId, text);
}

namespace
{
// Insets by 0.7, half of the 1.4 stroke, so the stroke's outer edge meets the component's edge and
// is not clipped. A 200 x 30 control gives 198.6 x 28.6; tiny sizes stop at 0 instead of going
// negative.
juce::Rectangle<float> outlineArea (int width, int height)
{
    return { 0.7f, 0.7f, juce::jmax ((float) width - 1.4f, 0.0f), juce::jmax ((float) height - 1.4f, 0.0f) };
}

// Draws a pill-shaped outline, as the corner radius is half the height. The strong form, used for
// hover, press and keyboard focus, swaps the ends of the gradient, so the state shows without any
// change of size.
void drawGradientOutline (juce::Graphics& g, int width, int height, bool strong)
{
    const auto first = (strong ? accentPrimary() : accentSecondary()).withAlpha ((juce::uint8) 0xd9);
    const auto second = (strong ? accentSecondary() : accentPrimary()).withAlpha ((juce::uint8) 0xd9);
    g.setGradientFill (juce::ColourGradient (first, 0.0f, 0.0f, second, (float) width, (float) height, false));
    g.drawRoundedRectangle (outlineArea (width, height), (float) height * 0.5f, 1.4f);
}
} // namespace

void ManualDialogLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int,
                                            int, juce::ComboBox& box)
{
    g.setColour (deepBackground());
    g.fillRoundedRectangle (outlineArea (width, height), (float) height * 0.5f);
    drawGradientOutline (g, width, height, box.isMouseOver (true) || isButtonDown);

    // The arrow sits in a square at the right end, 8 px in from its sides. For a 150 x 30 box, m
    // is 30, x0 is 128, s is 14 and c is 15, which gives the corners (128, 12), (135, 18) and
    // (142, 12).
    const auto m = (float) juce::jmin (width, height);
    const auto x0 = (float) width - m + 8.0f;
    const auto s = juce::jmax (m - 16.0f, 0.0f);
    const auto c = juce::jmax ((float) height - 16.0f, 0.0f) / 2.0f + 8.0f;
    juce::Path arrow;
    arrow.addTriangle (x0, c - 3.0f, x0 + s / 2.0f, c + 3.0f, x0 + s, c - 3.0f);
    g.setColour (accentPrimary());
    g.fillPath (arrow);
}

// Fills the same rounded area that the outline follows, so no square corners show outside the
// pill.
void ManualDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (deepBackground());
    g.fillRoundedRectangle (outlineArea (width, height), (float) height * 0.5f);
}

void ManualDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    drawGradientOutline (g, width, height, editor.hasKeyboardFocus (true));
}

//==============================================================================
ManualSearchBox::ManualSearchBox() { setCaretVisible (false); }

// The caret is shown only while the box has focus; the constructor starts with it hidden.
void ManualSearchBox::focusGained (FocusChangeType cause)
{
    setCaretVisible (true);
    juce::TextEditor::focusGained (cause);
}

void ManualSearchBox::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setCaretVisible (false);
}

// Takes the place of the search editor until it is first used. It accepts keyboard focus so that
// tabbing to it activates the search like a click does.
ManualSearchStandIn::ManualSearchStandIn()
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

void ManualSearchStandIn::paint (juce::Graphics& g)
{
    // Paints a temporary box set up by the same function as the real editor, so the two look
    // alike. It has no focus, hence the plain outline and no caret. Its look-and-feel is detached
    // before it goes out of scope.
    ManualSearchBox box;
    if (configure != nullptr)
        configure (box);
    box.setBounds (getLocalBounds());
    box.paintEntireComponent (g, true);
    box.setLookAndFeel (nullptr);
}

void ManualSearchStandIn::mouseDown (const juce::MouseEvent&)
{
    if (onActivate != nullptr)
        onActivate();
}

void ManualSearchStandIn::focusGained (FocusChangeType)
{
    if (onActivate != nullptr)
        onActivate();
}

std::unique_ptr<juce::AccessibilityHandler> ManualSearchStandIn::createAccessibilityHandler()
{
    setTitle (LocaleManager::getInstance().translate ("manual_search_placeholder"));
    const auto activate = [this]
    {
        if (onActivate != nullptr)
            onActivate();
    };
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::editableText,
        juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, activate)
            .addAction (juce::AccessibilityActionType::focus, activate));
}

//==============================================================================
/** The web view: pages of the manual stay inside; web addresses go to the external browser. */
class UserManualDialog::ManualWebView : public RetiringWebView
{
public:
    explicit ManualWebView (UserManualDialog& ownerToUse) : owner (ownerToUse) {}

private:
    // Returning false stops the navigation in the view. File and data addresses, which loadManual
    // uses, are allowed through.
    bool allowPage (const juce::String& url) override
    {
        if (isExternal (url))
        {
            owner.launch ({ "xdg-open", url });
            return false;
        }
        return true;
    }

    // Reached by links that ask for a new window, such as the online link on the page for a
    // missing manual. Addresses other than http and https are ignored.
    void newWindowRequested (const juce::String& url) override
    {
        if (isExternal (url))
            owner.launch ({ "xdg-open", url });
    }

    void pageLoaded (const juce::String& url) override
    {
        if (owner.onPageFinishedLoading != nullptr)
            owner.onPageFinishedLoading (url);
    }

    static bool isExternal (const juce::String& url)
    {
        return url.startsWithIgnoreCase ("https://") || url.startsWithIgnoreCase ("http://");
    }

    UserManualDialog& owner;
};

UserManualDialog::UserManualDialog (const juce::String& code)
    : hooks (getUserManualHooks()), currentLanguage (userManualLanguageCode (code))
{
    languageLabel.setText (LocaleManager::getInstance().translate ("manual_language_label"),
                           juce::dontSendNotification);
    LocaleManager::getInstance().addListener (this);

    // Without a display the engine's child process could not show anything.
    if (const auto* display = std::getenv ("DISPLAY"); hooks.createWebView && display != nullptr && *display != 0)
        webView = std::make_unique<ManualWebView> (*this);

    if (webView != nullptr)
        addAndMakeVisible (*webView);
    for (auto* child : std::initializer_list<juce::Component*> { &closeButton, &openBrowserButton, &searchStandIn,
                                                                 &searchButton, &languageCombo, &languageLabel })
        addAndMakeVisible (child);

    searchStandIn.configure = [this] (ManualSearchBox& box) { configureSearchBox (box); };
    searchStandIn.onActivate = [this] { getSearchBox().grabKeyboardFocus(); };

    for (auto* button : { &closeButton, &openBrowserButton, &searchButton })
    {
        button->setClickingTogglesState (false);
        button->setFontHeight (12.0f);
    }
    closeButton.setFilledStyle();
    openBrowserButton.setFilledStyle();

    languageCombo.setLookAndFeel (&manualLookAndFeel);

    applyTexts();
    applyThemeColours();
    setupLanguageCombo();

    closeButton.onClick = [this]
    {
        // closeButtonPressed deletes the window, and with it this dialog, the button and the
        // running lambda. Nothing may follow the call.
        if (auto* window = findParentComponentOfClass<UserManualWindow>())
            window->closeButtonPressed();
    };
    openBrowserButton.onClick = [this] { openInExternalBrowser(); };
    searchButton.onClick = [this] { runSearch (searchBox != nullptr ? searchBox->getText() : juce::String()); };

    // Comes after the controls and callbacks are set up; setSize then triggers the first resized,
    // which places the web view and the top bar.
    loadManual (currentLanguage);
    setSize (1000, 700);
}

// The web view is handed to RetiringWebView first, and closeAll disposes of retired views later.
// The listener is removed so that no locale change reaches a dead dialog, and the controls let go
// of manualLookAndFeel, a member that must not be destroyed while a component still uses it.
UserManualDialog::~UserManualDialog()
{
    RetiringWebView::retire (std::move (webView));
    LocaleManager::getInstance().removeListener (this);
    if (searchBox != nullptr)
        searchBox->setLookAndFeel (nullptr);
    languageCombo.setLookAndFeel (nullptr);
}

juce::TextEditor& UserManualDialog::getSearchBox()
{
    if (searchBox == nullptr)
    {
        searchBox = std::make_unique<ManualSearchBox>();
        configureSearchBox (*searchBox);
        searchBox->onReturnKey = [this] { runSearch (searchBox->getText()); };
        searchBox->setBounds (searchStandIn.getBounds());
        addAndMakeVisible (*searchBox);
        searchStandIn.setVisible (false);
    }
    return *searchBox;
}

void UserManualDialog::configureSearchBox (ManualSearchBox& box)
{
    const auto text = textColour();
    box.setJustification (juce::Justification::centredLeft);
    box.setIndents (12, 0);
    box.setLookAndFeel (&manualLookAndFeel);
    box.setColour (juce::TextEditor::backgroundColourId, deepBackground());
    box.setColour (juce::TextEditor::textColourId, text);
    box.setColour (juce::TextEditor::highlightedTextColourId, text);
    box.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::TextEditor::focusedOutlineColourId, text.withAlpha ((juce::uint8) 0xe6));
    box.setColour (juce::CaretComponent::caretColourId, text);
    box.setTextToShowWhenEmpty (LocaleManager::getInstance().translate ("manual_search_placeholder"),
                                text.withAlpha ((juce::uint8) 0x80));
}

// Unknown codes count as English, and choosing the current language again does not reload the
// page.
void UserManualDialog::setLanguage (const juce::String& code)
{
    const auto checked = userManualLanguageCode (code);
    if (checked == currentLanguage)
        return;

    // Set before the selector is updated, and the selector is updated without notification, so its
    // onChange does not call back into this method.
    currentLanguage = checked;
    if (const auto index = languageCodes.indexOf (checked); index >= 0)
        languageCombo.setSelectedId (index + 1, juce::dontSendNotification);
    loadManual (checked);
}

void UserManualDialog::setupLanguageCombo()
{
    languageCodes.clear();
    languageCombo.clear (juce::dontSendNotification);
    for (const auto& [code, text] : languageEntries)
    {
        // The item id is the list size after adding the code, so id equals index + 1: "de" has
        // index 1 and id 2. Ids start at 1 because a ComboBox uses 0 for no selection.
        languageCodes.add (code);
        languageCombo.addItem (juce::String::fromUTF8 (text), languageCodes.size());
    }

    languageCombo.setSelectedId (juce::jmax (languageCodes.indexOf (currentLanguage), 0) + 1,
                                 juce::dontSendNotification);
    languageCombo.onChange = [this]
    {
        const auto index = languageCombo.getSelectedItemIndex();
        if (juce::isPositiveAndBelow (index, languageCodes.size()))
            setLanguage (languageCodes[index]);
    };
}

// The embedded view and the external browser get separate files, as only the first contains the
// search script: for "de" the names end in _de_temp.html and _de.html. Windows showing the same
// language share these files. Empty when no private folder is available.
juce::File UserManualDialog::getTemporaryPageFile (const juce::String& code, bool withSearch)
{
    const auto folder = getUserManualTempFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile ("OrvalentLimiter_UserManual_" + userManualLanguageCode (code) +
                                (withSearch ? "_temp.html" : ".html"));
}

// Returns the manual's text or, when no page is found, the generated page. That page names the
// path in the data folder, or the one beside the module when there is no data folder. The text is
// empty if the found file cannot be read.
juce::String UserManualDialog::prepareManualHtml (const juce::String& code) const
{
    const auto folders = hooks.folders != nullptr ? hooks.folders() : UserManualFolders::installed();
    if (const auto page = findUserManualPage (code, folders); page != juce::File())
        return page.loadFileAsString();

    auto expected = userManualFile (code);
    if (expected == juce::File() && folders.moduleFolder != juce::File())
        expected = folders.moduleFolder.getChildFile (userManualFileName (code));
    return makeManualNotInstalledPage (expected);
}

void UserManualDialog::loadManual (const juce::String& code)
{
    const auto checked = userManualLanguageCode (code);
    const auto html = injectManualSearchScript (prepareManualHtml (checked));
    const auto target = getTemporaryPageFile (checked, true);
    // The count restarts with each page load, so the first search on a page has n=1.
    searchCount = 0;

    // If the page cannot be written, a short error page is passed inside the address itself, which
    // needs no file.
    if (writePage (target, html))
        goToUrl (juce::URL (target).toString (false));
    else
        goToUrl ("data:text/html;charset=utf-8,<html><body><h1>" + escapeHtml (tr ("manual_load_error_heading")) +
                 "</h1><p>" + escapeHtml (tr ("manual_load_error_message").replace ("{language}", checked)) +
                 "</p></body></html>");
}

void UserManualDialog::goToUrl (const juce::String& url)
{
    // Recorded even without a web view, so the last request can be known when nothing is
    // displayed.
    lastRequestedUrl = url;
    if (webView != nullptr)
        webView->navigate (url);
}

// Searches by going to the current page with a new fragment. Only the fragment differs, so the
// browser keeps the page and the script reacts to hashchange. Empty text does nothing and leaves
// earlier highlights; without a written page file there is nothing to search.
void UserManualDialog::runSearch (const juce::String& text)
{
    if (text.isEmpty())
        return;

    const auto page = getTemporaryPageFile (currentLanguage, true);
    if (page == juce::File() || ! page.existsAsFile())
        return;

    goToUrl (juce::URL (page).toString (false) + makeManualSearchFragment (++searchCount, text));
}

// Writes a copy without the search script and opens it with the desktop's default program. An
// empty text or a failed write shows the "not available" message instead.
void UserManualDialog::openInExternalBrowser()
{
    const auto html = prepareManualHtml (currentLanguage);
    const auto file = getTemporaryPageFile (currentLanguage, false);
    auto& locale = LocaleManager::getInstance();

    if (html.isEmpty() || ! writePage (file, html))
    {
        showMessage (juce::MessageBoxIconType::InfoIcon, locale.translate ("manual_not_available_title"),
                     locale.translate ("manual_not_available_message").replace ("{language}", currentLanguage));
        return;
    }

    // writePage may be a hook, so its success alone does not prove that the file exists.
    if (! file.existsAsFile())
    {
        showMessage (juce::MessageBoxIconType::WarningIcon, locale.translate ("manual_open_error_title"),
                     locale.translate ("manual_open_error_message"));
        return;
    }

    launch ({ "xdg-open", juce::URL (file).toString (false) });
}

bool UserManualDialog::writePage (const juce::File& target, const juce::String& html) const
{
    return hooks.writePage != nullptr ? hooks.writePage (target, html) : writeUserManualPage (target, html);
}

bool UserManualDialog::launch (const juce::StringArray& arguments)
{
    if (hooks.launch != nullptr)
        return hooks.launch (arguments);

    return ExternalOpener::startProgram (arguments);
}

void UserManualDialog::showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                                    const juce::String& message)
{
    if (hooks.showMessage != nullptr)
        hooks.showMessage (icon, title, message);
    else
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, {}, this);
}

void UserManualDialog::applyThemeColours()
{
    manualLookAndFeel.applyThemeColours();
    const auto text = textColour();

    if (searchBox != nullptr)
        configureSearchBox (*searchBox);
    searchStandIn.repaint();

    languageCombo.setColour (juce::ComboBox::backgroundColourId, deepBackground());
    languageCombo.setColour (juce::ComboBox::textColourId, text);
    languageCombo.setColour (juce::ComboBox::arrowColourId, accentPrimary());
    languageLabel.setColour (juce::Label::textColourId, text.withAlpha ((juce::uint8) 0xcc));
}

// Applies the current language of the interface, which is separate from the manual's language; the
// selector's entries are fixed and not translated. Touches components, so it runs on the message
// thread.
void UserManualDialog::applyTexts()
{
    auto& locale = LocaleManager::getInstance();
    for (auto [button, key] :
         { std::pair { &closeButton, "manual_close" }, std::pair { &openBrowserButton, "manual_open_browser" },
           std::pair { &searchButton, "manual_search" } })
    {
        const auto text = locale.translate (key);
        button->setStateTexts (text, text);
    }
    languageLabel.setText (locale.translate ("manual_language_label"), juce::dontSendNotification);
    if (searchBox != nullptr)
        searchBox->setTextToShowWhenEmpty (locale.translate ("manual_search_placeholder"),
                                           textColour().withAlpha ((juce::uint8) 0x80));
    searchStandIn.repaint();
    repaint();
}

void UserManualDialog::refreshTheme()
{
    applyThemeColours();
    repaint();
}

void UserManualDialog::localeChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyTexts();
        return;
    }

    // Components may be changed only on the message thread, so the work is posted there. The
    // SafePointer is null by then if the dialog has been deleted, and the post does nothing.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<UserManualDialog> (this)]
        {
            if (safe != nullptr)
                safe->applyTexts();
        });
}

void UserManualDialog::paint (juce::Graphics& g) { g.fillAll (baseBackground()); }

void UserManualDialog::resized()
{
    // Lays out a 40 px bar with the web view below it, and 10 px margins at the sides and bottom.
    // Two edges, left and right, move towards each other, and each control gets at most the space
    // between them, so controls shrink to zero in a narrow window rather than overlap.
    const auto w = getWidth(), h = getHeight();
    const auto r = juce::jmax (w - 20, 0);
    const auto bar = juce::jmin (h, 40);
    const auto controlHeight = bar > 10 ? bar - 10 : 0;

    auto right = 10 + r;
    auto left = 10;
    auto placeFromRight = [&] (juce::Component& c, int width, int gap)
    {
        const auto actual = juce::jmin (width, juce::jmax (right - left, 0));
        right -= actual;
        c.setBounds (right, 5, actual, controlHeight);
        right -= juce::jmin (gap, juce::jmax (right - left, 0));
    };
    // At a width of 1000 the buttons start at x = 910, 780 and 690, and the right edge ends at
    // 680.
    placeFromRight (closeButton, 80, 10);
    placeFromRight (openBrowserButton, 120, 10);
    placeFromRight (searchButton, 80, 10);

    auto placeFromLeft = [&] (juce::Component& c, int width, int gap)
    {
        const auto actual = juce::jmin (width, juce::jmax (right - left, 0));
        c.setBounds (left, 5, actual, controlHeight);
        left += actual;
        left += juce::jmin (gap, juce::jmax (right - left, 0));
    };
    // The left group does not depend on the width while there is room: the search field spans 10
    // to 210, the label 220 to 290 and the selector 295 to 445. At the minimum width of 800 the
    // search button starts at 490, so everything still fits.
    placeFromLeft (searchStandIn, 200, 10);
    if (searchBox != nullptr)
        searchBox->setBounds (searchStandIn.getBounds());
    placeFromLeft (languageLabel, 70, 5);
    placeFromLeft (languageCombo, 150, 0);

    if (webView != nullptr)
    {
        const auto rest = juce::jmax (h - bar, 0);
        // A height of 700 leaves 660 below the bar and a view of 650. The inner jmin keeps the
        // height from going negative in a very low window.
        webView->setBounds (10, bar, r, rest - juce::jmin (rest, 10));
    }
}

//==============================================================================
UserManualWindow::UserManualWindow()
    : juce::DocumentWindow (productTitle + " - " + tr ("manual_window_title"), baseBackground(),
                            juce::DocumentWindow::allButtons, true)
{
    // The list and the count must change together here and in the destructor, because closeAll
    // trusts the count before it looks at the list.
    openWindows().add (this);
    ++openWindowCount;

    // The window owns the dialog through setContentOwned; the dialog member is a plain pointer for
    // access and must not be deleted separately.
    dialog = new UserManualDialog ("en");
    setContentOwned (dialog, true);
    setResizable (true, true);
    setUsingNativeTitleBar (true);
    setResizeLimits (800, 600, 1400, 1000);
    setSize (1000, 700);
    setBoundsConstrained (getBounds());
    Theme::ThemeManager::getInstance().registerRootComponent (this);
}

UserManualWindow::~UserManualWindow()
{
    Theme::ThemeManager::getInstance().unregisterRootComponent (this);
    // Deletes the dialog while the window is still complete, as the dialog's destructor has its
    // own clean-up to do.
    clearContentComponent();
    openWindows().removeFirstMatchingValue (this);
    --openWindowCount;
}

// The window is created with new and owns itself, so closing it frees it. It must not live on the
// stack or in a smart pointer, and callers must not touch it after this.
void UserManualWindow::closeButtonPressed() { delete this; }

juce::Array<UserManualWindow*> UserManualWindow::getOpenWindows() { return openWindows(); }

// Opens a new window at each call, even if others are open. The constructor loads the English
// page, and setLanguage then loads another one only for a different language. The returned pointer
// is not owned by the caller and dangles once the user closes the window.
UserManualWindow* openUserManualWindow (const juce::String& code)
{
    auto* window = new UserManualWindow();
    window->getDialog().setLanguage (code);
    window->setVisible (true);
    window->toFront (true);
    return window;
}

void UserManualWindow::closeAll()
{
    // The atomic count lets other threads leave without taking the message manager's lock when
    // nothing is open. Without a message manager there is no lock to take.
    if (openWindowCount.load() == 0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    auto closeAll = []
    {
        // Each destructor removes its window from the list, which is what ends the loop; the
        // newest window goes first.
        while (! openWindows().isEmpty())
            delete openWindows().getLast();
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        closeAll();
        // Runs after the windows are gone, because each dialog hands over its web view as it is
        // destroyed.
        RetiringWebView::disposeRetired();
        return;
    }

    // Another thread waits here until the message thread lets it in, so the message thread must
    // not be waiting for the caller at that moment. The lock is held until all windows are
    // deleted.
    const juce::MessageManagerLock lock;
    closeAll();
}
