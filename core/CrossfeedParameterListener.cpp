/*
 * Feeds crossfeed settings to the engine by two routes: a single change goes straight from the
 * tree to it, while a reload first copies the tree into the manager and then has the engine reload
 * from there.
 */
#include "core/CrossfeedParameterListener.h"

void pullCrossfeedParameters (CrossfeedParameterManager& manager, juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& id : CrossfeedParameterManager::getParameterIds())
        if (auto* raw = tree.getRawParameterValue (id))
            manager.setParameter (id, raw->load());
}

CrossfeedParameterListener::CrossfeedParameterListener (juce::AudioProcessorValueTreeState& treeToUse,
                                                        CrossfeedParameterManager& managerToUse,
                                                        CrossfeedProcessor& engineToUse)
    : tree (treeToUse), manager (managerToUse), engine (engineToUse)
{
    // An ID the tree lacks gets no listener; the pull above skips it too and leaves the manager's
    // value as it was.
    for (const auto& id : CrossfeedParameterManager::getParameterIds())
        if (tree.getParameter (id) != nullptr)
            tree.addParameterListener (id, this);
}

CrossfeedParameterListener::~CrossfeedParameterListener()
{
    for (const auto& id : CrossfeedParameterManager::getParameterIds())
        tree.removeParameterListener (id, this);
}

void CrossfeedParameterListener::reload()
{
    // Comes first because the engine reloads from the manager: the other order could hand it the
    // old values.
    pullCrossfeedParameters (manager, tree);
    engine.reloadFromManager();
}

void CrossfeedParameterListener::parameterChanged (const juce::String& parameterId, float newValue)
{
    engine.parameterChanged (parameterId, newValue);
}
