/*
 * Runs a card whose own paint is empty: the button keeps texts, layout, hover and expansion, and
 * updateSurface copies them to the child surface, which refits its texts and repaints. The
 * selected state is the exception, read from the owner while painting. Pointer enter and exit
 * start or stop a timer, whose callback checks the pointer position again and, in full layout,
 * decides from timestamps when to expand or collapse. Listeners on onPowerChanged and
 * onExpandedChanged are called after the new state is stored.
 */
#include "ui/editor/NavigationCardButton.h"

#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
constexpr int horizontalInset = 12;
constexpr int verticalInset = 7;
constexpr int titleRowHeight = 20;
constexpr int descriptionGap = 3;
constexpr int switchRightMargin = 8;
constexpr float switchSymbolInset = 6.0f;
constexpr float titleFontHeight = 14.0f;
constexpr float tileTitleFontHeight = 12.0f;
constexpr float minimumTitleFontHeight = 8.0f;
constexpr float descriptionFontHeight = 12.0f;
constexpr float minimumDescriptionFontHeight = 8.0f;
} // namespace

//==============================================================================
NavigationCardButton::CardSurface::CardSurface (NavigationCardButton& ownerCard)
    : RoundedPanelBase (15.0f), owner (ownerCard)
{
    setOutlineThickness (1.4f);
    setGlassEnabled (true);
    setGradientAlphas (0.8f, 0.3f);
    setFillTransparent (false);
    setSurfaceCached (true); // the surface only changes with the size and the theme; hover repaints it often
    setInterceptsMouseClicks (false, false);
}

void NavigationCardButton::CardSurface::paintSelectedBackground (juce::Graphics& g, juce::Rectangle<float> r,
                                                                 float radius)
{
    const auto accent = ThemeColours::accentPrimary;
    g.setColour (accent.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (r, radius);

    // Above the centre the gradient holds its transparent first colour, so this glow shows only in
    // the lower half and grows to 0x8c, 140 of 255, at the bottom edge.
    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0), r.getCentre(),
                                             accent.withAlpha ((juce::uint8) 0x8c), { r.getCentreX(), r.getBottom() },
                                             false));
    g.fillRoundedRectangle (r, radius);

    const auto barHeight = juce::jmin (r.getHeight(), 2.6f);
    g.setColour (ThemeColours::accentHighlight.withAlpha ((juce::uint8) 0xd9));
    // The left edge repeats the 1.6 inset that paintContent gives r, so both must change together.
    // The width loses twice 0.35 of the radius, which centres the bar: a radius of 13.4 leaves
    // 4.69 free on each side.
    g.fillRoundedRectangle (1.6f + 0.35f * radius, r.getBottom() - barHeight,
                            juce::jmax (r.getWidth() - 0.7f * radius, 0.0f), barHeight, 1.3f);
}

void NavigationCardButton::CardSurface::paintContent (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> r (1.6f, 1.6f, juce::jmax (w - 3.2f, 0.0f), juce::jmax (h - 3.2f, 0.0f));
    // 13.4 is the 15 passed to the base less the 1.6 inset. Half the shorter side caps it on small
    // cards: a height of 20 gives r a height of 16.8 and a radius of 8.4.
    const auto radius = juce::jmin (juce::jmin (r.getWidth(), r.getHeight()) * 0.5f, 13.4f);
    const bool selected = owner.getToggleState();

    if (selected)
        paintSelectedBackground (g, r, radius);

    if (hovered)
    {
        const auto alpha = (juce::uint8) (selected ? 15 : 31);
        g.setGradientFill (juce::ColourGradient (ThemeColours::accentPrimary.withAlpha (alpha), 1.6f, 1.6f,
                                                 ThemeColours::accentSecondary.withAlpha (alpha), r.getWidth() + 1.6f,
                                                 r.getHeight() + 1.6f, false));
        g.fillRoundedRectangle (r, radius);
    }

    g.setColour (ThemeColours::primaryText);
    if (layoutMode == LayoutMode::tile)
    {
        drawTextFit (g, titleFit, getTitleFont(), titleBox, juce::Justification::centred);
        return;
    }

    drawTextFit (g, titleFit, getTitleFont(), titleBox, juce::Justification::centredLeft);
    if (! descriptionShown)
        return;

    g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 158));
    drawTextFit (g, descriptionFit, getDescriptionFont(), descriptionBox, juce::Justification::topLeft);
}

