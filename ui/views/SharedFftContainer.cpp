/*
 * Holds a spectrum view and lays a settings card over its right side, opened by a gear button and
 * closed by that or a close button. One table describes the five settings, and its order is the
 * index shared by the labels, drop-downs, bindings, change handler and layout. A changed drop-down
 * is passed straight to the view, while a binding ties it to its parameter where the tree has one.
 * Samples take a separate path, from the ring through pumpSamples into the view. The overlay must
 * be set up before the first layout, because the layout uses the card panels without checking
 * them.
 */
#include "ui/views/SharedFftContainer.h"

#include "ui/foundation/ViewBackground.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "core/MainParameterTable.h"

#include <cmath>

namespace
{
const char* const gearIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path d="M0 0h24v24H0z" fill="none"/><path fill="#ffffff" d="M19.14,12.94c0.04-0.3,0.06-0.61,0.06-0.94c0-0.32-0.02-0.64-0.07-0.94l2.03-1.58c0.18-0.14,0.23-0.41,0.12-0.61 l-1.92-3.32c-0.12-0.22-0.37-0.29-0.59-0.22l-2.39,0.96c-0.5-0.38-1.03-0.7-1.62-0.94L14.4,2.81c-0.04-0.24-0.24-0.41-0.48-0.41 h-3.84c-0.24,0-0.43,0.17-0.47,0.41L9.25,5.35C8.66,5.59,8.12,5.92,7.63,6.29L5.24,5.33c-0.22-0.08-0.47,0-0.59,0.22L2.74,8.87 C2.62,9.08,2.66,9.34,2.86,9.48l2.03,1.58C4.84,11.36,4.8,11.69,4.8,12s0.02,0.64,0.07,0.94l-2.03,1.58 c-0.18,0.14-0.23,0.41-0.12,0.61l1.92,3.32c0.12,0.22,0.37,0.29,0.59,0.22l2.39-0.96c0.5,0.38,1.03,0.7,1.62,0.94l0.36,2.54 c0.05,0.24,0.24,0.41,0.48,0.41h3.84c0.24,0,0.44-0.17,0.47-0.41l0.36-2.54c0.59-0.24,1.13-0.56,1.62-0.94l2.39,0.96 c0.22,0.08,0.47,0,0.59-0.22l1.92-3.32c0.12-0.22,0.07-0.47-0.12-0.61L19.14,12.94z M12,15.6c-1.98,0-3.6-1.62-3.6-3.6 s1.62-3.6,3.6-3.6s3.6,1.62,3.6,3.6S13.98,15.6,12,15.6z"/></svg>)";
const char* const closeIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path d="M0 0h24v24H0z" fill="none"/><path fill="#ffffff" d="M18.3 5.71 16.89 4.3 12 9.17 7.11 4.3 5.7 5.71 10.59 10.6 5.7 15.49 7.11 16.9 12 12.01 16.89 16.9 18.3 15.49 13.41 10.6z"/></svg>)";

// A copy of the primary text colour taken once; theme changes leave the captions white.
const juce::Colour overlayLabelWhite { 0xffffffff };

// One drop-down of the card. Its place in the table decides which case of the change handler it
// reaches and where layoutOverlay puts it, so reordering the table means changing both.
struct Setting
{
    const char* labelKey;
    juce::StringArray items;
    // Zero-based item selected before any binding is made.
    int firstIndex;
    // Only the pointer is stored, so the text behind it has to live as long as the table.
    const char* parameterId;
};

const std::array<Setting, SharedFftContainer::numSettings>& settings()
{
    // Built on the first call rather than at program start, so it does not depend on the order in
    // which globals in other source files are initialised.
    static const std::array<Setting, SharedFftContainer::numSettings> table {
        Setting {
            "spectrogram_setting_fft_size", { "1024", "2048", "4096", "8192", "16384" }, 0, ParamId::fftSize.text() },
        // The window type's items are its translated names.
        Setting { "spectrogram_setting_window", {}, 2, ParamId::windowType.text() },
        Setting { "spectrogram_setting_average",
                  { "0.02", "0.1", "0.2", "0.3", "0.5", "0.7", "0.9", "1.0" },
                  0,
                  ParamId::fftAveraging.text() },
        Setting { "spectrogram_setting_attack",
                  { "1ms", "10ms", "20ms", "30ms", "40ms", "50ms", "75ms", "100ms" },
                  0,
                  ParamId::fftAttack.text() },
        Setting { "spectrogram_setting_release",
                  { "10ms", "50ms", "100ms", "150ms", "200ms", "250ms", "300ms", "350ms", "400ms", "450ms", "500ms" },
                  0,
                  ParamId::fftRelease.text() },
    };
    return table;
}
} // namespace

