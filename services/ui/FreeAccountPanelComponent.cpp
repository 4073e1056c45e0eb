/*
 * Builds a fixed set of labels, links and buttons, then keeps their texts, colours and bounds
 * current. The constructor creates the children first and only then runs applyTexts, setSize
 * (which leads to resized) and refreshTheme, since all of these reach through the child pointers.
 * Button clicks leave through two callbacks that the owner sets, link clicks through
 * ExternalOpener. A language change arrives through the LocaleManager listener and is applied from
 * a posted message.
 */
#include "services/ui/FreeAccountPanelComponent.h"

#include "core/ProductConstants.h"
#include "platform/ExternalOpener.h"
#include "services/VersionCheckService.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
// The labels' text starts where the links' text does.
const juce::BorderSize<int> textInset { 1, 1, 1, 1 };

// The label comes back neither visible nor coloured: the constructor adds it and refreshTheme
// gives it its colour.
std::unique_ptr<juce::Label> makeNotice (const juce::String& text, bool bold)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setBorderSize (textInset);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setFont (makeFont (10.0f, bold));
    return label;
}
} // namespace

//==============================================================================
FreeAccountPanelComponent::SafeLinkButton::SafeLinkButton (const juce::String& shownText, const juce::String& target,
                                                           bool isMail)
    : juce::HyperlinkButton (shownText, juce::URL()), address (isMail ? "mailto:" + target : target), mail (isMail)
{
    // Set by hand because the base class gets an empty juce::URL and so has no address to show.
    setTooltip (address);
    onClick = [this]
    {
        // The mail opener gets the bare address: "mailto:name" is cut to "name".
        if (mail)
            ExternalOpener::openMailAddress (address.fromFirstOccurrenceOf ("mailto:", false, false));
        else
            ExternalOpener::openWebAddress (address);
    };
}

//==============================================================================
FreeAccountPanelComponent::FreeAccountPanelComponent (juce::AudioProcessorValueTreeState* state, bool)
    : emailLink (ProductConstants::contactEmail, ProductConstants::contactEmail, true),
      communityLink (tr ("accountpanel_community_link"), ProductConstants::communityInviteUrl, false),
      websiteLink (ProductConstants::makerWebsite, ProductConstants::makerWebsite, false), parameters (state)
{
    // localeChanged can arrive from now on, before the children below exist. It only posts a
    // message, which cannot run until the message thread has left this constructor.
    LocaleManager::getInstance().addListener (this);

    for (auto* label : { &titleLabel, &contactLabel })
    {
        label->setBorderSize (textInset);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setFont (makeFont (16.0f, true));
        addAndMakeVisible (*label);
    }
    for (auto* link : { &emailLink, &communityLink, &websiteLink })
    {
        // false keeps the font at its 14 points instead of scaling it to the height of the link,
        // so a shortened row does not shrink the text.
        link->setFont (makeFont (14.0f), false, juce::Justification::centredLeft);
        addAndMakeVisible (*link);
    }

    softwareLabel.setBorderSize (textInset);
    softwareLabel.setJustificationType (juce::Justification::centredLeft);
    softwareLabel.setFont (makeFont (16.0f, true));
    addAndMakeVisible (softwareLabel);

    checkForUpdatesButton = std::make_unique<HorizontalButton> (tr ("accountpanel_check_for_updates"));
    checkForUpdatesButton->setFontHeight (14.0f);
    // An action, not a switch: it does not stay lit after the click.
    checkForUpdatesButton->setClickingTogglesState (false);
    // The SafePointer is null once the panel is deleted; the second test covers an owner that has
    // set no callback.
    checkForUpdatesButton->onClick = [safe = juce::Component::SafePointer<FreeAccountPanelComponent> (this)]
    {
        if (safe != nullptr && safe->onCheckForUpdates)
            safe->onCheckForUpdates();
    };
    addAndMakeVisible (*checkForUpdatesButton);

    // Both labels start empty and get their text from applyTexts below.
    versionLabel = makeNotice ({}, true);
    copyrightLabel = makeNotice ({}, true);
    vstNotice = makeNotice (tr ("accountpanel_vst_notice"), false);
    asioNotice = makeNotice (tr ("accountpanel_asio_notice"), false);
    for (auto* label : { versionLabel.get(), copyrightLabel.get(), vstNotice.get(), asioNotice.get() })
        addAndMakeVisible (*label);

    closeButton = std::make_unique<juce::TextButton> ("X");
    closeButton->setName ("X");
    closeButton->onClick = [safe = juce::Component::SafePointer<FreeAccountPanelComponent> (this)]
    {
        if (safe != nullptr && safe->onCloseRequested)
            safe->onCloseRequested();
    };
    addAndMakeVisible (*closeButton);

    applyTexts();
    setSize (defaultWidth, defaultHeight);
    refreshTheme();
}

