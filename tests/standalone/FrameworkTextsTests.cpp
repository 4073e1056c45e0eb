/*
 * Loads interface languages through LocaleManager and compares the words JUCE dialogs, prompts and
 * lists then show with the expected ones. Two routes are covered: texts that JUCE looks up with
 * juce::translate, such as those of the file chooser and its overwrite prompt, and list items
 * composed with numbers, which DeviceListTexts::translateItem rewrites. Helpers walk a component
 * tree and collect its button and label texts for the comparison. The language is shared by the
 * whole process, so a test loads it before building a dialog and sets it back to English at its
 * end.
 */
#include "ScreenshotSupport.h"
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "standalone/HolderSettingsComponent.h"
#include "standalone/ui/DeviceListTexts.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

#include <memory>

// The framework's own words in the program's dialogs (file chooser, its prompts, alert buttons, the device
// selector's lists) follow the interface language.

using namespace standalonetest;

namespace frameworktexts
{
// A destructor does this because a failed ASSERT returns from the test early, and the next test
// would otherwise start in the language left behind.
struct EnglishAfterTest
{
    ~EnglishAfterTest() { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }
};

// Collects depth first, a parent before its children, without the component passed in. A match is
// searched further, and hidden components count too. The component tree keeps ownership, so the
// pointers hold only until it is rebuilt or destroyed.
template <typename Type>
juce::Array<Type*> findAll (juce::Component& parent)
{
    juce::Array<Type*> found;
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child))
            found.add (typed);
        found.addArray (findAll<Type> (*child));
    }
    return found;
}

juce::StringArray buttonTexts (juce::Component& parent)
{
    juce::StringArray texts;
    for (auto* button : findAll<juce::TextButton> (parent))
        texts.add (button->getButtonText());
    return texts;
}

// JUCE combo boxes show their text in a child label, so their current choice appears here beside
// the captions.
juce::StringArray labelTexts (juce::Component& parent)
{
    juce::StringArray texts;
    for (auto* label : findAll<juce::Label> (parent))
        texts.add (label->getText());
    return texts;
}

// Null both when nothing is modal and when the modal component is no alert, so it can serve as the
// condition of a wait.
juce::AlertWindow* modalAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** A file chooser dialog as the framework builds one where the system has no dialog of its own. */
struct ChooserDialog
{
    // The caller's flags carry the open or save mode. The true passed to box turns on the question
    // before overwriting, on which the prompt test depends.
    ChooserDialog (int flags, const juce::File& start)
        : browser (flags | juce::FileBrowserComponent::canSelectFiles, start, nullptr, nullptr),
          box ("Save current state", {}, browser, true, juce::Colours::darkgrey)
    {
        // Lays the content out, so that the label widths measured later are those of a real dialog
        // size.
        box.setSize (600, 420);
    }

    // Declared before box, which keeps a reference to it: members are destroyed in reverse order,
    // so the browser outlives the box.
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox box;
};
} // namespace frameworktexts

// The English texts are the exact strings the framework's dialogs look up (JUCE 7.0.5).
TEST (FrameworkTexts, EveryDialogTextHasAMappingInEveryLanguage)
{
    // On the left is the text given to juce::translate, on the right the key of the program's own
    // translation. The lookup goes by the exact text, so a missing colon would already miss the
    // entry.
    const std::pair<const char*, const char*> texts[] {
        { "file:", "juce_text_file_label" },
        { "Open", "juce_text_open" },
        { "Save", "juce_text_save" },
        { "Choose", "juce_text_choose" },
        { "Cancel", "juce_text_cancel" },
        { "New Folder", "juce_text_new_folder" },
        { "Go up to parent directory", "juce_text_parent_folder" },
        { "File already exists", "juce_text_file_exists" },
        { "There's already a file called: FLNM", "juce_text_file_exists_message" },
        { "Are you sure you want to overwrite it?", "juce_text_overwrite_question" },
        { "Overwrite", "juce_text_overwrite" },
        { "Please enter the name for the folder", "juce_text_new_folder_prompt" },
        { "Create Folder", "juce_text_create_folder" },
        { "Couldn't create the folder!", "juce_text_create_folder_error" },
        { "Home folder", "juce_text_home_folder" },
        { "Desktop", "juce_text_desktop" },
        { "OK", "juce_text_ok" },
        { "Yes", "juce_text_yes" },
        { "No", "juce_text_no" },
        { "Audio buffer size:", "juce_text_buffer_size" },
        { "Sample rate:", "juce_text_sample_rate" },
        { "Reset Device", "juce_text_reset_device" },
    };

    frameworktexts::EnglishAfterTest english;
    auto& locale = LocaleManager::getInstance();
    for (const auto& language : LocaleManager::getAvailableLanguages())
    {
        SCOPED_TRACE (language);
        ASSERT_TRUE (locale.loadEmbeddedLanguage (language));
        for (const auto& [source, key] : texts)
        {
            // English must give back the source text itself; other languages are held against the
            // text of the key. An opening bracket is taken as the sign of a key without a text. As
            // juce::translate returns its argument when it finds no mapping, a missing entry shows
            // up as English words under another language.
            const auto expected = language == "en" ? juce::String (source) : locale.translate (key);
            EXPECT_FALSE (expected.startsWithChar ('[')) << key;
            EXPECT_EQ (juce::translate (source), expected) << source;
        }
        // The overwrite message keeps the framework's file-name marker.
        EXPECT_TRUE (juce::translate ("There's already a file called: FLNM").contains ("FLNM"));
    }
}

