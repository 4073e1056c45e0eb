#include "ui/widgets/TypingFocusKeeper.h"

TypingFocusKeeper::TypingFocusKeeper (juce::Component& componentToWatch) : watched (componentToWatch)
{
    watched.addMouseListener (this, true);
}

TypingFocusKeeper::~TypingFocusKeeper()
{
    watched.removeMouseListener (this);
    cancelPendingUpdate();
}

void TypingFocusKeeper::noteFocusAfterClick()
{
    auto* text = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    if (text == nullptr || text->isReadOnly() || ! watched.isParentOf (text))
    {
        endWatch();
        return;
    }
    field = text;
    checksLeft = watchMs / checkIntervalMs;
    // The first check runs once the events already waiting (the window's focus among them) are handled.
    triggerAsyncUpdate();
    startTimer (checkIntervalMs);
}

bool TypingFocusKeeper::check()
{
    auto* text = field.get();
    if (text == nullptr || ! text->isShowing())
    {
        endWatch();
        return false;
    }

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == text)
        return false;

    // The hand-back gives the focus to the peer's last focused component; anything else is the user's doing.
    auto* peer = text->getPeer();
    if (peer == nullptr || focused == nullptr || focused != peer->getLastFocusedSubcomponent())
    {
        endWatch();
        return false;
    }

    text->grabKeyboardFocus();
    return text->hasKeyboardFocus (false);
}

void TypingFocusKeeper::timerCallback()
{
    if (--checksLeft <= 0)
    {
        check();
        endWatch();
        return;
    }
    check();
}

void TypingFocusKeeper::endWatch()
{
    stopTimer();
    field = nullptr;
    checksLeft = 0;
}
