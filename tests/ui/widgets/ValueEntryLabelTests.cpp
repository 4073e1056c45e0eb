#include "PeerInput.h"
#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/widgets/ValueEntryLabel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace
{
/** A button that counts the presses that reach it; whether a press gives it the keyboard focus is chosen. */
struct PressCounter : juce::TextButton
{
    explicit PressCounter (bool takesFocus) { setWantsKeyboardFocus (takesFocus); }
    void mouseDown (const juce::MouseEvent& event) override
    {
        juce::TextButton::mouseDown (event);
        ++presses;
    }
    int presses = 0;
};

/** Where the component lies in the desktop's order, front last; -1 when not on the desktop. */
int desktopOrder (const juce::Component& window)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i) == &window)
            return i;
    return -1;
}

/**
    Two plug-in editors' windows in one process, side by side (neither covers the other):

        A at (60, 80):   [ before ][ value ][ other ]     80 by 24 each at y 20, x 20 / 120 / 220
        B at (420, 80):  [ control ]                      80 by 24 at (20, 20)

    A press on "other" leaves the keyboard focus where it is; "before" (a Tab from it opens the value's field) and
    B's control take it.
*/
struct TwoEditors
{
    explicit TwoEditors (std::unique_ptr<juce::Label> valueLabel) : label (std::move (valueLabel))
    {
        label->setEditable (true, true, false);
        label->setText ("12", juce::dontSendNotification);
        label->onTextChange = [this] { ++commits; };

        a.setBounds (60, 80, 320, 64);
        b.setBounds (420, 80, 320, 64);
        for (auto* c : std::initializer_list<juce::Component*> { &before, label.get(), &other })
            a.addAndMakeVisible (c);
        b.addAndMakeVisible (control);
        before.setBounds (20, 20, 80, 24);
        label->setBounds (120, 20, 80, 24);
        other.setBounds (220, 20, 80, 24);
        control.setBounds (20, 20, 80, 24);
        for (auto* window : { &a, &b })
        {
            window->addToDesktop (0);
            window->setVisible (true);
        }
    }

    ~TwoEditors()
    {
        a.removeFromDesktop();
        b.removeFromDesktop();
    }

    juce::TextEditor* field() const { return label->getCurrentTextEditor(); }

    static constexpr juce::Point<float> valueCentre { 160.0f, 32.0f };
    static constexpr juce::Point<float> otherCentre { 260.0f, 32.0f };
    static constexpr juce::Point<float> controlCentre { 60.0f, 32.0f };

    juce::Component a, b;
    juce::TextButton before { "before" };
    std::unique_ptr<juce::Label> label;
    PressCounter other { false }, control { true };
    int commits = 0;
};

class ValueEntryLabelWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! uitest::prepareDesktopForWindows())
            GTEST_SKIP() << "needs an X display";
    }

    TwoEditors& open (std::unique_ptr<juce::Label> label)
    {
        editors.reset();
        editors = std::make_unique<TwoEditors> (std::move (label));
        return *editors;
    }

    /** A's value label with its field opened by a click, the field focused. */
    TwoEditors& openWithFieldOpen()
    {
        auto& e = open (std::make_unique<ValueEntryLabel>());
        peerinput::click (e.a, TwoEditors::valueCentre);
        EXPECT_TRUE (e.field() != nullptr && e.field()->hasKeyboardFocus (false))
            << "the click opened no focused field";
        return e;
    }

    std::unique_ptr<TwoEditors> editors;
};
} // namespace

