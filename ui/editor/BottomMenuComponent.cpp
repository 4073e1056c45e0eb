/*
 * Builds the bottom bar's MENU button and the card it opens, and routes the card's rows to drawers
 * of the parent editor or to a manual window. A click on the arrow is passed on to the menu
 * button, whose click sets isOpen and shows or hides the card. A row runs its action first and
 * then onClose, which puts the menu button, the arrow and the card back to closed. The menu
 * component owns the card but adds it to a component further up the tree, and from there the card
 * finds the editor among its parents. Both classes listen to LocaleManager from constructor to
 * destructor and set their captions again when the language changes.
 */
#include "ui/editor/BottomMenuComponent.h"

#include "standalone/ui/StandaloneAccess.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/panels/UserManualWindow.h"

namespace
{
// These arrays hold one text per language in a fixed order: English, Russian, Japanese,
// Portuguese, German, Spanish, French. A text in another position would show up under the wrong
// language.
LanguageTextArray menuTexts = { "MENU", "МЕНЮ", "メニュー", "MENU", "MENÜ", "MENÚ", "MENU" };
LanguageTextArray closeTexts = { "X", "X", "X", "X", "X", "X", "X" };
LanguageTextArray dataTexts = { "DATA", "ДАННЫЕ", "データ", "DADOS", "DATEN", "DATOS", "DONNÉES" };
LanguageTextArray accountTexts = { "ACCOUNT", "АККАУНТ", "アカウント", "CONTA", "KONTO", "CUENTA", "COMPTE" };
LanguageTextArray colorTexts = { "COLOR", "ЦВЕТ", "カラー", "COR", "FARBE", "COLOR", "COULEUR" };
LanguageTextArray manualTexts = { "MANUAL", "РУКОВОДСТВО", "マニュアル", "MANUAL", "HANDBUCH", "MANUAL", "MANUEL" };

LanguageTextArray dataTooltips = {
    "Toggle real‑time performance metrics. Monitor CPU usage, buffer statistics, and related system information.",
    "Показать или скрыть показатели производительности в реальном времени: загрузка ЦП, статистика буфера и "
    "сведения о системе.",
    "リアルタイムのパフォーマンス指標を表示/非表示。CPU使用率、バッファ統計、システム情報を確認できます。",
    "Alternar métricas de desempenho em tempo real. Monitore uso de CPU, estatísticas de buffer e informações do "
    "sistema.",
    "Echtzeit-Leistungsdaten ein- oder ausblenden: CPU-Last, Pufferstatistik und Systeminformationen.",
    "Mostrar u ocultar métricas de rendimiento en tiempo real: uso de CPU, estadísticas de búfer e información del "
    "sistema.",
    "Afficher ou masquer les mesures de performance en temps réel : charge CPU, statistiques de tampon et "
    "informations système.",
};
// What the account drawer holds, its button by the name it shows.
LanguageTextArray accountTooltips = {
    "Open the account drawer: contact links, CHECK FOR UPDATES and the version number.",
    "Открыть панель аккаунта: контактные ссылки, ПРОВЕРИТЬ ОБНОВЛЕНИЯ и номер версии.",
    "アカウントのドロワーを開きます：連絡先リンク、「アップデートを確認」、バージョン番号。",
    "Abrir a gaveta da conta: links de contato, VERIFICAR ATUALIZAÇÕES e o número da versão.",
    "Konto\u2011Bereich öffnen: Kontaktlinks, NACH UPDATES SUCHEN und die Versionsnummer.",
    "Abrir el panel de la cuenta: enlaces de contacto, BUSCAR ACTUALIZACIONES y el número de versión.",
    "Ouvrir le volet du compte : liens de contact, RECHERCHER DES MISES À JOUR et le numéro de version.",
};

// Adjacent string literals are joined at compile time, so the body has to be a literal. The view
// box is 24 by 24, so path coordinates run from 0 to 24.
#define ORVALENT_ICON(body)                                                                                            \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">" body "</svg>"

// A head and shoulders.
const char* const personIcon = ORVALENT_ICON (
    "<path fill=\"white\" d=\"M12 3a4.5 4.5 0 1 1 0 9a4.5 4.5 0 1 1 0-9zM3.5 21c0-4.4 3.8-7 8.5-7s8.5 2.6 8.5 "
    "7z\"/>");
// A cog wheel with six square teeth and a hole.
const char* const cogIcon = ORVALENT_ICON (
    "<path fill=\"white\" fill-rule=\"evenodd\" d=\"M10.5 2h3v3.1l2.2 1.3 2.7-1.6 1.5 2.6-2.7 1.6v2.6l2.7 1.6-1.5 "
    "2.6-2.7-1.6-2.2 1.3V19h-3v-3.1l-2.2-1.3-2.7 1.6-1.5-2.6 2.7-1.6V9.4L4.1 7.8l1.5-2.6 2.7 1.6 2.2-1.3zM12 "
    "9a3 3 0 1 0 0 6a3 3 0 1 0 0-6z\"/>");
// A painter's palette with three wells.
const char* const paletteIcon = ORVALENT_ICON (
    "<path fill=\"white\" fill-rule=\"evenodd\" d=\"M12 2.5c5.5 0 9.5 3.7 9.5 8.2c0 3-2.4 4.3-4.6 4.3h-1.6c-1 0-1.6 "
    ".8-1.2 1.7l.4.9c.6 1.4-.3 2.9-2.1 2.9C7 20.5 2.5 16.6 2.5 11.5S6.6 2.5 12 2.5zM7.5 9.5a1.5 1.5 0 1 0 0 3a1.5 "
    "1.5 0 1 0 0-3zM11 5.5a1.5 1.5 0 1 0 0 3a1.5 1.5 0 1 0 0-3zM16 7a1.5 1.5 0 1 0 0 3a1.5 1.5 0 1 0 0-3z\"/>");
// A question mark in a circle.
const char* const helpIcon = ORVALENT_ICON (
    "<path fill=\"white\" fill-rule=\"evenodd\" d=\"M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20zm0 2a8 8 0 1 0 0 "
    "16a8 8 0 1 0 0-16zm-1 11.5h2v2h-2zM12 6.5c2.2 0 3.8 1.3 3.8 3.1c0 1.5-.9 2.2-1.8 2.8c-.7.4-1 .8-1 "
    "1.6h-2c0-1.6.7-2.4 "
    "1.7-3c.7-.4 1.1-.8 1.1-1.4c0-.7-.7-1.2-1.8-1.2s-1.9.6-2 1.5h-2c.1-2 1.8-3.4 4-3.4z\"/>");
#undef ORVALENT_ICON

// The presence of a StandaloneAccess instance marks the standalone program; it is looked up anew
// on each call.
bool isStandaloneProgram() { return StandaloneAccess::getInstance() != nullptr; }

juce::String translatedUpper (const char* key)
{
    return toUpperCaseCaption (LocaleManager::getInstance().translate (key));
}

juce::String translatedOrEmpty (const char* key)
{
    const auto text = LocaleManager::getInstance().translate (key);
    // A text equal to the key in square brackets counts as untranslated:
    // "[tooltip_verticaltabbar_manual]" becomes an empty tooltip instead of showing the key.
    return text == "[" + juce::String (key) + "]" ? juce::String() : text;
}

void setCaption (juce::Button* button, const juce::String& text)
{
    // The casts find which of the two button classes this is. A null pointer or another class
    // fails both casts and is left alone. Both states get the same text, so toggling does not
    // change the caption.
    if (auto* plain = dynamic_cast<HorizontalButton*> (button))
        plain->setStateTexts (text, text);
    else if (auto* withToggle = dynamic_cast<HorizontalButtonWToggle*> (button))
        withToggle->setStateTexts (text, text);
}

/** Closes the drawer when its host exists and is open, else opens it. */
void toggleDrawer (NEVOLimiterAudioProcessorEditorV2& editor, RightSlidePanelHost* host,
                   void (NEVOLimiterAudioProcessorEditorV2::*open)(), void (NEVOLimiterAudioProcessorEditorV2::*hide)())
{
    // A host that does not exist yet counts as closed, so the first click reaches the open method,
    // which builds it.
    if (host != nullptr && host->isOpen())
        (editor.*hide)();
    else
        (editor.*open)();
}
} // namespace

