#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/graphs/GraphBackdrop.h"
#include "ui/graphs/GraphLayout.h"
#include "ui/graphs/GraphLayoutSolver.h"
#include "ui/views/ViewBackdrop.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class NEVOLimiterAudioProcessor;
class HorizontalButton;
class HorizontalButtonWToggle;
class GraphSelectorBar;
class RoundedDropDownContainer;
class ColumnResizeDividerComponent;

/**
    The in-editor host of the analysis graphs: eight selector buttons add or remove a graph as a tile;
    the tiles are placed by the layout solver from the panel's GraphLayout, which is saved to the
    processor state and the shared settings file after every change the user makes. While its active
    parameter is on, a 16 ms timer moves the processor's analysis data into the tiles' views. The
    user locks tiles, drags them by their titles and drags the dividers between them.

    A change of its mode's layout in the state made by someone else (a preset load) is taken over, and so
    is a state replaced as a whole (a restored state, the factory reset, which the processor announces):
    the panel reloads from the state on the message thread.

    Message thread only; parameterChanged, localeChanged and valueTreePropertyChanged may come from any
    thread and post.
*/
class GraphPanel : public RoundedPanelBase,
                   public Theme::ThemeRefreshable,
                   public juce::AudioProcessorValueTreeState::Listener,
                   public platform::MessageTimer,
                   public LocaleListener,
                   public juce::ChangeListener,
                   public juce::ValueTree::Listener
{
public:
    static constexpr int margin = 8;
    static constexpr int barGap = 12;
    static constexpr int pickerWidth = 168;
    static constexpr int pickerHeight = 24;
    static constexpr int timerIntervalMs = 16;
    /** The backdrops are looked at again on every this many ticks (their own changes update them at once). */
    static constexpr int backdropCheckTicks = 6;
    static constexpr int numSelectorButtons = 8;

    /** The frame of one analysis view: a header with the title (the drag handle), LOCK, OPEN and "X". */
    class GraphTile : public RoundedPanelBase, public Theme::ThemeRefreshable, public ViewBackdrop
    {
    public:
        static constexpr int removeWidth = 26;
        static constexpr int openWidth = 52;
        static constexpr int lockWidth = 48;
        static constexpr int dragThreshold = 4;

        GraphTile (GraphKind kind, const juce::String& title, std::unique_ptr<juce::Component> content);
        ~GraphTile() override;

        std::function<void()> onOpen;
        std::function<void()> onRemove;
        std::function<void (bool)> onLockToggled;
        std::function<void()> onDragStarted;
        std::function<void (juce::Point<int>)> onDragMoved;
        std::function<void (juce::Point<int>)> onDragEnded;

        void clearCallbacks();
        void setLockedState (bool shouldBeLocked);
        bool isLocked() const noexcept { return locked; }
        bool isDragging() const noexcept { return dragging; }
        void updateTexts (const juce::String& title);

        GraphKind getKind() const noexcept { return kind; }
        juce::Component* getContent() const noexcept { return content.get(); }
        juce::Label& getTitleLabel() noexcept { return titleLabel; }
        HorizontalButton& getLockButton() noexcept { return *lockButton; }
        HorizontalButton& getOpenButton() noexcept { return *openButton; }
        HorizontalButton& getRemoveButton() noexcept { return *removeButton; }

        void resized() override;
        void paint (juce::Graphics&) override;
        void paintContent (juce::Graphics&) override;
        /** The card's own surface and content, without what lies under it. */
        void paintOwnLayer (juce::Graphics& g) { RoundedPanelBase::paint (g); }
        GraphBackdrop& getBackdrop() noexcept { return backdrop; }
        /** The part of the card's backdrop image under a view within the card, while it has one at the scale. */
        Under imageUnder (const juce::Component& view, int scale) const override;
        void paintUnder (juce::Graphics& g, const juce::Component& view) const override;
        void refreshTheme() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent&) override;

    private:
        bool isInHeaderBand (int y) const noexcept { return y >= 6 && y <= 29; }

        GraphKind kind;
        juce::Label titleLabel;
        std::unique_ptr<HorizontalButton> lockButton, openButton, removeButton;
        std::unique_ptr<juce::Component> content;
        GraphBackdrop backdrop;
        bool locked = false, dragArmed = false, dragging = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphTile)
    };

    /** Where a dragged tile would land: neutral when the drop is allowed, red when not. */
    class DropIndicator : public juce::Component
    {
    public:
        bool valid = true;
        void paint (juce::Graphics&) override;
    };

    struct DropTarget
    {
        bool valid = false;
        GraphRegion region = GraphRegion::hero;
        std::vector<GraphKind> displayOrder;
        int insertIndex = 0;
        juce::Rectangle<int> bounds;
    };

    GraphPanel (juce::AudioProcessorValueTreeState& parameters, NEVOLimiterAudioProcessor& processor,
                const juce::String& activeParameterId, GraphLayout::PanelMode mode);
    ~GraphPanel() override;

    // Graphs and tiles
    void addGraph (GraphKind);
    void removeGraph (GraphKind);
    bool openGraphWindow (GraphKind);
    bool hostGraphTile (GraphKind);
    std::unique_ptr<juce::Component> createGraphComponent (GraphKind);
    juce::String getGraphTitle (GraphKind) const;
    juce::String getGraphTooltip (GraphKind) const;

    // Layout
    juce::Rectangle<int> getTileArea() const;
    void layoutTiles (juce::Rectangle<int> area);

    // Persistence
    void loadInitialLayout();
    void saveLayout();
    void reloadLayoutFromState();

    // Buttons and picker
    void updateSelectorButtonStates();
    std::vector<juce::Component*> getSelectorButtons() const;
    juce::String getArrangementDisplayName (int arrangement) const;
    void applyMacroPickerSelection();
    void refreshMacroPickerItems();
    void syncMacroPickerSelection();

    // Data pump
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    void setTileViewActive (GraphTile&, bool shouldBeActive);
    void pumpTileData (GraphTile&);

    /** Test seam: called for every pair the pump hands to a tile's view, with the tile's kind. */
    std::function<void (GraphKind, float, float)> onPairPumped;

    // Tile editing
    void setTileLocked (GraphKind, bool shouldBeLocked);
    void beginTileDrag (GraphKind);
    void updateDropIndicator (GraphKind, juce::Point<int>);
    void finishTileDrag (GraphKind, juce::Point<int>);
    DropTarget findDropTarget (GraphKind, juce::Point<int>) const;
    bool canDropAt (GraphKind, const DropTarget&) const;
    std::vector<GraphKind> getSolvedKindsInRegion (GraphRegion) const;
    ColumnResizeDividerComponent& getOrCreateDivider (int index);
    void layoutDividers();
    void beginDividerDrag (int index);
    void dragDivider (int offset);
    void endDividerDrag();

    // Backdrops: over a still background the panel and its tiles are opaque and draw what lies under them as
    // one image, so that a view's frame does not blend the background and both cards again.
    void updateBackdrops();
    void paintTileBackdrop (GraphTile&, juce::Graphics&);

    // Overrides
    void resized() override;
    void paint (juce::Graphics&) override;
    void paintContent (juce::Graphics&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void refreshTheme() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;
    void localeChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    // For hosts and tests
    const GraphLayout& getLayout() const noexcept { return layout; }
    const SolvedGraphLayout& getSolution() const noexcept { return solution; }
    GraphTile* findTile (GraphKind) const;
    int getNumTiles() const noexcept { return (int) tiles.size(); }
    GraphTile* getTile (int index) const { return tiles[(size_t) index].get(); }
    GraphSelectorBar& getSelectorBar() noexcept { return *selectorBar; }
    HorizontalButtonWToggle& getLoudnessButton() noexcept { return *loudnessButton; }
    RoundedDropDownContainer* getMacroPicker() const noexcept { return macroPicker.get(); }
    DropIndicator& getDropIndicator() noexcept { return dropIndicator; }
    const DropTarget& getCurrentDropTarget() const noexcept { return currentDropTarget; }
    bool isTileDragging() const noexcept { return tileDragging; }
    int getNumDividerComponents() const noexcept { return (int) dividers.size(); }
    juce::Rectangle<int> getEmptyMessageArea() const;
    GraphLayout::PanelMode getMode() const noexcept { return layout.mode; }
    /** How often the layout was saved since construction. */
    int getSaveCount() const noexcept { return saveCount; }
    /** The reader slots this panel's tiles drain (they differ between the two panel modes). */
    int getReaderSlot (GraphKind) const;

private:
    struct PickerListener;

    struct DividerDrag
    {
        SolvedGraphDivider divider;
        int sizeBefore = 0, sizeAfter = 0;
        bool active = false;
    };

    void setupButtons();
    void setupMacroPicker();
    void applySelectorButtonText (int kind, const juce::String& text);
    void refreshSpectrogramShortLabel();
    void setLoudnessSwitchFromValue (float value);
    void writeLoudnessSwitch (bool on);
    GraphLayout::GraphEntry* findEntry (GraphKind);
    const SolvedGraphTile* findSolvedTile (GraphKind) const;
    void hostTilesOfLayout();
    void deleteAllTiles();
    juce::Rectangle<int> computeTileArea (int barHeight) const;
    void postRemoval (GraphKind);
    void followLayoutInState();

    juce::AudioProcessorValueTreeState& parameters;
    NEVOLimiterAudioProcessor& processor;
    AppDesLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::Button>> selectorButtons;
    HorizontalButtonWToggle* loudnessButton = nullptr;
    std::unique_ptr<GraphSelectorBar> selectorBar;
    DropIndicator dropIndicator;
    bool tileDragging = false;
    GraphKind draggedKind = GraphKind::mobile;
    DropTarget currentDropTarget;
    std::unique_ptr<RoundedDropDownContainer> macroPicker;
    std::unique_ptr<PickerListener> pickerListener;
    int lastAutoArrangement = 0;
    bool lastAutoArrangementKnown = false;
    std::vector<std::unique_ptr<GraphTile>> tiles;
    GraphLayout layout;
    SolvedGraphLayout solution;
    std::vector<std::unique_ptr<ColumnResizeDividerComponent>> dividers;
    DividerDrag dividerDrag;
    GraphBackdrop backdrop;
    juce::String activeParameterId;
    /** The state property of this panel's mode; fixed, so any thread may compare with it. */
    const juce::Identifier layoutStateKey;
    bool active = true;
    int ticksSinceBackdropCheck = 0;
    int saveCount = 0;
    /** The state's layout text as this panel last wrote or read it; another text there is someone else's. */
    juce::String knownStateText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphPanel)
};

/** The caption of a kind's selector button in the current language of the tree ("MOBILE" for that
    kind, empty for none). */
juce::String getGraphTitleText (GraphKind, juce::AudioProcessorValueTreeState&);
/** The tooltip of a kind's selector button (it shows or hides the kind's tile) in the interface language; empty for
    a kind without a button. */
juce::String getGraphTooltipText (GraphKind);
/** The tooltip of the button that opens a kind's window, in the current language of the tree. */
juce::String getGraphWindowTooltipText (GraphKind, juce::AudioProcessorValueTreeState&);
