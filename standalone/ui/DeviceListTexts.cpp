/*
 * Replaces English buffer size and sample rate items in a selector's combo boxes with translated
 * ones. Construction, and later a posted call after a device manager change, starts a walk down
 * the selector's component tree, where each combo box item is tested against two text patterns.
 * Matching goes by the text alone, so the code does not need to know which box holds which
 * setting.
 */
#include "standalone/ui/DeviceListTexts.h"

#include "ui/foundation/LocaleManager.h"

namespace
{
// The framework's wording: String (size) + " samples (" + String (ms, 1) + " ms)" and String (rate) + " Hz".
const juce::String samplesPart { " samples (" };
const juce::String msEnd { " ms)" };
const juce::String hzEnd { " Hz" };

bool isWholeNumber (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }

bool isDecimal (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789."); }

void relabelCombo (juce::ComboBox& combo)
{
    // Read before the items change: the box names an item only while its shown text is that item's text.
    const auto selectedId = combo.getSelectedId();
    bool changed = false;
    for (int i = 0; i < combo.getNumItems(); ++i)
    {
        const auto text = combo.getItemText (i);
        const auto translated = DeviceListTexts::translateItem (text);
        if (translated != text)
        {
            combo.changeItemText (combo.getItemId (i), translated);
            changed = true;
        }
    }
    // changeItemText leaves the text shown in the box as it was, so selecting the same id again
    // brings in the new wording. It is silent because a notification would act like a new choice
    // by the user.
    if (changed && selectedId != 0)
        combo.setSelectedId (selectedId, juce::dontSendNotification);
}
} // namespace

DeviceListTexts::DeviceListTexts (juce::AudioDeviceSelectorComponent& selectorToRelabel)
    : selector (&selectorToRelabel), manager (selectorToRelabel.deviceManager)
{
    manager.addChangeListener (this);
    relabel (selectorToRelabel);
}

DeviceListTexts::~DeviceListTexts() { manager.removeChangeListener (this); }

void DeviceListTexts::changeListenerCallback (juce::ChangeBroadcaster*)
{
    juce::MessageManager::callAsync (
        [target = selector]
        {
            // Null if the selector was deleted before this posted call ran. The lambda does not
            // capture this object, which may be gone by then too.
            if (auto* component = target.getComponent())
                relabel (*component);
        });
}

void DeviceListTexts::relabel (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            relabelCombo (*combo);
        relabel (*child);
    }
}

juce::String DeviceListTexts::translateItem (const juce::String& text)
{
    if (text.endsWith (msEnd) && text.contains (samplesPart))
    {
        const auto samples = text.upToFirstOccurrenceOf (samplesPart, false, false);
        // From "512 samples (10.7 ms)" samples is "512"; the rest, "10.7 ms)", loses its last four
        // characters and leaves "10.7".
        const auto ms = text.fromFirstOccurrenceOf (samplesPart, false, false).dropLastCharacters (msEnd.length());
        if (isWholeNumber (samples) && isDecimal (ms))
            return tr ("juce_text_buffer_size_item").replace ("{samples}", samples).replace ("{ms}", ms);
    }
    if (text.endsWith (hzEnd))
    {
        const auto rate = text.dropLastCharacters (hzEnd.length());
        if (isWholeNumber (rate))
            return rate + " " + tr ("juce_text_hz_unit");
    }
    return text;
}