NEVOLimiterAudioProcessorEditorV2* findParentEditor (juce::Component* component)
{
    return component != nullptr ? component->findParentComponentOfClass<NEVOLimiterAudioProcessorEditorV2>() : nullptr;
}

ManualWindowFactory& getManualWindowFactory()
{
    // Built on the first call and returned by reference, so assigning to the result changes what
    // later clicks on MANUAL open.
    static ManualWindowFactory factory = [] (const juce::String& code) { openUserManualWindow (code); };
    return factory;
}

//==============================================================================
BottomMenuPopup::BottomMenuPopup (juce::AudioProcessorValueTreeState& stateToUse)
    : RoundedPanelBase (15.0f), state (stateToUse)
{
    LocaleManager::getInstance().addListener (this);
    addAndMakeVisible (backgroundA);
    addAndMakeVisible (backgroundB);

    closeButton = std::make_unique<HorizontalButton> (localizedText (closeTexts, state));
    closeButton->setClickingTogglesState (false);
    closeButton->enableFlatStyle();
    closeButton->repaint();
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    dataButton = std::make_unique<HorizontalButton> (localizedText (dataTexts, state));
    // The row does not keep a toggle state of its own; whether its drawer is open is asked of the
    // drawer's host at each click.
    dataButton->setClickingTogglesState (false);
    dataButton->addListener (this);
    addAndMakeVisible (*dataButton);

    // Makes a row with an icon. addAndMakeVisible does not take ownership, so the returned pointer
    // has to be kept in a member.
    auto makeEntry = [this] (const juce::String& name, const char* icon)
    {
        auto button = std::make_unique<HorizontalButtonWToggle> (name);
        button->setClickingTogglesState (false);
        button->addListener (this);
        addAndMakeVisible (*button);
        button->setIconSvg (icon);
        return button;
    };
    accountButton = makeEntry (localizedText (accountTexts, state), personIcon);
    settingsButton = makeEntry (translatedUpper ("mobile_topbar_settings"), cogIcon);
    colorButton = makeEntry (localizedText (colorTexts, state), paletteIcon);
    // Outside the standalone program this pointer stays null, and the methods below check for
    // that. The row accounts for the 38 px between the two preferred heights: 30 for itself and 8
    // for a gap.
    if (isStandaloneProgram())
        audioSettingsButton = makeEntry (translatedUpper ("top_bar_audio_settings_button1"), cogIcon);
    manualButton = makeEntry (localizedText (manualTexts, state), helpIcon);

    setOutlineThickness (1.4f);
    repaint();
    refreshTheme();
    // Sets the tooltips, which the code above leaves out; it needs the buttons to exist already.
    localeChanged();
}

