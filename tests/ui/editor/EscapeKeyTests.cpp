/*
 * Presses Escape through a real window's peer and checks which layer takes it. EscapeWindow holds
 * a whole editor, in which the tests open drawers, the preset browser, dialogs, a knob's field or
 * a menu, while RouteWindow tries EscapeKeyRoute alone with an action that counts. Focus changes
 * and closings partly run in posted calls, so a test sets the focus, delivers those calls, presses
 * and delivers again. Slides move only when finishSlides advances the manual clock. Where no
 * display or keyboard focus is to be had, the tests skip.
 */
#include "EditorTestSupport.h"
#include "StandInStandaloneWindow.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFolders.h"
#include "presets/ui/PresetPanel.h"
#include "presets/ui/PresetSettingsComponent.h"
#include "ui/DesktopTestSupport.h"
#include "ui/SlideTestSupport.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/editor/EscapeKeyRoute.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/panels/LibraryPanel.h"
#include "ui/widgets/PeerInput.h"
#include "ui/widgets/RotaryKnobContainer.h"

// Escape pressed in the editor's window, given to the window's peer as the window system gives it: what lies on
// top closes, one thing per press, wherever the keyboard focus is.

using Editor = NEVOLimiterAudioProcessorEditorV2;

namespace
{
/** The first showing component of that type below root that the test accepts, or null. */
template <typename Type>
Type* findShowing (juce::Component& root, const std::function<bool (Type&)>& accept = {})
{
    // Searches depth first. An invisible child is passed over with everything below it, while a
    // visible one that does not match is still searched. The root itself is not a candidate.
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;
        // The cast accepts derived types too. isShowing needs visible parents up to a window, so
        // nothing is found in a tree that is not on the desktop.
        if (auto* found = dynamic_cast<Type*> (child);
            found != nullptr && found->isShowing() && (! accept || accept (*found)))
            return found;
        if (auto* found = findShowing<Type> (*child, accept))
            return found;
    }
    return nullptr;
}

/** Gives the component the keyboard focus and runs the calls that follow a focus change; its window first takes the
    focus back from the display when another test's window took it meanwhile. */
bool focusIn (juce::Component& window, juce::Component& component)
{
    // The condition acts as well as checks: each round asks for the focus again, so a focus lost
    // between two rounds is won back instead of waited for.
    return testsupport::pumpUntil (
        [&]
        {
            if (! window.getPeer()->isFocused())
                uitest::takeKeyboardFocus (window);
            component.grabKeyboardFocus();
            testsupport::deliverPostedCalls();
            // With false, focus in a child does not count; the component itself must hold it.
            return component.hasKeyboardFocus (false);
        },
        5000);
}

/** Opens the label's field with the keyboard focus, as a click on a knob's value does; the field closes when its
    focus goes, so another test's window taking it ends a try. Null when none kept it. */
juce::TextEditor* openLabelField (juce::Component& window, juce::Label& label)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // The window takes the focus first, because a field opened in an unfocused window would
        // not keep it. A failure here uses up one of the three attempts.
        if (! focusIn (window, window))
            continue;
        label.showEditor();
        testsupport::deliverPostedCalls();
        if (auto* field = label.getCurrentTextEditor(); field != nullptr && field->hasKeyboardFocus (false))
            return field;
        // Passing true discards what the field holds, so a failed attempt leaves the label's text
        // as it was.
        label.hideEditor (true);
    }
    return nullptr;
}

