/*
 * Turns the enter, move, exit and press events of one watched component tree into a tooltip
 * window. An enter or move looks up the text through the parents, keeps it with its component as
 * pending and starts a rest timer; when that fires, showTooltip measures the text, breaks it where
 * words alone do not fit, places the window and starts a second timer that checks the watched
 * window. hideTooltip ends both timers and clears this shared state, whatever the reason for
 * hiding. Components are held by weak references, so one may be deleted during a rest. Stop
 * watching one tree before starting on another.
 */
#include "ui/widgets/EventDrivenTooltip.h"

#include "platform/NativeWindowState.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/LabelFit.h"

#include <limits>
#include <utility>

namespace
{
// Added to the measured text in both directions. Drawing insets the text by only 8 px a side, so 8
// px stay spare for rounding.
constexpr int padding = 24;
constexpr int minWidth = 100;
// Equals wrapWidth plus padding (376 + 24), so a full line still fits; change the three together.
constexpr int maxWidth = 400;
constexpr int minHeight = 30;
constexpr int gap = 5;
constexpr float cornerRadius = 6.0f;

juce::Colour bodyColour() { return ThemeColours::fixedBlackA82; }

juce::Font tooltipFont() { return makeFont (EventDrivenTooltip::fontHeight); }

// The height limit is merely huge, so that no line is dropped for lack of room; only the width
// limit shapes the result.
juce::TextLayout layOutText (const juce::String& text, float widthLimit)
{
    juce::AttributedString attributed;
    attributed.append (text, tooltipFont(),
                       EventDrivenTooltip::chooseTextColour (bodyColour(), ThemeColours::textOnTheme));
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (attributed, widthLimit, 1.0e7f);
    return layout;
}

// The 0.01 absorbs float rounding: a line measured at 376.005 still counts as fitting and does not
// send the text through breakIntoLines.
bool linesFitWrapWidth (const juce::TextLayout& layout)
{
    for (int i = 0; i < layout.getNumLines(); ++i)
        if (layout.getLine (i).getLineBoundsX().getLength() > (float) EventDrivenTooltip::wrapWidth + 0.01f)
            return false;
    return true;
}

/** Marks drawn on the character before them, and the joiner that binds two characters into one. */
bool joinsThePrevious (juce::juce_wchar c)
{
    // 0x200d is tested here and again as the previous character in splitBetweenCharacters, so
    // there is no break on either side of it.
    return (c >= 0x0300 && c <= 0x036f) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05c7) ||
           (c >= 0x064b && c <= 0x065f) || c == 0x0e31 || (c >= 0x0e34 && c <= 0x0e3a) ||
           (c >= 0x0e47 && c <= 0x0e4e) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff) ||
           c == 0x200c || c == 0x200d || (c >= 0x20d0 && c <= 0x20ff) || c == 0x3099 || c == 0x309a ||
           (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xfe20 && c <= 0xfe2f);
}

/** A line with no allowed break, cut between characters (never before a mark or after a joiner) into parts
    that each fit the width. */
juce::StringArray splitBetweenCharacters (const juce::String& line, const juce::Font& font, float width)
{
    // Greedy: a part grows until the next character would pass the width. With characters 14 px
    // wide and a width of 376, 26 of them (364) make a part and the 27th (378) starts the next.
    juce::StringArray parts;
    juce::String part;
    juce::juce_wchar previous = 0;
    for (auto p = line.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto longer = part + juce::String::charToString (c);
        // A part takes its first character even if that alone is too wide, so no empty part
        // arises. A mark that passes the width stays with its character, and the cut waits for the
        // next allowed place.
        const auto mayBreak = part.isNotEmpty() && ! joinsThePrevious (c) && previous != 0x200d;
        if (mayBreak && font.getStringWidthFloat (longer) > width)
        {
            parts.add (part);
            part = juce::String::charToString (c);
        }
        else
        {
            part = longer;
        }
        previous = c;
    }
    if (part.isNotEmpty())
        parts.add (part);
    return parts;
}
} // namespace

std::unique_ptr<EventDrivenTooltip> makeEventDrivenTooltip() { return std::make_unique<EventDrivenTooltip>(); }

EventDrivenTooltip::EventDrivenTooltip()
    : isWindowOnScreen (
          [] (juce::Component& component)
          {
              auto* peer = component.getPeer();
              // A component without a peer has no native window and counts as off screen, which
              // hides the tooltip.
              return peer != nullptr && platform::isNativeWindowOnScreen (peer->getNativeHandle());
          })
{
    // The tooltip must not take the pointer from the component below it: the exit there would hide
    // it again.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlwaysOnTop (true);
}

EventDrivenTooltip::~EventDrivenTooltip()
{
    // The weak reference is null if the tree was deleted first, and then there is no listener left
    // to remove. The hide below also covers a tooltip shown without any watched tree.
    if (watched != nullptr)
        stopWatching (watched.get());
    hideTooltip();
}

void EventDrivenTooltip::startWatching (juce::Component* component)
{
    if (component == nullptr)
        return;
    watched = component;
    component->addMouseListener (&listener, true);
}