// LocaleManager would otherwise go on calling a destroyed popup.
BottomMenuPopup::~BottomMenuPopup() { LocaleManager::getInstance().removeListener (this); }

void BottomMenuPopup::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Both backgrounds fill the card and go behind the buttons, which would otherwise be covered.
    for (auto* background : { &backgroundA, &backgroundB })
    {
        background->setBounds (0, 0, w, h);
        background->toBack();
    }

    // Leaves 8 px at either side. At width 240, iw is 224 and the close button spans 208 to 232,
    // so it too ends 8 px from the edge.
    const auto iw = juce::jmax (0, w - 16);
    closeButton->setBounds (iw - 16, 8, 24, 24);

    // r is the height still free and y the next row's top. Each step takes no more than r, so a
    // card that is too low shrinks its last rows to zero height instead of giving negative sizes.
    // At height 228, r starts at 212; the 24 px header and its 6 px gap leave 182 and put the
    // first row at 38.
    auto r = juce::jmax (0, h - 16);
    const auto m = juce::jmin (r, 24);
    const auto g = juce::jmin (r - m, 6);
    r -= m + g;
    auto y = 8 + m + g;

    // This is the order on screen. A missing audio settings row takes no space, so the manual row
    // moves up.
    const std::initializer_list<juce::Component*> rows { dataButton.get(),          accountButton.get(),
                                                         settingsButton.get(),      colorButton.get(),
                                                         audioSettingsButton.get(), manualButton.get() };
    for (auto* row : rows)
    {
        if (row == nullptr)
            continue;
        // With five rows at height 228, four take 38 px each and leave exactly 30 for the last,
        // which gets no gap and ends 8 px above the card's edge.
        const auto rowHeight = juce::jmin (r, 30);
        row->setBounds (8, y, iw, rowHeight);
        const auto gap = juce::jmin (r - rowHeight, 8);
        y += rowHeight + gap;
        r -= rowHeight + gap;
    }
}

