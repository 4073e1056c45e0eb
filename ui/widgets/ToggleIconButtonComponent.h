#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/ButtonPulse.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A small round (or card-shaped) toggle that shows a one-colour SVG icon inside one of seven frames,
    with an optional pulse that invites switching it on. The icon is rebuilt in the theme's icon colour
    on every theme change; frame colours are read at paint time. Message thread only.
*/
class ToggleIconButtonComponent : public juce::Button, public Theme::ThemeRefreshable, public juce::Timer
{
public:
    ToggleIconButtonComponent();
    ~ToggleIconButtonComponent() override;

    /** 1 to 6 choose a frame; any other value draws as style 0. */
    void setButtonStyle (int newStyle);
    int getButtonStyle() const noexcept { return style; }

    /** Rebuilds the icon when the text differs from the stored one. */
    void setIconSvg (const juce::String& svgText);
    const juce::String& getIconSvg() const noexcept { return iconSvg; }
    const juce::Drawable* getIconDrawable() const noexcept { return iconDrawable.get(); }

    void setIconPadding (float padding);

    void setPulseEnabled (bool enabled);
    bool isPulseEnabled() const noexcept { return pulse.enabled; }
    float getPulsePhase() const noexcept { return pulse.phase; }
    int getPulsePause() const noexcept { return pulse.pause; }

    void refreshTheme() override;

    /** Keeps the previous drawable for an empty text; a text that does not parse removes it. */
    void rebuildIconDrawable();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void timerCallback() override;

    /** The power symbol every button starts with. */
    static const char* const defaultIconSvg;

private:
    int style = 0;
    std::unique_ptr<juce::Drawable> iconDrawable;
    juce::String iconSvg;
    float iconPadding = 5.0f;
    ButtonPulse pulse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleIconButtonComponent)
};
