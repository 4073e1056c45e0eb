#pragma once

#include "presets/Migration.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <functional>
#include <string>

/**
    A plain dialog on the migration registry: the items with pending work, the results of the runs so
    far, a button that runs the pending migrations and a close button. Closing removes the dialog from
    its parent and then posts the close callback; the owner deletes the dialog there. Message thread.
*/
class MigrationDialog : public RoundedPanelBase
{
public:
    /** The texts replace the default title and introduction when not empty. */
    MigrationDialog (Migration::Registry& registry, const std::string& title, const std::string& introduction);
    ~MigrationDialog() override;

    /** Made visible as a child of the parent, centred at most the parent's size less 32 each way and
        brought to the front. The caller owns the dialog. */
    static MigrationDialog* create (juce::Component& parent, Migration::Registry& registry, const std::string& title,
                                    const std::string& introduction);

    /** Posted (a copy) after the dialog has left its parent. */
    std::function<void()> onClose;

    /** Leaves the parent and posts onClose. */
    void close();
    /** Reads the registry's status list and run results again. */
    void refresh();

    const juce::StringArray& getLines() const noexcept { return lines; }
    HorizontalButton& getMigrateButton() noexcept { return migrateButton; }
    HorizontalButton& getCloseButton() noexcept { return closeButton; }

    void paintContent (juce::Graphics& g) override;
    void resized() override;

    static constexpr int defaultWidth = 460, defaultHeight = 320;

private:
    Migration::Registry& registry;
    juce::String titleText, introductionText;
    juce::StringArray lines;
    HorizontalButton migrateButton { "Migrate" };
    HorizontalButton closeButton { "Close" };
    int listenerId = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MigrationDialog)
};