void BottomMenuPopup::refreshTheme()
{
    closeButton->refreshTheme();
    dataButton->refreshTheme();
    for (auto* button : { accountButton.get(), settingsButton.get(), colorButton.get(), audioSettingsButton.get(),
                          manualButton.get() })
        if (button != nullptr)
            button->refreshTheme();
    if (audioSettingsButton != nullptr)
        audioSettingsButton->setVisible (isStandaloneProgram());
    repaint();
}

void BottomMenuPopup::localeChanged()
{
    // Off the message thread the call is posted to run there instead, and this one ends before it
    // touches a button.
    if (postUnlessOnMessageThread (this, [] (auto& popup) { popup.localeChanged(); }))
        return;

    setCaption (dataButton.get(), localizedText (dataTexts, state));
    setCaption (accountButton.get(), localizedText (accountTexts, state));
    setCaption (colorButton.get(), localizedText (colorTexts, state));
    setCaption (manualButton.get(), localizedText (manualTexts, state));
    setCaption (settingsButton.get(), translatedUpper ("mobile_topbar_settings"));
    if (audioSettingsButton != nullptr)
    {
        setCaption (audioSettingsButton.get(), translatedUpper ("top_bar_audio_settings_button1"));
        audioSettingsButton->setTooltip (LocaleManager::getInstance().translate ("top_bar_audio_settings_button1"));
    }

    dataButton->setTooltip (localizedTooltipText (dataTooltips, state));
    accountButton->setTooltip (localizedTooltipText (accountTooltips, state));
    settingsButton->setTooltip (LocaleManager::getInstance().translate ("tooltip_mobiletopbar_settings"));
    manualButton->setTooltip (translatedOrEmpty ("tooltip_verticaltabbar_manual"));
    repaint();
}

void BottomMenuPopup::buttonClicked (juce::Button* button)
{
    // The null check on the audio settings button keeps a null argument from matching a row that
    // does not exist.
    const bool known = button == closeButton.get() || button == dataButton.get() || button == accountButton.get() ||
                       button == settingsButton.get() || button == colorButton.get() || button == manualButton.get() ||
                       (audioSettingsButton != nullptr && button == audioSettingsButton.get());
    if (! known)
        return;

    // The close button has no action of its own. For the rows, onClose follows even when
    // handleEntry found no editor.
    if (button != closeButton.get())
        handleEntry (button);

    if (onClose)
        onClose();
}

void BottomMenuPopup::handleEntry (juce::Button* button)
{
    // The manual needs no editor, so it is handled before the lookup that may end the method.
    if (button == manualButton.get())
    {
        auto code = LocaleManager::getInstance().getCurrentLanguage();
        if (code.isEmpty())
            code = "en";
        // An empty factory is skipped, since calling an empty std::function throws.
        if (auto& factory = getManualWindowFactory())
            factory (code);
        return;
    }

    // The card has the editor among its parents only after positionPopup() has added it there.
    auto* editor = findParentEditor (this);
    if (editor == nullptr)
        return;

    using Editor = NEVOLimiterAudioProcessorEditorV2;
    if (button == dataButton.get())
        toggleDrawer (*editor, editor->getOptimizationDataHost(), &Editor::openOptimizationDataDrawer,
                      &Editor::hideOptimizationDataDrawer);
    else if (button == accountButton.get())
        toggleDrawer (*editor, editor->getAccountHost(), &Editor::showAccountPanelPopup,
                      &Editor::hideAccountPanelPopup);
    else if (button == settingsButton.get())
        toggleDrawer (*editor, editor->getSettingsGeneralHost(), &Editor::openSettingsGeneralDrawer,
                      &Editor::hideSettingsGeneralDrawer);
    else if (button == colorButton.get())
        toggleDrawer (*editor, editor->getColourHost(), &Editor::showColorPanelPopup, &Editor::hideColorPanelPopup);
    else if (button == audioSettingsButton.get() && isStandaloneProgram())
        toggleDrawer (*editor, editor->getAudioSettingsHost(), &Editor::openAudioSettingsDrawer,
                      &Editor::hideAudioSettingsDrawer);
}

