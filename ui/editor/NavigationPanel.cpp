/*
 * Builds the six cards of the navigation rail, fits them to the height, and ties their toggles and
 * power switches to parameters and to the editor. A click flips a card's toggle and reaches
 * buttonClicked, which passes the new state to the editor and clears the cards it excludes. A
 * power switch writes its parameter through onPowerChanged; parameter changes come back through
 * parameterChanged and, on the message thread, applyPowerState. Both cards and cardSetups are
 * indexed by Card, so their orders must agree. layoutCards places everything and leaves behind the
 * separator position that paint reads.
 */
#include "ui/editor/NavigationPanel.h"
#include "dsp/CrossfeedParameterTable.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"
#include "core/MainParameterTable.h"

namespace
{
// The key feeds cardKey. Where a flag is false, applyCardTexts passes an empty string and looks up
// no key, so the locale needs no eyebrow or status entry for that card.
struct CardSetup
{
    const char* key; // navigationpanel_<key>_...
    const char* componentName;
    bool hasEyebrow, hasStatus;
};

// In the order of NavigationPanel::Card.
const CardSetup cardSetups[] = {
    { "graphs", "Graphs Column", true, false },     { "help", "Help Column", true, true },
    { "meters", "Meter Column", true, false },      { "split", "Inspector Column", false, false },
    { "crossfeed", "Crossfeed Panel", true, true }, { "visuals", "Crossfeed Visuals", true, false },
};

const char* const barChartIcon = "M4 14h3.5v6H4zM10.25 8h3.5v12h-3.5zM16.5 4H20v16h-3.5z";
const char* const splitViewIcon = "M3 6h7v2H3zM3 11h7v2H3zM3 16h7v2H3zM13 3h8v18h-8z";

constexpr int fullHeight = 54, fullExpandedHeight = 84, compactHeight = 40;
// Each need is a height plus the 5 px gap after it, 54 + 5 = 59 and 40 + 5 = 45; tileNeed is a 2
// px separator, a 5 px gap and the 66 px tile, 73 in all. Change them together, or layoutCards
// picks sizes that do not fit.
constexpr int fullNeed = 59, compactNeed = 45, tileNeed = 73, tileHeight = 66;

juce::String cardKey (const CardSetup& setup, const char* part)
{
    return juce::String ("navigationpanel_") + setup.key + "_" + part;
}
} // namespace

