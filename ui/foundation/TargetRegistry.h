#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unordered_map>

/**
    The directory of named interface targets a guided tour can find, highlight, press, read and set.
    Panels enter their controls under the identifiers of TargetIds; an identifier has at most one
    entry, and registering it again replaces the whole entry. Message thread only.
*/
class TargetRegistry
{
public:
    struct Target
    {
        juce::WeakReference<juce::Component> component;
        std::function<juce::Rectangle<int>()> boundsProvider;
        juce::String parameterId;
        int code = 4;
        std::function<void()> trigger;
        std::function<juce::var()> getValue;
        std::function<void (const juce::var&)> setValue;
        juce::String description;
        juce::String kind;
    };

    /** Erases one identifier's entry when it goes. */
    class Registration
    {
    public:
        Registration (TargetRegistry* registry, juce::String id);
        ~Registration();

    private:
        juce::WeakReference<TargetRegistry> registry;
        juce::String id;
        JUCE_DECLARE_NON_COPYABLE (Registration)
    };

    TargetRegistry() = default;
    ~TargetRegistry();

    void registerPanel (const juce::String& id, juce::Component* component, const juce::String& description);
    void registerButton (const juce::String& id, juce::Component* component, std::function<void()> trigger,
                         const juce::String& description);
    void registerControl (const juce::String& id, juce::Component* component, const juce::String& parameterId,
                          const juce::String& description, const juce::String& kind);
    void registerSemantic (const juce::String& id, juce::Component* component, const juce::String& description);
    void registerValueTarget (const juce::String& id, juce::Component* component, std::function<juce::var()> getter,
                              std::function<void (const juce::var&)> setter, const juce::String& description,
                              const juce::String& kind);
    void registerToggle (const juce::String& id, juce::Component* component, std::function<juce::var()> getter,
                         std::function<void (const juce::var&)> setter, const juce::String& description);
    void setTarget (const juce::String& id, const Target& target);
    void unregisterTarget (const juce::String& id);

    /** The entry of an identifier, or null. */
    const Target* findTarget (const juce::String& id) const;
    int size() const noexcept { return (int) targets.size(); }

private:
    std::unordered_map<juce::String, Target> targets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TargetRegistry)
    JUCE_DECLARE_NON_COPYABLE (TargetRegistry)
};
