#pragma once

#include "core/UserManualWindowsShutdown.h"
#include "RetiringWebView.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/HorizontalButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** The manual's language codes, in the interface's order: en, ru, jp, pt, de, es, fr. */
const juce::StringArray& getUserManualLanguages();

/** The code when it is one of the manual's languages (exactly), else "en". */
juce::String userManualLanguageCode (const juce::String& code);

/** "Crossfeed_UserManual_<code>_Embed.html", with the code checked by userManualLanguageCode. */
juce::String userManualFileName (const juce::String& code);

/** <product data folder>/data/manual/<userManualFileName>; an empty file without a data root. */
juce::File userManualFile (const juce::String& code);

/** "#RRGGBB" for an opaque colour, else "#RRGGBBAA". */
juce::String colourToCssHex (juce::Colour colour);

/** The text with & < > " ' written as HTML character references. */
juce::String escapeHtml (const juce::String& text);

/** Where the manual pages are looked for: the product data folder's "data/manual" (empty without a data
    root) first, then the "manual" folder beside the module (the plug-in's shared object, the program). */
struct UserManualFolders
{
    juce::File dataFolder;
    juce::File moduleFolder;

    static UserManualFolders installed();
};

/** The page of the code (data folder, then beside the module), else the English page the same two ways;
    an empty file when none of them exists as a file. */
juce::File findUserManualPage (const juce::String& code, const UserManualFolders& folders);

/** The page shown when no manual is installed, in the theme's colours, naming the expected path. */
juce::String makeManualNotInstalledPage (const juce::File& expectedPath);

/** The script element published as window.juceSearchManual; it also searches on "hashchange" and on a
    load with a hash of the form "#n=<count>&q=<percent-encoded term>". */
juce::String getManualSearchScript();

/** The page with the search script put before every "</head>" (none without one). */
juce::String injectManualSearchScript (const juce::String& html);

/** "#n=<count>&q=" followed by the term's UTF-8 bytes, all but A-Z a-z 0-9 - _ . ~ percent-encoded. */
juce::String makeManualSearchFragment (int count, const juce::String& term);

/** The private per-user folder of the temporary pages: "orvalent-crossfeed-2-manual" below
    XDG_RUNTIME_DIR, else below the user's cache folder, created with mode 0700. Refused (empty file)
    when it is a link, is not a folder, belongs to another user or cannot be made private. */
juce::File getUserManualTempFolder();

/** Writes the text as UTF-8 without a byte-order mark, every bare line feed made a CR LF pair, through a
    hidden temporary sibling moved over the target. False when anything fails. */
bool writeUserManualPage (const juce::File& target, const juce::String& html);

//==============================================================================
/**
    What the manual windows use of the outside world; tests replace parts of it (message thread only).
*/
struct UserManualHooks
{
    /** False keeps new dialogs from starting the web view (its engine runs in a child process). */
    bool createWebView = true;
    /** Where the pages are looked for; null means UserManualFolders::installed. */
    std::function<UserManualFolders()> folders;
    /** Starts a program with an argument vector, never through a shell; null means a juce::ChildProcess. */
    std::function<bool (const juce::StringArray&)> launch;
    /** Writes a temporary page; null means writeUserManualPage. */
    std::function<bool (const juce::File&, const juce::String&)> writePage;
    /** Shows a message box; null means an asynchronous juce::AlertWindow. */
    std::function<void (juce::MessageBoxIconType, const juce::String& title, const juce::String& message)> showMessage;
};

/** The hooks every new dialog copies. Message thread. */
UserManualHooks& getUserManualHooks();

//==============================================================================
/** Colours and drawing of the dialog's search box and language selector. */
class ManualDialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ManualDialogLookAndFeel();

    /** Sets the colour ids from the current theme colours. */
    void applyThemeColours();

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
};

//==============================================================================
/**
    The dialog's search box. Its caret exists only while it has the keyboard focus: the framework's caret
    blinks on a timer from its creation on, focused or not, which would wake the idle window every 380 ms
    for a caret it hides.
*/
class ManualSearchBox : public juce::TextEditor
{
public:
    ManualSearchBox();

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
};

/**
    Where the search box stands until it is first clicked or focused. A live text editor keeps the framework
    asking the display where the pointer is (five to fifty times a second) for as long as it exists, so the box
    is made only then; until then this paints what the empty box shows, through a box made for the paint alone.
*/
class ManualSearchStandIn : public juce::Component
{
public:
    ManualSearchStandIn();

