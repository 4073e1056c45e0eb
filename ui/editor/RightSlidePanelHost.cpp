/*
 * Slides a drawer in and out at the right edge of its parent, over a glass picture of what lies
 * behind it. show and hide set open and start a slide; each timer tick then places the host by
 * timeline.progress, from 0 outside the parent to 1 fully in. While sliding is set, glass, card
 * and content are rendered into one picture that paint reuses until snapshotValid is cleared. When
 * the slide ends, the content is painted live again and onShown or onHidden runs.
 */
#include "ui/editor/RightSlidePanelHost.h"

#include "ui/foundation/MessageThreadPost.h"

#include <cmath>

/** Put on the content while the drawer slides: the content is drawn only into the drawer's snapshot,
    and a repaint it asks for makes the snapshot render again. */
class RightSlidePanelHost::SlideContentImage : public juce::CachedComponentImage
{
public:
    SlideContentImage (RightSlidePanelHost& hostToUse, juce::Component& ownerToUse)
        : host (hostToUse), owner (ownerToUse)
    {
    }

    void paint (juce::Graphics& g) override
    {
        // Draws nothing outside composing, because the host's picture already contains the
        // content.
        if (host.composing)
            owner.paintEntireComponent (g, false);
    }

    bool invalidateAll() override
    {
        // Rendering the picture can itself ask for repaints; those must not mark it as stale.
        if (! host.composing)
        {
            host.snapshotValid = false;
            host.repaint();
        }
        // Returning false stops the request from passing up the parent chain; the host's own
        // repaint takes its place.
        return false;
    }

    bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
    void releaseResources() override {}

private:
    RightSlidePanelHost& host;
    juce::Component& owner;
};

RightSlidePanelHost::RightSlidePanelHost() : RoundedPanelBase (15.0f)
{
    setOutlineThickness (1.4f);
    setFillTransparent (false);
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    setVisible (false);

    glassCard.applyDrawerPreset();
    glassCard.setEffectsEnabled (true);
    glassCard.setBlurRadius (42);
    glassCard.setSaturation (0.55f);
    glassCard.setTintColour (juce::Colours::black.withAlpha ((juce::uint8) 0x94));
    glassCard.setNoiseOpacity (0.04f);
    glassCard.setHighlightEnabled (true);
    glassCard.setAlphaTarget (this);
    glassCard.setInterceptsMouseClicks (false, false);
}

RightSlidePanelHost::~RightSlidePanelHost()
{
    stopTimer();
    endSlideSnapshot();
    onShown = nullptr;
    onHidden = nullptr;
    content.reset();
}

// Takes ownership and deletes the previous content; null leaves the drawer empty. Content that
// arrives during a slide needs its own slide image, or paint falls back to drawing the drawer
// live.
void RightSlidePanelHost::setContent (std::unique_ptr<juce::Component> newContent)
{
    content = std::move (newContent);
    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        content->toFront (false);
        content->setBounds (getLocalBounds());
        if (sliding)
            content->setCachedComponentImage (new SlideContentImage (*this, *content));
    }
    snapshotValid = false;
}

// Needs a parent. With a parent of 1000 x 600, a topInset of 40 and a panelWidth of 300, progress
// 0.5 gives x = 1000 - 150 = 850 and a size of 300 x 560; progress 0 gives x = 1000, just outside.
// The size does not depend on progress, so a slide only moves the host and does not trigger
// resized, which would void the picture.
juce::Rectangle<int> RightSlidePanelHost::boundsForProgress (float progressToUse) const
{
    const auto* parent = getParentComponent();
    const auto W = parent->getWidth(), H = parent->getHeight();
    const auto top = topInset < 0 ? 0 : juce::jmin (topInset, H);
    const auto width = panelWidth < 1 ? 1 : juce::jmin (juce::jmax (W, 1), panelWidth);
    const auto height = juce::jmax (H - top, 1);
    const auto x = W - (int) ((float) width * progressToUse);
    return { x, top, width, height };
}

void RightSlidePanelHost::updateSlideBounds()
{
    if (getParentComponent() != nullptr)
        setBounds (boundsForProgress (timeline.progress));
}