// The order matters: cards first, then the attachments that may run their actions, then the
// parameter listeners, and last the editor's own state, which has the final say over the toggles.
// The crossfeed tree and the editor may be null, so each use is checked.
NavigationPanel::NavigationPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& p,
                                  NEVOLimiterAudioProcessorEditorV2* ownerEditor)
    : RoundedPanelBase (15.0f), parameters (state), crossfeedParameters (p.getCrossfeedParameterTree()), processor (p),
      editor (ownerEditor)
{
    setFillTransparent (true);
    repaint();
    LocaleManager::getInstance().addListener (this);

    auto& locale = LocaleManager::getInstance();
    auto makeCard = [&] (Card kind, NavigationCardButton::Icon icon, bool showSwitch)
    {
        const auto& setup = cardSetups[(int) kind];
        // The slot is filled before the card is configured, because applyCardTexts looks the card
        // up in the array and returns early on an empty slot.
        cards[(size_t) kind] = std::make_unique<NavigationCardButton> (locale.translate (cardKey (setup, "title")));
        configureNavigationCard (*cards[(size_t) kind], cardKey (setup, "title"), kind, icon, showSwitch);
    };
    makeCard (Card::graphs, 7, false);
    makeCard (Card::crossfeed, 4, true);
    makeCard (Card::visuals, 7, false);
    makeCard (Card::help, 9, true);
    makeCard (Card::meters, 8, false);

    auto addCard = [this] (Card kind)
    {
        auto& card = *cards[(size_t) kind];
        addAndMakeVisible (card);
        card.setClickingTogglesState (true);
        card.addListener (this);
        card.setName (cardSetups[(int) kind].componentName);
    };
    for (auto kind : { Card::graphs, Card::crossfeed, Card::visuals, Card::help })
        addCard (kind);

    auto& help = *cards[(size_t) Card::help];
    help.setPowerSwitchVisible (true);
    if (auto* tooltips = parameters.getRawParameterValue (ParamId::tooltipEnabled))
        help.setPowerSwitchState (tooltips->load() >= 0.5f, false);
    help.onPowerChanged = [this] (bool on) { setNavParameter (ParamId::tooltipEnabled, on ? 1.0f : 0.0f); };

    addCard (Card::meters);
    help.setLayoutMode (NavigationCardButton::LayoutMode::tile);
    auto& meters = *cards[(size_t) Card::meters];
    meters.setLayoutMode (NavigationCardButton::LayoutMode::tile);
    meters.iconPath = barChartIcon;
    meters.updateIcon();

    // The split tile does not go through makeCard, so it gets no icon kind and no expansion
    // callback, and its texts are applied here once the slot is filled.
    cards[(size_t) Card::split] =
        std::make_unique<NavigationCardButton> (locale.translate (cardKey (cardSetups[(int) Card::split], "title")));
    auto& split = *cards[(size_t) Card::split];
    split.setLayoutMode (NavigationCardButton::LayoutMode::tile);
    split.setPowerSwitchVisible (false);
    applyCardTexts (Card::split);
    split.iconPath = splitViewIcon;
    split.updateIcon();
    addCard (Card::split);

    // Each attachment sets its card at once, with notification: a parameter that is on runs the card's action.
    const std::pair<ParameterIdentifier, Card> bindings[] = { { ParamId::nav1Button, Card::graphs },
                                                              { ParamId::nav7Button, Card::help },
                                                              { ParamId::nav8Button, Card::meters },
                                                              { ParamId::rightColumnOpen, Card::split },
                                                              { ParamId::nav10Button, Card::crossfeed } };
    // An id missing from the tree gets no attachment. The visuals card has no parameter of its own
    // here; opening it sets nav10Button to 0.
    for (const auto& [id, kind] : bindings)
        if (auto* parameter = parameters.getParameter (id))
            attachments.push_back (
                std::make_unique<ButtonParameterBinding> (*parameter, *cards[(size_t) kind], nullptr));

    auto& crossfeed = *cards[(size_t) Card::crossfeed];
    crossfeed.setPowerSwitchVisible (true);
    if (crossfeedParameters != nullptr)
        if (auto* enabled = crossfeedParameters->getRawParameterValue (ParamId::cfEnabled))
            crossfeed.setPowerSwitchState (enabled->load() > 0.5f, false);
    crossfeed.onPowerChanged = [this] (bool on)
    {
        if (crossfeedParameters != nullptr)
            if (auto* parameter = crossfeedParameters->getParameter (ParamId::cfEnabled))
                parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    };

    // The trees keep a plain pointer to this panel, so both registrations must be undone in the
    // destructor.
    parameters.addParameterListener (ParamId::tooltipEnabled, this);
    if (crossfeedParameters != nullptr)
        crossfeedParameters->addParameterListener (ParamId::cfEnabled, this);

    if (editor != nullptr)
    {
        // Without notification buttonClicked does not run, so copying the editor's state does not
        // open or close anything.
        auto set = [this] (Card kind, bool on)
        { cards[(size_t) kind]->setToggleState (on, juce::dontSendNotification); };
        set (Card::graphs, editor->isGraphPanelVisible());
        set (Card::split, editor->isRightColumnOpen());
        set (Card::crossfeed, editor->isCrossfeedPanelVisible());
        set (Card::visuals, editor->isCrossfeedPanelVisible() && editor->areCrossfeedVisualsShown());
        set (Card::help, editor->isHelpRowVisible());
        set (Card::meters, editor->areMetersVisible());
    }

    setOutlineThickness (1.4f);
    repaint();
    setGlassEnabled (true);
    repaint();
    setLookAndFeel (&lookAndFeel);
}

NavigationPanel::~NavigationPanel()
{
    LocaleManager::getInstance().removeListener (this);
    parameters.removeParameterListener (ParamId::tooltipEnabled, this);
    if (crossfeedParameters != nullptr)
        crossfeedParameters->removeParameterListener (ParamId::cfEnabled, this);
    // lookAndFeel is a member and is destroyed before the Component base, so the pointer to it has
    // to be dropped here.
    setLookAndFeel (nullptr);
    // The attachments refer to the cards and go while those are still alive.
    attachments.clear();
    for (auto& card : cards)
        if (card != nullptr)
            card->removeListener (this);
}

