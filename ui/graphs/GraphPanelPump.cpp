/*
 * Drives the hosted views while the panel is active. Each timer tick passes every tile's content
 * to the view pump with the processor's analysis taps, the sample rate and the reader slot for the
 * tile's kind. Switching the panel off stops the timer and deactivates the views it knows how to
 * switch.
 */
#include "core/AnalysisTaps.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/GraphReaderSlots.h"
#include "ui/graphs/GraphViewPump.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/VectorscopeComponent.h"

void GraphPanel::setActive (bool shouldBeActive)
{
    // The flag starts out true, so a first call with true returns here and starts no timer.
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    if (active)
        startTimer (timerIntervalMs);
    else
        stopTimer();

    for (auto& tile : tiles)
        setTileViewActive (*tile, active);
}

// The content's actual type decides which view is switched; content that matches none of these
// containers is left as it is.
void GraphPanel::setTileViewActive (GraphTile& tile, bool shouldBeActive)
{
    auto* content = tile.getContent();
    if (auto* scope = dynamic_cast<SharedVectorscopeContainer*> (content))
        scope->getScope().setActive (shouldBeActive);
    else if (auto* polarSample = dynamic_cast<SharedPolarSampleContainer*> (content))
        polarSample->getView().setActive (shouldBeActive);
    else if (auto* polarLevel = dynamic_cast<SharedPolarLevelContainer*> (content))
        polarLevel->getView().setActive (shouldBeActive);
    else if (auto* spectrum = dynamic_cast<SharedFftContainer*> (content))
        spectrum->fftComponent.setActive (shouldBeActive);
    else if (auto* spectrogram = dynamic_cast<SharedSpectrogramContainer*> (content))
        spectrogram->spectrogram.setActive (shouldBeActive);
    else if (auto* waveformHolder = dynamic_cast<SharedWaveformContainer*> (content))
        if (auto* waveform = waveformHolder->getWaveformComponent())
            waveform->setActive (shouldBeActive);
}

void GraphPanel::timerCallback()
{
    // The background turns live or takes a new snapshot without telling the panel: looked at about every 100 ms,
    // as the editor looks at its meters' backdrop. A paint in between finds the change and paints the layers.
    if (++ticksSinceBackdropCheck >= backdropCheckTicks)
    {
        // Six ticks of 16 ms make 96 ms between two checks.
        ticksSinceBackdropCheck = 0;
        updateBackdrops();
    }
    for (size_t i = 0; i < tiles.size(); ++i)
        pumpTileData (*tiles[i]);
}

void GraphPanel::pumpTileData (GraphTile& tile)
{
    // The slot belongs to this panel's mode, so two panels showing the same kind do not take data
    // from each other.
    pumpGraphView (processor.getAnalysisTaps(), processor.getSampleRate(), tile.getKind(),
                   getReaderSlot (tile.getKind()), tile.getContent(), onPairPumped);
}
