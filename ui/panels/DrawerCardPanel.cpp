/*
 * Draws a titled card with a close cross and hands the space under the header to a subclass.
 * Resizing places the cross and then calls layoutBody; painting draws the cached title, which is
 * rebuilt from titleSource at construction and on a language change. The locale listener is
 * registered in the constructor and removed in the destructor.
 */
#include "ui/panels/DrawerCardPanel.h"

#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
const char* const closeIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect width="24" height="24" fill="none"/>)"
    R"(<path fill="#ffffff" d="M18.3 5.71 16.89 4.3 12 9.17 7.11 4.3 5.7 5.71 10.59 10.6 5.7 15.49 7.11 16.9 12 12.01 )"
    R"(16.89 16.9 18.3 15.49 13.41 10.6z"/></svg>)";
} // namespace

DrawerCardPanel::DrawerCardPanel (std::function<juce::String()> source) : titleSource (std::move (source))
{
    setOpaque (false);
    closeButton.setClickingTogglesState (false);
    closeButton.setButtonStyle (3);
    closeButton.setIconSvg (closeIconSvg);
    // Reads the callback at click time, so it may be assigned after construction or left empty.
    closeButton.onClick = [this]
    {
        if (onCloseRequested)
            onCloseRequested();
    };
    addAndMakeVisible (closeButton);
    LocaleManager::getInstance().addListener (this);
    title = toUpperCaseCaption (titleSource());
}

DrawerCardPanel::~DrawerCardPanel()
{
    LocaleManager::getInstance().removeListener (this);
    onCloseRequested = nullptr;
}

juce::Rectangle<int> DrawerCardPanel::getBodyArea() const
{
    // A 400 by 600 card gives x 16, y 56, width 368 and height 528.
    return getLocalBounds().withTrimmedTop (headerHeight).reduced (16, 0).withTrimmedBottom (16);
}

void DrawerCardPanel::resized()
{
    closeButton.setBounds (getWidth() - 16 - 28, 14, 28, 28);
    layoutBody (getBodyArea());
}

void DrawerCardPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (! drawerMode)
    {
        g.setColour (ThemeColours::menuBackground.withAlpha (0.92f));
        g.fillRoundedRectangle (bounds.reduced (0.5f), 15.0f);
    }

    g.setColour (ThemeColours::primaryText);
    g.setFont (makeFont (18.0f, true));
    // At width 400 the title spans 18 to 348 and stops 8 pixels before the cross at 356; jmax
    // keeps the width of a very narrow card from going negative.
    g.drawFittedText (title, juce::Rectangle<int> (18, 14, juce::jmax (0, getWidth() - 18 - 52), 28),
                      juce::Justification::centredLeft, 1, 0.7f);

    g.setColour (ThemeColours::primaryText.withAlpha (0.16f));
    g.fillRect (16.0f, (float) headerHeight - 6.0f, juce::jmax (0.0f, bounds.getWidth() - 32.0f), 1.0f);
}

void DrawerCardPanel::refreshTheme()
{
    closeButton.refreshTheme();
    repaint();
}

void DrawerCardPanel::localeChanged()
{
    if (postUnlessOnMessageThread (this, [] (DrawerCardPanel& panel) { panel.localeChanged(); }))
        return;

    title = toUpperCaseCaption (titleSource());
    repaint();
}
