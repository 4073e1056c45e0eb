/*
 * These tests pin down the published list of target identifiers and the way a TargetRegistry
 * stores, replaces and drops entries under them. The registration rules run as a table: each row
 * makes one register call on a fresh registry, looks the identifier up again and compares the
 * entry found. The remaining tests follow single entries through replacement, removal, the death
 * of their component and the death of a Registration handle. Entries refer to components they do
 * not own, so several tests depend on the order in which objects are destroyed.
 */
#include "ui/foundation/TargetIds.h"
#include "ui/foundation/TargetRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

// Adding, removing or renaming an identifier means updating the numbers here together: the eleven
// group counts add up to the 972 checked first.
TEST (TargetIds, CountsFormAndUniqueness)
{
    const auto& ids = TargetIds::all();
    EXPECT_EQ (ids.size(), 972);

    // A set drops repeats, so its size matches the list only when no identifier occurs twice.
    std::set<juce::String> unique (ids.begin(), ids.end());
    EXPECT_EQ (unique.size(), 972u);

    const std::map<juce::String, int> expected { { "button", 196 }, { "card", 1 },     { "control", 138 },
                                                 { "editor", 1 },   { "learn", 12 },   { "onboarding", 89 },
                                                 { "panel", 92 },   { "simple", 229 }, { "sondergap", 162 },
                                                 { "state", 18 },   { "toggle", 34 } };
    // Comparing whole maps also catches a new first word, which would appear here as an additional
    // key.
    std::map<juce::String, int> counts;
    juce::StringArray prefixes;
    for (const auto& id : ids)
    {
        ++counts[id.upToFirstOccurrenceOf (".", false, false)];
        // Prefix identifiers end in a dot, which would give an empty last token and fail the check
        // below. Trimmed, "button.library.tab." splits into button, library and tab: three parts,
        // within the allowed two to four.
        const auto parts = juce::StringArray::fromTokens (id.trimCharactersAtEnd ("."), ".", "");
        EXPECT_GE (parts.size(), 2) << id;
        EXPECT_LE (parts.size(), 4) << id;
        for (const auto& part : parts)
            EXPECT_TRUE (part.isNotEmpty() &&
                         part.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") &&
                         juce::CharacterFunctions::isLowerCase (part[0]))
                << id;
        if (id.endsWith ("."))
            prefixes.add (id);
    }
    EXPECT_EQ (counts, expected);
    // StringArray equality depends on order, so the prefixes must also appear in this sequence in
    // TargetIds::all().
    EXPECT_EQ (prefixes,
               juce::StringArray ({ "button.library.tab.", "button.preset.category.",
                                    "simple.button.librarySheetCategory.", "simple.button.librarySheetTab." }));

    EXPECT_EQ (TargetIds::panelNativeAudioSettingsDrawer, "panel.nativeAudioSettingsDrawer");
    EXPECT_EQ (TargetIds::controlNativeAudioSettingsOutputVolume, "control.nativeAudioSettings.outputVolume");
    EXPECT_EQ (TargetIds::controlPass2EnhancedThreshold, "control.pass2.enhanced.threshold");
    EXPECT_EQ (TargetIds::buttonLibraryTabPrefix, "button.library.tab.");
    EXPECT_EQ (TargetIds::firstOpenTourSeen.toString(), "first_open_tour_seen");
    EXPECT_EQ (TargetIds::graduationNudgeSeen.toString(), "graduation_nudge_seen");
    EXPECT_EQ (TargetIds::advancedHearingOpenSessions.toString(), "advanced_hearing_open_sessions");
}

