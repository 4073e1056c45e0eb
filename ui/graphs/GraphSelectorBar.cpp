/*
 * Arranges buttons it does not own into centred rows and draws the card behind them.
 * computeRowLayout turns a width into a number of rows, and both getPreferredHeight and resized go
 * by it, so the height asked for matches the rows laid out. resized shares the buttons out,
 * layoutRow places one row, and applyButtonText then picks the full or short caption from the
 * width just given. Changes to the buttons, the texts or the collapsed state end in resized, which
 * has the last word on which children show.
 */
#include "ui/graphs/GraphSelectorBar.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWToggle.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const chevronDownSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" "
                                   "viewBox=\"0 0 24 24\"><path fill=\"none\" d=\"M0 0h24v24H0z\"/>"
                                   "<path d=\"M16.59 8.59L12 13.17 7.41 8.59 6 10l6 6 6-6z\"/></svg>";
const char* const chevronUpSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" "
                                 "viewBox=\"0 0 24 24\"><path fill=\"none\" d=\"M0 0h24v24H0z\"/>"
                                 "<path d=\"M12 8l-6 6 1.41 1.41L12 10.83l4.59 4.58L18 14z\"/></svg>";

constexpr int toggleSize = 24;
constexpr int toggleRoom = 32; // the toggle and its gap

/** The largest count from 1 to n whose buttons of the smallest width fit the room (at least 1). */
int buttonsPerRow (int room, int n)
{
    // A row of p buttons needs 62 * p - 8 pixels, since no gap follows the last one: a room of 240
    // takes 4 buttons, 239 only 3. Starting from 1 keeps the result usable as a divisor even when
    // the room is 0.
    int perRow = 1;
    for (int p = 1; p <= n; ++p)
        if ((GraphSelectorBar::minButtonWidth + GraphSelectorBar::buttonGap) * p - GraphSelectorBar::buttonGap <= room)
            perRow = p;
    return perRow;
}

juce::Colour scaledAlpha (juce::Colour colour, float factor)
{
    // The cap keeps a factor above 1 from wrapping round in the 8-bit alpha. An alpha of 200 at
    // 0.48 gives 96.
    return colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) colour.getAlpha() * factor)));
}
} // namespace

void setGraphButtonCaption (juce::Button& button, const juce::String& text)
{
    if (auto* pill = dynamic_cast<HorizontalButton*> (&button))
        pill->setStateTexts (text, text);
    else if (auto* switched = dynamic_cast<HorizontalButtonWToggle*> (&button))
        switched->setStateTexts (text, text);
    else
        button.setButtonText (text);
}

GraphSelectorBar::GraphSelectorBar() : RoundedPanelBase (15.0f)
{
    // paintContent draws its own gradient and outline, so those of the base panel are turned off.
    setFillTransparent (true);
    setOutlineThickness (0.0f);

    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setFont (makeFont (12.5f, true));
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addChildComponent (titleLabel);

    collapseToggle.setButtonStyle (6);
    collapseToggle.setIconPadding (5.0f);
    collapseToggle.setClickingTogglesState (false);
    // The callback is copied before the call, so a handler may replace or clear onCollapsedChanged
    // while it runs. It is called last, when the bar is already laid out in its new state.
    collapseToggle.onClick = [this]
    {
        collapsed = ! collapsed;
        updateIcon();
        resized();
        repaint();
        if (auto callback = onCollapsedChanged)
            callback (collapsed);
    };
    addChildComponent (collapseToggle);
    updateIcon();

    LocaleManager::getInstance().addListener (this);
    titleLabel.setText (LocaleManager::getInstance().translate ("graphselectorbar_title"), juce::dontSendNotification);
}

GraphSelectorBar::~GraphSelectorBar()
{
    LocaleManager::getInstance().removeListener (this);
    collapseToggle.onClick = nullptr;
    onCollapsedChanged = nullptr;
}

void GraphSelectorBar::updateIcon() { collapseToggle.setIconSvg (collapsed ? chevronDownSvg : chevronUpSvg); }

void GraphSelectorBar::setButtons (const std::vector<juce::Button*>& newButtons)
{
    // The pointers must not be null, as resized follows each of them. Adding shows every button at
    // first; the layout below then hides those that a collapsed bar leaves out.
    buttons = newButtons;
    for (auto* button : buttons)
        addAndMakeVisible (button);
    resized();
}