void NavigationPanel::configureNavigationCard (NavigationCardButton& card, const juce::String&, Card kind,
                                               NavigationCardButton::Icon icon, bool showSwitch)
{
    card.setClickingTogglesState (true);
    card.collapsedHeight = fullHeight;
    card.expandedHeight = fullExpandedHeight;
    card.setPowerSwitchVisible (showSwitch);
    card.setIconKind (icon);
    applyCardTexts (kind);

    juce::Component::SafePointer<NavigationPanel> safe (this);
    // A card that changes its height moves what lies below it, so the whole rail is laid out
    // again.
    card.onExpandedChanged = [safe] (bool)
    {
        if (safe != nullptr)
            safe->resized();
    };
}

void NavigationPanel::applyCardTexts (Card kind)
{
    auto* card = cards[(size_t) kind].get();
    if (card == nullptr)
        return;

    const auto& setup = cardSetups[(int) kind];
    auto& locale = LocaleManager::getInstance();
    card->setCardTexts (locale.translate (cardKey (setup, "title")), locale.translate (cardKey (setup, "description")),
                        setup.hasEyebrow ? locale.translate (cardKey (setup, "eyebrow")) : juce::String(),
                        setup.hasStatus ? locale.translate (cardKey (setup, "status")) : juce::String());
    card->setTooltip (card->getDescription());
}

// Takes a value in the 0 to 1 range that setValueNotifyingHost expects; an unknown id is ignored.
void NavigationPanel::setNavParameter (const juce::String& id, float value)
{
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (value);
}

//==============================================================================
void NavigationPanel::buttonClicked (juce::Button* button)
{
    if (editor == nullptr)
        return;

    // Clears another card without notification. A notified change would enter that card's own
    // branch and call setCrossfeedPanelVisible (false) in the middle of this switch.
    auto off = [this] (Card kind)
    {
        if (auto* card = getCard (kind))
            card->setToggleState (false, juce::dontSendNotification);
    };
    const bool on = button->getToggleState();

    if (button == getCard (Card::crossfeed))
    {
        // The panel and its visuals are separate settings of the editor: this card opens the panel
        // with the visuals off, the visuals card asks for the visuals, and switching either card
        // off closes the panel.
        if (on)
        {
            off (Card::visuals);
            setNavParameter (ParamId::nav10Button, 1.0f);
            editor->setCrossfeedVisualsVisible (false);
            editor->setCrossfeedPanelVisible (true);
        }
        else
        {
            editor->setCrossfeedPanelVisible (false);
        }
    }
    else if (button == getCard (Card::visuals))
    {
        if (on)
        {
            off (Card::crossfeed);
            // The silent change above reaches no button listener, so the parameter is written
            // separately. The toggle is already off by then, so the parameter's echo finds nothing
            // to change.
            setNavParameter (ParamId::nav10Button, 0.0f);
            editor->setCrossfeedVisualsVisible (true);
        }
        else
        {
            editor->setCrossfeedPanelVisible (false);
        }
    }
    else if (button == getCard (Card::graphs))
    {
        // Opening the graphs clears both crossfeed cards, while opening either of those leaves the
        // graphs toggle alone here.
        if (on)
        {
            off (Card::crossfeed);
            setNavParameter (ParamId::nav10Button, 0.0f);
            off (Card::visuals);
            editor->setGraphPanelVisible (true);
        }
        else
        {
            editor->setGraphPanelVisible (false);
        }
    }
    else if (button == getCard (Card::split))
    {
        editor->setRightColumnOpen (on);
    }
    else if (button == getCard (Card::help))
    {
        editor->setHelpPanelVisible (on);
    }
    else if (button == getCard (Card::meters))
    {
        editor->setMetersVisible (on);
    }
}

// Carries only the card kind and a bool over to the message thread and touches no card on the
// calling thread. For example, cfEnabled changing to 1.0 posts crossfeed and true.
void NavigationPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    Card kind;
    if (parameterID == ParamId::tooltipEnabled)
        kind = Card::help;
    else if (parameterID == ParamId::cfEnabled)
        kind = Card::crossfeed;
    else
        return;

    const bool on = newValue > 0.5f;
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<NavigationPanel> (this), kind, on]
        {
            if (safe != nullptr)
                safe->applyPowerState (kind, on);
        });
}