/** A standalone-form editor filling a window on the desktop, its slides on a hand-moved clock. */
struct EscapeWindow
{
    EscapeWindow()
    {
        // Language and preset folder are reset before the processor and editor are built, so
        // neither starts with texts or files left by an earlier test.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        getSharedPresetDirectory().deleteRecursively();
        processor = editortest::makeProcessorWith();
        editor = std::make_unique<Editor> (*processor, processor->getMainParameters());
        // The manual clock goes in before a drawer is opened, so no slide of a test starts on real
        // time.
        editor->setSlideClock (clock.clock());
        window.setBounds (40, 40, editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        // This creates the peer that escape and focusIn need. The keyboard focus is asked for
        // last, once the window is visible.
        window.addToDesktop (0);
        window.setVisible (true);
        focused = uitest::takeKeyboardFocus (window);
    }

    ~EscapeWindow()
    {
        // The editor refers to the processor and its parameters, so it goes first. The messages
        // pumped at the end let calls still queued run before the next test.
        editor.reset();
        window.removeFromDesktop();
        processor.reset();
        testsupport::pumpMessages (5);
    }

    /** Escape through the window's peer; then the calls it posted run. */
    void escape()
    {
        peerinput::press (window, juce::KeyPress::escapeKey);
        testsupport::deliverPostedCalls();
    }

    bool focus (juce::Component& component) { return focusIn (window, component); }

    void finishSlides()
    {
        // The first pass steps the slides at an unchanged time, the second 300 ms later, which
        // must bring them to their end: the tests expect a closed drawer to be invisible after
        // this call. isAnimating is asked again in each pass, so a slide that has ended is left
        // alone.
        for (const int ms : { 0, 300 })
        {
            clock.advance (ms);
            // A host may be null here, which counts as nothing to finish.
            for (auto* host : { editor->getAccountHost(), editor->getColourHost(), editor->getAudioSettingsHost(),
                                editor->getSettingsGeneralHost(), editor->getOptimizationDataHost() })
                if (host != nullptr && host->isAnimating())
                    host->advanceAnimation();
            if (auto* library = editor->getLibraryPanel(); library->isAnimating())
                library->advanceAnimation();
        }
    }

    void openBrowser()
    {
        editor->openLibraryPresetsPage();
        finishSlides();
        testsupport::pumpMessages (10);
    }

    // The cast result is used unchecked, so the presets page must be a PresetPanel by then; the
    // tests call openBrowser first.
    PresetPanel& browser() const { return *dynamic_cast<PresetPanel*> (editor->getLibraryPresetsPage()); }
    bool browserOpen() const { return editor->getLibraryPanel()->isDrawerOpen(); }

    StandInStandaloneWindow standalone;
    ScopedInterfaceFonts fonts;
    slidetest::ManualClock clock;
    juce::Component window;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<Editor> editor;
    // Set once by the constructor, which cannot skip a test itself; SetUp reads it and does so.
    bool focused = false;
};

class EscapeKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs. Resetting the
        // then empty pointer does nothing.
        if (! uitest::prepareDesktopForWindows())
            GTEST_SKIP() << "needs an X display";
        w = std::make_unique<EscapeWindow>();
        if (! w->focused)
            GTEST_SKIP() << "the window cannot take the keyboard focus here";
    }

    void TearDown() override { w.reset(); }

    std::unique_ptr<EscapeWindow> w;
};

using Operation = void (Editor::*)();
// Pairs the call that opens a drawer with the accessor of its host, so one test body can serve all
// the drawers. A new drawer needs a row in the table and an entry in finishSlides, or its slide
// would never end.
struct EscapeDrawerCase
{
    const char* name;
    Operation open;
    RightSlidePanelHost* (Editor::*host)() const noexcept;
};

const EscapeDrawerCase escapeDrawerCases[] = {
    { "AUDIO SETTINGS", &Editor::openAudioSettingsDrawer, &Editor::getAudioSettingsHost },
    { "account", &Editor::showAccountPanelPopup, &Editor::getAccountHost },
    { "colour", &Editor::showColorPanelPopup, &Editor::getColourHost },
    { "general settings", &Editor::openSettingsGeneralDrawer, &Editor::getSettingsGeneralHost },
    { "optimisation data", &Editor::openOptimizationDataDrawer, &Editor::getOptimizationDataHost },
};

/** Where the keyboard focus is when Escape is pressed in an open drawer. */
enum class FocusIn
{
    nothing,    // the window itself gets the key
    aControl,   // a control of the editor's page, outside the drawer
    aTextField, // a text field inside the drawer, which uses Escape up by itself
};
} // namespace