// Removing the listener keeps the LocaleManager from calling a deleted panel. A message that is
// already posted is covered by its SafePointer.
FreeAccountPanelComponent::~FreeAccountPanelComponent() { LocaleManager::getInstance().removeListener (this); }

// The e-mail and website links are left out because they show their own address, which is the same
// in each language.
void FreeAccountPanelComponent::applyTexts()
{
    titleLabel.setText (tr ("accountpanel_title"), juce::dontSendNotification);
    contactLabel.setText (tr ("accountpanel_contact"), juce::dontSendNotification);
    softwareLabel.setText (tr ("accountpanel_software_updates"), juce::dontSendNotification);
    const auto check = tr ("accountpanel_check_for_updates");
    checkForUpdatesButton->setStateTexts (check, check);
    copyrightLabel->setText (tr ("copyright_notice"), juce::dontSendNotification);
    versionLabel->setText (tr ("update_version_prefix") + VersionCheckService::getCurrentVersion(),
                           juce::dontSendNotification);
    vstNotice->setText (tr ("accountpanel_vst_notice"), juce::dontSendNotification);
    asioNotice->setText (tr ("accountpanel_asio_notice"), juce::dontSendNotification);
    communityLink.setButtonText (tr ("accountpanel_community_link"));
}

void FreeAccountPanelComponent::localeChanged()
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<FreeAccountPanelComponent> (this)]
        {
            // Both tests run when the message is delivered, not when it is posted: the panel may
            // have been deleted or taken out of its parent in between.
            if (safe != nullptr && safe->getParentComponent() != nullptr)
            {
                safe->applyTexts();
                safe->repaint();
            }
        });
}

void FreeAccountPanelComponent::refreshTheme()
{
    const auto text = ThemeColours::textPrimary;
    for (auto* label : { &titleLabel, &contactLabel, &softwareLabel })
        label->setColour (juce::Label::textColourId, text);
    for (auto* link : { &emailLink, &communityLink, &websiteLink })
        link->setColour (juce::HyperlinkButton::textColourId, text);
    versionLabel->setColour (juce::Label::textColourId, text.withAlpha ((juce::uint8) 0xe6));
    copyrightLabel->setColour (juce::Label::textColourId, text.withAlpha ((juce::uint8) 0xcc));
    for (auto* notice : { vstNotice.get(), asioNotice.get() })
        notice->setColour (juce::Label::textColourId, ThemeColours::textSubtle);

    closeButton->setColour (juce::TextButton::buttonColourId, ThemeColours::fixedTransparent);
    closeButton->setColour (juce::TextButton::textColourOffId, text);
    // JUCE's V4 look draws the outline of a text button in the ComboBox outline colour, hence the
    // foreign id. 0x40 is about 25 %.
    closeButton->setColour (juce::ComboBox::outlineColourId, text.withAlpha ((juce::uint8) 0x40));
    checkForUpdatesButton->refreshTheme();
    repaint();
}

void FreeAccountPanelComponent::paint (juce::Graphics& g)
{
    if (hosted)
        return;
    g.setColour (ThemeColours::menuBackground.withAlpha (0.92f));
    // The half-pixel inset keeps the smoothed edge inside the bounds.
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 15.0f);
}

