#include "ui/editor/EditorPointerOrder.h"

#include "platform/NativeWindowState.h"

#include <algorithm>

class EditorPointerOrder::Watch : private juce::MouseListener, private juce::Timer
{
public:
    ~Watch() override { setActive (false); }

    void add (juce::Component& editor)
    {
        if (std::find (editors.begin(), editors.end(), &editor) == editors.end())
            editors.push_back (&editor);
        setActive (editors.size() > 1);
    }

    void remove (juce::Component& editor)
    {
        editors.erase (std::remove (editors.begin(), editors.end(), &editor), editors.end());
        setActive (editors.size() > 1);
    }

    bool isEmpty() const noexcept { return editors.empty(); }

    juce::Component* update()
    {
        std::vector<juce::Component*> shown, windows;
        std::vector<juce::ComponentPeer*> peers;
        std::vector<void*> handles;
        for (auto* editor : editors)
        {
            auto* window = editor->getTopLevelComponent();
            auto* peer = window->getPeer();
            if (peer == nullptr || ! window->isShowing())
                continue;
            shown.push_back (editor);
            windows.push_back (window);
            peers.push_back (peer);
            handles.push_back (peer->getNativeHandle());
        }
        // A modal component (a menu) takes the presses itself and would raise its own window again.
        if (windows.size() < 2 || juce::Component::getNumCurrentlyModalComponents() > 0)
            return nullptr;

        const auto under = platform::findNativeWindowUnderPointer (handles);
        if (under < 0)
            return nullptr;

        // The frontmost of the editors' windows in the desktop order; the others' windows are not ours to move.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            auto* component = desktop.getComponent (i);
            if (std::find (windows.begin(), windows.end(), component) == windows.end())
                continue;
            if (component != windows[(size_t) under])
                peers[(size_t) under]->handleBroughtToFront();
            break;
        }
        return shown[(size_t) under];
    }

private:
    void setActive (bool shouldBeActive)
    {
        if (shouldBeActive == active)
            return;
        active = shouldBeActive;
        if (active)
        {
            juce::Desktop::getInstance().addGlobalMouseListener (this);
            startTimer (checkIntervalMs);
        }
        else
        {
            juce::Desktop::getInstance().removeGlobalMouseListener (this);
            stopTimer();
        }
    }

    // Leaving a window is where the pointer may have gone into another editor's: the framework handles the
    // enter that follows with the order this sets.
    void mouseExit (const juce::MouseEvent& event) override
    {
        auto* window = event.eventComponent != nullptr ? event.eventComponent->getTopLevelComponent() : nullptr;
        if (window == nullptr || ! window->getScreenBounds().contains (event.getScreenPosition()))
            update();
    }

    void timerCallback() override { update(); }

    std::vector<juce::Component*> editors;
    bool active = false;
};

std::unique_ptr<EditorPointerOrder::Watch>& EditorPointerOrder::instance()
{
    static std::unique_ptr<Watch> watch;
    return watch;
}

void EditorPointerOrder::add (juce::Component& editor)
{
    auto& watch = instance();
    if (watch == nullptr)
        watch = std::make_unique<Watch>();
    watch->add (editor);
}

void EditorPointerOrder::remove (juce::Component& editor)
{
    auto& watch = instance();
    if (watch == nullptr)
        return;
    watch->remove (editor);
    // Gone with the last editor, so nothing of it outlives the framework.
    if (watch->isEmpty())
        watch.reset();
}

juce::Component* EditorPointerOrder::update()
{
    auto& watch = instance();
    return watch != nullptr ? watch->update() : nullptr;
}
