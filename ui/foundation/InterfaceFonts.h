#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A font of the interface face at the given height, bold or regular. */
juce::Font makeFont (float height, bool bold = false);

/**
    Keeps the bundled interface face ("Noto Sans CJK JP", Regular and Bold subsets) installed as the
    face of every font. JUCE 7 resolves each font through the default look-and-feel and has neither
    font fallback nor synthetic bold, so the first holder in a process installs a default
    look-and-feel that answers Bold for bold fonts and Regular for all others; the last holder to go
    removes and deletes it. Every change of the installed face drops the faces, glyphs and text layouts the
    framework keeps. Create one before any text is measured, and keep it while that text shows. Message
    thread, or a thread holding the message manager's lock (windows deleted at the processor's end).
*/
class ScopedInterfaceFonts
{
public:
    ScopedInterfaceFonts();
    ~ScopedInterfaceFonts();

    /** The bundled face, while a holder exists; null otherwise. */
    static juce::Typeface::Ptr getTypeface (bool bold);

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedInterfaceFonts)
};