    /** Sets up a box as the dialog sets up its own. */
    std::function<void (ManualSearchBox&)> configure;
    /** A click or the keyboard focus: the dialog makes its box and hands it the focus. */
    std::function<void()> onActivate;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;
    void focusGained (FocusChangeType cause) override;
    /** A text field to assistive technology, titled with the empty box's text; pressing or focusing it makes
        the box. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

//==============================================================================
/**
    The manual window's content: a top bar (search box, language selector, search, "Open in Browser",
    close) over a web view showing the manual page of the chosen language. Message thread.
*/
class UserManualDialog : public juce::Component, public Theme::ThemeRefreshable, public LocaleListener
{
public:
    explicit UserManualDialog (const juce::String& code);
    ~UserManualDialog() override;

    /** Nothing when the code is shown already; else shows it in the selector and loads its page. */
    void setLanguage (const juce::String& code);
    const juce::String& getCurrentLanguage() const noexcept { return currentLanguage; }

    void loadManual (const juce::String& code);
    juce::String prepareManualHtml (const juce::String& code) const;
    void runSearch (const juce::String& text);
    void openInExternalBrowser();

    /** The address the web view was last sent to (kept also without a web view). */
    const juce::String& getLastRequestedUrl() const noexcept { return lastRequestedUrl; }
    /** The temporary page of the code in the private folder. */
    static juce::File getTemporaryPageFile (const juce::String& code, bool withSearch);

    RetiringWebView* getWebView() const noexcept { return webView.get(); }
    juce::ComboBox& getLanguageCombo() noexcept { return languageCombo; }
    /** The search box, made now when it has not been yet (it is made on its first click or focus). */
    juce::TextEditor& getSearchBox();
    bool hasSearchBox() const noexcept { return searchBox != nullptr; }
    HorizontalButton& getCloseButton() noexcept { return closeButton; }
    HorizontalButton& getOpenBrowserButton() noexcept { return openBrowserButton; }
    HorizontalButton& getSearchButton() noexcept { return searchButton; }
    juce::Label& getLanguageLabel() noexcept { return languageLabel; }

    /** Called with the address of every page the web view finished loading. */
    std::function<void (const juce::String&)> onPageFinishedLoading;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    class ManualWebView;

    void setupLanguageCombo();
    void configureSearchBox (ManualSearchBox& box);
    void applyThemeColours();
    void applyTexts();
    void goToUrl (const juce::String& url);
    bool launch (const juce::StringArray& arguments);
    bool writePage (const juce::File& target, const juce::String& html) const;
    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    UserManualHooks hooks;
    ManualDialogLookAndFeel manualLookAndFeel;
    std::unique_ptr<RetiringWebView> webView;
    HorizontalButton closeButton { "Close" };
    HorizontalButton openBrowserButton { "Open in Browser" };
    ManualSearchStandIn searchStandIn;
    std::unique_ptr<ManualSearchBox> searchBox;
    HorizontalButton searchButton { "Search" };
    juce::ComboBox languageCombo;
    juce::Label languageLabel;
    juce::String currentLanguage;
    juce::StringArray languageCodes;

    juce::String lastRequestedUrl;
    int searchCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserManualDialog)
};

//==============================================================================
/**
    The desktop window of the user manual. It owns its dialog, deletes itself when closed, and is listed
    process-wide so that closeAllUserManualWindows can close what is still open. It outlives the editor that
    opened it, so it keeps the interface face installed itself. Message thread.
*/
class UserManualWindow : public juce::DocumentWindow
{
public:
    UserManualWindow();
    ~UserManualWindow() override;

    UserManualDialog& getDialog() noexcept { return *dialog; }

    /** Deletes the window (the dialog goes with it). */
    void closeButtonPressed() override;

    /** The windows open now, oldest first. */
    static juce::Array<UserManualWindow*> getOpenWindows();

    /** Deletes every open manual window (what closeAllUserManualWindows runs). Any thread: off the message
        thread it takes the message manager's lock. */
    static void closeAll();

private:
    ScopedInterfaceFonts interfaceFonts; // before the dialog is made
    UserManualDialog* dialog = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserManualWindow)
};

/** Opens a new manual window in the language (an unknown or empty code shows English), makes it visible
    and brings it to the front with focus. The bottom menu passes LocaleManager's current language.
    The window deletes itself when closed; the pointer is for callers that look at it at once. */
UserManualWindow* openUserManualWindow (const juce::String& code);