// Five drawers and three kinds of focus make fifteen rounds in one window, so each round has to
// leave its drawer closed and its borrowed field removed for the next.
TEST_F (EscapeKey, ClosesTheOpenDrawerWhereverTheFocusIs)
{
    for (const auto& c : escapeDrawerCases)
        for (const auto focusIn : { FocusIn::nothing, FocusIn::aControl, FocusIn::aTextField })
        {
            SCOPED_TRACE (juce::String (c.name) + ", focus in " +
                          (focusIn == FocusIn::nothing    ? "nothing"
                           : focusIn == FocusIn::aControl ? "a control of the page"
                                                          : "a text field of the drawer"));
            (w->editor.get()->*c.open)();
            w->finishSlides();
            // Asked for after the opening call, so a host that is created on first use is found as
            // well.
            auto* host = (w->editor.get()->*c.host)();
            ASSERT_NE (host, nullptr);
            ASSERT_TRUE (host->isOpen());

            // A text field of the drawer's own kind, where its panel has none of its own: Escape cannot tell them
            // apart.
            juce::TextEditor field;
            // Runs on every way out of the round, including the early return of a failed ASSERT,
            // and before the field is destroyed, as it is declared after it. The parent is null
            // when the field was never added.
            const juce::ScopeGuard takeFieldAway { [&field]
                                                   {
                                                       if (auto* parent = field.getParentComponent())
                                                           parent->removeChildComponent (&field);
                                                   } };
            switch (focusIn)
            {
                case FocusIn::nothing:
                    juce::Component::unfocusAllComponents();
                    testsupport::deliverPostedCalls();
                    break;
                case FocusIn::aControl:
                {
                    auto* control = findShowing<juce::Button> (*w->editor->getTopBar());
                    ASSERT_NE (control, nullptr);
                    // Without this the button would decline the focus and focusIn would run into
                    // its time limit. The setting stays on for later rounds.
                    control->setWantsKeyboardFocus (true);
                    ASSERT_TRUE (w->focus (*control));
                    break;
                }
                case FocusIn::aTextField:
                {
                    auto* target = findShowing<juce::TextEditor> (*host->getContent());
                    if (target == nullptr)
                    {
                        host->getContent()->addAndMakeVisible (field);
                        field.setBounds (20, 60, 200, 24);
                        target = &field;
                    }
                    ASSERT_TRUE (w->focus (*target));
                    break;
                }
            }

            w->escape();
            // isOpen turns false with the key press itself, while the drawer is still to slide
            // out. isVisible turns false only when the slide has ended, so it is checked after
            // finishSlides.
            EXPECT_FALSE (host->isOpen());
            // This drawer has a toggle button in the top bar, which must not stay lit when the key
            // closes the drawer instead of a click.
            if (auto* button = w->editor->getTopBar()->getAudioSettingsButton();
                button != nullptr && host == w->editor->getAudioSettingsHost())
                EXPECT_FALSE (button->getToggleState());
            w->finishSlides();
            EXPECT_FALSE (host->isVisible());

            // Nothing open: the key goes on as before and changes nothing.
            w->escape();
            EXPECT_FALSE (host->isOpen());
        }
}

// Both rounds share one window, so the second also shows that the browser opens again after Escape
// has closed it.
TEST_F (EscapeKey, ClosesThePresetBrowserFromItsSearchFieldOrWithoutFocus)
{
    for (const bool fromSearch : { false, true })
    {
        SCOPED_TRACE (fromSearch ? "focus in the search field" : "no focus");
        w->openBrowser();
        ASSERT_TRUE (w->browserOpen());
        if (fromSearch)
            ASSERT_TRUE (w->focus (w->browser().getSearchEditor()));
        else
            juce::Component::unfocusAllComponents();

        w->escape();
        EXPECT_FALSE (w->browserOpen());
        w->finishSlides();
        EXPECT_FALSE (w->editor->getLibraryPanel()->isVisible());
    }
}