void EventDrivenTooltip::stopWatching (juce::Component* component)
{
    if (component != nullptr)
        component->removeMouseListener (&listener);
    watched = nullptr;
    hideTooltip();
}

void EventDrivenTooltip::hideTooltip()
{
    if (shown)
    {
        setVisible (false);
        removeFromDesktop();
        shown = false;
    }
    windowCheck.stopTimer();
    // Also when nothing is shown yet: a pending rest ends here.
    stopTimer();
    pendingText.clear();
    shownText.clear();
    // With the last entered component forgotten too, entering the same component again starts a
    // new rest instead of being ignored as a repeat.
    target = nullptr;
    lastEntered = nullptr;
}

juce::String EventDrivenTooltip::getTooltipTextFor (juce::Component* component)
{
    // An empty text does not end the climb, so a child cannot silence its parent's tooltip by
    // returning "". The climb may also go above the watched component.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            if (auto text = client->getTooltip(); text.isNotEmpty())
                return text;
    return {};
}

juce::Colour EventDrivenTooltip::chooseTextColour (juce::Colour body, juce::Colour themeText)
{
    const auto bodyBrightness = body.getBrightness();
    const auto plain = bodyBrightness < 0.5f ? juce::Colour (0xffffffffu) : juce::Colour (0xff000000u);
    // Brightness is the largest of the three colour channels, so a pure red counts as fully
    // bright. On a body of brightness 0.25, white is 0.75 away; a theme text of 0.75 is only 0.5
    // away and gives way to white with the theme's alpha. A tie keeps the theme text.
    if (std::abs (themeText.getBrightness() - bodyBrightness) >= std::abs (plain.getBrightness() - bodyBrightness))
        return themeText;
    return plain.withAlpha (themeText.getAlpha());
}

void EventDrivenTooltip::showTooltip (const juce::String& text, juce::Component* component)
{
    if (text.isEmpty() || component == nullptr)
        return;

    pendingText = text;
    target = component;

    // The framework breaks lines only at spaces: a Japanese sentence would measure as one line and be cut to
    // it. Such a text gets its lines here, which the layout and the drawing then keep as they are.
    shownText = text;
    auto layout = layOutText (text, (float) wrapWidth);
    if (! linesFitWrapWidth (layout))
    {
        shownText = breakIntoLines (text);
        layout = layOutText (shownText, std::numeric_limits<float>::max());
    }

    juce::Range<float> xs, ys;
    for (int i = 0; i < layout.getNumLines(); ++i)
    {
        const auto& line = layout.getLine (i);
        const auto lineXs = line.getLineBoundsX();
        const auto lineYs = line.getLineBoundsY();
        // The first line seeds the ranges; a union with the default range 0..0 would stretch them
        // to the origin.
        xs = i == 0 ? lineXs : xs.getUnionWith (lineXs);
        ys = i == 0 ? lineYs : ys.getUnionWith (lineYs);
    }

    // The cast drops the fraction, which the spare padding makes up for: 150.7 px of text gives
    // 150 + 24 = 174, and the drawing box of 174 - 16 = 158 still holds it.
    const auto width = juce::jlimit (minWidth, maxWidth, (int) xs.getLength() + padding);
    const auto height = juce::jmax ((int) ys.getLength() + padding, minHeight);
    setSize (width, height);

    const auto s = component->getScreenBounds();
    // Centred on the component: at x 200 and 50 wide, a tooltip of 174 starts at 200 - 62 = 138.
    auto x = s.getX() + (s.getWidth() - width) / 2;
    auto y = s.getBottom() + gap;

    if (watched != nullptr)
    {
        const auto r = watched->getTopLevelComponent()->getScreenBounds();
        if (r.getWidth() > 0 && r.getHeight() > 0)
        {
            // A side that sticks out is pulled in to 5 px from the window's edge: with the right
            // edge at 1000, a 174 px tooltip at 900 moves to 821.
            if (x < r.getX())
                x = r.getX() + gap;
            else if (x + width > r.getRight())
                x = r.getRight() - width - gap;

            // Without room below, the tooltip goes above the component; if that passes the
            // window's top, it is held just under the top edge, where it may cover the component.
            if (y + height > r.getBottom())
            {
                y = s.getY() - height - gap;
                if (y < r.getY())
                    y = r.getY() + gap;
            }
            else if (y < r.getY())
            {
                y = r.getY() + gap;
            }
        }
    }

    // On the desktop first, because the bounds that follow are screen coordinates.
    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);
    setBounds (x, y, width, height);
    setVisible (true);
    shown = true;
    windowCheck.startTimer (windowCheckIntervalMs);
}

void EventDrivenTooltip::setWindowOnScreenCheck (std::function<bool (juce::Component&)> check)
{
    isWindowOnScreen = std::move (check);
}

void EventDrivenTooltip::checkWatchedWindow()
{
    if (! shown)
    {
        windowCheck.stopTimer();
        return;
    }
    auto* window = watched != nullptr ? watched->getTopLevelComponent() : nullptr;
    // A deleted watched component gives a null window and hides as well. With an empty check
    // function, only isShowing decides.
    if (window == nullptr || ! window->isShowing() || (isWindowOnScreen && ! isWindowOnScreen (*window)))
        hideTooltip();
}

