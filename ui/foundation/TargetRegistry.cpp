/*
 * Keeps one map from identifier to target, which the register methods fill and findTarget reads.
 * Each register method builds a fresh Target and assigns it over any earlier entry, so fields it
 * doesn't set fall back to their defaults instead of surviving from before. Components are held
 * weakly: a deleted one reads as null while its entry stays until it is unregistered.
 */
#include "ui/foundation/TargetRegistry.h"

TargetRegistry::Registration::Registration (TargetRegistry* registryToUse, juce::String idToErase)
    : registry (registryToUse), id (std::move (idToErase))
{
}

TargetRegistry::Registration::~Registration()
{
    // The reference is null once the registry is gone, so a Registration may outlive it and then
    // erases nothing.
    if (auto* target = registry.get())
        target->unregisterTarget (id);
}

// Must run before the members go: it nulls the weak references that Registrations hold, so none of
// them reaches a dying map.
TargetRegistry::~TargetRegistry() { masterReference.clear(); }

void TargetRegistry::registerPanel (const juce::String& id, juce::Component* component, const juce::String& description)
{
    // A null component leaves any earlier entry under this identifier untouched.
    if (component == nullptr)
        return;

    Target target;
    target.component = component;
    target.description = description;
    target.kind = "panel";
    targets[id] = std::move (target);
}

void TargetRegistry::registerButton (const juce::String& id, juce::Component* component, std::function<void()> trigger,
                                     const juce::String& description)
{
    if (component == nullptr)
        return;

    Target target;
    target.component = component;
    target.trigger = std::move (trigger);
    target.description = description;
    target.kind = "button";
    targets[id] = std::move (target);
}

void TargetRegistry::registerControl (const juce::String& id, juce::Component* component,
                                      const juce::String& parameterId, const juce::String& description,
                                      const juce::String& kind)
{
    Target target;
    // Unlike the other register methods, this one still makes an entry without a component, so the
    // parameter identifier can be found on its own.
    if (component != nullptr)
        target.component = component;
    target.parameterId = parameterId;
    // Replaces the default of 4, which entries from the other register methods keep.
    target.code = 0;
    target.description = description;
    target.kind = kind;
    targets[id] = std::move (target);
}

void TargetRegistry::registerSemantic (const juce::String& id, juce::Component* component,
                                       const juce::String& description)
{
    if (id.isEmpty() || component == nullptr)
        return;

    Target target;
    target.component = component;
    target.description = description;
    target.kind = "semantic";
    targets[id] = std::move (target);
}

void TargetRegistry::registerValueTarget (const juce::String& id, juce::Component* component,
                                          std::function<juce::var()> getter,
                                          std::function<void (const juce::var&)> setter,
                                          const juce::String& description, const juce::String& kind)
{
    if (component == nullptr)
        return;

    Target target;
    target.component = component;
    target.getValue = std::move (getter);
    target.setValue = std::move (setter);
    target.description = description;
    target.kind = kind;
    targets[id] = std::move (target);
}

void TargetRegistry::registerToggle (const juce::String& id, juce::Component* component,
                                     std::function<juce::var()> getter, std::function<void (const juce::var&)> setter,
                                     const juce::String& description)
{
    // Only the identifier is checked here; registerValueTarget turns away a null component.
    if (id.isEmpty())
        return;

    registerValueTarget (id, component, std::move (getter), std::move (setter), description, "toggle");
}

// Stores the target as given, with no checks; the register methods never fill boundsProvider, so
// it has to come in this way.
void TargetRegistry::setTarget (const juce::String& id, const Target& target) { targets[id] = target; }

void TargetRegistry::unregisterTarget (const juce::String& id) { targets.erase (id); }

// The pointer goes into the map: adding other identifiers leaves it valid, erasing this one ends
// it, and registering this one again changes what it points to.
const TargetRegistry::Target* TargetRegistry::findTarget (const juce::String& id) const
{
    const auto found = targets.find (id);
    return found != targets.end() ? &found->second : nullptr;
}