TEST_F (EscapeKey, ADialogOverTheBrowserClosesFirstAndAloneThenTheBrowser)
{
    // The dialog is fetched through a function rather than kept as a pointer, because it has to be
    // looked up again after Escape may have destroyed it.
    struct Case
    {
        const char* name;
        std::function<void (PresetPanel&)> show;
        std::function<juce::Component*(PresetPanel&)> dialog;
    };
    const Case cases[] = {
        { "the save dialog", [] (PresetPanel& p) { p.showSavePresetDialog(); },
          [] (PresetPanel& p) -> juce::Component* { return p.saveDialog.get(); } },
        { "a notice", [] (PresetPanel& p) { p.showNotice ("Preset Saved", "Saved."); },
          [] (PresetPanel& p) -> juce::Component* { return p.noticeDialog.get(); } },
        { "the overwrite question",
          [] (PresetPanel& p) {
              // The answer is ignored; only the closing of the question matters here.
              p.askToOverwrite ("Overwrite", "A preset named 'A' already exists.", "OVERWRITE", "CANCEL", [] (bool) {});
          },
          [] (PresetPanel& p) -> juce::Component* { return p.confirmDialog.get(); } },
        { "the settings card", [] (PresetPanel& p) { p.openSettingsPanel(); },
          [] (PresetPanel& p) -> juce::Component* { return p.getSettingsCard(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        w->openBrowser();
        auto& browser = w->browser();
        c.show (browser);
        testsupport::pumpMessages (10);
        auto* dialog = c.dialog (browser);
        ASSERT_NE (dialog, nullptr);
        // Confirms that the dialog sits in the layer whose children are counted below. In another
        // parent, a count of zero would prove nothing.
        ASSERT_EQ (dialog->getParentComponent(), &browser.getDialogLayer());

        w->escape();
        testsupport::pumpMessages (10);
        // A dialog may be deleted or only taken out of its parent, and both count as closed. The
        // pointer from before the key press is not used, as it may no longer be valid.
        EXPECT_TRUE (c.dialog (browser) == nullptr || c.dialog (browser)->getParentComponent() == nullptr);
        EXPECT_EQ (browser.getDialogLayer().getNumChildComponents(), 0);
        EXPECT_TRUE (w->browserOpen()) << "the first Escape closed the browser under the dialog";

        // The second press follows with no other step between, so the browser must be able to take
        // the key as soon as the dialog is gone.
        w->escape();
        EXPECT_FALSE (w->browserOpen());
        w->finishSlides();
    }
}

TEST_F (EscapeKey, TheSaveDialogClosesWithoutSavingWhereverItsFocusIs)
{
    for (const bool inDescription : { false, true })
    {
        SCOPED_TRACE (inDescription ? "focus in the description" : "focus in the name, as the dialog opens");
        w->openBrowser();
        auto& browser = w->browser();
        browser.showSavePresetDialog();
        testsupport::pumpMessages (10);
        ASSERT_NE (browser.saveDialog, nullptr);
        auto& dialog = *browser.saveDialog;
        // The dialog gives its name the focus in a posted call; the display may have taken the window's meanwhile.
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return dialog.getNameEditor().hasKeyboardFocus (false); }, 2000) ||
                     w->focus (dialog.getNameEditor()));
        // With a name filled in, an accidental save would have something to write, which gives the
        // file check below its meaning. Passing false sends no change notification.
        dialog.getNameEditor().setText ("Kept Away", false);
        if (inDescription)
            ASSERT_TRUE (w->focus (dialog.getDescriptionEditor()));

        w->escape();
        testsupport::pumpMessages (10);
        EXPECT_EQ (browser.getDialogLayer().getNumChildComponents(), 0);
        EXPECT_TRUE (w->browserOpen());
        // Saving or failing to save could show a notice, so its absence is a second sign that
        // Escape only cancelled.
        EXPECT_EQ (browser.noticeDialog, nullptr);
        EXPECT_FALSE (findPresetFileByName (getCrossfeedUserPresetDirectory(), "Kept Away").exists());

        // Closes the browser too, so that the next round starts with it closed.
        w->escape();
        w->finishSlides();
    }
}

