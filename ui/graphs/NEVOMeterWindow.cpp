/*
 * Gives meter windows a shared frame: a native title bar, a register of open objects by kind and a
 * background and content that are refreshed with the theme. Construction enters the window in the
 * register and as a theme listener, and destruction undoes both. Theme changes reach refreshTheme,
 * which passes them down the content's component tree.
 */
#include "ui/graphs/NEVOMeterWindow.h"

#include "platform/WindowFrame.h"
#include "ui/foundation/ThemeColours.h"

#include <algorithm>
#include <functional>

namespace NEVOWindowing
{
// Holds plain pointers without a lock, so windows must be made and destroyed on one thread. A kind
// has an entry only while a window of it exists, hidden ones included.
std::map<int, std::vector<NEVOMeterWindow*>> NEVOMeterWindow::windowsByKind;

juce::Colour NEVOMeterWindow::getThemeBaseBackgroundColour() { return ThemeColours::backgroundDeep; }

NEVOMeterWindow::NEVOMeterWindow (const juce::String& title, int kind, int width, int height)
    : juce::DocumentWindow (title, getThemeBaseBackgroundColour(), juce::DocumentWindow::allButtons, false),
      windowKind (kind)
{
    setResizable (true, true);
    setUsingNativeTitleBar (true);
    setSize (width, height);

    windowsByKind[windowKind].push_back (this);
    Theme::ThemeManager::getInstance().addChangeListener (this);

    // The concrete window's overrides are not in force yet: this uses the base background colour.
    refreshTheme();
}

NEVOMeterWindow::~NEVOMeterWindow()
{
    Theme::ThemeManager::getInstance().removeChangeListener (this);

    if (auto entry = windowsByKind.find (windowKind); entry != windowsByKind.end())
    {
        auto& windows = entry->second;
        windows.erase (std::remove (windows.begin(), windows.end(), this), windows.end());
        if (windows.empty())
            windowsByKind.erase (entry);
    }
}

juce::Colour NEVOMeterWindow::getWindowBackgroundColour() const
{
    // refreshTheme stores what this returns under the same id, so here the colour stays as it was
    // last set. A window with its own background overrides this.
    return findColour (juce::ResizableWindow::backgroundColourId, true);
}

void NEVOMeterWindow::addToDesktopWhenBuilt() { platform::addBuiltWindowToDesktop (*this); }

void NEVOMeterWindow::resized()
{
    juce::DocumentWindow::resized();

    // This must follow the base call, which places the content by its own rules and would
    // otherwise undo these bounds.
    if (auto* content = getContentComponent())
        content->setBounds (0, 0, getWidth(), getHeight());
}

// Closing only hides the window. The object stays alive and registered until its owner destroys
// it.
void NEVOMeterWindow::closeButtonPressed() { setVisible (false); }

void NEVOMeterWindow::refreshTheme()
{
    setColour (juce::ResizableWindow::backgroundColourId, getWindowBackgroundColour());

    if (auto* content = getContentComponent())
    {
        // Depth first, each component before its children.
        std::function<void (juce::Component&)> walk = [&walk] (juce::Component& component)
        {
            // A component must not delete itself in refreshTheme, since it is used again right
            // after. Children it adds there are included, as the list is copied afterwards.
            if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (&component))
                refreshable->refreshTheme();
            component.repaint();

            // A refresh may rebuild children: walk a guarded copy of the list.
            std::vector<juce::Component::SafePointer<juce::Component>> children;
            for (auto* child : component.getChildren())
                children.emplace_back (child);
            for (auto& child : children)
                if (child != nullptr)
                    walk (*child);
        };
        walk (*content);
    }

    repaint();
}

void NEVOMeterWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &Theme::ThemeManager::getInstance())
        refreshTheme();
}
} // namespace NEVOWindowing
