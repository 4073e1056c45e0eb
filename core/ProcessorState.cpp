#include "core/NEVOLimiterAudioProcessor.h"

void NEVOLimiterAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("NEVOLimiterState");
    if (auto mainXml = parameters.copyState().createXml())
        root.addChildElement (mainXml.release());

    if (crossfeedParameters != nullptr)
    {
        auto* crossfeed = root.createNewChildElement ("CrossfeedState");
        if (auto crossfeedXml = crossfeedParameters->copyState().createXml())
            crossfeed->addChildElement (crossfeedXml.release());
    }

    copyXmlToBinary (root, destData);
}

void NEVOLimiterAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = getXmlFromBinary (data, sizeInBytes);
    if (root == nullptr || ! root->hasTagName ("NEVOLimiterState"))
        return;

    if (auto* mainXml = root->getChildByName (parameters.state.getType()))
    {
        detachStateListeners();
        parameters.replaceState (juce::ValueTree::fromXml (*mainXml));
        attachStateListeners();
    }

    if (auto* crossfeed = root->getChildByName ("CrossfeedState"); crossfeed != nullptr && crossfeedParameters != nullptr)
    {
        if (auto* crossfeedXml = crossfeed->getChildByName (crossfeedParameters->state.getType()))
        {
            detachStateListeners();
            crossfeedParameters->replaceState (juce::ValueTree::fromXml (*crossfeedXml));
            attachStateListeners();
            if (crossfeedProcessor != nullptr)
                crossfeedProcessor->reloadParameters();
        }
    }

    pushAllParametersToUpdateManager();
}