// r is in the parent's coordinates. The glass takes the full size of r, but only the part inside
// the parent is captured; with no such part, as at progress 0, nothing changes.
void RightSlidePanelHost::captureBackdropArea (juce::Rectangle<int> r)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    auto clipped = r.getIntersection (parent->getLocalBounds());
    if (clipped.getWidth() <= 0 || clipped.getHeight() <= 0)
        return;

    glassCard.setBounds (0, 0, r.getWidth(), r.getHeight());
    glassCard.captureBackdrop (parent, clipped);
}

void RightSlidePanelHost::show()
{
    if (postUnlessOnMessageThread (this, [] (RightSlidePanelHost& host) { host.show(); }))
        return;

    if (open && timeline.progress >= 1.0f)
        return;

    open = true;
    setVisible (true);
    if (content != nullptr)
        content->setVisible (true);
    toFront (false);

    // Captured for the end position before the slide starts, so that one glass picture serves the
    // whole way.
    if (getParentComponent() != nullptr)
        captureBackdropArea (boundsForProgress (1.0f));

    glassCard.setBounds (0, 0, getWidth(), getHeight());
    if (content != nullptr)
        content->setBounds (0, 0, getWidth(), getHeight());

    if (isVisible() && timeline.progress >= 1.0f)
        captureBackdropArea (getBounds());

    startSlide (true);
    beginSlideSnapshot();
}

void RightSlidePanelHost::hide()
{
    if (postUnlessOnMessageThread (this, [] (RightSlidePanelHost& host) { host.hide(); }))
        return;

    // A drawer already closed and fully out starts no slide, so onHidden does not run again.
    if (! open && timeline.progress <= 0.0f)
        return;

    open = false;
    // The slide moves the glass of the open drawer with it.
    if (getParentComponent() != nullptr && ! glassCard.hasBackdrop())
        captureBackdropArea (boundsForProgress (1.0f));
    startSlide (false);
    beginSlideSnapshot();
}

// Places the drawer without a slide; 1.5 is held to 1. open stays as it was, and neither onShown
// nor onHidden runs. The bounds are set before the capture, which reads them.
void RightSlidePanelHost::jumpToProgress (float newProgress)
{
    stopTimer();
    endSlideSnapshot();
    timeline.progress = juce::jlimit (0.0f, 1.0f, newProgress);
    setVisible (timeline.progress > 0.0f);
    updateSlideBounds();
    if (timeline.progress > 0.0f)
        captureBackdropArea (getBounds());
    repaint();
}

void RightSlidePanelHost::timerCallback()
{
    if (getParentComponent() == nullptr)
    {
        stopTimer();
        endSlideSnapshot();
        return;
    }

    const bool finished = timeline.advance();
    std::function<void()>* due = nullptr;
    if (finished)
    {
        stopTimer();
        endSlideSnapshot();
        if (timeline.slidingIn)
        {
            due = &onShown;
        }
        else
        {
            setVisible (false);
            due = &onHidden;
        }
    }

    if (due != nullptr && *due && getParentComponent() != nullptr)
    {
        // The callback may restack or even re-slide the host; it runs before the final placement.
        auto callback = *due;
        callback();
    }

    updateSlideBounds();
    // Checked after the callback, which may have started a new slide through show or hide.
    if (sliding)
    {
        // The glass of the open drawer is taken once (again after a resize); moving repaints the rest.
        if (! glassCard.hasBackdrop())
        {
            captureBackdropArea (boundsForProgress (1.0f));
            snapshotValid = false;
            repaint();
        }
        return;
    }

    // Reached when a slide has ended, and on each tick of a slide that has no picture because the
    // content carries a cached image of another kind.
    captureBackdropArea (getBounds());
    repaint();
}

void RightSlidePanelHost::beginSlideSnapshot()
{
    snapshotValid = false;
    if (content != nullptr && content->getCachedComponentImage() == nullptr)
        content->setCachedComponentImage (new SlideContentImage (*this, *content));
    // A cached image of another kind is left in place and sliding stays false, so the drawer is
    // painted live. Without content the picture holds just the card.
    sliding = content == nullptr || dynamic_cast<SlideContentImage*> (content->getCachedComponentImage()) != nullptr;
}

