#pragma once

#include "ui/widgets/DialogPillLookAndFeel.h"
#include "ui/widgets/DialogOverlayLayer.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"

#include <functional>
#include <memory>

/**
    The preset browser's dialog cards. Each is shown on a dialog overlay layer by its show function,
    which hands ownership to the caller. A button takes its own callback out of the dialog and empties
    the other, removes the dialog from its parent and then posts the callback, so a dialog fires at most
    one callback, after it has left the screen. Message thread, apart from localeChanged.
*/
namespace PresetDialogParts
{
/** Window fill, gradient frame and a glow centred at (w / 2, 0.3 h) that fades out over glowRadius, all inside
    the rounded body (2 px in, radius 10): the corners outside it stay clear. */
void paintCard (juce::Graphics& g, int w, int h, float glowRadius);
/** The largest glow radius, up to w / 2, that fades out above the frame's bottom edge. */
float glowRadiusInside (int w, int h);
/** The 24-px bold title in contrast to the window background, centred in (20, 15, w - 40, 35). */
void paintTitle (juce::Graphics& g, int w, const juce::String& title);
/** Posts the callback when it is set. */
void post (std::function<void()> callback);
/** The button rule: takes the callback, empties the other one, leaves the parent, posts the callback. */
void leaveAndPost (juce::Component& dialog, std::function<void()>& callback, std::function<void()>& other);
} // namespace PresetDialogParts

//==============================================================================
/** The new-preset card: name, type, limiter source column and description. Return in the name saves as the Save
    button does; Escape cancels. */
class CustomPresetSaveDialog : public juce::Component,
                               public Theme::ThemeRefreshable,
                               public LocaleListener,
                               public DialogOverlayLayer::Dismissible
{
public:
    using SaveCallback = std::function<void (const juce::String& name, const juce::String& typeCode,
                                             const juce::String& description, bool useColumn1)>;

    static constexpr int defaultWidth = 500, defaultHeight = 400;

    explicit CustomPresetSaveDialog (const juce::String& title);
    ~CustomPresetSaveDialog() override;

    /** The type code of a drop-down text; other texts unchanged. */
    static juce::String typeCodeForDisplayName (const juce::String& text);
    /** The item id of a type code, 0 when it has none. */
    static int itemIdForTypeCode (const juce::String& code);

    /** Selects the type of a code ("_L1" / "_L2" choose the source column); unknown codes change nothing. */
    void selectTypeCode (const juce::String& code);

    void onSave();
    void onCancel();
    void onTypeChanged();
    void dismiss() override { onCancel(); }

    void setVisible (bool shouldBeVisible) override;
    void localeChanged() override;
    void refreshTheme() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    SaveCallback saveCallback;
    std::function<void()> cancelCallback;

    const juce::String& getTitle() const noexcept { return title; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return descriptionEditor; }
    juce::ComboBox& getTypeBox() noexcept { return typeBox; }
    juce::ToggleButton& getSourceToggle() noexcept { return sourceToggle; }
    juce::Label& getSourceLabel() noexcept { return sourceLabel; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    PresetTypeDropdownLookAndFeel& getDropdownLook() noexcept { return dropdownLook; }

private:
    static bool isColumnType (const juce::String& text);
    void applyTexts();
    void updateToggleText();

    juce::String title;
    juce::Label nameLabel, typeLabel, descriptionLabel, sourceLabel;
    juce::TextEditor nameEditor, descriptionEditor;
    juce::ComboBox typeBox;
    juce::ToggleButton sourceToggle;
    juce::TextButton saveButton, cancelButton;
    PresetDialogPillButtonLookAndFeel pillLook;
    PresetTypeDropdownLookAndFeel dropdownLook;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CustomPresetSaveDialog)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomPresetSaveDialog)
};

std::unique_ptr<CustomPresetSaveDialog>
showCustomPresetSaveDialog (DialogOverlayLayer& layer, const juce::String& title, const juce::String& defaultName,
                            const juce::String& typeCode, const juce::String& description,
                            CustomPresetSaveDialog::SaveCallback onSave, std::function<void()> onCancel);