SharedFftContainer::SharedFftContainer (juce::AudioProcessorValueTreeState& parametersToUse, bool wantsBackground)
    : withBackground (wantsBackground), parameters (parametersToUse)
{
    if (withBackground)
    {
        // The result may be null; the holder then works without a background component, and
        // resized() checks for that.
        background = makeViewBackground (parameters, true);
        if (background != nullptr)
        {
            addAndMakeVisible (*background);
            background->toBack();
        }
    }

    fftComponent.setActive (true);
    fftComponent.setupControls (parameters);
    addAndMakeVisible (fftComponent);
    setupSettingsOverlay();
    for (auto& label : settingLabels)
        label.setColour (juce::Label::textColourId, overlayLabelWhite);
}

SharedFftContainer::~SharedFftContainer()
{
    // The bindings go while the combo boxes they were made with still exist.
    for (auto& attachment : settingAttachments)
        attachment.reset();
    // A SafePointer turns null only in the Component base destructor, after this class's members
    // are gone. Clearing the handlers here keeps a late callback from reaching members that are
    // already destroyed.
    settingsButton.onClick = nullptr;
    closeButton.onClick = nullptr;
    for (auto& dropDown : settingDropDowns)
        dropDown.getComboBox().onChange = nullptr;
}

void SharedFftContainer::setupSettingsOverlay()
{
    auto& locale = LocaleManager::getInstance();
    const juce::Component::SafePointer<SharedFftContainer> safe (this);

    settingsButton.setIconSvg (gearIcon);
    settingsButton.setIconPadding (4.0f);
    // A click flips the gear's state and the handler shows or hides the card to match, so the same
    // button does both.
    settingsButton.setClickingTogglesState (true);
    settingsButton.setTooltip (locale.translate ("fft_settings_tooltip"));
    settingsButton.onClick = [safe]
    {
        if (safe != nullptr)
            safe->setOverlayVisible (safe->settingsButton.getToggleState());
    };
    addAndMakeVisible (settingsButton);

    closeButton.setButtonStyle (3);
    closeButton.setIconPadding (6.0f);
    closeButton.setIconSvg (closeIcon);
    closeButton.setClickingTogglesState (false);
    closeButton.setTooltip (locale.translate ("fft_close_settings_tooltip"));
    closeButton.onClick = [safe]
    {
        if (safe != nullptr)
            safe->setOverlayVisible (false);
    };
    addAndMakeVisible (closeButton);

    for (auto& panel : overlayPanels)
    {
        // All three panels are created here and get the same bounds in layoutOverlay, so they lie
        // exactly on top of each other.
        panel = std::make_unique<RoundedPanelBase> (15.0f);
        addAndMakeVisible (*panel);
    }

    for (int i = 0; i < numSettings; ++i)
    {
        const auto& setting = settings()[(size_t) i];
        auto& label = settingLabels[(size_t) i];
        label.setText (locale.translate (setting.labelKey), juce::dontSendNotification);
        label.setFont (makeFont (11.0f));
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, overlayLabelWhite);
        addAndMakeVisible (label);

        auto& dropDown = settingDropDowns[(size_t) i];
        addAndMakeVisible (dropDown);
        // An empty item list in the table means the names come from the spectrogram container,
        // which keeps both window lists the same.
        dropDown.setItems (setting.items.isEmpty() ? SharedSpectrogramContainer::getWindowTypeNames() : setting.items);
        dropDown.setFontHeight (12.0f);
        dropDown.setSelectedItemIndex (setting.firstIndex);
        dropDown.refreshTheme();
        dropDown.getComboBox().onChange = [safe, i]
        {
            if (safe == nullptr)
                return;
            auto& combo = safe->settingDropDowns[(size_t) i].getComboBox();
            auto& view = safe->fftComponent;
            // The cases follow the table order. The size case also sends the window type; the
            // window case goes by the selected item's id, and the last three by its position in
            // the list.
            switch (i)
            {
                case 0: safe->applyFftSizeFromOverlay(); break;
                case 1: view.setWindowType (windowIndexForSelectionId (combo.getSelectedId())); break;
                case 2: view.applyAveragingChoice (combo.getSelectedItemIndex()); break;
                case 3: view.applyAttackChoice (combo.getSelectedItemIndex()); break;
                default: view.applyReleaseChoice (combo.getSelectedItemIndex()); break;
            }
        };
    }

    // A separate loop, so every drop-down has its items and handler before the first binding
    // exists. The size handler also reads the window drop-down, which would still be empty if
    // binding happened in the loop above.
    for (int i = 0; i < numSettings; ++i)
    {
        const auto* id = settings()[(size_t) i].parameterId;
        // A setting whose parameter is not in the tree stays unbound; its drop-down still drives
        // the view through the handler.
        if (parameters.getParameter (id) != nullptr)
            settingAttachments[(size_t) i] = bindParameter (parameters, id, settingDropDowns[(size_t) i].getComboBox());
    }

    // Sends the starting size and window explicitly, so the view gets them even if no drop-down
    // reported a change. Hiding the card afterwards also runs the first layout.
    applyFftSizeFromOverlay();
    setOverlayVisible (false);
}