void GraphSelectorBar::setButtonTexts (juce::Button* button, const juce::String& fullText,
                                       const juce::String& shortText)
{
    // There is one record per button, so a second call overwrites the first. This may run before
    // or after setButtons, because a record waits until its button is laid out.
    auto record = std::find_if (buttonTexts.begin(), buttonTexts.end(),
                                [button] (const TextRecord& r) { return r.button == button; });
    if (record == buttonTexts.end())
        record = buttonTexts.insert (buttonTexts.end(), TextRecord {});
    record->button = button;
    record->fullText = fullText;
    record->shortText = shortText;
    // Without this reset applyButtonText would skip the button whenever the choice between full
    // and short stays the same, and the new text would not appear.
    record->applied = false;
    resized();
}

// Unlike a click on the chevron this does not call onCollapsedChanged, so an owner can set the
// state without being told of its own change.
void GraphSelectorBar::setCollapsed (bool shouldBeCollapsed)
{
    if (collapsed == shouldBeCollapsed)
        return;
    collapsed = shouldBeCollapsed;
    updateIcon();
    resized();
    repaint();
}

GraphSelectorBar::RowLayout GraphSelectorBar::computeRowLayout (int width) const
{
    const auto n = (int) buttons.size();
    if (n == 0)
        return {};

    // The need for several rows is settled at the full width, before the toggle takes its share,
    // so the toggle cannot cause itself to appear. A width of 256 leaves 240, where 5 buttons go 4
    // to a row and need 2 rows. The toggle then cuts the room to 208, where 3 fit, still giving 2
    // rows.
    auto room = std::max (0, width - 16);
    auto rows = (n + buttonsPerRow (room, n) - 1) / buttonsPerRow (room, n);
    const auto multiRow = rows > 1;
    if (multiRow)
    {
        room = std::max (0, room - toggleRoom);
        const auto perRow = buttonsPerRow (room, n);
        rows = (n + perRow - 1) / perRow;
    }
    return { rows, multiRow };
}

int GraphSelectorBar::getPreferredHeight (int width) const
{
    if (buttons.empty())
        return 42;
    const auto layout = computeRowLayout (width);
    const auto rows = (collapsed && layout.multiRow) ? 1 : layout.rows;
    // The 12 is the margin of 6 that resized leaves above and below. One row gives 42, the same as
    // an empty bar, and two rows give 12 + 60 + 8 = 80.
    return 12 + rowHeight * rows + buttonGap * (rows - 1);
}

void GraphSelectorBar::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto layout = computeRowLayout (w);
    juce::Rectangle<int> content (8, 6, std::max (0, w - 16), std::max (0, h - 12));

    if (layout.multiRow)
    {
        collapseToggle.setBounds (std::max (0, w - toggleRoom), 6 + (content.getHeight() - toggleSize) / 2, toggleSize,
                                  toggleSize);
        collapseToggle.setVisible (true);
        // Takes 24 and then up to 8 off the width, together the 32 of toggleRoom. The two must
        // stay equal, or computeRowLayout would count rows for a different width from the one they
        // get.
        content.setWidth (std::max (0, content.getWidth() - toggleSize));
        content.setWidth (content.getWidth() - std::min (8, content.getWidth()));
    }
    else
    {
        collapseToggle.setVisible (false);
    }

    if (collapsed && layout.multiRow)
    {
        visibleButtons.clear();
        for (auto* button : buttons)
        {
            // The toggle states are read only during layout, so a button switched on or off while
            // the bar is collapsed appears or goes with the next resized.
            const auto on = button->getToggleState();
            button->setVisible (on);
            if (on)
                visibleButtons.push_back (button);
        }

        if (visibleButtons.empty())
        {
            titleLabel.setBounds (content);
            titleLabel.setVisible (true);
            return;
        }

        titleLabel.setVisible (false);
        const auto rowH = content.getHeight() > 0 ? std::min (rowHeight, content.getHeight()) : 0;
        // However many buttons are switched on, they share this one row, centred in the height.
        layoutRow (visibleButtons,
                   { content.getX(), content.getY() + (content.getHeight() - rowH) / 2, content.getWidth(), rowH });
        return;
    }

    titleLabel.setVisible (false);
    const auto n = (int) buttons.size();
    if (n == 0)
        return;

    // Spreads the buttons evenly instead of filling each row in turn: 7 buttons in 2 rows go 4 and
    // 3, even where 5 would fit side by side.
    const auto perRow = (n + layout.rows - 1) / layout.rows;
    auto y = content.getY();
    auto remaining = content.getHeight();
    for (int first = 0; first < n; first += perRow)
    {
        // In a bar lower than its preferred height, the lower rows and gaps shrink, down to 0, so
        // that nothing runs past the content area.
        const auto rowH = std::min (rowHeight, remaining);
        std::vector<juce::Button*> row (buttons.begin() + first, buttons.begin() + std::min (n, first + perRow));
        for (auto* button : row)
            button->setVisible (true);
        layoutRow (row, { content.getX(), y, content.getWidth(), rowH });
        y += rowH;
        remaining -= rowH;
        if (first + perRow < n)
        {
            const auto gap = std::min (buttonGap, remaining);
            y += gap;
            remaining -= gap;
        }
    }
}

