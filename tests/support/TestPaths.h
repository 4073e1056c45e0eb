#pragma once

// Where the test programs find the repository's data and the build's programs. The folders are written into a
// small source that the build generates for each program, never into the test files' compile flags, so a test
// object is the same whichever folder the repository is checked out in.
namespace testpaths
{
/** <repository>/tests/<folder>/data of the program's own folder. */
extern const char* const dataDir;
/** <repository>/tests/support/data. */
extern const char* const supportDataDir;
/** <build>/screenshots. */
extern const char* const screenshotDir;
/** The VST3 bundle the build produced, under the name hosts list it by. */
extern const char* const vst3Bundle;
/** The host tests' variant of that bundle, which exports the editor probe too. */
extern const char* const probeVst3Bundle;
/** The standalone program the build produced. */
extern const char* const standaloneProgram;
/** The second processes of the file-sharing tests. */
extern const char* const settingsWriter;
extern const char* const colorThemeWriter;
extern const char* const presetHelper;
/** The standalone application object with an update download, for the quit tests. */
extern const char* const quitHelper;
/** The standalone application object that changes settings, for the crash tests. */
extern const char* const standaloneSettingsHelper;
/** <repository>/tests/fuzz/corpus. */
extern const char* const fuzzCorpusDir;
} // namespace testpaths