TEST_F (EscapeKey, AKnobsTypedValueClosesAloneAndKeepsTheValue)
{
    // A drawer open as well: the field over the knob is the topmost.
    w->editor->openSettingsGeneralDrawer();
    w->finishSlides();
    auto* knob = findShowing<RotaryKnobContainer> (*w->editor->getCrossfeedPanel());
    ASSERT_NE (knob, nullptr);
    // Read before the field opens, so that a typed value applied by Escape would show as a
    // difference.
    const auto value = knob->slider.getValue();

    auto* field = openLabelField (w->window, knob->getValueLabel());
    ASSERT_NE (field, nullptr);
    // Passing true notifies listeners, as typing would, so the field holds a changed text when
    // Escape arrives.
    field->setText ("1", true);

    w->escape();
    testsupport::pumpMessages (10);
    // The label is asked again because the field pointer may refer to a deleted editor by now.
    EXPECT_EQ (knob->getValueLabel().getCurrentTextEditor(), nullptr);
    EXPECT_EQ (knob->slider.getValue(), value);
    EXPECT_TRUE (w->editor->getSettingsGeneralHost()->isOpen());

    // With the field gone, the same key reaches the drawer, which shows that the first press was
    // used up by the field.
    w->escape();
    EXPECT_FALSE (w->editor->getSettingsGeneralHost()->isOpen());
}

TEST_F (EscapeKey, TheTopmostClosesFirst)
{
    // The bottom menu opened over an open drawer, then the library over both: each Escape closes one, from the top.
    w->editor->openOptimizationDataDrawer();
    w->finishSlides();
    auto& menu = w->editor->getBottomBar()->getMenu();
    // triggerClick posts the click instead of running it, so messages must be pumped before the
    // menu can be open.
    menu.getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    ASSERT_TRUE (menu.isMenuOpen());
    // A higher child index lies further in front. This checks the premise of the test, that the
    // popup is above the drawer; without it the closing order below would mean little.
    ASSERT_GT (w->editor->getIndexOfChildComponent (&menu.getPopup()),
               w->editor->getIndexOfChildComponent (w->editor->getOptimizationDataHost()));

    w->escape();
    EXPECT_FALSE (menu.isMenuOpen());
    EXPECT_FALSE (menu.getPopup().isVisible());
    EXPECT_TRUE (w->editor->getOptimizationDataHost()->isOpen());

    w->escape();
    EXPECT_FALSE (w->editor->getOptimizationDataHost()->isOpen());
}

//==============================================================================
namespace
{
/** A window holding an editor stand-in with one field of each kind; the route's action counts its calls. */
struct RouteWindow
{
    RouteWindow()
    {
        window.setBounds (40, 40, 400, 120);
        window.addAndMakeVisible (editor);
        for (auto* c : std::initializer_list<juce::Component*> { &plainField, &fieldWithOwnEscape, &label, &outside })
            editor.addAndMakeVisible (c);
        window.addAndMakeVisible (besideEditor);
        plainField.setBounds (10, 10, 80, 24);
        fieldWithOwnEscape.setBounds (100, 10, 80, 24);
        // A TextEditor calls this handler on Escape, which makes the field one that uses the key
        // itself.
        fieldWithOwnEscape.onEscapeKey = [this] { ++ownEscapes; };
        label.setBounds (190, 10, 80, 24);
        // Lets a click or showEditor put a TextEditor into the label, the third kind of field the
        // route can meet.
        label.setEditable (true);
        outside.setBounds (280, 10, 80, 24);
        besideEditor.setBounds (10, 80, 80, 24);
        editor.setBounds (0, 0, 400, 60);
        window.addToDesktop (0);
        window.setVisible (true);
        // Built once the window is on the desktop and the fields are in place. The action's result
        // tells the route whether something was closed; the count goes up in either case.
        route = std::make_unique<EscapeKeyRoute> (editor,
                                                  [this]
                                                  {
                                                      ++closes;
                                                      return somethingOpen;
                                                  });
    }

