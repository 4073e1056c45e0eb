#pragma once

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace NEVOWindowing
{
/**
    The common base of the analysis windows: a resizable desktop window with the system's title bar
    that follows the colour theme and lists itself by kind in a process-wide registry while it lives. It
    outlives the editor that opened it, so it keeps the interface face installed itself.
    Concrete windows build their content and set their bounds in their own constructors through the
    hooks below; the base never calls them. A window reaches the desktop only through
    addToDesktopWhenBuilt, so its native window is made once, at its final size and with its content.
    Message thread only.
*/
class NEVOMeterWindow : public juce::DocumentWindow, public Theme::ThemeRefreshable, public juce::ChangeListener
{
public:
    NEVOMeterWindow (const juce::String& title, int windowKind, int width, int height);
    ~NEVOMeterWindow() override;

    /** Builds the window's view and its content component. */
    virtual void createContent() = 0;
    /** Sets the size, the size limits and the resize behaviour. */
    virtual void configureWindowBounds() = 0;
    /** The window's background; here the colour the window was built with. */
    virtual juce::Colour getWindowBackgroundColour() const;
    /** Timer-driven windows pull processor data here; nothing by default. */
    virtual void updateFromProcessor() {}

    /** Puts the built window on the desktop (hidden until made visible), once. */
    void addToDesktopWhenBuilt();

    void resized() override;
    /** Hides the window; concrete windows replace this. */
    void closeButtonPressed() override;
    /** Sets the window colour again and refreshes every themed component of the content. */
    void refreshTheme() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    int getWindowKind() const noexcept { return windowKind; }

    /** The live windows by kind, each list in the order of construction. */
    static const std::map<int, std::vector<NEVOMeterWindow*>>& getWindowsByKind() noexcept { return windowsByKind; }

    /** The theme's current deep background colour, which every window starts with. */
    static juce::Colour getThemeBaseBackgroundColour();

protected:
    const int windowKind;

private:
    ScopedInterfaceFonts interfaceFonts;
    static std::map<int, std::vector<NEVOMeterWindow*>> windowsByKind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NEVOMeterWindow)
};

} // namespace NEVOWindowing