//==============================================================================
BottomMenuComponent::BottomMenuComponent (juce::AudioProcessorValueTreeState& stateToUse)
    : RoundedPanelBase (15.0f), state (stateToUse)
{
    LocaleManager::getInstance().addListener (this);

    menuButton = std::make_unique<HorizontalButton> (localizedText (menuTexts, state));
    menuButton->setClickingTogglesState (true);
    menuButton->addListener (this);
    addAndMakeVisible (*menuButton);

    arrowButton = std::make_unique<ArrowButtonComponent>();
    arrowButton->toggleButton.setToggleState (false, juce::dontSendNotification);
    arrowButton->toggleButton.addListener (this);
    addAndMakeVisible (*arrowButton);

    popup = std::make_unique<BottomMenuPopup> (state);
    popup->setVisible (false);
    // The callback holds a SafePointer, so it does nothing once the component is gone.
    popup->onClose = [safe = juce::Component::SafePointer<BottomMenuComponent> (this)]
    {
        if (safe != nullptr)
            safe->closeFromPopup();
    };

    setOutlineThickness (1.4f);
    repaint();
    localeChanged();
}

BottomMenuComponent::~BottomMenuComponent()
{
    // Callbacks are cut before the members go, so no locale change or click arrives half way
    // through. The popup sits in a parent further up, and JUCE takes it out of there when it is
    // destroyed.
    LocaleManager::getInstance().removeListener (this);
    popup->onClose = nullptr;
    arrowButton->toggleButton.removeListener (this);
    menuButton->removeListener (this);
    popup.reset();
    arrowButton.reset();
    menuButton.reset();
}

void BottomMenuComponent::closeFromPopup()
{
    isOpen = false;
    menuButton->setSelectedSilently (false);
    // Set without notification: a notified change would reach buttonClicked, whose arrow branch
    // flips the menu button again.
    arrowButton->toggleButton.setToggleState (false, juce::dontSendNotification);
    arrowButton->repaint();
    popup->setVisible (false);
}

void BottomMenuComponent::closeMenu()
{
    if (isOpen)
        closeFromPopup();
}

void BottomMenuComponent::buttonClicked (juce::Button* button)
{
    if (button == menuButton.get())
    {
        // The click has already flipped the menu button, so its state is the new one. isOpen must
        // be set before positionPopup(), which returns at once while it is false.
        isOpen = menuButton->getToggleState();
        arrowButton->toggleButton.setToggleState (isOpen, juce::dontSendNotification);
        arrowButton->repaint();
        if (isOpen)
        {
            positionPopup();
            popup->setVisible (true);
            popup->toFront (true);
        }
        else
        {
            popup->setVisible (false);
        }
    }
    else if (button == &arrowButton->toggleButton)
    {
        // The arrow does not open anything itself. It flips the menu button with a notification,
        // so the branch above does the work for both buttons.
        menuButton->setSelected (! menuButton->getToggleState(), juce::sendNotification);
    }
}

void BottomMenuComponent::positionPopup()
{
    if (! isOpen || popup == nullptr)
        return;

    // Takes the grandparent, else the parent, else this component. Higher up, the card is not
    // clipped to the bottom bar.
    juce::Component* target = this;
    if (auto* parent = getParentComponent())
        target = parent->getParentComponent() != nullptr ? parent->getParentComponent() : parent;

    if (popup->getParentComponent() != target)
        target->addChildComponent (*popup, -1);

    const auto b = target->getLocalArea (this, getLocalBounds());
    const auto height = popup->getPreferredHeight();
    // With the button's top at 600 and a height of 228 the card goes to 368. With the top at 100
    // it would start at -132, so it goes 4 px below the button instead.
    auto y = b.getY() - height - 4;
    if (y < 0)
        y = b.getBottom() + 4;
    popup->setBounds (b.getX(), y, 240, height);
}

void BottomMenuComponent::resized()
{
    // At height 40 the button is 30 high and starts at 5, and the 20 px arrow starts at 10. The
    // button spans the full width, so the arrow must be in front to be seen and clicked.
    const auto m = juce::jmin (getHeight(), 30);
    const auto y = (getHeight() - m) / 2;
    menuButton->setBounds (0, y, getWidth(), m);
    arrowButton->setBounds (getWidth() - 24, y + (m - 20) / 2, 20, 20);
    arrowButton->toFront (false);
}

void BottomMenuComponent::refreshTheme()
{
    menuButton->refreshTheme();
    popup->refreshTheme();
    arrowButton->repaint();
    repaint();
}

void BottomMenuComponent::localeChanged()
{
    if (postUnlessOnMessageThread (this, [] (auto& menu) { menu.localeChanged(); }))
        return;

    const auto text = localizedText (menuTexts, state);
    menuButton->setStateTexts (text, text);
    // The constructor registers the listener before it builds the popup, hence the null check.
    if (popup != nullptr)
        popup->localeChanged();
}