TEST (FrameworkTexts, TheFileChooserSpeaksTheChosenLanguage)
{
    ScopedInterfaceFonts fonts; // as the program draws its dialogs
    ScratchFolder scratch;
    frameworktexts::EnglishAfterTest english;
    auto& locale = LocaleManager::getInstance();

    struct Case
    {
        const char* language;
        int flags;
        const char* action; // the action button
        const char* cancel;
        const char* newFolder;
        const char* fileLabel;
    };
    const Case cases[] {
        { "en", juce::FileBrowserComponent::saveMode, "Save", "Cancel", "New Folder", "file:" },
        { "jp", juce::FileBrowserComponent::saveMode, "保存", "キャンセル", "新規フォルダー", "ファイル:" },
        { "jp", juce::FileBrowserComponent::openMode, "開く", "キャンセル", "新規フォルダー", "ファイル:" },
        { "de", juce::FileBrowserComponent::saveMode, "Speichern", "Abbrechen", "Neuer Ordner", "Datei:" },
        { "de", juce::FileBrowserComponent::openMode, "Öffnen", "Abbrechen", "Neuer Ordner", "Datei:" },
        { "ru", juce::FileBrowserComponent::saveMode, "Сохранить", "Отмена", "Новая папка", "файл:" },
        { "pt", juce::FileBrowserComponent::saveMode, "Salvar", "Cancelar", "Nova pasta", "arquivo:" },
        { "es", juce::FileBrowserComponent::saveMode, "Guardar", "Cancelar", "Nueva carpeta", "archivo:" },
        { "fr", juce::FileBrowserComponent::saveMode, "Enregistrer", "Annuler", "Nouveau dossier", "fichier :" },
    };

    for (const auto& c : cases)
    {
        const auto save = (c.flags & juce::FileBrowserComponent::saveMode) != 0;
        SCOPED_TRACE (juce::String (c.language) + (save ? " save" : " open"));
        ASSERT_TRUE (locale.loadEmbeddedLanguage (c.language));

        // The language must be loaded by now: JUCE translates the button and label texts while it
        // constructs the dialog.
        frameworktexts::ChooserDialog dialog (c.flags, scratch.folder.getChildFile ("state.bin"));
        const auto buttons = frameworktexts::buttonTexts (dialog.box);
        // New Folder is expected in open mode too, because the collected texts do not depend on a
        // button being visible.
        for (const auto* expected : { c.action, c.cancel, c.newFolder })
            EXPECT_TRUE (buttons.contains (juce::String::fromUTF8 (expected)))
                << expected << " not among: " << buttons.joinIntoString (" | ");
        // The expected words are UTF-8 literals, and juce::String takes a plain char pointer as
        // ASCII, hence fromUTF8.
        EXPECT_EQ (dialog.browser.getActionVerb(), juce::String::fromUTF8 (c.action));
        EXPECT_TRUE (frameworktexts::labelTexts (dialog.box).contains (juce::String::fromUTF8 (c.fileLabel)))
            << frameworktexts::labelTexts (dialog.box).joinIntoString (" | ");

        // The label gets no more than the room left of the name box and cuts a longer text: the box makes room.
        for (auto* label : frameworktexts::findAll<juce::Label> (dialog.box))
        {
            if (label->getText() != juce::String::fromUTF8 (c.fileLabel))
                continue;
            auto& lf = label->getLookAndFeel();
            // Text width in the label's own font plus the borders at its sides: a text of 50
            // pixels with borders of 5 and 5 needs a label at least 60 wide.
            const auto needed = lf.getLabelFont (*label).getStringWidthFloat (label->getText()) +
                                (float) lf.getLabelBorderSize (*label).getLeftAndRight();
            EXPECT_LE (needed, (float) label->getWidth()) << "the file label is cut";
        }

        if (save && juce::StringArray { "en", "de", "jp" }.contains (c.language))
        {
            // The picture's name carries the language but not the mode, so the open dialogs of jp
            // and de would replace the pictures of their save dialogs if they were drawn too.
            auto image = juce::Image (juce::Image::ARGB, dialog.box.getWidth(), dialog.box.getHeight(), true);
            juce::Graphics g (image);
            dialog.box.paintEntireComponent (g, false);
            testsupport::saveScreenshot (image, "standalone", juce::String ("file-chooser-") + c.language);
        }
    }
}