    ~RouteWindow()
    {
        // The route refers to the editor and its action to this object, so it goes while both are
        // intact and the window still has its peer.
        route.reset();
        window.removeFromDesktop();
    }

    juce::Component window, editor;
    juce::TextEditor plainField, fieldWithOwnEscape, besideEditor;
    juce::Label label;
    juce::TextButton outside { "button" };
    std::unique_ptr<EscapeKeyRoute> route;
    int closes = 0, ownEscapes = 0;
    bool somethingOpen = true;
};
} // namespace

TEST (EscapeKeyRoute, ReachesTheActionFromEveryFieldButThoseThatUseEscape)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    RouteWindow r;
    if (! uitest::takeKeyboardFocus (r.window))
        GTEST_SKIP() << "the window cannot take the keyboard focus here";

    // Each row gives the component to focus and the calls then expected from the route's action
    // and from the field's own handler. A null component means no focus.
    struct Case
    {
        const char* name;
        std::function<juce::Component*()> focus;
        int closes, ownEscapes;
    };
    // A press counts for the action (1, 0), for the field's own handler (0, 1) or for neither (0,
    // 0). Neither is right for the label's field, which cancels itself, and for the field outside
    // the editor.
    const Case cases[] = {
        { "nothing focused", [] { return nullptr; }, 1, 0 },
        { "a plain text field", [&] { return &r.plainField; }, 1, 0 },
        { "a button",
          [&]
          {
              r.outside.setWantsKeyboardFocus (true);
              return &r.outside;
          },
          1, 0 },
        { "a field with its own Escape", [&] { return &r.fieldWithOwnEscape; }, 0, 1 },
        { "a label's field",
          [&]() -> juce::Component*
          {
              // The field exists only while it is open, so it is opened here, when the round
              // starts, and not when the table is built.
              auto* labelField = openLabelField (r.window, r.label);
              EXPECT_NE (labelField, nullptr);
              return labelField;
          },
          0, 0 },
        { "a field outside the editor", [&] { return &r.besideEditor; }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        r.closes = r.ownEscapes = 0;
        // Drops the focus of the previous round, so that the row without a target really starts
        // with nothing focused.
        juce::Component::unfocusAllComponents();
        if (auto* target = c.focus())
            ASSERT_TRUE (focusIn (r.window, *target));
        // Calls posted by the focus change run before the key arrives.
        testsupport::deliverPostedCalls();

        peerinput::press (r.window, juce::KeyPress::escapeKey);
        testsupport::deliverPostedCalls();
        EXPECT_EQ (r.closes, c.closes);
        EXPECT_EQ (r.ownEscapes, c.ownEscapes);
        // Zero calls would also be counted if the key were simply lost, so the closed field is the
        // proof that the label received it.
        if (std::string (c.name) == "a label's field")
            EXPECT_EQ (r.label.getCurrentTextEditor(), nullptr) << "Escape no longer cancels the label's field";
    }

    // With nothing to close the field keeps the key, as before; other keys never reach the action.
    r.somethingOpen = false;
    // The one expected call comes from Escape, for which the action now returns false. Return, a
    // and b must add none, and the text "ab" shows that typed letters still reach the field.
    r.closes = 0;
    ASSERT_TRUE (focusIn (r.window, r.plainField));
    peerinput::press (r.window, juce::KeyPress::escapeKey);
    peerinput::press (r.window, juce::KeyPress::returnKey);
    peerinput::type (r.window, "ab");
    testsupport::deliverPostedCalls();
    EXPECT_EQ (r.closes, 1);
    EXPECT_EQ (r.plainField.getText(), "ab");
}
