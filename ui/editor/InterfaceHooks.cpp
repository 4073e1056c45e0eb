/*
 * Hands the interface's factories and callbacks to the layers that call them, as lambdas or
 * function pointers, so those layers need not create the interface's classes themselves. All of it
 * hangs on one static initialiser, and nothing is uninstalled here.
 */
#include "ui/editor/InterfaceHooks.h"

#include "core/EditorFactory.h"
#include "core/UserManualWindowsShutdown.h"
#include "presets/ui/MigrationDialog.h"
#include "services/AuthTaskDispatcher.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/editor/MasterEditor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ViewBackground.h"
#include "ui/graphs/AnalysisWindowFactory.h"
#include "ui/panels/SettingsGeneralPanel.h"
#include "ui/panels/UserManualWindow.h"

void installInterfaceHooks()
{
    // The static exists for its initialiser: the language runs that once, on the first call, and
    // later calls skip it. Nothing reads the value, hence maybe_unused.
    [[maybe_unused]] static const bool installed = []
    {
        installProcessorEditorFactory ([] (NEVOLimiterAudioProcessor& processor) -> juce::AudioProcessorEditor*
                                       { return new MasterEditor (processor); });
        installAnalysisWindowFactory (createGraphAnalysisWindow);
        installUserManualWindowsShutdown ([] { UserManualWindow::closeAll(); });
        installAccountTextTranslator ([] (const juce::String& key)
                                      { return LocaleManager::getInstance().translate (key); });
        installViewBackgroundMaker (
            [] (juce::AudioProcessorValueTreeState& state, bool forWindow) -> std::unique_ptr<juce::Component>
            { return std::make_unique<DynamicBackgroundContainer> (state, forWindow); });
        SettingsGeneralPanel::installMigrationDialogMaker (
            [] (juce::Component& parent, Migration::Registry& registry,
                std::function<void()> onClose) -> std::unique_ptr<juce::Component>
            {
                auto dialog = MigrationDialog::create (parent, registry, {}, {});
                // The close action is attached before the dialog passes to the caller, who then
                // owns it.
                dialog->onClose = std::move (onClose);
                return dialog;
            });
        return true;
    }();
}
