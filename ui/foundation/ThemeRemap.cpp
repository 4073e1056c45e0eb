/*
 * Carries a theme change into components that are already built, matching colours by value.
 * applySeedsLive snapshots the theme slots, changes the seeds, snapshots again and diffs the two
 * lists into old and new pairs, then walks the component trees and swaps explicitly set colours
 * that equal an old value. The slot list is built once, so an index means the same colour in both
 * snapshots. The first matching pair wins, so the order of that list decides when two slots share
 * an old value.
 */
#include "ui/foundation/ThemeRemap.h"

#include "ui/foundation/LiveTextColourTarget.h"
#include "ui/foundation/ThemeColours.h"

#include <algorithm>
#include <optional>

namespace Theme
{
namespace
{
ThemeWarmUpHook& warmUpHook()
{
    static ThemeWarmUpHook hook;
    return hook;
}

// Linear search, first hit wins: with pairs (A, B) and (A, C), A becomes B. The optional tells "no
// match" apart from a new value of 0, which is a legal transparent colour.
std::optional<juce::uint32> findNewValue (const RemapPairs& pairs, juce::uint32 oldValue)
{
    for (const auto& [from, to] : pairs)
        if (from == oldValue)
            return to;
    return std::nullopt;
}

// Brightness is the largest of red, green and blue over 255, so 0xff202020 (32 / 255 = 0.125)
// counts as dark, while 0xff404040 (0.25) and pure blue (1.0) do not. Text at half alpha or less
// is left alone.
bool hasDarkText (const juce::Label& label)
{
    if (! label.isColourSpecified (juce::Label::textColourId))
        return false;
    const auto colour = label.findColour (juce::Label::textColourId);
    return colour.getFloatAlpha() > 0.5f && colour.getBrightness() < 0.2f;
}

bool isInside (juce::Component* component, juce::Component* root)
{
    return component == root || root->isParentOf (component);
}
} // namespace

const std::vector<const juce::Colour*>& collectThemeColourSlots()
{
    static const auto slots = []
    {
        // These lead the list; the rest of the marked rows follow in table order.
        const std::vector<const juce::Colour*> leading { &ThemeColours::background, &ThemeColours::backgroundElevatedV2,
                                                         &ThemeColours::backgroundTintedV4,
                                                         &ThemeColours::panelSurfaceV2, &ThemeColours::bg060010V5 };
        // The leading slots enter whatever their inRemapSet flag says; the search below keeps a
        // marked one from entering twice. Being first, they win in findNewValue when a later slot
        // had the same old value and both changed.
        auto list = leading;
        for (const auto& row : ThemeColours::getRows())
            if (row.inRemapSet && std::find (leading.begin(), leading.end(), row.slot) == leading.end())
                list.push_back (row.slot);
        return list;
    }();
    return slots;
}

std::vector<juce::uint32> snapshotThemeColours()
{
    const auto& slots = collectThemeColourSlots();
    std::vector<juce::uint32> values;
    values.reserve (slots.size());
    for (const auto* slot : slots)
        values.push_back (slot->getARGB());
    return values;
}

// Before {0xff101010, 0x00000000, 0xff303030} and after {0xff202020, 0xff111111, 0xff303030} give
// the single pair (0xff101010, 0xff202020). A transparent old value would match colour ids that
// are merely unfilled. An unchanged slot adds no pair, so a later changed slot with the same old
// value supplies the replacement.
RemapPairs diffThemeColours (const std::vector<juce::uint32>& before, const std::vector<juce::uint32>& after)
{
    RemapPairs pairs;
    const auto count = std::min (before.size(), after.size());
    for (size_t i = 0; i < count; ++i)
        if (before[i] != after[i] && (before[i] >> 24) != 0)
            pairs.emplace_back (before[i], after[i]);
    return pairs;
}

// The result of a lookup is not looked up again: with pairs (A, B) and (B, C), A ends as B. A
// second pass over the same component would move it on to C, so a component should be walked once
// per change.
void remapColourIds (juce::Component& component, const std::vector<int>& colourIds, const RemapPairs& pairs)
{
    for (const auto id : colourIds)
    {
        if (! component.isColourSpecified (id))
            continue;

        // Set explicitly, so this is the component's own value (never the look-and-feel's).
        const auto current = component.findColour (id).getARGB();
        if (const auto replacement = findNewValue (pairs, current); replacement && *replacement != current)
            component.setColour (id, juce::Colour (*replacement));
    }
}

void remapTextEditorColourIds (juce::TextEditor& editor, const std::vector<int>& colourIds, const RemapPairs& pairs)
{
    for (const auto id : colourIds)
    {
        if (! editor.isColourSpecified (id))
            continue;

        const auto current = editor.findColour (id).getARGB();
        if (const auto replacement = findNewValue (pairs, current); replacement && *replacement != current)
            editor.setColour (id, juce::Colour (*replacement));
    }
}

const std::vector<int>& labelColourIds()
{
    static const std::vector<int> ids { juce::Label::textColourId,
                                        juce::Label::backgroundColourId,
                                        juce::Label::outlineColourId,
                                        juce::Label::textWhenEditingColourId,
                                        juce::Label::backgroundWhenEditingColourId,
                                        juce::Label::outlineWhenEditingColourId };
    return ids;
}

const std::vector<int>& textButtonColourIds()
{
    static const std::vector<int> ids { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                                        juce::TextButton::textColourOffId, juce::TextButton::textColourOnId };
    return ids;
}

const std::vector<int>& textEditorColourIds()
{
    static const std::vector<int> ids { juce::TextEditor::textColourId,      juce::TextEditor::backgroundColourId,
                                        juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId,
                                        juce::TextEditor::outlineColourId,   juce::TextEditor::focusedOutlineColourId,
                                        juce::TextEditor::shadowColourId,    juce::CaretComponent::caretColourId };
    return ids;
}

const std::vector<int>& comboBoxColourIds()
{
    static const std::vector<int> ids { juce::ComboBox::backgroundColourId,
                                        juce::ComboBox::textColourId,
                                        juce::ComboBox::outlineColourId,
                                        juce::ComboBox::arrowColourId,
                                        juce::ComboBox::buttonColourId,
                                        juce::ComboBox::focusedOutlineColourId,
                                        juce::PopupMenu::backgroundColourId,
                                        juce::PopupMenu::textColourId,
                                        juce::PopupMenu::highlightedBackgroundColourId,
                                        juce::PopupMenu::highlightedTextColourId,
                                        juce::PopupMenu::headerTextColourId };
    return ids;
}

void remapComponentTree (juce::Component* component, const RemapPairs& pairs)
{
    if (component == nullptr)
        return;

    // refreshTheme may delete or rebuild children, so the walk below holds weak references.
    const juce::Component::SafePointer<juce::Component> self (component);

    if (auto* label = dynamic_cast<juce::Label*> (component))
    {
        // Dark text may match no pair, so it is replaced outright with the current textOnTheme;
        // the lookup after it then starts from that colour.
        if (hasDarkText (*label))
            label->setColour (juce::Label::textColourId, ThemeColours::textOnTheme);
        remapColourIds (*label, labelColourIds(), pairs);
    }

    if (auto* target = dynamic_cast<LiveTextColourTarget*> (component))
        if (const auto colour = target->getRemappableTextColour())
            if (const auto replacement = findNewValue (pairs, colour->getARGB());
                replacement && *replacement != colour->getARGB())
                target->applyRemappedTextColour (juce::Colour (*replacement));

    if (auto* button = dynamic_cast<juce::TextButton*> (component))
        remapColourIds (*button, textButtonColourIds(), pairs);
    if (auto* editor = dynamic_cast<juce::TextEditor*> (component))
        remapTextEditorColourIds (*editor, textEditorColourIds(), pairs);
    if (auto* combo = dynamic_cast<juce::ComboBox*> (component))
        remapColourIds (*combo, comboBoxColourIds(), pairs);

    // Runs after the colour ids are remapped, so whatever refreshTheme sets on this component has
    // the last word.
    if (auto* refreshable = dynamic_cast<ThemeRefreshable*> (component))
        refreshable->refreshTheme();

    if (self == nullptr)
        return;
    component->repaint();

    // Listed after refreshTheme, so children it rebuilt are included. A child deleted while a
    // sibling is walked turns into a null pointer, which the recursive call ignores.
    std::vector<juce::Component::SafePointer<juce::Component>> children;
    children.reserve ((size_t) component->getNumChildComponents());
    for (auto* child : component->getChildren())
        children.emplace_back (child);

    for (auto& child : children)
        remapComponentTree (child.getComponent(), pairs);
}

void setThemeWarmUpHook (ThemeWarmUpHook hook) { warmUpHook() = std::move (hook); }

void ThemeManager::applySeedsLive (juce::ValueTree state, const ThemeSeeds& newSeeds, juce::Component* extra)
{
    // Must be taken before setSeeds: the old values exist nowhere else afterwards, and without
    // them no component colour could be matched.
    const auto before = snapshotThemeColours();
    setSeeds (newSeeds);
    // An invalid state still gets the new theme on screen; it is just not saved.
    if (state.isValid())
        saveSeedsToSettings (state);

    if (const auto& hook = warmUpHook())
        hook (newSeeds, true, 1.15f);

    const auto pairs = diffThemeColours (before, snapshotThemeColours());

    auto roots = getRootComponents();
    // The extra component is walked by itself only when no root contains it, as a second walk
    // could remap its colours twice.
    if (extra != nullptr &&
        std::none_of (roots.begin(), roots.end(), [extra] (juce::Component* root) { return isInside (extra, root); }))
        roots.push_back (extra);

    // A refresh may close a window: each root is checked again before its walk.
    std::vector<juce::Component::SafePointer<juce::Component>> walk (roots.begin(), roots.end());
    for (auto& root : walk)
        remapComponentTree (root.getComponent(), pairs);
}
} // namespace Theme