// Equal states end here, which stops the echo of the panel's own switch: it wrote the parameter,
// and the posted answer finds it already in that position.
void NavigationPanel::applyPowerState (Card kind, bool on)
{
    auto* card = getCard (kind);
    if (card == nullptr || card->getPowerSwitchState() == on)
        return;
    card->setPowerSwitchState (on, false);
    card->updateSurface();
}

//==============================================================================
void NavigationPanel::localeChanged()
{
    // Off the message thread the method posts itself. The posted call is dropped if the panel is
    // gone or has no parent by then; a direct call has no such condition.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<NavigationPanel> (this)]
            {
                if (safe != nullptr && safe->getParentComponent() != nullptr)
                    safe->localeChanged();
            });
        return;
    }

    // Relies on the Card values running from 0 to 5 without gaps, one for each slot.
    for (int i = 0; i < (int) cards.size(); ++i)
        applyCardTexts ((Card) i);
    repaint();
}

void NavigationPanel::refreshTheme()
{
    for (auto kind : { Card::graphs, Card::help, Card::meters, Card::split, Card::crossfeed, Card::visuals })
        if (auto* card = getCard (kind))
            card->refreshTheme();
    repaint();
}

void NavigationPanel::registerDemoTargets (TargetRegistry& registry)
{
    const std::pair<const char*, Card> triggers[] = {
        { "button.nav.c1", Card::graphs },           { "button.nav.c7", Card::help },
        { "button.nav.c8", Card::meters },           { "button.nav.inspector", Card::split },
        { "button.nav.crossfeed", Card::crossfeed }, { "button.nav.crossfeedVisuals", Card::visuals }
    };
    juce::Component::SafePointer<NavigationPanel> safe (this);
    // triggerClick acts like a mouse click, so the toggle flips and buttonClicked follows. The
    // copy kind = kind is needed because C++17 does not let a lambda capture a structured binding
    // directly.
    for (const auto& [id, kind] : triggers)
        registry.registerButton (
            id, getCard (kind),
            [safe, kind = kind]
            {
                if (safe != nullptr)
                    if (auto* card = safe->getCard (kind))
                        card->triggerClick();
            },
            cardSetups[(int) kind].componentName);

    registry.registerToggle (
        "toggle.nav.crossfeedPower", getCard (Card::crossfeed),
        [safe]
        {
            // An empty var stands for a missing panel or card, as distinct from a switch that is
            // off.
            if (safe != nullptr)
                if (auto* card = safe->getCard (Card::crossfeed))
                    return juce::var (card->getPowerSwitchState());
            return juce::var();
        },
        [safe] (const juce::var& value)
        {
            if (safe == nullptr)
                return;
            auto* card = safe->getCard (Card::crossfeed);
            const bool on = (bool) value;
            if (card == nullptr || card->getPowerSwitchState() == on)
                return;
            // Passes true where applyPowerState passes false: here the switch is the source of the
            // change, not the parameter.
            card->setPowerSwitchState (on, true);
            card->updateSurface();
        },
        "Crossfeed power");
}

//==============================================================================
std::vector<NavigationCardButton*> NavigationPanel::getPrimaryCards() const
{
    // The order is top to bottom and also decides which card shrinks first: the last one, graphs.
    std::vector<NavigationCardButton*> result;
    for (auto kind : { Card::crossfeed, Card::graphs })
        if (auto* card = getCard (kind))
            result.push_back (card);
    return result;
}

std::vector<NavigationCardButton*> NavigationPanel::getTileCards() const
{
    // Left to right. The visuals card is in neither list, so layoutCards leaves it hidden.
    std::vector<NavigationCardButton*> result;
    for (auto kind : { Card::meters, Card::help, Card::split })
        if (auto* card = getCard (kind))
            result.push_back (card);
    return result;
}

void NavigationPanel::hideAllCards()
{
    for (auto& card : cards)
        if (card != nullptr)
            card->setVisible (false);
}

void NavigationPanel::setTileModes()
{
    for (auto* card : getTileCards())
        card->setLayoutMode (NavigationCardButton::LayoutMode::tile);
}