// Lays out rows from the top and notices from the bottom. At the default 480 x 500 the content is
// 452 wide, the last row ends at 286 and the bottom block starts at 404, so the two stay apart.
void FreeAccountPanelComponent::resized()
{
    constexpr int margin = 14;
    const auto w = getWidth(), h = getHeight();
    const auto cw = juce::jmax (0, w - 2 * margin);

    // In a panel shorter than 300 the rows keep their order from the top, each shortened to what remains.
    const auto compressed = h < 300;
    auto rowEnd = 0;
    // Returns the top and height of a row and remembers its end in rowEnd, so the calls must go
    // from top to bottom. At h = 100 the rows close up: title 0 to 28, contact to 50, links to 72,
    // website to 94, and the software row gets the 6 pixels left of its 30.
    const auto rowAt = [&] (int y, int height)
    {
        const auto top = compressed ? juce::jmin (y, rowEnd) : y;
        const auto taken = compressed ? juce::jlimit (0, height, h - top) : height;
        rowEnd = top + taken;
        return std::pair<int, int> { top, taken };
    };

    // The right edge lands on w - 14, in line with the margin of the other rows.
    if (closeButton->isVisible())
        closeButton->setBounds (w - 44, 14, 30, 30);

    const auto [titleY, titleH] = rowAt (14, 28);
    titleLabel.setBounds (margin, titleY, cw, titleH);
    const auto [contactY, contactH] = rowAt (150, 22);
    contactLabel.setBounds (margin, contactY, cw, contactH);

    const auto [linkY, linkH] = rowAt (180, 22);
    // A cw of 452 gives 222 for the e-mail link, a gap of 8 and 222 for the community link. The
    // clamps matter in a very narrow panel: a cw of 4 gives 0, a gap of 4 and 0 rather than
    // negative widths.
    const auto emailWidth = juce::jmax (0, juce::jmin (cw, (cw - 8) / 2));
    const auto linkGap = juce::jmin (8, cw - emailWidth);
    emailLink.setBounds (margin, linkY, emailWidth, linkH);
    communityLink.setBounds (margin + emailWidth + linkGap, linkY, juce::jmax (0, cw - emailWidth - linkGap), linkH);

    const auto [siteY, siteH] = rowAt (206, 22);
    websiteLink.setBounds (margin, siteY, cw, siteH);

    const auto [softwareY, softwareH] = rowAt (256, 30);
    // The label has first claim on the width: a cw of 452 leaves the button its full 180, a cw of
    // 200 leaves it 0.
    const auto labelWidth = juce::jmin (cw, 220);
    softwareLabel.setBounds (margin, softwareY, labelWidth, softwareH);
    checkForUpdatesButton->setBounds (margin + labelWidth, softwareY, juce::jmin (cw - labelWidth, 180), softwareH);

    // The bottom block, anchored to the bottom edge; when it is short its rows shrink from the last one.
    const auto block = juce::jmin (juce::jmax (0, h - 28), 82);
    auto y = h - 14 - block;
    auto remaining = block;
    for (auto [label, height] : { std::pair<juce::Label*, int> { versionLabel.get(), 15 },
                                  { copyrightLabel.get(), 15 },
                                  { vstNotice.get(), 18 },
                                  { asioNotice.get(), 18 } })
    {
        const auto taken = juce::jmin (height, remaining);
        label->setBounds (margin, y, cw, taken);
        y += taken;
        remaining -= taken;
    }
}

void FreeAccountPanelComponent::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel ("panel.account", this, {});
    // The registered actions repeat what the buttons' onClick does, and through the SafePointer an
    // action that outlives the panel does nothing.
    const juce::Component::SafePointer<FreeAccountPanelComponent> safe (this);
    registry.registerButton ("button.account.close", closeButton.get(),
                             [safe]
                             {
                                 if (safe != nullptr && safe->onCloseRequested)
                                     safe->onCloseRequested();
                             },
                             {});
    registry.registerButton ("button.account.checkForUpdates", checkForUpdatesButton.get(),
                             [safe]
                             {
                                 if (safe != nullptr && safe->onCheckForUpdates)
                                     safe->onCheckForUpdates();
                             },
                             {});
}
