#include "presets/ui/MigrationDialog.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
juce::String textOr (const std::string& text, const juce::String& fallback)
{
    return text.empty() ? fallback : juce::String (juce::CharPointer_UTF8 (text.c_str()));
}
} // namespace

MigrationDialog::MigrationDialog (Migration::Registry& registryToUse, const std::string& title,
                                  const std::string& introduction)
    : RoundedPanelBase (15.0f), registry (registryToUse)
{
    auto& locale = LocaleManager::getInstance();
    titleText = textOr (title, "Data migration");
    introductionText = textOr (introduction, "Stored data of earlier versions that can be moved to this version.");
    setOutlineThickness (1.4f);
    setGlassEnabled (true);

    migrateButton.setButtonText (locale.translate ("migration_pill_label"));
    migrateButton.setClickingTogglesState (false);
    migrateButton.onClick = [this]
    {
        registry.runPendingMigrations();
        refresh();
    };
    closeButton.setClickingTogglesState (false);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (migrateButton);
    addAndMakeVisible (closeButton);

    // The registry may notify on any thread: the refresh runs on the message thread.
    juce::Component::SafePointer<MigrationDialog> safe (this);
    listenerId = registry.addListener (
        [safe]
        {
            juce::MessageManager::callAsync (
                [safe]
                {
                    if (safe != nullptr)
                        safe->refresh();
                });
        });

    setSize (defaultWidth, defaultHeight);
    refresh();
}

MigrationDialog::~MigrationDialog() { registry.removeListener (listenerId); }

MigrationDialog* MigrationDialog::create (juce::Component& parent, Migration::Registry& registry,
                                          const std::string& title, const std::string& introduction)
{
    auto* dialog = new MigrationDialog (registry, title, introduction);
    dialog->setVisible (true);
    parent.addChildComponent (dialog);
    dialog->centreWithSize (juce::jmin (parent.getWidth() - 32, dialog->getWidth()),
                            juce::jmin (parent.getHeight() - 32, dialog->getHeight()));
    dialog->toFront (true);
    return dialog;
}

void MigrationDialog::close()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    if (onClose)
        juce::MessageManager::callAsync (onClose);
}

void MigrationDialog::refresh()
{
    lines.clear();
    int pending = 0;
    for (const auto& entry : registry.getStatusList())
    {
        pending += entry.pendingCount;
        auto line = juce::String (entry.item.id) + ": " + juce::String (entry.pendingCount) + " pending";
        if (! entry.unmetPreconditions.empty())
            line << " (waiting for " << juce::String (entry.unmetPreconditions.front()) << ")";
        lines.add (line);
    }
    for (const auto& record : registry.getRunResults())
        lines.add (juce::String (record.itemId) + ": " + juce::String (record.migrated) + " migrated, " +
                   juce::String (record.skipped) + " skipped, " + juce::String (record.failed) + " failed");
    if (lines.isEmpty())
        lines.add ("Nothing to migrate.");

    migrateButton.setEnabled (pending > 0);
    repaint();
}

void MigrationDialog::paintContent (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (16, 12);
    g.setColour (ThemeColours::primaryText);
    g.setFont (makeFont (16.0f, true));
    g.drawFittedText (titleText, area.removeFromTop (24), juce::Justification::centredLeft, 1);
    g.setColour (ThemeColours::primaryText.withAlpha (0.7f));
    g.setFont (makeFont (12.0f));
    g.drawFittedText (introductionText, area.removeFromTop (34), juce::Justification::topLeft, 2);

    area.removeFromBottom (44);
    g.setColour (ThemeColours::primaryText);
    for (const auto& line : lines)
    {
        if (area.getHeight() < 18)
            break;
        g.drawFittedText (line, area.removeFromTop (18), juce::Justification::centredLeft, 1, 0.8f);
    }
}

void MigrationDialog::resized()
{
    auto row = getLocalBounds().reduced (16, 12).removeFromBottom (30);
    closeButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), 90)));
    row.removeFromRight (juce::jmin (row.getWidth(), 10));
    migrateButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), 120)));
}