// Shrinks cards from the end of the list: a count of 1 keeps crossfeed at 54 and takes graphs to
// 40, a count of 2 shrinks both. A compact card has equal collapsed and expanded heights, so the
// rail need not make room for its expansion.
void NavigationPanel::applyCompactCardCount (int compactCount)
{
    const auto primary = getPrimaryCards();
    for (int j = 0; j < (int) primary.size(); ++j)
    {
        auto* card = primary[(size_t) j];
        const bool full = j < (int) primary.size() - compactCount;
        card->collapsedHeight = full ? fullHeight : compactHeight;
        card->expandedHeight = full ? fullExpandedHeight : compactHeight;
        const auto mode = full ? NavigationCardButton::LayoutMode::full : NavigationCardButton::LayoutMode::compact;
        if (card->getLayoutMode() != mode)
            card->setLayoutMode (mode);
    }
}

// Hides all cards, then shows those that get room. Each part is cut to what is left of available,
// so available counts down from the top and does not go below zero.
void NavigationPanel::layoutCards()
{
    hideAllCards();
    const auto H = juce::jmax (getHeight() - 10, 0);
    const auto W = juce::jmax (getWidth() - 10, 0);
    setTileModes();
    separatorY = 0.0f;
    separatorWidth = 0.0f;

    auto y = 5 + juce::jmin (H, 4);
    auto available = H - juce::jmin (H, 4);

    const auto primary = getPrimaryCards();
    const auto tiles = getTileCards();
    const auto count = (int) primary.size();

    auto need = [&] (int compact)
    {
        auto total = tiles.empty() ? 0 : tileNeed;
        for (int j = 0; j < count; ++j)
            total += j < count - compact ? fullNeed : compactNeed;
        return total;
    };
    // Picks the smallest number of compact cards that fits. The needs are 191, 177 and 163 px for
    // 0, 1 and 2 compact cards, so 180 px gives 1. Below 163 the count keeps this start value and
    // the placement below cuts the cards.
    auto compact = count;
    for (int i = 0; i <= count; ++i)
        if (need (i) <= available)
        {
            compact = i;
            break;
        }
    applyCompactCardCount (compact);

    for (auto* card : primary)
    {
        if (available <= 0)
            break;
        card->setVisible (true);
        // need counts collapsed heights, so an expanded card takes its extra from what follows: of
        // 191 px, heights of 84 and 54 with two gaps leave 43, and after separator and gap the
        // tiles get 36.
        const auto h = juce::jmin (available, card->getPreferredHeight());
        card->setBounds (5, y, W, h);
        const auto gap = juce::jmin (available - h, 5);
        y += h + gap;
        available -= h + gap;
    }

    if (tiles.empty() || available <= 0)
        return;

    // Setting this above 0 makes paint draw the separator, even if no room is left for the tiles
    // below it.
    separatorY = (float) y;
    separatorWidth = (float) getWidth();
    const auto t = juce::jmin (available, 2);
    available -= t;
    const auto g = juce::jmin (available, 5);
    available -= g;
    if (available <= 0)
        return;

    const auto n = (int) tiles.size();
    // In a rail 180 px wide W is 170, so three tiles get (170 - 15 + 5) / 3 = 53 px. The last one
    // takes the remaining 54, which keeps the right edge flush despite the integer division.
    const auto tileWidth = juce::jmax (1, (W - 5 * n + 5) / n);
    const auto height = juce::jmin (available, tileHeight);
    y += t + g;
    auto x = 5;
    auto remaining = W;
    for (int i = 0; i < n; ++i)
    {
        auto* tile = tiles[(size_t) i];
        tile->setVisible (true);
        const bool last = i == n - 1;
        const auto w = last ? remaining : juce::jmin (remaining, tileWidth);
        tile->setBounds (x, y, w, height);
        remaining -= w;
        x += w;
        if (! last)
        {
            const auto gap = juce::jmin (remaining, 5);
            remaining -= gap;
            x += gap;
        }
    }
}

void NavigationPanel::resized() { layoutCards(); }

void NavigationPanel::paint (juce::Graphics& g)
{
    RoundedPanelBase::paint (g);
    if (separatorY > 0.0f)
        drawSeparator (g);
}

void NavigationPanel::drawSeparator (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (ThemeColours::accentSecondary, 0.0f, separatorY,
                                             ThemeColours::accentPrimary, separatorWidth, separatorY, false));
    // Inset by 12 px on both sides, while the gradient spans the full width: at 180 px the bar
    // runs from 12 to 168. Half the thickness as radius gives it round ends.
    g.fillRoundedRectangle (12.0f, separatorY, separatorWidth - 24.0f, separatorThickness, separatorThickness * 0.5f);
}
