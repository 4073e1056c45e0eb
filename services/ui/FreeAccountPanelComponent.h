#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/HorizontalButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    The account and about panel of the account drawer: the title, the contact links (e-mail, community
    chat server, website), the software row with CHECK FOR UPDATES, and at the bottom the version, the
    copyright and the trademark notices. The links open through the desktop opener without a shell.
    Message thread; localeChanged accepts any thread and is always applied through a posted message.
*/
class FreeAccountPanelComponent : public juce::Component, public Theme::ThemeRefreshable, public LocaleListener
{
public:
    static constexpr int defaultWidth = 480;
    static constexpr int defaultHeight = 500;

    /** A link that opens its address with the desktop opener (https or mailto only, never a shell). Its
        juce::URL stays empty, so the button's own launcher (a shell line in JUCE 7) never runs. */
    class SafeLinkButton : public juce::HyperlinkButton
    {
    public:
        SafeLinkButton (const juce::String& text, const juce::String& address, bool mail);
        /** What a click would open ("mailto:" + address for the e-mail link). */
        const juce::String& getAddress() const noexcept { return address; }

    private:
        juce::String address;
        bool mail;
    };

    /** The second argument is not used. */
    FreeAccountPanelComponent (juce::AudioProcessorValueTreeState* state, bool);
    ~FreeAccountPanelComponent() override;

    /** Called by CHECK FOR UPDATES; set by the editor. */
    std::function<void()> onCheckForUpdates;
    /** Called by the X button; set by the editor. */
    std::function<void()> onCloseRequested;

    /** Set by the drawer's owner right after construction: no background of its own. */
    bool hosted = false;

    HorizontalButton& getCheckForUpdatesButton() noexcept { return *checkForUpdatesButton; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getContactLabel() noexcept { return contactLabel; }
    juce::Label& getSoftwareLabel() noexcept { return softwareLabel; }
    SafeLinkButton& getEmailLink() noexcept { return emailLink; }
    SafeLinkButton& getCommunityLink() noexcept { return communityLink; }
    SafeLinkButton& getWebsiteLink() noexcept { return websiteLink; }
    juce::Label& getVersionLabel() noexcept { return *versionLabel; }
    juce::Label& getCopyrightLabel() noexcept { return *copyrightLabel; }
    juce::Label& getVstNotice() noexcept { return *vstNotice; }
    juce::Label& getAsioNotice() noexcept { return *asioNotice; }

    void registerDemoTargets (TargetRegistry& registry);
    void localeChanged() override;
    void refreshTheme() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void applyTexts();

    juce::Label titleLabel, contactLabel;
    SafeLinkButton emailLink, communityLink, websiteLink;
    juce::Label softwareLabel;
    std::unique_ptr<HorizontalButton> checkForUpdatesButton;
    std::unique_ptr<juce::Label> versionLabel, copyrightLabel, vstNotice, asioNotice;
    std::unique_ptr<juce::TextButton> closeButton;
    juce::AudioProcessorValueTreeState* parameters;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FreeAccountPanelComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeAccountPanelComponent)
};