juce::Font NavigationCardButton::CardSurface::getTitleFont() const
{
    return makeFont (layoutMode == LayoutMode::tile ? tileTitleFontHeight : titleFontHeight, true);
}

juce::Font NavigationCardButton::CardSurface::getDescriptionFont() { return makeFont (descriptionFontHeight); }

void NavigationCardButton::CardSurface::fitTexts()
{
    const auto width = getWidth(), height = getHeight();
    // Cleared first so that the early returns below leave no description from an earlier size,
    // text or mode.
    descriptionShown = false;
    descriptionFit = {};
    descriptionBox = {};

    if (layoutMode == LayoutMode::tile)
    {
        auto area =
            juce::Rectangle<float> (4.0f, 3.5f, (float) juce::jmax (width - 8, 0), (float) juce::jmax (height - 7, 0));
        // Switch and icon share one spot at the top of a tile, so room is taken once for either.
        // At a height of 62 the area of 55 keeps 28 and starts at 30.5.
        if (switchVisible || hasIcon)
            area = area.withTrimmedTop (juce::jmin (area.getHeight(), 27.0f));
        titleBox = area;
        titleFit = fitText (displayTitle, getTitleFont(), titleBox, minimumTitleFontHeight, tileTitleFontHeight,
                            { 0.5f, tileTitleFontHeight, 0 });
        return;
    }

    // The switch starts 32 from the right edge, and taking 31 off the width ends the title 11
    // before it: at width 200 the title box ends at 157 and the switch starts at 168.
    const auto titleWidth = juce::jmax (juce::jmax (width - 2 * horizontalInset, 0) - (switchVisible ? 31 : 0), 0);
    const auto titleHeight = juce::jmin (juce::jmax (height - 2 * verticalInset, 0), titleRowHeight);
    titleBox = juce::Rectangle<int> (horizontalInset, verticalInset, titleWidth, titleHeight).toFloat();
    titleFit = fitText (displayTitle, getTitleFont(), titleBox, minimumTitleFontHeight, titleFontHeight, { 0.5f });

    if (layoutMode != LayoutMode::full || description.isEmpty())
        return;

    // What the title row leaves: 62 - 14 - 20 - 3 = 25 at the default collapsed height, 59 at the
    // expanded one.
    const auto descriptionHeight = juce::jmax (height - 2 * verticalInset, 0) - titleHeight - descriptionGap;
    if (descriptionHeight <= 4)
        return;

    descriptionBox = juce::Rectangle<int> (horizontalInset, verticalInset + titleHeight + descriptionGap,
                                           juce::jmax (width - 2 * horizontalInset, 0), descriptionHeight)
                         .toFloat();
    descriptionFit = fitText (description, getDescriptionFont(), descriptionBox, minimumDescriptionFontHeight,
                              descriptionFontHeight, { 0.5f, descriptionFontHeight, 0 });
    descriptionShown = descriptionFit.fits;
}

//==============================================================================
NavigationCardButton::NavigationCardButton (const juce::String& name) : juce::Button (name)
{
    setClickingTogglesState (true);
    setOpaque (false);

    surface = std::make_unique<CardSurface> (*this);
    addAndMakeVisible (*surface);

    powerSwitch = std::make_unique<ToggleIconButtonComponent>();
    powerSwitch->setButtonStyle (1);
    powerSwitch->setIconPadding (switchSymbolInset);
    powerSwitch->setClickingTogglesState (true);
    powerSwitch->onClick = [this]
    {
        if (onPowerChanged)
            onPowerChanged (powerSwitch->getToggleState());
        updateSurface();
    };
    addAndMakeVisible (*powerSwitch);
}

NavigationCardButton::~NavigationCardButton()
{
    // Neither the timer nor the switch may call back into the card once its members start to go;
    // the onClick lambda holds a plain this.
    stopTimer();
    powerSwitch->onClick = nullptr;
}

juce::String NavigationCardButton::getDisplayTitle() const { return surface->displayTitle; }