TEST_F (ValueEntryLabelWindows, AnOpenFieldBlocksAndRaisesNoOtherWindowWhereAPlainLabelsDoes)
{
    enum class Opened
    {
        byClick,
        byTab,
        byAccessibilityPress
    };
    struct Case
    {
        const char* name;
        bool valueEntry;
        Opened opened;
        bool modal;
    };
    const Case cases[] {
        { "value entry label opened by a click", true, Opened::byClick, false },
        { "value entry label opened by Tab", true, Opened::byTab, false },
        { "value entry label opened by its accessibility press", true, Opened::byAccessibilityPress, false },
        { "plain label opened by a click", false, Opened::byClick, true },
        { "plain label opened by Tab", false, Opened::byTab, true },
        { "plain label opened by its accessibility press", false, Opened::byAccessibilityPress, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& e = open (c.valueEntry ? std::make_unique<ValueEntryLabel>() : std::make_unique<juce::Label>());
        switch (c.opened)
        {
            case Opened::byClick: peerinput::click (e.a, TwoEditors::valueCentre); break;
            case Opened::byTab:
                e.before.grabKeyboardFocus();
                ASSERT_TRUE (e.before.hasKeyboardFocus (false));
                peerinput::press (e.a, juce::KeyPress::tabKey);
                break;
            case Opened::byAccessibilityPress:
            {
                auto* handler = e.label->getAccessibilityHandler();
                ASSERT_NE (handler, nullptr);
                ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
                // The label leaves the modal state the framework enters after it, in a posted call.
                if (c.valueEntry)
                    testsupport::deliverPostedCalls();
                break;
            }
        }
        // Delivering the posted call also handles the window's events: another program on the shared display may
        // have taken the keyboard focus meanwhile, which commits the field and ends the case.
        if (c.opened == Opened::byAccessibilityPress && e.field() == nullptr)
            continue;
        ASSERT_NE (e.field(), nullptr);
        EXPECT_TRUE (e.field()->hasKeyboardFocus (false));

        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), c.modal ? e.label.get() : nullptr);
        EXPECT_EQ (e.control.isCurrentlyBlockedByAnotherModalComponent(), c.modal);

        // B brought to the front: a modal field would raise A over it again.
        e.b.toFront (false);
        EXPECT_EQ (desktopOrder (e.b) > desktopOrder (e.a), ! c.modal)
            << "A at " << desktopOrder (e.a) << ", B at " << desktopOrder (e.b);
    }
}

TEST_F (ValueEntryLabelWindows, APressInAnotherWindowReachesItsControlAndLeavesTheFieldToItsFocus)
{
    auto& e = openWithFieldOpen();
    ASSERT_NE (e.field(), nullptr);
    peerinput::type (e.a, "34");
    ASSERT_EQ (e.field()->getText(), "34");

    peerinput::click (e.b, TwoEditors::controlCentre);
    EXPECT_EQ (e.control.presses, 1);
    EXPECT_TRUE (e.control.hasKeyboardFocus (false));
    ASSERT_NE (e.field(), nullptr) << "the press in another window closed the field itself";
    EXPECT_EQ (e.field()->getText(), "34");
    EXPECT_EQ (e.commits, 0);

    // The field learns of its lost focus from a posted message, and commits as a label's field does.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return e.field() == nullptr; }, 2000));
    EXPECT_EQ (e.label->getText(), "34");
    EXPECT_EQ (e.commits, 1);
}

TEST_F (ValueEntryLabelWindows, APressElsewhereInItsWindowOrReturnCommitsOnce)
{
    struct Case
    {
        const char* name;
        bool byPress;
    };
    for (const auto& c : { Case { "a press on another control of its window", true }, Case { "Return", false } })
    {
        SCOPED_TRACE (c.name);
        auto& e = openWithFieldOpen();
        ASSERT_NE (e.field(), nullptr);
        peerinput::type (e.a, "56");

        peerinput::click (e.a, TwoEditors::valueCentre);
        ASSERT_NE (e.field(), nullptr) << "a press in the field itself closed it";

        if (c.byPress)
        {
            peerinput::click (e.a, TwoEditors::otherCentre);
            EXPECT_EQ (e.field(), nullptr) << "the press itself commits";
        }
        else
        {
            // The field passes Return on in a posted message.
            peerinput::press (e.a, juce::KeyPress::returnKey);
            testsupport::deliverPostedCalls();
        }

        EXPECT_EQ (e.field(), nullptr);
        EXPECT_EQ (e.label->getText(), "56");
        EXPECT_EQ (e.commits, 1);
        EXPECT_EQ (e.other.presses, c.byPress ? 1 : 0) << "the press that commits still reaches its control";

        // With the field closed, presses and keys commit nothing more.
        peerinput::click (e.a, TwoEditors::otherCentre);
        peerinput::press (e.a, juce::KeyPress::returnKey);
        testsupport::deliverPostedCalls();
        EXPECT_EQ (e.commits, 1);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

TEST_F (ValueEntryLabelWindows, DeletedWithItsFieldOpenItLeavesNoPressWatchBehind)
{
    auto& e = openWithFieldOpen();
    ASSERT_NE (e.field(), nullptr);
    e.label.reset();
    peerinput::click (e.a, TwoEditors::otherCentre);
    peerinput::click (e.b, TwoEditors::controlCentre);
    EXPECT_EQ (e.other.presses, 1);
    EXPECT_EQ (e.control.presses, 1);
}