TEST (FrameworkTexts, TheOverwritePromptSpeaksTheChosenLanguage)
{
    ScratchFolder scratch;
    frameworktexts::EnglishAfterTest english;
    auto& locale = LocaleManager::getInstance();
    const auto existing = scratch.folder.getChildFile ("state.bin");
    // The prompt needs a file that exists, and its content shows at the end whether declining left
    // it alone.
    ASSERT_TRUE (existing.replaceWithText ("kept"));

    struct Case
    {
        const char* language;
        const char* title;
        const char* question;
        const char* overwrite;
        const char* cancel;
    };
    const Case cases[] {
        { "en", "File already exists", "Are you sure you want to overwrite it?", "Overwrite", "Cancel" },
        { "jp", "ファイルは既に存在します", "上書きしてもよろしいですか？", "上書き", "キャンセル" },
        { "de", "Datei existiert bereits", "Möchten Sie sie wirklich überschreiben?", "Überschreiben", "Abbrechen" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        ASSERT_TRUE (locale.loadEmbeddedLanguage (c.language));
        frameworktexts::ChooserDialog dialog (juce::FileBrowserComponent::saveMode, existing);
        // A wrong start selection is reported here and not later as a prompt that fails to appear.
        ASSERT_EQ (dialog.browser.getSelectedFile (0), existing);

        // The action button of a save dialog over an existing file asks first.
        juce::TextButton* action = nullptr;
        for (auto* button : frameworktexts::findAll<juce::TextButton> (dialog.box))
            if (button->getButtonText() == dialog.browser.getActionVerb())
                action = button;
        ASSERT_NE (action, nullptr);
        // triggerClick posts a message instead of clicking at once, so the alert can open only
        // while the loop below runs.
        action->triggerClick();
        ASSERT_TRUE (testsupport::pumpUntil ([] { return frameworktexts::modalAlert() != nullptr; }, 3000));
        auto* alert = frameworktexts::modalAlert();

        EXPECT_EQ (alert->getName(), juce::String::fromUTF8 (c.title));
        const auto message = alert->getDescription();
        // The marker in the translated message must have given way to the full path: a translation
        // without it would leave the path out, and a missed replacement would leave the marker in.
        EXPECT_TRUE (message.contains (existing.getFullPathName())) << message;
        EXPECT_TRUE (message.contains (juce::String::fromUTF8 (c.question))) << message;
        EXPECT_FALSE (message.contains ("FLNM")) << message;
        const auto buttons = frameworktexts::buttonTexts (*alert);
        EXPECT_TRUE (buttons.contains (juce::String::fromUTF8 (c.overwrite))) << buttons.joinIntoString (" | ");
        EXPECT_TRUE (buttons.contains (juce::String::fromUTF8 (c.cancel))) << buttons.joinIntoString (" | ");

        // Zero is the result of declining. The wait lets the alert close while the dialog still
        // exists; one left modal could be taken for the prompt of the next language.
        alert->exitModalState (0);
        testsupport::pumpUntil ([] { return frameworktexts::modalAlert() == nullptr; }, 3000);
        EXPECT_EQ (existing.loadFileAsString(), "kept") << "declining keeps the file";
    }
}

TEST (FrameworkTexts, ListItemsTranslateAndOtherTextsStay)
{
    frameworktexts::EnglishAfterTest english;
    auto& locale = LocaleManager::getInstance();

    struct Case
    {
        const char* language;
        const char* framework;
        const char* shown;
    };
    // The times fit a rate of 48000 Hz: 512 / 48000 s is about 10.7 ms, 64 samples last 1.3 ms and
    // 1024 last 21.3 ms. The lookalikes near the end do not begin with a number, as the real items
    // do.
    const Case cases[] {
        { "en", "512 samples (10.7 ms)", "512 samples (10.7 ms)" },
        { "jp", "512 samples (10.7 ms)", "512 サンプル（10.7 ms）" },
        { "de", "512 samples (10.7 ms)", "512 Samples (10.7 ms)" },
        { "ru", "64 samples (1.3 ms)", "64 сэмплов (1.3 мс)" },
        { "fr", "1024 samples (21.3 ms)", "1024 échantillons (21.3 ms)" },
        { "ru", "48000 Hz", "48000 Гц" },
        { "jp", "44100 Hz", "44100 Hz" },
        // Device names and other texts that merely look alike stay as they are.
        { "jp", "USB samples (x ms)", "USB samples (x ms)" },
        { "ru", "Studio 48 kHz", "Studio 48 kHz" },
        { "ru", "Mic Hz", "Mic Hz" },
        { "de", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language) + " " + c.framework);
        ASSERT_TRUE (locale.loadEmbeddedLanguage (c.language));
        EXPECT_EQ (DeviceListTexts::translateItem (juce::String::fromUTF8 (c.framework)),
                   juce::String::fromUTF8 (c.shown));
    }
}