void NavigationCardButton::setCardTexts (const juce::String& newTitle, const juce::String& newDescription,
                                         const juce::String& newEyebrow, const juce::String& newStatus)
{
    title = newTitle;
    description = newDescription;
    eyebrow = newEyebrow;
    status = newStatus;
    setButtonText (title);
    // The tooltip keeps the description readable when fitTexts leaves it out.
    setTooltip (description);
    updateSurface();
}

void NavigationCardButton::setPowerSwitchVisible (bool visible)
{
    switchVisible = visible;
    updatePowerSwitchVisibility();
    resized();
    setTooltip (description);
    updateSurface();
}

void NavigationCardButton::setPowerSwitchState (bool on, bool notify)
{
    if (powerSwitch == nullptr || powerSwitch->getToggleState() == on)
        return;

    // Set silently so that the switch's onClick does not report the change as well. A listener
    // that sets the same state again returns at the check above, so this cannot recurse.
    powerSwitch->setToggleState (on, juce::dontSendNotification);
    if (notify && onPowerChanged)
        onPowerChanged (on);
    updateSurface();
}

void NavigationCardButton::updatePowerSwitchVisibility()
{
    if (powerSwitch == nullptr)
        return;
    powerSwitch->setVisible (switchVisible);
    if (switchVisible)
        powerSwitch->setBounds (getPowerSwitchBounds());
}

// Empty while the switch is hidden. A tile centres it, from x 28 to 53 at width 80; the other
// layouts put it at the right, from 168 to 193 at width 200.
juce::Rectangle<int> NavigationCardButton::getPowerSwitchBounds() const
{
    if (! switchVisible)
        return {};
    if (layoutMode == LayoutMode::tile)
        return { getWidth() / 2 - 12, 7, switchSize, switchSize };
    return { getWidth() - (switchSize + switchRightMargin - 1), 5, switchSize, switchSize };
}

// Call this after changing iconPath, a plain public field that nothing watches. The text goes into
// the d attribute as it stands, so it must be path data only. An empty path hides the icon but
// keeps the component for reuse.
void NavigationCardButton::updateIcon()
{
    if (iconPath.isEmpty())
    {
        hasIcon = false;
        if (icon != nullptr)
            icon->setVisible (false);
        updateSurface();
        return;
    }

    if (icon == nullptr)
    {
        icon = std::make_unique<ToggleIconButtonComponent>();
        icon->setButtonStyle (6);
        icon->setClickingTogglesState (false);
        icon->setInterceptsMouseClicks (false, false);
        icon->setIconPadding (switchSymbolInset);
        addChildComponent (*icon);
    }

    const auto svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
                     "<path d=\"M0 0h24v24H0z\" fill=\"none\"/><path fill=\"white\" d=\"" +
                     iconPath + "\"/></svg>";
    if (icon->getIconSvg() != svg)
        icon->setIconSvg (svg);
    icon->setVisible (true);
    // Set before resized, whose updateSurface moves a tile's title below the icon.
    hasIcon = true;
    resized();
    updateSurface();
}

void NavigationCardButton::setLayoutMode (LayoutMode mode)
{
    if (mode == layoutMode)
        return;

    layoutMode = mode;
    if (mode == LayoutMode::full)
    {
        expandOnHover = true;
    }
    else
    {
        // Only the full layout expands on hover, so an open card collapses here at once, without
        // the delay. With expandOnHover already off, getPreferredHeight gives the listener
        // collapsedHeight.
        expandOnHover = false;
        collapsePending = false;
        if (expanded)
        {
            expanded = false;
            updateSurface();
            if (onExpandedChanged)
                onExpandedChanged (false);
        }
    }

    // hoverStartMs is kept, so a pointer that has rested on a tile for 2000 ms expands the card at
    // the first tick after a change to full.
    if (hovered)
        startTimer (hoverPollMs);
    else
        stopTimer();

    powerSwitch->setIconPadding (switchSymbolInset);
    powerSwitch->repaint();
    updatePowerSwitchVisibility();
    updateIcon();
    setTooltip (description);
    resized();
    updateSurface();
}

