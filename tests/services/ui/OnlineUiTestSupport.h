#pragma once

#include "services/VersionCheckService.h"
#include "services/ui/UpdateDialog.h"
#include "ui/foundation/LocaleManager.h"

#include "TestSupport.h"
#include "services/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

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

/** One way for the service to fail, and the error text the callback receives. */
struct FailingService
{
    const char* name;
    std::function<void (testsupport::LocalHttpServer&)> script; // null: nothing listens at the port
    juce::String error;
};

/** Points the services at the scripted server, or at a closed port, until it ends. */
struct ScopedFailingService
{
    explicit ScopedFailingService (const FailingService& failing)
    {
        if (failing.script)
        {
            failing.script (server);
            EXPECT_TRUE (ServiceEndpoint::setLocalBaseForTesting (server.origin() + "/"));
        }
        else
        {
            EXPECT_TRUE (testsupport::pointServicesAtClosedPort());
        }
    }
    ~ScopedFailingService() { ServiceEndpoint::setLocalBaseForTesting ({}); }

    testsupport::LocalHttpServer server;
};
} // namespace onlineuitest