// Reads the size from the item's text, not its index, and passes on its power of two: "4096" gives
// 12 and "16384" gives 14. Items must therefore be plain powers of two, since the cast drops any
// fraction.
void SharedFftContainer::applyFftSizeFromOverlay()
{
    auto& size = settingDropDowns[0];
    const auto value = size.getItemText (size.getComboBox().getSelectedItemIndex()).getIntValue();
    // Text without a leading number reads as 0; the view then keeps its settings, and the
    // logarithm never sees 0.
    if (value <= 0)
        return;
    fftComponent.setFftSettings ((int) std::log2 ((double) value),
                                 windowIndexForSelectionId (settingDropDowns[1].getComboBox().getSelectedId()));
}

void SharedFftContainer::setOverlayVisible (bool shouldShow)
{
    overlayVisible = shouldShow;
    // No notification is sent, so setting the gear's state does not run its click handler, which
    // would call this method again. The gear also pops back out when the close button was used.
    settingsButton.setToggleState (shouldShow, juce::dontSendNotification);
    for (auto& panel : overlayPanels)
        panel->setVisible (shouldShow);
    closeButton.setVisible (shouldShow);
    for (int i = 0; i < numSettings; ++i)
    {
        settingLabels[(size_t) i].setVisible (shouldShow);
        settingDropDowns[(size_t) i].setVisible (shouldShow);
    }
    // Showing or hiding does not change the holder's size, so JUCE would not run the layout by
    // itself.
    resized();
    repaint();
}

void SharedFftContainer::pumpSamples (StereoSampleRing& ring, int readerSlot, double sampleRate, int maxPairs)
{
    fftComponent.setSampleRate (sampleRate);
    // The count is fixed before the loop, so pairs arriving meanwhile wait for the next call. With
    // 5000 waiting and the default limit, 2048 are taken now.
    const auto n = std::min (ring.getNumAvailable (readerSlot), maxPairs);
    for (int i = 0; i < n; ++i)
    {
        StereoSample pair {};
        // Stops at the first failed read, so the zeroed pair is not pushed as if it were sound.
        if (! ring.read (readerSlot, &pair, 1))
            break;
        fftComponent.pushSample (pair.left, pair.right);
    }
}

void SharedFftContainer::setLabelKeepOut (juce::Rectangle<int> area) { fftComponent.setLabelKeepOut (area); }

void SharedFftContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    if (background != nullptr)
        background->setBounds (getLocalBounds());
    fftComponent.setBounds (getLocalBounds());

    // Read after the view has its new bounds, so the metrics can reflect them. The view starts at
    // the holder's origin, so its coordinates also fit the gear, which is centred in the control
    // row.
    const auto m = fftComponent.computeLayoutMetrics();
    const int s = m.settingsSize;
    settingsButton.setBounds (w - s - m.edgeInset, m.topMargin + (m.rowHeight - s) / 2, s, s);

    layoutOverlay (8, 8, std::max (w - 16, 0), std::max (h - 16, 0));
}

// Places the card at the right edge of the given area and its controls in two rows. Each size is
// cut to the space still left, so a small area shrinks the controls to zero instead of giving
// negative sizes.
void SharedFftContainer::layoutOverlay (int x, int y, int aw, int ah)
{
    // The width is 55 % of the area but at least 240, then capped at 400 and at the area less 16.
    // An area 600 wide gives 330, 1000 gives 400, and 200 gives 184.
    int cw0 = std::min (std::max (0, std::min (aw - 16, 400)), std::max (240, juce::roundToInt (0.55f * (float) aw)));
    cw0 = std::min (cw0, aw);
    for (auto& panel : overlayPanels)
    {
        panel->setBounds (x + aw - cw0 + 8, y + 8, std::max (cw0 - 16, 0), std::max (ah - 16, 0));
        panel->toFront (false);
    }

    const int cx = x + aw - cw0 + 20, cy = y + 20;
    const int cw = std::max (cw0 - 40, 0), ch = std::max (ah - 40, 0);
    closeButton.setBounds (cx + cw - 24, cy, 24, 24);

    const int hh = std::min (ch, 32);
    const int y1 = cy + hh;
    const int r1 = std::min (ch - hh, 46);
    // Three columns with two gaps of 10: a content width of 290 gives columns of 90.
    const int col = std::max (0, (cw - 20) / 3);

    // The caption takes up to 18 pixels and the drop-down up to 28 of what remains, which is why a
    // full row is 46 high. A row cut to 12 shows only the caption.
    const auto place = [this] (int index, int px, int py, int width, int rowHeight)
    {
        const int labelHeight = std::min (rowHeight, 18);
        settingLabels[(size_t) index].setBounds (px, py, width, labelHeight);
        settingDropDowns[(size_t) index].setBounds (px, py + labelHeight, width,
                                                    std::min (rowHeight - labelHeight, 28));
    };

    // Widths and gaps are both taken from what remains, so no control passes the right edge. At a
    // content width of 290 the columns start at 0, 100 and 200.
    int px = cx, remaining = cw;
    for (int i = 0; i < 3; ++i)
    {
        const int width = std::min (remaining, col);
        place (i, px, y1, width, r1);
        remaining -= width;
        const int gap = std::min (remaining, 10);
        px += width + gap;
        remaining -= gap;
    }

    const int rest = ch - hh - r1;
    const int g = std::min (rest, 10);
    const int y2 = y1 + r1 + g;
    const int r2 = std::min (rest - g, 46);
    // Uses the first row's column width and gap, so attack and release line up under size and
    // window.
    const int a = std::min (cw, col);
    const int gap2 = std::min (cw - a, 10);
    place (3, cx, y2, a, r2);
    place (4, cx + a + gap2, y2, std::min (cw - a - gap2, col), r2);

    // The panels were brought to the front above, so the controls must follow or the card would
    // cover them. The buttons come last, on top of everything.
    for (int i = 0; i < numSettings; ++i)
    {
        settingLabels[(size_t) i].toFront (false);
        settingDropDowns[(size_t) i].toFront (false);
    }
    settingsButton.toFront (false);
    closeButton.toFront (false);
}

void SharedFftContainer::paint (juce::Graphics& g)
{
    // Tests the constructor's flag, not the pointer, so the translucent black is filled in even
    // when no background component was made.
    if (withBackground)
        g.fillAll (juce::Colour (0x40000000));
}

void SharedFftContainer::refreshTheme()
{
    for (auto& label : settingLabels)
        label.setColour (juce::Label::textColourId, overlayLabelWhite);
    settingsButton.refreshTheme();
    closeButton.refreshTheme();
    for (auto& dropDown : settingDropDowns)
        dropDown.refreshTheme();
    repaint();
}
