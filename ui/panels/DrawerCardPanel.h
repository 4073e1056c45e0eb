#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A titled card for a right-hand drawer: the title at the top left, a close cross at the top right
    and, outside drawer mode, a rounded card background. The panels that grow into full settings pages
    start from it. Message thread; localeChanged accepts any thread.
*/
class DrawerCardPanel : public juce::Component, public Theme::ThemeRefreshable, public LocaleListener
{
public:
    static constexpr int headerHeight = 56;

    ~DrawerCardPanel() override;

    /** Called by the close cross. */
    std::function<void()> onCloseRequested;

    /** Set by the drawer's owner before the first show: no background of its own. */
    bool drawerMode = false;

    const juce::String& getTitle() const noexcept { return title; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return closeButton; }
    /** What lies below the header. */
    juce::Rectangle<int> getBodyArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

protected:
    /** The title text, upper-cased, re-read on language changes. */
    explicit DrawerCardPanel (std::function<juce::String()> titleSource);

    /** Called after the header is placed. */
    virtual void layoutBody (juce::Rectangle<int>) {}

private:
    std::function<juce::String()> titleSource;
    juce::String title;
    ToggleIconButtonComponent closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawerCardPanel)
};