// The rows show that the register calls differ in what they refuse. Without a component, only
// registerControl still stores an entry. An empty identifier is accepted for a panel but refused
// for a semantic target and a toggle.
TEST (TargetRegistry, RegistrationRules)
{
    juce::Component component;
    int pressed = 0;
    auto getter = [] { return juce::var (1.0); };
    auto setter = [] (const juce::var&) {};

    // One row of the table: a register call, its input and the entry expected afterwards. For rows
    // with stored false, kind and code are not compared, so they are left as "" and 0.
    struct Case
    {
        const char* what;
        // Being a std::function, this lets rows hold both plain lambdas and ones that capture the
        // locals above by reference.
        std::function<void (TargetRegistry&, const juce::String&, juce::Component*)> call;
        juce::String id;
        bool withComponent;
        bool stored;
        // For controls and value targets this repeats the last argument of the call; for the other
        // calls the registry supplies the word itself.
        juce::String kind;
        int code;
    };
    const std::vector<Case> cases {
        { "panel", [] (auto& r, auto& id, auto* c) { r.registerPanel (id, c, "a panel"); }, "panel.color", true, true,
          "panel", 4 },
        { "panel without component", [] (auto& r, auto& id, auto* c) { r.registerPanel (id, c, "x"); }, "panel.color",
          false, false, "", 0 },
        { "panel under the empty id", [] (auto& r, auto& id, auto* c) { r.registerPanel (id, c, "x"); }, "", true, true,
          "panel", 4 },
        { "button",
          [&] (auto& r, auto& id, auto* c)
          {
              r.registerButton (
                  id, c, [&] { ++pressed; }, "b");
          },
          "button.color.close", true, true, "button", 4 },
        { "button without component",
          [&] (auto& r, auto& id, auto* c)
          {
              r.registerButton (
                  id, c, [&] { ++pressed; }, "b");
          },
          "button.color.close", false, false, "", 0 },
        { "control", [] (auto& r, auto& id, auto* c) { r.registerControl (id, c, "cf_cutoff", "c", "slider"); },
          "control.crossfeed.cutoff", true, true, "slider", 0 },
        { "control without component",
          [] (auto& r, auto& id, auto* c) { r.registerControl (id, c, "cf_cutoff", "c", "comboBox"); },
          "control.crossfeed.cutoff", false, true, "comboBox", 0 },
        { "semantic", [] (auto& r, auto& id, auto* c) { r.registerSemantic (id, c, "s"); },
          "panel.nativeAudioSettingsDeviceSelector", true, true, "semantic", 4 },
        { "semantic without id", [] (auto& r, auto& id, auto* c) { r.registerSemantic (id, c, "s"); }, "", true, false,
          "", 0 },
        { "semantic without component", [] (auto& r, auto& id, auto* c) { r.registerSemantic (id, c, "s"); }, "panel.x",
          false, false, "", 0 },
        { "value target",
          [&] (auto& r, auto& id, auto* c) { r.registerValueTarget (id, c, getter, setter, "v", "slider"); },
          "control.x", true, true, "slider", 4 },
        { "value target without component",
          [&] (auto& r, auto& id, auto* c) { r.registerValueTarget (id, c, getter, setter, "v", "slider"); },
          "control.x", false, false, "", 0 },
        { "toggle", [&] (auto& r, auto& id, auto* c) { r.registerToggle (id, c, getter, setter, "t"); },
          "toggle.crossfeed.enabled", true, true, "toggle", 4 },
        { "toggle without id", [&] (auto& r, auto& id, auto* c) { r.registerToggle (id, c, getter, setter, "t"); }, "",
          true, false, "", 0 },
        { "toggle without component",
          [&] (auto& r, auto& id, auto* c) { r.registerToggle (id, c, getter, setter, "t"); }, "toggle.x", false, false,
          "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new registry for each row keeps entries from carrying over, which is why the expected
        // size can only be 1 or 0.
        TargetRegistry registry;
        c.call (registry, c.id, c.withComponent ? &component : nullptr);
        const auto* target = registry.findTarget (c.id);
        // A mismatch ends the whole test here, so past this line a null target means that the row
        // expected a refusal.
        ASSERT_EQ (target != nullptr, c.stored);
        EXPECT_EQ (registry.size(), c.stored ? 1 : 0);
        if (target == nullptr)
            continue;
        EXPECT_EQ (target->kind, c.kind);
        EXPECT_EQ (target->code, c.code);
        EXPECT_EQ (target->component.get(), c.withComponent ? &component : nullptr);
        // Both registerControl and registerValueTarget rows use the kind "slider", but only the
        // latter passes a getter, so its presence is tested before the call.
        if (c.kind == "slider" && target->getValue)
            EXPECT_EQ ((double) target->getValue(), 1.0);
        // Among stored rows only the two registerControl ones expect code 0, so this condition
        // selects exactly the entries that were given a parameter id.
        if (c.kind == "control" || c.code == 0)
            EXPECT_EQ (target->parameterId, "cf_cutoff");
    }
}

// Registering under a used identifier does not merge: nothing of the button survives once a panel
// takes its place, and the size stays 1.
TEST (TargetRegistry, RegisteringAgainReplacesTheWholeEntry)
{
    TargetRegistry registry;
    juce::Component first, second;
    int pressed = 0;
    registry.registerButton (
        "panel.color", &first, [&] { ++pressed; }, "first");
    registry.registerPanel ("panel.color", &second, "second");

    const auto* target = registry.findTarget ("panel.color");
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->component.get(), &second);
    EXPECT_EQ (target->description, "second");
    EXPECT_FALSE (target->trigger) << "the trigger of the first registration is gone";
    EXPECT_EQ (registry.size(), 1);
    EXPECT_EQ (registry.findTarget ("PANEL.COLOR"), nullptr) << "identifiers compare exactly";

    // The component is left unset on purpose: after setTarget the entry must have none, proving
    // that &second was not kept from the previous entry.
    TargetRegistry::Target copy;
    copy.description = "set";
    copy.kind = "semantic";
    registry.setTarget ("panel.color", copy);
    EXPECT_EQ (registry.findTarget ("panel.color")->description, "set");
    EXPECT_EQ (registry.findTarget ("panel.color")->component.get(), nullptr);

    registry.unregisterTarget ("panel.color");
    // Removing an identifier that is already gone must be harmless.
    registry.unregisterTarget ("panel.color");
    EXPECT_EQ (registry.size(), 0);
}