namespace frameworktexts
{
struct SelectorFixture : ::testing::Test
{
    ScratchFolder scratch;
    // Has to stand before holder: its address goes into the options, and if it were declared
    // later, its null initializer would run after the holder's construction and wipe a pointer
    // stored there.
    RecordingProcessor* processor = nullptr;
    CustomStandalonePluginHolder holder { makeTestOptions (scratch.folder, true, &processor) };
    // Declared last and so destroyed first: English is back while the holder still exists.
    EnglishAfterTest english;

    /** The selector's list whose items have the buffer sizes as ids. */
    static juce::ComboBox* bufferList (juce::Component& selector)
    {
        // The id is the buffer size itself and does not depend on the language, so the list is
        // found before and after relabelling.
        for (auto* combo : findAll<juce::ComboBox> (selector))
            if (combo->indexOfItemId (512) >= 0)
                return combo;
        return nullptr;
    }
};
} // namespace frameworktexts

using FrameworkTextsSelector = frameworktexts::SelectorFixture;

TEST_F (FrameworkTextsSelector, TheBufferListSpeaksTheChosenLanguageAndStaysSoAfterADeviceChange)
{
    ASSERT_TRUE (LocaleManager::getInstance().loadEmbeddedLanguage ("jp"));
    CustomStandalonePluginHolder::SettingsComponent settings (holder, holder.deviceManager, 2, 2);
    auto* list = bufferList (settings.getDeviceSelector());
    ASSERT_NE (list, nullptr);

    // The fake device runs at 48000 Hz.
    EXPECT_EQ (list->getItemText (list->indexOfItemId (512)), juce::String::fromUTF8 ("512 サンプル（10.7 ms）"));
    EXPECT_EQ (list->getItemText (list->indexOfItemId (64)), juce::String::fromUTF8 ("64 サンプル（1.3 ms）"));
    const auto current = holder.deviceManager.getAudioDeviceSetup().bufferSize;
    // Relabelling must not disturb the selection: the id still matches the device, and the closed
    // box shows the translated text of that same item.
    EXPECT_EQ (list->getSelectedId(), current) << "the shown choice too";
    EXPECT_EQ (list->getText(), list->getItemText (list->indexOfItemId (current)));
    EXPECT_TRUE (frameworktexts::labelTexts (settings.getDeviceSelector())
                     .contains (juce::String::fromUTF8 ("オーディオバッファサイズ:")));

    // A new buffer size rebuilds the lists in English; they are relabelled once the change has gone round.
    auto setup = holder.deviceManager.getAudioDeviceSetup();
    setup.bufferSize = current == 512 ? 128 : 512;
    // An empty string means that the setup was accepted. The device manager announces the change
    // through the message loop, so the lists follow during the wait.
    ASSERT_TRUE (holder.deviceManager.setAudioDeviceSetup (setup, true).isEmpty());
    ASSERT_TRUE (testsupport::pumpUntil (
        [&]
        {
            // Looked up anew on each pass, because the rebuild may replace the box that list
            // points to.
            auto* rebuilt = bufferList (settings.getDeviceSelector());
            return rebuilt != nullptr && rebuilt->getSelectedId() == 512 &&
                   rebuilt->getText() == juce::String::fromUTF8 ("512 サンプル（10.7 ms）");
        },
        3000));
    list = bufferList (settings.getDeviceSelector());
    // The wait looked at the selected item alone, so the remaining items are checked for leftover
    // English here.
    for (int i = 0; i < list->getNumItems(); ++i)
        EXPECT_FALSE (list->getItemText (i).contains ("samples")) << list->getItemText (i);

    // Choosing an item still sets the size its id names.
    list->setSelectedId (1024, juce::sendNotificationSync);
    // The shown texts are Japanese, but the size comes from the id: 1024 gives a buffer of 1024.
    // The comparison after the wait reports the size reached if it runs out.
    testsupport::pumpUntil ([&] { return holder.deviceManager.getAudioDeviceSetup().bufferSize == 1024; }, 3000);
    EXPECT_EQ (holder.deviceManager.getAudioDeviceSetup().bufferSize, 1024);
}