void RightSlidePanelHost::endSlideSnapshot()
{
    const bool wasSliding = sliding;
    sliding = false;
    snapshotValid = false;
    snapshot.clear();
    if (content != nullptr && dynamic_cast<SlideContentImage*> (content->getCachedComponentImage()) != nullptr)
        content->setCachedComponentImage (nullptr);
    if (wasSliding)
        repaint();
}

void RightSlidePanelHost::paintSlideSnapshot (juce::Graphics& g)
{
    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto w = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
    const auto h = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));

    const auto& picture = snapshot.getPicture();
    if (! snapshotValid || picture.getWidth() != w || picture.getHeight() != h || snapshotScale != scale)
    {
        // Copies of a juce::Image share their pixels, so clearing this one reuses the old
        // picture's memory; only a different size needs a new allocation.
        auto image = picture;
        if (image.isValid() && image.getWidth() == w && image.getHeight() == h)
            image.clear (image.getBounds());
        else
            image = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

        {
            juce::Graphics sg (image);
            // The factor comes from the rounded size: 301 px at scale 1.25 gives 376 pixels, and
            // 376 / 301 fills them exactly.
            sg.addTransform (
                juce::AffineTransform::scale ((float) w / (float) getWidth(), (float) h / (float) getHeight()));
            // While this is set, the nested paint goes to paintDrawer instead of back here, and
            // the content draws itself. The argument true leaves out the host's own alpha.
            composing = true;
            paintEntireComponent (sg, true);
            composing = false;
        }

        // Between the rounded corners the drawer is opaque once its glass holds a picture: edge to edge.
        const auto corner = (int) std::ceil ((double) cornerRadius * (double) h / (double) getHeight()) + 1;
        // With a radius of 15 at double scale, corner is 15 * 2 + 1 = 31. Without a backdrop both
        // limits are equal, so the opaque range is empty.
        snapshot.set (image, corner, glassCard.hasBackdrop() ? h - corner : corner);
        snapshotScale = scale;
        snapshotValid = true;
    }

    snapshot.draw (g, getLocalBounds().toFloat());
}

void RightSlidePanelHost::paint (juce::Graphics& g)
{
    if (timeline.progress <= 0.0f)
        return;

    if (sliding && ! composing && ! g.getInternalContext().isVectorDevice() &&
        (content == nullptr || dynamic_cast<SlideContentImage*> (content->getCachedComponentImage()) != nullptr))
    {
        paintSlideSnapshot (g);
        return;
    }

    paintDrawer (g);
}

void RightSlidePanelHost::paintDrawer (juce::Graphics& g)
{
    glassCard.setBounds (0, 0, getWidth(), getHeight());
    glassCard.paint (g);

    // The card surface over the glass only changes with the size, the scale and the theme: it is kept.
    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto w = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
    const auto h = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));
    if (! surface.isValid() || surface.getWidth() != w || surface.getHeight() != h)
    {
        surface = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics sg (surface);
        sg.addTransform (
            juce::AffineTransform::scale ((float) w / (float) getWidth(), (float) h / (float) getHeight()));
        RoundedPanelBase::paint (sg);
    }
    g.drawImage (surface, getLocalBounds().toFloat());
}

void RightSlidePanelHost::resized()
{
    snapshotValid = false;
    glassCard.setBounds (0, 0, getWidth(), getHeight());
    if (content != nullptr)
        content->setBounds (0, 0, getWidth(), getHeight());
    if (isVisible() && timeline.progress >= 1.0f)
        captureBackdropArea (getBounds());
}

// Both stored pictures hold the old colours and are dropped; the content is refreshed before the
// repaint that draws it again.
void RightSlidePanelHost::refreshTheme()
{
    surface = {};
    snapshotValid = false;
    if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (content.get()))
        refreshable->refreshTheme();
    if (isVisible() || open || timeline.progress > 0.0f)
        captureBackdropArea (getBounds());
    repaint();
}