// The registry does not keep a component alive. When one is deleted its entry remains, so a caller
// that finds a target must still check its component for null.
TEST (TargetRegistry, DeletedComponentLeavesAnEmptyReference)
{
    TargetRegistry registry;
    auto component = std::make_unique<juce::Component>();
    registry.registerPanel (TargetIds::panelColor, component.get(), "colour panel");
    // Registering through the constant and searching with the literal also shows that both hold
    // the same text.
    ASSERT_EQ (registry.findTarget ("panel.color")->component.get(), component.get());

    component.reset();
    const auto* target = registry.findTarget ("panel.color");
    ASSERT_NE (target, nullptr) << "the entry stays";
    EXPECT_EQ (target->component.get(), nullptr);
}

// A handle removes only the identifier it was given, at the end of its own lifetime; it does not
// do the registering.
TEST (TargetRegistry, RegistrationHandleErasesItsEntry)
{
    // Held by pointer so that the registry can be destroyed before the second handle.
    auto registry = std::make_unique<TargetRegistry>();
    juce::Component component;
    registry->registerPanel ("panel.account", &component, "account");
    registry->registerPanel ("panel.sync", &component, "sync");
    {
        // The closing brace destroys the handle, and that erases "panel.account".
        TargetRegistry::Registration handle (registry.get(), "panel.account");
    }
    EXPECT_EQ (registry->findTarget ("panel.account"), nullptr);
    EXPECT_NE (registry->findTarget ("panel.sync"), nullptr);

    // A handle that outlives its registry does nothing.
    auto late = std::make_unique<TargetRegistry::Registration> (registry.get(), "panel.sync");
    // The order matters: resetting the handle first would merely erase "panel.sync" from a living
    // registry. Nothing is asserted afterwards; the test passes if the handle's destructor copes
    // with the missing registry.
    registry.reset();
    late.reset();
}
