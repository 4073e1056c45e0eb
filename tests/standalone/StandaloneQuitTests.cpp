#include "LocalHttpServer.h"
#include "QuitHelperProcess.h"
#include "StandaloneTestSupport.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace quittest
{
// A quit that waits for the download shows as a minute or more (the silent server answers after 60 s, the slow
// installer takes minutes); the limit leaves room for a loaded machine and an instrumented build, which tears its
// window and audio device down several times slower, without coming near that.
constexpr int quitLimitMs = 5000;

struct QuitCase
{
    const char* mode;
    /** The installer's answer: where the download stands when the quit comes. */
    testsupport::ScriptedAnswer answer;
};

testsupport::ScriptedAnswer slowInstaller()
{
    testsupport::ScriptedAnswer answer;
    answer.body = std::string (4 << 20, 'i');
    answer.pieceBytes = 16384;
    answer.pausePerPieceMs = 500;
    return answer;
}

testsupport::ScriptedAnswer silentServer()
{
    testsupport::ScriptedAnswer answer;
    answer.delayMs = 60000;
    answer.body = "late";
    return answer;
}

testsupport::ScriptedAnswer smallInstaller()
{
    testsupport::ScriptedAnswer answer;
    answer.body = std::string (300000, 'i');
    return answer;
}
} // namespace quittest

TEST (StandaloneQuit, QuitsPromptlyDuringAndAfterAnUpdateDownload)
{
    SKIP_WITHOUT_DISPLAY();

    const quittest::QuitCase cases[] = {
        { "during", quittest::silentServer() },
        { "during", quittest::slowInstaller() },
        { "after", quittest::smallInstaller() },
    };

    for (const auto& c : cases)
    {
        testsupport::TrustedTlsServer trusted;
        auto& server = trusted.server();
        server.setAnswer ("/files/setup.bin", c.answer);
        testsupport::ScriptedAnswer release;
        release.headers = { { "Content-Type", "application/json" } };
        release.body = R"({"current_version":"99.0.0","release_date":"2030-01-01","release_notes":{"en":["New"]},)"
                       R"("download_urls":{"linux":")" +
                       server.url ("/files/setup.bin").toStdString() + "\"}}";
        server.setAnswer ("/crossfeed/version/", release);
        const juce::TemporaryFile trustFile (".pem");
        ASSERT_TRUE (trustFile.getFile().replaceWithText (trusted.authority().certificatePem()));
        const juce::TemporaryFile home;
        ASSERT_TRUE (home.getFile().createDirectory());

        quittest::QuitHelperProcess helper (c.mode, server.origin() + "/", trustFile.getFile(), home.getFile());
        ASSERT_TRUE (helper.started()) << c.mode;
        ASSERT_TRUE (helper.waitForLine ("quit requested", 60000)) << c.mode << ": " << helper.printed();
        const auto quitAt = quittest::Clock::now();
        const auto quit = helper.waitForExit (quittest::quitLimitMs);
        const auto seconds = std::chrono::duration<double> (quittest::Clock::now() - quitAt).count();
        EXPECT_TRUE (quit) << c.mode << ": still running " << seconds << " s after the quit request";
        if (quit)
            EXPECT_EQ (helper.exitStatus(), 0) << c.mode;
        EXPECT_EQ (helper.printed().find ("download failed"), std::string::npos) << c.mode;
        if (std::string (c.mode) == "after")
            EXPECT_TRUE (home.getFile().getChildFile ("Downloads/setup.bin").existsAsFile()) << helper.printed();
        home.getFile().deleteRecursively();
    }
}
