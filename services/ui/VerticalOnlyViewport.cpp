/*
 * Turns on scrolling by dragging for mouse and touch input alike.
 */
#include "services/ui/VerticalOnlyViewport.h"

VerticalOnlyViewport::VerticalOnlyViewport() { setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all); }
