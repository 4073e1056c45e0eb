/*
 * Compares state snapshots, maintains the bounded undo list and turns a snapshot into clipboard
 * text. The history uses the comparison to refuse a push that would repeat the current entry. The
 * clipboard text is the XML form of a tree that is built separately.
 */
#include "core/ProductState.h"

namespace
{
constexpr int clipboardFormatVersion = 1;

// An invalid tree gives empty text, so two invalid trees compare as equal.
juce::String toXmlText (const juce::ValueTree& tree) { return tree.isValid() ? tree.toXmlString() : juce::String(); }

// The wrapper is made even for an invalid tree, so its name is present in the output. The content
// is copied because a value tree can have only one parent.
juce::ValueTree makeClipboardChild (const juce::Identifier& type, const juce::ValueTree& content)
{
    juce::ValueTree child (type);
    if (content.isValid())
        child.appendChild (content.createCopy(), nullptr);
    return child;
}
} // namespace

namespace ProductState
{
bool Snapshot::isSameContentAs (const Snapshot& other) const
{
    return toXmlText (mainState) == toXmlText (other.mainState) &&
           toXmlText (convolutionState) == toXmlText (other.convolutionState) &&
           toXmlText (crossfeedState) == toXmlText (other.crossfeedState) &&
           toXmlText (postDSPEQState) == toXmlText (other.postDSPEQState) && macroRouterBlob == other.macroRouterBlob;
}

void History::reset (const Snapshot& initial)
{
    entries.clear();
    currentIndex = -1;

    if (initial.isValid())
    {
        entries.push_back (initial);
        currentIndex = 0;
    }
}

bool History::push (const Snapshot& snapshot)
{
    if (! snapshot.isValid() || isSuppressed())
        return false;

    // The range test also covers an empty history, where the index is -1.
    if (juce::isPositiveAndBelow (currentIndex, (int) entries.size()) &&
        entries[(size_t) currentIndex].isSameContentAs (snapshot))
        return false;

    // With 5 entries and index 2, the last two are dropped and 3 remain.
    while ((int) entries.size() - 1 > currentIndex)
        entries.pop_back();

    entries.push_back (snapshot);

    while ((int) entries.size() > limit)
        entries.pop_front();

    // Set after trimming, since removing from the front shifts positions: a 41st entry drops the
    // oldest and gets index 39.
    currentIndex = (int) entries.size() - 1;
    return true;
}
} // namespace ProductState

juce::ValueTree createProductStateClipboardTree (const ProductState::Snapshot& snapshot,
                                                 const juce::String& productName)
{
    juce::ValueTree tree ("NEVOProductStateClipboard");
    tree.setProperty ("formatVersion", clipboardFormatVersion, nullptr);
    tree.setProperty ("productName", productName, nullptr);
    tree.setProperty ("label", snapshot.label, nullptr);
    tree.setProperty ("timestampMillis", snapshot.timestampMillis, nullptr);
    tree.setProperty ("macroRouterBlob", snapshot.macroRouterBlob, nullptr);

    tree.appendChild (makeClipboardChild ("MainState", snapshot.mainState), nullptr);
    tree.appendChild (makeClipboardChild ("ConvolutionState", snapshot.convolutionState), nullptr);
    tree.appendChild (makeClipboardChild ("CrossfeedState", snapshot.crossfeedState), nullptr);
    tree.appendChild (makeClipboardChild ("PostDSPEQState", snapshot.postDSPEQState), nullptr);
    return tree;
}

juce::String createProductStateClipboardText (const ProductState::Snapshot& snapshot, const juce::String& productName)
{
    if (auto xml = createProductStateClipboardTree (snapshot, productName).createXml())
        return xml->toString();
    return {};
}