//==============================================================================
/** Base of the resave, delete and notice cards: painted card, title, message and pill buttons. */
class PresetMessageCard : public juce::Component,
                          public Theme::ThemeRefreshable,
                          public LocaleListener,
                          public DialogOverlayLayer::Dismissible
{
public:
    PresetMessageCard (int width, int height);
    ~PresetMessageCard() override;

    virtual juce::String getTitleText() const = 0;
    virtual juce::String getMessageText() const = 0;

    void localeChanged() override;
    void refreshTheme() override;
    void paint (juce::Graphics& g) override;

protected:
    /** Adds the button with the pill look. */
    void addPill (juce::TextButton& button, std::function<void()> onClick);
    /** The buttons' texts in the current language. */
    virtual void applyTexts() = 0;
    /** Call from the derived destructor: detaches the pill look from the buttons. */
    void detachPills();

    PresetDialogPillButtonLookAndFeel pillLook;

private:
    juce::Array<juce::TextButton*> pills;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetMessageCard)
};

/** Asks before a user preset is saved over. */
class CustomPresetResaveDialog : public PresetMessageCard
{
public:
    explicit CustomPresetResaveDialog (const juce::String& message);
    ~CustomPresetResaveDialog() override;

    juce::String getTitleText() const override;
    juce::String getMessageText() const override { return message; }
    void onConfirm();
    void onCancel();
    void dismiss() override { onCancel(); }
    void resized() override;

    std::function<void()> confirmCallback, cancelCallback;
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void applyTexts() override;

    juce::String message;
    juce::TextButton confirmButton, cancelButton;
};

/** Asks before a user preset is deleted. */
class CustomPresetDeleteDialog : public PresetMessageCard
{
public:
    explicit CustomPresetDeleteDialog (const juce::String& presetName);
    ~CustomPresetDeleteDialog() override;

    juce::String getTitleText() const override;
    juce::String getMessageText() const override;
    void onDelete();
    void onCancel();
    void dismiss() override { onCancel(); }
    void resized() override;

    std::function<void()> deleteCallback, cancelCallback;
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void applyTexts() override;

    juce::String presetName;
    juce::TextButton deleteButton, cancelButton;
};

/** Tells the user something and waits for OK. */
class CustomNoticeDialog : public PresetMessageCard
{
public:
    CustomNoticeDialog (const juce::String& title, const juce::String& message);
    ~CustomNoticeDialog() override;

    juce::String getTitleText() const override { return title; }
    juce::String getMessageText() const override { return message; }
    void onOk();
    void dismiss() override { onOk(); }
    void resized() override;

    std::function<void()> okCallback;
    juce::TextButton& getOkButton() noexcept { return okButton; }

private:
    void applyTexts() override;

    juce::String title, message;
    juce::TextButton okButton;
};

/** A two-button question with the caller's texts; compact below 380 px width. */
class CustomConfirmDialog : public juce::Component,
                            public Theme::ThemeRefreshable,
                            public DialogOverlayLayer::Dismissible
{
public:
    CustomConfirmDialog (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                         const juce::String& cancelText);
    ~CustomConfirmDialog() override;

    struct TextLayout
    {
        float titleHeight = 24.0f, messageHeight = 16.0f;
        juce::Rectangle<int> titleArea, messageArea;
        int maxLines = 4;
        juce::Justification justification { juce::Justification::centredTop };
    };
    /** Fonts and areas of the texts at the current size. */
    TextLayout getTextLayout() const;
    bool isCompact() const noexcept { return getWidth() < 380; }

    void onResult (bool confirmed);
    /** As the cancel button: the answer is no. */
    void dismiss() override { onResult (false); }
    void refreshTheme() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (bool)> resultCallback;
    const juce::String& getMessage() const noexcept { return message; }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    juce::String title, message;
    juce::TextButton confirmButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomConfirmDialog)
};

std::unique_ptr<CustomPresetResaveDialog> showCustomPresetResaveDialog (DialogOverlayLayer& layer,
                                                                        const juce::String& message,
                                                                        std::function<void()> onConfirm,
                                                                        std::function<void()> onCancel);
std::unique_ptr<CustomPresetDeleteDialog> showCustomPresetDeleteDialog (DialogOverlayLayer& layer,
                                                                        const juce::String& presetName,
                                                                        std::function<void()> onDelete,
                                                                        std::function<void()> onCancel);
std::unique_ptr<CustomNoticeDialog> showCustomNoticeDialog (DialogOverlayLayer& layer, const juce::String& title,
                                                            const juce::String& message, std::function<void()> onOk);
std::unique_ptr<CustomConfirmDialog> showCustomConfirmDialog (DialogOverlayLayer& layer, const juce::String& title,
                                                              const juce::String& message,
                                                              std::function<void (bool)> onResult,
                                                              const juce::String& confirmText,
                                                              const juce::String& cancelText);