void EventDrivenTooltip::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (ThemeColours::bg000000V2.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle (2.0f, 2.0f, w, h, cornerRadius);
    g.setColour (bodyColour());
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius);
    g.setColour (ThemeColours::accentPrimaryV11);
    // Inset by half a pixel so that the 1 px stroke lies wholly inside the component instead of
    // being half clipped.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), cornerRadius, 1.0f);

    g.setColour (chooseTextColour (bodyColour(), ThemeColours::textOnTheme));
    arrangeShownText().draw (g);
}

juce::GlyphArrangement EventDrivenTooltip::arrangeShownText() const
{
    // What Graphics::drawFittedText lays out; a text with line breaks keeps its lines there.
    juce::GlyphArrangement glyphs;
    // The line limit follows from the height: 58 px leaves 42, which is three lines of 14. The
    // scale of 1 keeps glyphs from being squeezed to fit.
    glyphs.addFittedText (tooltipFont(), shownText, 8.0f, 8.0f, (float) juce::jmax (getWidth() - 16, 0),
                          (float) juce::jmax (getHeight() - 16, 0), juce::Justification::centredLeft,
                          (getHeight() - 16) / (int) fontHeight, 1.0f);
    return glyphs;
}

juce::String EventDrivenTooltip::breakIntoLines (const juce::String& text)
{
    const auto font = tooltipFont();
    juce::StringArray lines;
    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        // A blank paragraph is added by hand so that empty lines in the text keep their place.
        if (paragraph.trim().isEmpty())
        {
            lines.add ({});
            continue;
        }
        for (const auto& line : wrapTextLines (paragraph, font, (float) wrapWidth))
        {
            // What is still too wide after wrapTextLines had no break it could use, so it is cut
            // between characters.
            if (font.getStringWidthFloat (line) > (float) wrapWidth)
                lines.addArray (splitBetweenCharacters (line, font, (float) wrapWidth));
            else
                lines.add (line);
        }
    }
    return lines.joinIntoString ("\n");
}

void EventDrivenTooltip::mouseDown (const juce::MouseEvent&) { hideTooltip(); }

void EventDrivenTooltip::timerCallback()
{
    // Makes the repeating timer fire once per rest. The target may have been deleted meanwhile,
    // hence the null test.
    stopTimer();
    if (pendingText.isEmpty() || target == nullptr)
        return;
    showTooltip (pendingText, target.get());
}

void EventDrivenTooltip::handleEnter (juce::Component* component)
{
    // A repeated enter on the same component must not start the delay again.
    if (component == nullptr || component == lastEntered.get())
        return;

    lastEntered = component;
    const auto text = getTooltipTextFor (component);
    if (text.isEmpty())
    {
        hideTooltip();
        return;
    }

    // A tooltip already shown keeps its text and place until the timer fires.
    pendingText = text;
    target = component;
    startTimer (delay);
}

void EventDrivenTooltip::handleMove (juce::Component* component, bool moved)
{
    if (component == nullptr)
        return;

    if (! moved)
    {
        // No movement starts no rest, but the rest under way on this component takes the text it gives now: a
        // component that learns the pointer's place from moves tells its part's text only after the enter.
        if (component != target.get())
            return;
        if (const auto text = getTooltipTextFor (component); text.isNotEmpty() && text != pendingText)
        {
            pendingText = text;
            if (shown)
                showTooltip (text, component);
        }
        return;
    }

    const auto text = getTooltipTextFor (component);
    if (text.isEmpty())
    {
        hideTooltip();
        return;
    }
    // Moving on within a component whose text is unchanged leaves the timer running, so the delay
    // counts from the enter or the last change of text, not from the last movement.
    if (text == pendingText && component == target.get())
        return;

    pendingText = text;
    target = component;
    lastEntered = component;
    // A visible tooltip changes at once; otherwise the new text has to wait out a full delay.
    if (shown)
        showTooltip (text, component);
    else
        startTimer (delay);
}

void EventDrivenTooltip::TooltipMouseListener::mouseMove (const juce::MouseEvent& event)
{
    // A move to where the pointer already was repeats its place after components moved under it (a drawer that a
    // click opened, sliding), or comes with the enter there: no movement, so no new rest.
    const auto moved = std::exchange (lastPosition, event.getScreenPosition()) != event.getScreenPosition();
    tooltip.handleMove (event.eventComponent, moved);
}

void EventDrivenTooltip::TooltipMouseListener::mouseEnter (const juce::MouseEvent& event)
{
    // Stored before handling, so that the move sent along with this enter compares equal and
    // counts as no movement.
    lastPosition = event.getScreenPosition();
    tooltip.handleEnter (event.eventComponent);
}

void EventDrivenTooltip::TooltipMouseListener::mouseExit (const juce::MouseEvent& event)
{
    lastPosition = event.getScreenPosition();
    tooltip.hideTooltip();
}

void EventDrivenTooltip::TooltipMouseListener::mouseDown (const juce::MouseEvent& event)
{
    lastPosition = event.getScreenPosition();
    tooltip.hideTooltip();
}