void GraphSelectorBar::layoutRow (const std::vector<juce::Button*>& row, juce::Rectangle<int> area)
{
    const auto k = (int) row.size();
    if (k == 0)
        return;

    const auto w = area.getWidth();
    // Three buttons in 208 get (208 - 24 + 8) / 3 = 64 each with no offset. A single button is
    // held to 120, and the offset of (208 - 128 + 8) / 2 = 44 centres it.
    const auto b = juce::jlimit (minButtonWidth, maxButtonWidth, (w - buttonGap * k + buttonGap) / k);
    const auto offset = juce::jlimit (0, w, (w - (b + buttonGap) * k + buttonGap) / 2);
    auto x = area.getX() + offset;
    auto remaining = w - offset;
    for (auto* button : row)
    {
        // When even the smallest width is too much for the row, the last buttons get what remains,
        // down to 0.
        const auto bw = std::min (b, remaining);
        button->setBounds (x, area.getY(), bw, area.getHeight());
        x += bw;
        remaining -= bw;
        const auto gap = std::min (buttonGap, remaining);
        x += gap;
        remaining -= gap;
        applyButtonText (*button);
    }
}

void GraphSelectorBar::applyButtonText (juce::Button& button)
{
    auto record = std::find_if (buttonTexts.begin(), buttonTexts.end(),
                                [&button] (const TextRecord& r) { return r.button == &button; });
    // A button of no width is skipped with its record untouched, so its caption is chosen at a
    // later layout.
    if (record == buttonTexts.end() || button.getWidth() <= 0)
        return;

    const auto fullWidth = (int) std::ceil (makeFont (textFontHeight, true).getStringWidthFloat (record->fullText));
    // The full text needs 12 pixels to spare: at a text width of 50 the short one is used below a
    // button width of 62.
    const auto useShort = button.getWidth() < fullWidth + 12;
    if (record->applied && record->usingShort == useShort)
        return;

    record->applied = true;
    record->usingShort = useShort;
    setGraphButtonCaption (button, useShort ? record->shortText : record->fullText);
}

bool GraphSelectorBar::isShowingShortText (const juce::Button* button) const
{
    for (const auto& record : buttonTexts)
        if (record.button == button)
            return record.applied && record.usingShort;
    return false;
}

void GraphSelectorBar::paintContent (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (w < 2.0f || h < 2.0f)
        return;

    // The radius is at most half the smaller side, so a bar 20 high gets 10 instead of 15.
    const auto r = std::min (15.0f, std::min (w, h) * 0.5f);
    g.setGradientFill (juce::ColourGradient (scaledAlpha (ThemeColours::panelFillTop, 0.48f), 0.0f, 0.0f,
                                             scaledAlpha (ThemeColours::panelFillBottom, 0.48f), w, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, r);

    juce::ColourGradient outline (scaledAlpha (ThemeColours::panelOutlineStart, 0.72f), 0.0f, 0.0f,
                                  scaledAlpha (ThemeColours::panelOutlineEnd, 0.72f), w, h, false);
    outline.addColour (0.08, scaledAlpha (ThemeColours::panelOutlineHighlight, 0.72f));
    outline.addColour (0.87, scaledAlpha (ThemeColours::panelOutlineShade, 0.72f));
    g.setGradientFill (outline);
    // The inset of half the line thickness keeps the whole line inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, r, 1.0f);
}

void GraphSelectorBar::localeChanged()
{
    // When the call is posted this run ends here, and the label is touched only by the later run
    // on the message thread.
    if (postUnlessOnMessageThread (this, [] (GraphSelectorBar& bar) { bar.localeChanged(); }))
        return;
    titleLabel.setText (LocaleManager::getInstance().translate ("graphselectorbar_title"), juce::dontSendNotification);
}

void GraphSelectorBar::refreshTheme()
{
    // The label holds its own copy of the colour and must be given the new one, while paintContent
    // reads the theme colours at each paint and needs only the repaint.
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    collapseToggle.refreshTheme();
    repaint();
}
