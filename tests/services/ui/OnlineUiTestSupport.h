#pragma once

#include "services/VersionCheckService.h"
#include "services/ui/UpdateDialog.h"
#include "ui/foundation/LocaleManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace onlineuitest
{
/** A release record as the service would send it. */
inline VersionCheckService::VersionInfo release (bool withNotes = true, bool forced = false,
                                                 const juce::String& address = "https://downloads.orvalent.example/"
                                                                               "files/setup.run")
{
    VersionCheckService::VersionInfo info;
    info.currentVersion = "0.9.18";
    info.releaseDate = "2026-12-01";
    if (withNotes)
        info.releaseNotes = "Smoother crossfeed at high sample rates\nA clearer level meter\nFaster preset loading";
    info.linuxUrl = address;
    info.windowsUrl = address;
    info.macUrl = address;
    info.forceUpdate = forced;
    return info;
}

/** The editor's stand-in: 960 x 780 inside a parent of its own (a dialog needs a target with a parent). */
struct EditorStandIn
{
    EditorStandIn()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        root.setSize (960, 780);
        editor.setSize (960, 780);
        root.addAndMakeVisible (editor);
    }

    juce::Component root, editor;
};

/** Counts the children of a type. */
template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            return typed;
    return nullptr;
}
} // namespace onlineuitest