void NavigationCardButton::updateSurface()
{
    if (surface == nullptr)
        return;

    auto& s = *surface;
    // Compared before s.title is overwritten below; hover updates can thus reuse the capitalised
    // title.
    if (s.title != title || s.displayTitle.isEmpty())
        s.displayTitle = toUpperCaseCaption (title);
    s.title = title;
    s.description = description;
    s.switchVisible = switchVisible;
    s.hovered = hovered;
    s.hasIcon = hasIcon;
    s.layoutMode = layoutMode;
    s.fitTexts();
    s.repaint();
}

void NavigationCardButton::setExpanded (bool shouldExpand)
{
    if (expanded == shouldExpand)
        return;
    // Stored before the listener is called, so in full layout getPreferredHeight already answers
    // with the new height, by default 96 instead of 62.
    expanded = shouldExpand;
    updateSurface();
    if (onExpandedChanged)
        onExpandedChanged (expanded);
}

bool NavigationCardButton::isMouseOverCard() const
{
    juce::Point<float> position;
    if (pointerSource)
    {
        position = pointerSource();
    }
    else
    {
        position = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
        if (scale != 1.0f)
            position /= scale;
    }
    return getScreenBounds().toFloat().contains (position);
}

bool NavigationCardButton::updateHovered (bool nowHovered)
{
    // Polling calls this on every tick; an unchanged state returns here and spares the refit and
    // repaint.
    if (nowHovered == hovered)
        return false;
    hovered = nowHovered;
    updatePowerSwitchVisibility();
    updateSurface();
    return true;
}

void NavigationCardButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    handlePointerEnter();
}

void NavigationCardButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    handlePointerExit();
}

void NavigationCardButton::handlePointerEnter()
{
    updateHovered (true);
    // Restarted at every enter, also when the pointer comes back from the switch, so the expansion
    // delay counts anew.
    hoverStartMs = now();
    hoverEndMs = 0;
    startTimer (hoverPollMs);

    // Starting a running timer replaces its interval, so here the 33 ms poll gives way to the 560
    // ms delay. A card already expanded needs no timer until the exit event.
    if (expandOnHover)
    {
        collapsePending = false;
        if (expanded)
            stopTimer();
        else
            startTimer (expandDelayMs);
    }
}

void NavigationCardButton::handlePointerExit()
{
    updateHovered (isMouseOverCard());
    if (! hovered)
        hoverEndMs = now();
    startTimer (hoverPollMs);

    if (expandOnHover)
    {
        if (expanded)
        {
            // Provisional: if the pointer is still over the card, on the switch for example, the
            // next tick clears this again.
            collapsePending = true;
            startTimer (collapseDelayMs);
        }
        else
        {
            stopTimer();
        }
    }
}

void NavigationCardButton::timerCallback()
{
    updateHovered (isMouseOverCard());

    if (! expandOnHover)
    {
        if (! hovered)
            stopTimer();
        return;
    }

    if (hovered)
    {
        collapsePending = false;
        hoverEndMs = 0;
        // Unsigned subtraction stays right when the counter wraps: from 4294967000 to 264 is 560
        // ms, just enough to expand.
        if (! expanded && now() - hoverStartMs >= (juce::uint32) expandDelayMs)
            setExpanded (true);
        return;
    }

    if (expanded)
    {
        // Reached when a tick rather than the exit event notices that the pointer has gone; the
        // wait then starts now.
        if (! collapsePending)
        {
            collapsePending = true;
            hoverEndMs = now();
        }
        // With the pointer gone at 1000, a tick at 1140 leaves the card open until the next one,
        // while a tick at 1150 collapses it.
        if (now() - hoverEndMs >= (juce::uint32) collapseDelayMs)
        {
            collapsePending = false;
            setExpanded (false);
            stopTimer();
        }
        return;
    }

    collapsePending = false;
    stopTimer();
}

void NavigationCardButton::resized()
{
    // Sized before updateSurface runs below, because fitTexts reads the surface's own width and
    // height.
    if (surface != nullptr)
        surface->setBounds (getLocalBounds());
    if (icon != nullptr)
        icon->setBounds (getWidth() / 2 - 12, 7, 25, 25);
    if (powerSwitch != nullptr)
        powerSwitch->setBounds (getPowerSwitchBounds());
    updateSurface();
}

void NavigationCardButton::refreshTheme()
{
    surface->refreshTheme();
    powerSwitch->refreshTheme();
    if (icon != nullptr)
        icon->refreshTheme();
    repaint();
}
