/*
 * Defines the string ids by which parts of the interface are named, one constant per id, so that
 * other code refers to a constant and a misspelling fails to compile. The strings are dotted paths
 * whose first segment gives the family, such as button, control, panel, state or toggle, with
 * separate families for the onboarding, simple and sondergap screens. all() gathers the ids into
 * one list, built on its first call. The three juce::Identifier keys at the end are a different
 * kind of name and are not in that list.
 */
#include "ui/foundation/TargetIds.h"

namespace TargetIds
{
// The constant's name is the string with its dots removed and the letter after each dot made a
// capital: "button.account.checkForUpdates" becomes buttonAccountCheckForUpdates. Keep to this
// when adding an id, and add the constant to all() as well.
const juce::String buttonAccountCheckForUpdates { "button.account.checkForUpdates" };
const juce::String buttonAccountClose { "button.account.close" };
const juce::String buttonAccountDeleteAccount { "button.account.deleteAccount" };
const juce::String buttonAccountLogin { "button.account.login" };
const juce::String buttonAccountSignOut { "button.account.signOut" };
// The adaptGain segment runs through several families: buttons here, then control.adaptGain,
// toggle.adaptGain and panel.adaptGain. The panel as a whole is "panel.adaptGainIn", so the name
// of its parts cannot be made by appending to it.
const juce::String buttonAdaptGainAccelHistoryReset { "button.adaptGain.accelHistoryReset" };
const juce::String buttonAdaptGainReset { "button.adaptGain.reset" };
// Adding to a playlist and adding to the queue are separate ids, as are clearing the history and
// clearing the queue below. There is no panel id with an audioHistory segment; the nearest name is
// "panel.audioPlayer.history".
const juce::String buttonAudioHistoryAddToPlaylist { "button.audioHistory.addToPlaylist" };
const juce::String buttonAudioHistoryAddToQueue { "button.audioHistory.addToQueue" };
const juce::String buttonAudioHistoryClearHistory { "button.audioHistory.clearHistory" };
const juce::String buttonAudioHistoryClearQueue { "button.audioHistory.clearQueue" };
const juce::String buttonAudioHistoryClose { "button.audioHistory.close" };
const juce::String buttonAudioHistoryHistoryTab { "button.audioHistory.historyTab" };
const juce::String buttonAudioHistoryQueueTab { "button.audioHistory.queueTab" };
// Back and close are two ids, so a page step and leaving the library can be told apart.
const juce::String buttonAudioLibraryBack { "button.audioLibrary.back" };
const juce::String buttonAudioLibraryClose { "button.audioLibrary.close" };
// Primary and secondary name a button's rank and not its action, so the id alone does not tell
// what a press does.
const juce::String buttonAudioLibraryPrimary { "button.audioLibrary.primary" };
const juce::String buttonAudioLibraryQueue { "button.audioLibrary.queue" };
const juce::String buttonAudioLibrarySecondary { "button.audioLibrary.secondary" };
// One id per destination. "button.audioNav.home" is not the same as "button.audioPlayer.homeNav"
// further down; the words are swapped and the group differs.
const juce::String buttonAudioNavAlbums { "button.audioNav.albums" };
const juce::String buttonAudioNavArtists { "button.audioNav.artists" };
const juce::String buttonAudioNavFolders { "button.audioNav.folders" };
const juce::String buttonAudioNavHome { "button.audioNav.home" };
const juce::String buttonAudioNavPlaylists { "button.audioNav.playlists" };
const juce::String buttonAudioNavTracks { "button.audioNav.tracks" };
// The simple family has its own counterpart in name, "simple.button.playerAudioDevices".
const juce::String buttonAudioPlayerAudioDevices { "button.audioPlayer.audioDevices" };
// Three close ids mention audio settings: this one, "button.nativeAudioSettings.close" and
// "simple.button.audioSettingsClose". Check the group before using one.
const juce::String buttonAudioPlayerAudioSettingsClose { "button.audioPlayer.audioSettingsClose" };
const juce::String buttonAudioPlayerDismiss { "button.audioPlayer.dismiss" };
const juce::String buttonAudioPlayerHomeNav { "button.audioPlayer.homeNav" };
const juce::String buttonAudioPlayerNext { "button.audioPlayer.next" };
// A single id covers both play and pause, so it stays the same when the button changes its face
// and does not tell which state is showing.
const juce::String buttonAudioPlayerPlayPause { "button.audioPlayer.playPause" };
const juce::String buttonAudioPlayerPower { "button.audioPlayer.power" };
// Shortened to prev here, while the preset button in the top bar is spelled presetPrevious.
const juce::String buttonAudioPlayerPrev { "button.audioPlayer.prev" };
// Also compare "button.audioLibrary.queue": the same last segment in another group.
const juce::String buttonAudioPlayerQueue { "button.audioPlayer.queue" };
const juce::String buttonAudioPlayerRepeat { "button.audioPlayer.repeat" };
const juce::String buttonAudioPlayerReset { "button.audioPlayer.reset" };
const juce::String buttonAudioPlayerSearchNav { "button.audioPlayer.searchNav" };
const juce::String buttonAudioPlayerVolume { "button.audioPlayer.volume" };
// Add and addAllToQueue differ in their target word, and clear and delete are two ids, so emptying
// a list is not confused with removing it.
const juce::String buttonAudioPlaylistAdd { "button.audioPlaylist.add" };
const juce::String buttonAudioPlaylistAddAllToQueue { "button.audioPlaylist.addAllToQueue" };
const juce::String buttonAudioPlaylistClear { "button.audioPlaylist.clear" };
const juce::String buttonAudioPlaylistDelete { "button.audioPlaylist.delete" };
const juce::String buttonAudioPlaylistEdit { "button.audioPlaylist.edit" };
const juce::String buttonAudioPlaylistPlay { "button.audioPlaylist.play" };
const juce::String buttonAudioPlaylistSave { "button.audioPlaylist.save" };
const juce::String buttonAudioPlaylistShuffle { "button.audioPlaylist.shuffle" };
// The second segment says where the button sits. "button.bottomBar.account" and
// "button.bottomBar.color" therefore do not fall under the prefixes "button.account." and
// "button.color.".
const juce::String buttonBottomBarAccount { "button.bottomBar.account" };
const juce::String buttonBottomBarBlackout { "button.bottomBar.blackout" };
const juce::String buttonBottomBarColor { "button.bottomBar.color" };
const juce::String buttonBottomBarInbox { "button.bottomBar.inbox" };
const juce::String buttonBottomBarLanguage { "button.bottomBar.language" };
const juce::String buttonBottomBarMigrate { "button.bottomBar.migrate" };
// Reset is a last segment in several groups, among them adaptGain, audioPlayer and waveform, so
// the group is needed to know which reset is meant.
const juce::String buttonBottomBarReset { "button.bottomBar.reset" };
const juce::String buttonBottomBarSyncRefresh { "button.bottomBar.syncRefresh" };
// The two switches of this menu are in the toggle family, as toggle.bottomMenu.animation and
// toggle.bottomMenu.bufferDefense.
const juce::String buttonBottomMenuArrow { "button.bottomMenu.arrow" };
const juce::String buttonBottomMenuAudioSettings { "button.bottomMenu.audioSettings" };
const juce::String buttonBottomMenuClose { "button.bottomMenu.close" };
const juce::String buttonBottomMenuSettings { "button.bottomMenu.settings" };
// Toggle is the last segment here and the family is button; a search for ids beginning with
// "toggle." does not find it.
const juce::String buttonBottomMenuToggle { "button.bottomMenu.toggle" };
// Close, done, save and undo are four ids, so the ways of leaving or reverting can be addressed
// one by one.
const juce::String buttonColorClose { "button.color.close" };
const juce::String buttonColorDone { "button.color.done" };
// Carries no number, unlike the macroGraph selectors. If several components are given this id,
// something besides the id has to tell them apart; the same goes for userSlot.
const juce::String buttonColorFactoryPreset { "button.color.factoryPreset" };
const juce::String buttonColorSave { "button.color.save" };
const juce::String buttonColorUndo { "button.color.undo" };
const juce::String buttonColorUserSlot { "button.color.userSlot" };
// Counted from 0, and there is no profile1Browse beside it. The control ids htSubProfile0 and
// htSubProfile1 count from 0 too.
const juce::String buttonConvolutionProfile0Browse { "button.convolution.profile0Browse" };
// Belongs by name with "panel.convolution.profileBrowser" and
// "state.convolution.profileBrowserVisible": one id to close it, one for the panel and one for
// whether it shows.
const juce::String buttonConvolutionProfileBrowserClose { "button.convolution.profileBrowserClose" };
// Another id whose last word is toggle while its family is button.
const juce::String buttonDriveReductionMathToggle { "button.driveReduction.mathToggle" };
// The four tab ids return with the same last segments under button.multiband. For driveReduction
// three of them have a panel id of that name: enhanced, simple and standard.
const juce::String buttonDriveReductionTabEnhanced { "button.driveReduction.tabEnhanced" };
const juce::String buttonDriveReductionTabNevo { "button.driveReduction.tabNevo" };
const juce::String buttonDriveReductionTabSimple { "button.driveReduction.tabSimple" };
const juce::String buttonDriveReductionTabStandard { "button.driveReduction.tabStandard" };
// The text field beside it by name is "control.essentials.prompt", and the bar is
// "panel.essentials.promptBar".
const juce::String buttonEssentialsAsk { "button.essentials.ask" };
// The stepper for home presets is in the control family, as
// "control.essentials.homePresetStepper".
const juce::String buttonEssentialsHomePresetModern { "button.essentials.homePresetModern" };
// Three moods have an id each, and moodSave stands for saving. The simple family adds an id per
// mood for the save target, which this group does not have.
const juce::String buttonEssentialsMoodAggressive { "button.essentials.moodAggressive" };
const juce::String buttonEssentialsMoodBalanced { "button.essentials.moodBalanced" };
const juce::String buttonEssentialsMoodSave { "button.essentials.moodSave" };
const juce::String buttonEssentialsMoodSmooth { "button.essentials.moodSmooth" };
// LRC, LRS and MS keep their capitals inside the string. Comparison is case sensitive, so
// "stereoLrc" would match nothing.
const juce::String buttonEssentialsStereoLRC { "button.essentials.stereoLRC" };
const juce::String buttonEssentialsStereoLRS { "button.essentials.stereoLRS" };
const juce::String buttonEssentialsStereoMS { "button.essentials.stereoMS" };
const juce::String buttonEssentialsUndo { "button.essentials.undo" };
// Channel buttons are in the button family here, but their simple counterparts in name are
// simple.control.filterGraphLeftChannel and simple.control.filterGraphRightChannel.
const juce::String buttonFilterGraphLeftChannel { "button.filterGraph.leftChannel" };
const juce::String buttonFilterGraphRightChannel { "button.filterGraph.rightChannel" };
const juce::String buttonLibraryClose { "button.library.close" };
// Ends in a dot and is the beginning of an id, to be completed with a last segment: adding "x"
// gives "button.library.tab.x". The finished ids are not in all(), which holds the bare prefix.
const juce::String buttonLibraryTabPrefix { "button.library.tab." };
// Four nav ids: auto, global, pass2 and safety. There is no pass1Nav among them, though pass1 does
// occur in the control and panel families.
const juce::String buttonLimiterSlotAutoNav { "button.limiterSlot.autoNav" };
const juce::String buttonLimiterSlotGlobalNav { "button.limiterSlot.globalNav" };
// The pair minusWidth and plusWidth puts the direction first, unlike the dbMinusBtn and dbPlusBtn
// ids of the sondergap family.
const juce::String buttonLimiterSlotMinusWidth { "button.limiterSlot.minusWidth" };
const juce::String buttonLimiterSlotPass2Nav { "button.limiterSlot.pass2Nav" };
const juce::String buttonLimiterSlotPlusWidth { "button.limiterSlot.plusWidth" };
const juce::String buttonLimiterSlotSafetyNav { "button.limiterSlot.safetyNav" };
// Copy and paste are separate ids; linear is the third of the group. The matching panel name is
// "panel.macroCurve".
const juce::String buttonMacroCurveCopy { "button.macroCurve.copy" };
const juce::String buttonMacroCurveLinear { "button.macroCurve.linear" };
const juce::String buttonMacroCurvePaste { "button.macroCurve.paste" };
const juce::String buttonMacroDesktopApply { "button.macroDesktop.apply" };
// Add and delete name the parameter as their object, in the short form Param.
const juce::String buttonMacroGraphAddParam { "button.macroGraph.addParam" };
const juce::String buttonMacroGraphDeleteParam { "button.macroGraph.deleteParam" };
// Numbered selectors count from 1 to 4, followed by two lettered ones. The knobs in
// control.macroDesktop count from 0 to 3, so an index cannot be carried over from one group to the
// other unchanged.
const juce::String buttonMacroGraphSelector1 { "button.macroGraph.selector1" };
const juce::String buttonMacroGraphSelector2 { "button.macroGraph.selector2" };
const juce::String buttonMacroGraphSelector3 { "button.macroGraph.selector3" };
const juce::String buttonMacroGraphSelector4 { "button.macroGraph.selector4" };
const juce::String buttonMacroGraphSelectorA { "button.macroGraph.selectorA" };
const juce::String buttonMacroGraphSelectorB { "button.macroGraph.selectorB" };
// The panel for this group is named "panel.macroPresetSelector", in one word, and not
// "panel.macroPreset".
const juce::String buttonMacroPresetAssign { "button.macroPreset.assign" };
const juce::String buttonMacroPresetClear { "button.macroPreset.clear" };
// Shortened to macroViz for the buttons, while the panel is spelled out as
// "panel.macroVisualization". A prefix made from one does not find the other.
const juce::String buttonMacroVizMode { "button.macroViz.mode" };
const juce::String buttonMacroVizParty { "button.macroViz.party" };
const juce::String buttonMacroVizPower { "button.macroViz.power" };
// The mobile segment occurs once more with a different family in "card.mobile.inbox".
const juce::String buttonMobileInboxBell { "button.mobile.inboxBell" };
// The same four last segments as the driveReduction tabs. The second segment is what keeps the two
// sets apart.
const juce::String buttonMultibandTabEnhanced { "button.multiband.tabEnhanced" };
const juce::String buttonMultibandTabNevo { "button.multiband.tabNevo" };
const juce::String buttonMultibandTabSimple { "button.multiband.tabSimple" };
const juce::String buttonMultibandTabStandard { "button.multiband.tabStandard" };
// Here close is a segment of its own, while in the audioPlayer group it is joined on as
// audioSettingsClose.
const juce::String buttonNativeAudioSettingsClose { "button.nativeAudioSettings.close" };
// Numbered from 1 to 8, with a small c in the string and a capital in the constant's name.
const juce::String buttonNavC1 { "button.nav.c1" };
const juce::String buttonNavC2 { "button.nav.c2" };
const juce::String buttonNavC3 { "button.nav.c3" };
const juce::String buttonNavC4 { "button.nav.c4" };
const juce::String buttonNavC5 { "button.nav.c5" };
const juce::String buttonNavC6 { "button.nav.c6" };
const juce::String buttonNavC7 { "button.nav.c7" };
const juce::String buttonNavC8 { "button.nav.c8" };
// Named destinations follow the numbered ones. Convolution, crossfeed, essentials and postDSPEQ
// also exist as the second segment of a panel id; inspector and macro do not in exactly that form.
const juce::String buttonNavConvolution { "button.nav.convolution" };
const juce::String buttonNavCrossfeed { "button.nav.crossfeed" };
const juce::String buttonNavEssentials { "button.nav.essentials" };
const juce::String buttonNavInspector { "button.nav.inspector" };
const juce::String buttonNavMacro { "button.nav.macro" };
// The run of capitals is part of the spelling, in the string as well as in the constant.
const juce::String buttonNavPostDSPEQ { "button.nav.postDSPEQ" };
// Two resets in one group, told apart by what they reset.
const juce::String buttonOptimizationResetCpu { "button.optimization.resetCpu" };
const juce::String buttonOptimizationResetGlitch { "button.optimization.resetGlitch" };
// optimizationData is a group of its own. A search for "button.optimization" without the closing
// dot finds it as well; with the dot it does not.
const juce::String buttonOptimizationDataClose { "button.optimizationData.close" };
// Fft, loudness, polarLevel, polarSample, spectrogram and vectorscope appear here and again under
// button.windowButton, so those words alone do not identify a button.
const juce::String buttonPostDSPEQClear { "button.postDSPEQ.clear" };
const juce::String buttonPostDSPEQFft { "button.postDSPEQ.fft" };
const juce::String buttonPostDSPEQFirPhase { "button.postDSPEQ.firPhase" };
const juce::String buttonPostDSPEQGraphLayout { "button.postDSPEQ.graphLayout" };
// Says importCsv, while the simple family has "simple.button.postDSPEQImport" without the format.
const juce::String buttonPostDSPEQImportCsv { "button.postDSPEQ.importCsv" };
const juce::String buttonPostDSPEQLoudness { "button.postDSPEQ.loudness" };
const juce::String buttonPostDSPEQPolarLevel { "button.postDSPEQ.polarLevel" };
const juce::String buttonPostDSPEQPolarSample { "button.postDSPEQ.polarSample" };
const juce::String buttonPostDSPEQSosSpacing { "button.postDSPEQ.sosSpacing" };
const juce::String buttonPostDSPEQSpectrogram { "button.postDSPEQ.spectrogram" };
const juce::String buttonPostDSPEQTopology { "button.postDSPEQ.topology" };
const juce::String buttonPostDSPEQVectorscope { "button.postDSPEQ.vectorscope" };
// Another unfinished id: a category is appended after the dot.
const juce::String buttonPresetCategoryPrefix { "button.preset.category." };
// Close, delete, load, open, resave and save are distinct; in particular save and resave are two
// ids.
const juce::String buttonPresetClose { "button.preset.close" };
const juce::String buttonPresetDelete { "button.preset.delete" };
const juce::String buttonPresetLoad { "button.preset.load" };
const juce::String buttonPresetOpen { "button.preset.open" };
const juce::String buttonPresetResave { "button.preset.resave" };
const juce::String buttonPresetSave { "button.preset.save" };
// Opening and closing the preset settings have an id each. The panel is "panel.presetSettings",
// written as one segment.
const juce::String buttonPresetSettings { "button.preset.settings" };
const juce::String buttonPresetSettingsClose { "button.preset.settingsClose" };
const juce::String buttonPresetToNevo { "button.preset.toNevo" };
// Three type ids: all, factory and user. Here the type comes last, whereas in the color group
// factory and user come before the noun.
const juce::String buttonPresetTypeAll { "button.preset.typeAll" };
const juce::String buttonPresetTypeFactory { "button.preset.typeFactory" };
const juce::String buttonPresetTypeUser { "button.preset.typeUser" };
// The reserve segment also occurs in the control, panel and toggle families.
const juce::String buttonReserveChannelMode { "button.reserve.channelMode" };
const juce::String buttonReserveRun { "button.reserve.run" };
// The group is settingsGeneral in this order of words, as in "panel.settingsGeneral" and
// "state.settingsGeneralPanelVisible".
const juce::String buttonSettingsGeneralClose { "button.settingsGeneral.close" };
const juce::String buttonSyncClose { "button.sync.close" };
// Ai is written with a small i in this family, as in "panel.ai", but with two capitals in ids such
// as "simple.button.dspAI".
const juce::String buttonTabAi { "button.tab.ai" };
const juce::String buttonTabDevice { "button.tab.device" };
const juce::String buttonTabHearing { "button.tab.hearing" };
const juce::String buttonTabLearn { "button.tab.learn" };
const juce::String buttonTabManual { "button.tab.manual" };
const juce::String buttonTabOnboard { "button.tab.onboard" };
const juce::String buttonTabPlayer { "button.tab.player" };
const juce::String buttonTabSync { "button.tab.sync" };
// Three more ids elsewhere end in audioSettings or close to it, so the topBar segment is needed to
// know which entry point is meant.
const juce::String buttonTopBarAudioSettings { "button.topBar.audioSettings" };
// One id for the switch in both positions; the simple family has its own as
// "simple.button.bypass".
const juce::String buttonTopBarBypass { "button.topBar.bypass" };
const juce::String buttonTopBarNavRail { "button.topBar.navRail" };
const juce::String buttonTopBarPresetDualToggle { "button.topBar.presetDualToggle" };
// Next and previous step through presets; both words are written in full here.
const juce::String buttonTopBarPresetNext { "button.topBar.presetNext" };
const juce::String buttonTopBarPresetPrevious { "button.topBar.presetPrevious" };
// Seven ids share the productState stem: copy, redo, undo and the slots A to D. They are joined in
// camel case and not by a dot, so the common beginning is "button.topBar.productState".
const juce::String buttonTopBarProductStateCopy { "button.topBar.productStateCopy" };
const juce::String buttonTopBarProductStateRedo { "button.topBar.productStateRedo" };
// Slots are lettered from A, not numbered.
const juce::String buttonTopBarProductStateSlotA { "button.topBar.productStateSlotA" };
const juce::String buttonTopBarProductStateSlotB { "button.topBar.productStateSlotB" };
const juce::String buttonTopBarProductStateSlotC { "button.topBar.productStateSlotC" };
const juce::String buttonTopBarProductStateSlotD { "button.topBar.productStateSlotD" };
// Undo also ends "button.color.undo" and "button.essentials.undo"; those are different buttons.
const juce::String buttonTopBarProductStateUndo { "button.topBar.productStateUndo" };
// The waveform group is split over families: pause and graph are toggles, and yAxisRange is a
// control.
const juce::String buttonWaveformGainReduction { "button.waveform.gainReduction" };
const juce::String buttonWaveformInputRaw { "button.waveform.inputRaw" };
const juce::String buttonWaveformOutput { "button.waveform.output" };
const juce::String buttonWaveformReset { "button.waveform.reset" };
// windowButton is the group and button the family, which is why the constant's name has the word
// twice.
const juce::String buttonWindowButtonFft { "button.windowButton.fft" };
// The state that goes with graphs by name is "state.graphsPopupVisible", and the popup is
// "panel.graphButtonPopup" with graph in the singular.
const juce::String buttonWindowButtonGraphsToggle { "button.windowButton.graphsToggle" };
const juce::String buttonWindowButtonLoudness { "button.windowButton.loudness" };
const juce::String buttonWindowButtonMetering { "button.windowButton.metering" };
const juce::String buttonWindowButtonMobile { "button.windowButton.mobile" };
const juce::String buttonWindowButtonPolarLevel { "button.windowButton.polarLevel" };
const juce::String buttonWindowButtonPolarSample { "button.windowButton.polarSample" };
const juce::String buttonWindowButtonSpectrogram { "button.windowButton.spectrogram" };
const juce::String buttonWindowButtonVectorscope { "button.windowButton.vectorscope" };
const juce::String buttonWindowButtonWaveform { "button.windowButton.waveform" };
// The one id whose first segment is card. The cards of the sondergap screens have it as their
// second segment.
const juce::String cardMobileInbox { "card.mobile.inbox" };
// Controls for the group that has its resets under button.adaptGain and its switches under
// toggle.adaptGain.
const juce::String controlAdaptGainBaseline { "control.adaptGain.baseline" };
const juce::String controlAdaptGainBend { "control.adaptGain.bend" };
const juce::String controlAdaptGainEvalInterval { "control.adaptGain.evalInterval" };
// Two ids share the grEngagement stem and differ in the unit at the end, one in Db and one in
// Evals.
const juce::String controlAdaptGainGrEngagementDb { "control.adaptGain.grEngagementDb" };
const juce::String controlAdaptGainGrEngagementEvals { "control.adaptGain.grEngagementEvals" };
const juce::String controlAdaptGainMaxDrive { "control.adaptGain.maxDrive" };
const juce::String controlAdaptGainPeakThreshold { "control.adaptGain.peakThreshold" };
const juce::String controlAdaptGainRampRate { "control.adaptGain.rampRate" };
const juce::String controlAdaptGainShadowMode { "control.adaptGain.shadowMode" };
const juce::String controlAdaptGainTargetPercent { "control.adaptGain.targetPercent" };
const juce::String controlAdaptGainVelocityFloor { "control.adaptGain.velocityFloor" };
// Weights exist as Momentary for A1, B and C, and as Rms for B and C. There is no weightA1Rms, so
// the set is not a full grid and cannot be generated from two lists.
const juce::String controlAdaptGainWeightA1Momentary { "control.adaptGain.weightA1Momentary" };
const juce::String controlAdaptGainWeightBMomentary { "control.adaptGain.weightBMomentary" };
const juce::String controlAdaptGainWeightBRms { "control.adaptGain.weightBRms" };
const juce::String controlAdaptGainWeightCMomentary { "control.adaptGain.weightCMomentary" };
const juce::String controlAdaptGainWeightCRms { "control.adaptGain.weightCRms" };
// Output volume has an id in three groups of this family: audioDevices, audioPlayer and
// nativeAudioSettings. The simple family adds "simple.control.audioDevicesOutputVolume".
const juce::String controlAudioDevicesOutputVolume { "control.audioDevices.outputVolume" };
// Buffer size, input device, mute input, output device and sample rate form a set of five that
// comes back six times in this list: here, under control.nativeAudioSettings, under onboarding and
// sondergap, and twice in the simple family. A new field of this kind has to be added for each
// place that shows it.
const juce::String controlAudioPlayerAudioSettingsBufferSize { "control.audioPlayer.audioSettingsBufferSize" };
const juce::String controlAudioPlayerAudioSettingsInputDevice { "control.audioPlayer.audioSettingsInputDevice" };
const juce::String controlAudioPlayerAudioSettingsMuteInput { "control.audioPlayer.audioSettingsMuteInput" };
const juce::String controlAudioPlayerAudioSettingsOutputDevice { "control.audioPlayer.audioSettingsOutputDevice" };
const juce::String controlAudioPlayerAudioSettingsSampleRate { "control.audioPlayer.audioSettingsSampleRate" };
const juce::String controlAudioPlayerOutputVolume { "control.audioPlayer.outputVolume" };
// Ids of the auto group, whose columns are "panel.control.autoColumn" and
// "panel.control.autoColumnMvp2".
const juce::String controlAutoBlockSize { "control.auto.blockSize" };
const juce::String controlAutoCrestBias { "control.auto.crestBias" };
const juce::String controlAutoCrestComp { "control.auto.crestComp" };
const juce::String controlAutoDeadband { "control.auto.deadband" };
const juce::String controlAutoExploitAmount { "control.auto.exploitAmount" };
const juce::String controlAutoHoldMs { "control.auto.holdMs" };
const juce::String controlAutoLimiterRelease { "control.auto.limiterRelease" };
// Three controls here have a second id with Mvp2 at the end: limiterRelease, peakSmoother and
// rmsSmoother. Each is a complete id, so an exact comparison does not mix up the two.
const juce::String controlAutoLimiterReleaseMvp2 { "control.auto.limiterReleaseMvp2" };
const juce::String controlAutoLookaheadMs { "control.auto.lookaheadMs" };
// Maximum and minimum gain are two ids, listed by name and so not in the order of their size.
const juce::String controlAutoMaxGain { "control.auto.maxGain" };
const juce::String controlAutoMinGain { "control.auto.minGain" };
const juce::String controlAutoOverlap { "control.auto.overlap" };
const juce::String controlAutoPeakSmoother { "control.auto.peakSmoother" };
const juce::String controlAutoPeakSmootherMvp2 { "control.auto.peakSmootherMvp2" };
const juce::String controlAutoRefMode { "control.auto.refMode" };
const juce::String controlAutoRmsSmoother { "control.auto.rmsSmoother" };
const juce::String controlAutoRmsSmootherMvp2 { "control.auto.rmsSmootherMvp2" };
const juce::String controlAutoSoftSafetyType { "control.auto.softSafetyType" };
// The simple family has an editorMode of its own, so a lookup for the mode control has to use the
// id of the family in view.
const juce::String controlBottomBarEditorMode { "control.bottomBar.editorMode" };
// backgroundStyle is also the last segment of "control.optimization.backgroundStyle".
const juce::String controlColorBackgroundStyle { "control.color.backgroundStyle" };
// firSize and sosOversample exist here and under control.postDSPEQ; the second segment tells which
// filter they belong to.
const juce::String controlConvolutionFirSize { "control.convolution.firSize" };
// Down and up are separate controls with a common globCorr stem.
const juce::String controlConvolutionGlobCorrDown { "control.convolution.globCorrDown" };
const juce::String controlConvolutionGlobCorrUp { "control.convolution.globCorrUp" };
const juce::String controlConvolutionGlobLrMono { "control.convolution.globLrMono" };
const juce::String controlConvolutionHtBlend { "control.convolution.htBlend" };
// Counted from 0 to 1, in line with profile0Browse in the button family.
const juce::String controlConvolutionHtSubProfile0 { "control.convolution.htSubProfile0" };
const juce::String controlConvolutionHtSubProfile1 { "control.convolution.htSubProfile1" };
const juce::String controlConvolutionLowFreqMode { "control.convolution.lowFreqMode" };
// The unit is part of this name, while maxStereoCorr below has none.
const juce::String controlConvolutionMaxCorrDb { "control.convolution.maxCorrDb" };
const juce::String controlConvolutionMaxStereoCorr { "control.convolution.maxStereoCorr" };
// The related panel by name is "panel.mbeControls", which stands outside the convolution group.
const juce::String controlConvolutionMbeSelector { "control.convolution.mbeSelector" };
// Angle and blend of the ms stem are controls; the ms mode itself is a toggle,
// "toggle.convolution.msMode".
const juce::String controlConvolutionMsAngle { "control.convolution.msAngle" };
const juce::String controlConvolutionMsBlend { "control.convolution.msBlend" };
const juce::String controlConvolutionOutlierThresholdDb { "control.convolution.outlierThresholdDb" };
const juce::String controlConvolutionSmooth { "control.convolution.smooth" };
const juce::String controlConvolutionSosOversample { "control.convolution.sosOversample" };
const juce::String controlConvolutionStereoMode { "control.convolution.stereoMode" };
// The simple family has boost, cutoff, feedback, focus and width as well, written as one segment,
// for example "simple.control.crossfeedBoost".
const juce::String controlCrossfeedBoost { "control.crossfeed.boost" };
const juce::String controlCrossfeedCutoff { "control.crossfeed.cutoff" };
const juce::String controlCrossfeedFeedback { "control.crossfeed.feedback" };
const juce::String controlCrossfeedFocus { "control.crossfeed.focus" };
const juce::String controlCrossfeedHighShelf { "control.crossfeed.highShelf" };
const juce::String controlCrossfeedInput { "control.crossfeed.input" };
// limiterRelease, peakSmoother and rmsSmoother occur in the auto group too; the crossfeed segment
// keeps them apart.
const juce::String controlCrossfeedLimiterRelease { "control.crossfeed.limiterRelease" };
const juce::String controlCrossfeedOutput { "control.crossfeed.output" };
const juce::String controlCrossfeedPeakSmoother { "control.crossfeed.peakSmoother" };
const juce::String controlCrossfeedRmsSmoother { "control.crossfeed.rmsSmoother" };
const juce::String controlCrossfeedTargetLevel { "control.crossfeed.targetLevel" };
// There is no crossfeedWetDry in the simple family; the id there is "simple.control.crossfeedMix".
const juce::String controlCrossfeedWetDry { "control.crossfeed.wetDry" };
const juce::String controlCrossfeedWidth { "control.crossfeed.width" };
// Two segments and no dot after crossfeed, so a search for "control.crossfeed." passes over it.
// The three ids that follow also have no group segment.
const juce::String controlCrossfeedSimplePin { "control.crossfeedSimplePin" };
const juce::String controlFactoryDriveMode { "control.factoryDriveMode" };
const juce::String controlGraphLayoutNewInstance { "control.graphLayoutNewInstance" };
// The simple family has a similar name in another form, "simple.control.settingsMoodMacro".
const juce::String controlMoodMacroOverride { "control.moodMacroOverride" };
// Eight ids of this group end in Open. They are in the control family, whereas the visibility of
// whole panels is in the state family.
const juce::String controlEssentialsAdvancedIntensityOpen { "control.essentials.advancedIntensityOpen" };
const juce::String controlEssentialsAdvancedOpen { "control.essentials.advancedOpen" };
const juce::String controlEssentialsAdvancedSmoothOpen { "control.essentials.advancedSmoothOpen" };
const juce::String controlEssentialsAdvancedTogglesOpen { "control.essentials.advancedTogglesOpen" };
const juce::String controlEssentialsCorrectionOpen { "control.essentials.correctionOpen" };
const juce::String controlEssentialsDriveOpen { "control.essentials.driveOpen" };
// Stepping through home presets is one id, not a pair of next and previous.
const juce::String controlEssentialsHomePresetStepper { "control.essentials.homePresetStepper" };
// Four sliders counted from 1, in the same way as the simple family's macroSlider1 to
// macroSlider4.
const juce::String controlEssentialsMacroSlider1 { "control.essentials.macroSlider1" };
const juce::String controlEssentialsMacroSlider2 { "control.essentials.macroSlider2" };
const juce::String controlEssentialsMacroSlider3 { "control.essentials.macroSlider3" };
const juce::String controlEssentialsMacroSlider4 { "control.essentials.macroSlider4" };
// Two toggles counted from 1. Their family is control, while the desktop ones are
// toggle.macroDesktop.macroToggle1 and macroToggle2.
const juce::String controlEssentialsMacroToggle1 { "control.essentials.macroToggle1" };
const juce::String controlEssentialsMacroToggle2 { "control.essentials.macroToggle2" };
// A card by name but listed as a control, so it is not found among the panel ids.
const juce::String controlEssentialsMacroToggleCard { "control.essentials.macroToggleCard" };
const juce::String controlEssentialsMoodsOpen { "control.essentials.moodsOpen" };
const juce::String controlEssentialsPresetOpen { "control.essentials.presetOpen" };
const juce::String controlEssentialsPrompt { "control.essentials.prompt" };
// A bare data segment here; the simple family calls its id filterGraphDataSelector.
const juce::String controlFilterGraphData { "control.filterGraph.data" };
// The five global ids go by name with "panel.control.globalColumn".
const juce::String controlGlobalChannelLink { "control.global.channelLink" };
const juce::String controlGlobalDrive { "control.global.drive" };
const juce::String controlGlobalInputGain { "control.global.inputGain" };
const juce::String controlGlobalOutputGain { "control.global.outputGain" };
const juce::String controlGlobalThreshold { "control.global.threshold" };
// Differs from the prefix button.library.tab. in its family and in having no closing dot: this is
// a complete id.
const juce::String controlLibraryTab { "control.library.tab" };
// Knobs count from 0 to 3, as do toggle.macroDesktop.bipolar0 to bipolar3. The macroToggle ids in
// the same toggle group count from 1.
const juce::String controlMacroDesktopMacroKnob0 { "control.macroDesktop.macroKnob0" };
const juce::String controlMacroDesktopMacroKnob1 { "control.macroDesktop.macroKnob1" };
const juce::String controlMacroDesktopMacroKnob2 { "control.macroDesktop.macroKnob2" };
const juce::String controlMacroDesktopMacroKnob3 { "control.macroDesktop.macroKnob3" };
// Preset appears twice in the constant because the group is macroPreset and the last segment is
// presetSelector.
const juce::String controlMacroPresetPresetSelector { "control.macroPreset.presetSelector" };
const juce::String controlMacroPresetSlotSelector { "control.macroPreset.slotSelector" };
// The multiband controls; the tab buttons of the same group are under button.multiband.
const juce::String controlMultibandFreqResponse { "control.multiband.freqResponse" };
const juce::String controlMultibandToneBalance { "control.multiband.toneBalance" };
// The same five settings as in the audioPlayer group, here with nativeAudioSettings as a segment
// of its own, plus outputVolume.
const juce::String controlNativeAudioSettingsBufferSize { "control.nativeAudioSettings.bufferSize" };
const juce::String controlNativeAudioSettingsInputDevice { "control.nativeAudioSettings.inputDevice" };
const juce::String controlNativeAudioSettingsMuteInput { "control.nativeAudioSettings.muteInput" };
const juce::String controlNativeAudioSettingsOutputDevice { "control.nativeAudioSettings.outputDevice" };
const juce::String controlNativeAudioSettingsOutputVolume { "control.nativeAudioSettings.outputVolume" };
const juce::String controlNativeAudioSettingsSampleRate { "control.nativeAudioSettings.sampleRate" };
const juce::String controlOptimizationBackgroundStyle { "control.optimization.backgroundStyle" };
// Pass1 has attack, release and type. Pass2 has those and three thresholds; safety has attack and
// release without a type.
const juce::String controlPass1Attack { "control.pass1.attack" };
const juce::String controlPass1Release { "control.pass1.release" };
const juce::String controlPass1Type { "control.pass1.type" };
const juce::String controlPass2Attack { "control.pass2.attack" };
// Four segments: the threshold of pass2 has an id for each of enhanced, nevo and standard. There
// is none for simple, although the tab groups do have a simple tab.
const juce::String controlPass2EnhancedThreshold { "control.pass2.enhanced.threshold" };
const juce::String controlPass2NevoThreshold { "control.pass2.nevo.threshold" };
const juce::String controlPass2Release { "control.pass2.release" };
const juce::String controlPass2StandardThreshold { "control.pass2.standard.threshold" };
const juce::String controlPass2Type { "control.pass2.type" };
// Filter size, gain, graph data, oversampling and wet/dry. Gain and wetDry have simple
// counterparts in name, simple.control.postDSPEQGain and simple.control.postDSPEQWetDry.
const juce::String controlPostDSPEQFirSize { "control.postDSPEQ.firSize" };
const juce::String controlPostDSPEQGain { "control.postDSPEQ.gain" };
const juce::String controlPostDSPEQGraphData { "control.postDSPEQ.graphData" };
const juce::String controlPostDSPEQSosOversample { "control.postDSPEQ.sosOversample" };
const juce::String controlPostDSPEQWetDry { "control.postDSPEQ.wetDry" };
// Pan and zoom are controls, while the automatic view is "toggle.reserve.autoView".
const juce::String controlReservePan { "control.reserve.pan" };
const juce::String controlReservePulseFreq { "control.reserve.pulseFreq" };
const juce::String controlReserveZoom { "control.reserve.zoom" };
const juce::String controlSafetyAttack { "control.safety.attack" };
const juce::String controlSafetyRelease { "control.safety.release" };
const juce::String controlSettingsGeneralResetLevel { "control.settingsGeneral.resetLevel" };
// The ids for the single categories start with button.preset.category. and are built from a
// prefix; this control is one fixed id.
const juce::String controlTopBarPresetCategory { "control.topBar.presetCategory" };
const juce::String controlWaveformYAxisRange { "control.waveform.yAxisRange" };
// The one id in the editor family. The other editors are "onboarding.editor" and
// "sondergap.editor", each at the head of its own family.
const juce::String editorMain { "editor.main" };
// Ids of the learn family have two segments and no group in between, so their stems, such as
// speech, are joined in camel case.
const juce::String learnCardPrimary { "learn.cardPrimary" };
const juce::String learnCardSecondary { "learn.cardSecondary" };
const juce::String learnDelete { "learn.delete" };
const juce::String learnDismiss { "learn.dismiss" };
const juce::String learnPanel { "learn.panel" };
// Play and playbackSpeed share their first letters; a search for "learn.play" as a prefix finds
// both.
const juce::String learnPlay { "learn.play" };
const juce::String learnPlaybackSpeed { "learn.playbackSpeed" };
// Back, pause and stop share the speech stem. There is no speechPlay among them.
const juce::String learnSpeechBack { "learn.speechBack" };
const juce::String learnSpeechPause { "learn.speechPause" };
const juce::String learnSpeechStop { "learn.speechStop" };
// Two tabs, with Tab at the end of the name, unlike the button family where tab is a prefix or a
// segment.
const juce::String learnTutorialsTab { "learn.tutorialsTab" };
const juce::String learnWalkthroughsTab { "learn.walkthroughsTab" };
// Eight ids with the same last segments as sondergap.audioSettings. A change to the settings
// dialog that adds an id here probably concerns that group too.
const juce::String onboardingAudioSettingsBufferSize { "onboarding.audioSettings.bufferSize" };
const juce::String onboardingAudioSettingsDeviceSelector { "onboarding.audioSettings.deviceSelector" };
const juce::String onboardingAudioSettingsDialog { "onboarding.audioSettings.dialog" };
const juce::String onboardingAudioSettingsInputDevice { "onboarding.audioSettings.inputDevice" };
const juce::String onboardingAudioSettingsMuteInput { "onboarding.audioSettings.muteInput" };
const juce::String onboardingAudioSettingsOutputDevice { "onboarding.audioSettings.outputDevice" };
const juce::String onboardingAudioSettingsSampleRate { "onboarding.audioSettings.sampleRate" };
const juce::String onboardingAudioSettingsViewport { "onboarding.audioSettings.viewport" };
// Within the onboarding family the kind of element stands at the end, as Btn, since the first
// segment is already used for the screen.
const juce::String onboardingBetaContinueBtn { "onboarding.beta.continueBtn" };
const juce::String onboardingBetaEnrollBetaBtn { "onboarding.beta.enrollBetaBtn" };
// Panel as a last segment marks the page itself; beta, demo, explorer, help, pathway and postDemo
// each have one.
const juce::String onboardingBetaPanel { "onboarding.beta.panel" };
const juce::String onboardingBetaSignInBtn { "onboarding.beta.signInBtn" };
// The three ids with a compact segment. The compact top bar below is written
// "onboarding.compactTopBar" and so does not start with "onboarding.compact.".
const juce::String onboardingCompactBack { "onboarding.compact.back" };
const juce::String onboardingCompactHamburger { "onboarding.compact.hamburger" };
const juce::String onboardingCompactSupportAI { "onboarding.compact.supportAI" };
const juce::String onboardingCompactTopBar { "onboarding.compactTopBar" };
const juce::String onboardingEditor { "onboarding.editor" };
// The bar as a whole is navigation, while its entries are under the shorter "onboarding.nav.".
const juce::String onboardingNavigation { "onboarding.navigation" };
// Two segments; not to be confused with the group "onboarding.sondergap." that holds
// testsListContent.
const juce::String onboardingSondergapPanel { "onboarding.sondergapPanel" };
// The demo group mixes whole panels, cards and single buttons, and the ending of the name tells
// which is which.
const juce::String onboardingDemoAbToggle { "onboarding.demo.abToggle" };
const juce::String onboardingDemoAiChat { "onboarding.demo.aiChat" };
// This id is also the beginning of four others: loadBtn, outputGain, playPauseBtn and restartBtn.
// Compare whole strings, since a test with startsWith would take the children for the player.
const juce::String onboardingDemoAudioPlayer { "onboarding.demo.audioPlayer" };
const juce::String onboardingDemoAudioPlayerLoadBtn { "onboarding.demo.audioPlayer.loadBtn" };
// A gain control without a kind at the end of its name, in contrast to the three Btn ids around
// it.
const juce::String onboardingDemoAudioPlayerOutputGain { "onboarding.demo.audioPlayer.outputGain" };
const juce::String onboardingDemoAudioPlayerPlayPauseBtn { "onboarding.demo.audioPlayer.playPauseBtn" };
const juce::String onboardingDemoAudioPlayerRestartBtn { "onboarding.demo.audioPlayer.restartBtn" };
const juce::String onboardingDemoFilterResponse { "onboarding.demo.filterResponse" };
const juce::String onboardingDemoInstructionCard { "onboarding.demo.instructionCard" };
const juce::String onboardingDemoMasterToggle { "onboarding.demo.masterToggle" };
// Next and previous are arrows here, and the step they lead to is named by
// "onboarding.state.demoStep".
const juce::String onboardingDemoNextArrow { "onboarding.demo.nextArrow" };
const juce::String onboardingDemoPanel { "onboarding.demo.panel" };
const juce::String onboardingDemoPrevArrow { "onboarding.demo.prevArrow" };
const juce::String onboardingDemoStatusCard { "onboarding.demo.statusCard" };
// Each dialog has an id for itself, and its buttons follow with one more segment. So
// "onboarding.dialog.confirm" is the dialog and "onboarding.dialog.confirm.okBtn" a button in it.
const juce::String onboardingDialogBorrowReferenceProfile { "onboarding.dialog.borrowReferenceProfile" };
// Named dismiss, without the Btn that the buttons of the other three dialogs carry.
const juce::String onboardingDialogBorrowReferenceProfileDismiss { "onboarding.dialog.borrowReferenceProfile.dismiss" };
const juce::String onboardingDialogConfirm { "onboarding.dialog.confirm" };
const juce::String onboardingDialogConfirmCancelBtn { "onboarding.dialog.confirm.cancelBtn" };
const juce::String onboardingDialogConfirmOkBtn { "onboarding.dialog.confirm.okBtn" };
const juce::String onboardingDialogNotification { "onboarding.dialog.notification" };
const juce::String onboardingDialogNotificationCloseBtn { "onboarding.dialog.notification.closeBtn" };
// The sondergap family has a dialog of the same name with the same two buttons and an additional
// dismiss id.
const juce::String onboardingDialogSampleDownload { "onboarding.dialog.sampleDownload" };
const juce::String onboardingDialogSampleDownloadDownloadBtn { "onboarding.dialog.sampleDownload.downloadBtn" };
const juce::String onboardingDialogSampleDownloadLaterBtn { "onboarding.dialog.sampleDownload.laterBtn" };
// An advanced and a simple button are found here and again in the postDemo group.
const juce::String onboardingExplorerAdvancedBtn { "onboarding.explorer.advancedBtn" };
const juce::String onboardingExplorerPanel { "onboarding.explorer.panel" };
const juce::String onboardingExplorerSimpleBtn { "onboarding.explorer.simpleBtn" };
const juce::String onboardingHelpCloseBtn { "onboarding.help.closeBtn" };
// Sections are ids of their own within the help panel, so a single section can be pointed at.
const juce::String onboardingHelpDawSection { "onboarding.help.dawSection" };
// The main editor has a separate "panel.help".
const juce::String onboardingHelpPanel { "onboarding.help.panel" };
const juce::String onboardingHelpStandaloneSection { "onboarding.help.standaloneSection" };
const juce::String onboardingHelpVolumeSection { "onboarding.help.volumeSection" };
// Entries of the onboarding bar. Several of them repeat words of other groups, for example account
// and audioSettings.
const juce::String onboardingNavAccount { "onboarding.nav.account" };
const juce::String onboardingNavAudioHelp { "onboarding.nav.audioHelp" };
const juce::String onboardingNavAudioSettings { "onboarding.nav.audioSettings" };
const juce::String onboardingNavOpenFullEditor { "onboarding.nav.openFullEditor" };
const juce::String onboardingNavRestartOnboarding { "onboarding.nav.restartOnboarding" };
// "onboarding.overlay.sondergapAccount" ends in the same word: this one is in the bar, the other
// one is the overlay.
const juce::String onboardingNavSondergapAccount { "onboarding.nav.sondergapAccount" };
const juce::String onboardingNavSondergapLearnMore { "onboarding.nav.sondergapLearnMore" };
const juce::String onboardingNavStepIndicator { "onboarding.nav.stepIndicator" };
// Overlays are named one by one here; which one is open is the subject of
// "onboarding.state.overlay".
const juce::String onboardingOverlayAccountPanel { "onboarding.overlay.accountPanel" };
const juce::String onboardingOverlaySondergapAccount { "onboarding.overlay.sondergapAccount" };
const juce::String onboardingOverlaySondergapCloseBtn { "onboarding.overlay.sondergapCloseBtn" };
// The ids that begin with this string continue in camel case and not with a dot, unlike the
// dialogs above. A search for "onboarding.overlay.sondergapMarketing." with a dot finds none of
// them.
const juce::String onboardingOverlaySondergapMarketing { "onboarding.overlay.sondergapMarketing" };
const juce::String onboardingOverlaySondergapMarketingAndroidBtn { "onboarding.overlay.sondergapMarketingAndroidBtn" };
const juce::String onboardingOverlaySondergapMarketingIosBtn { "onboarding.overlay.sondergapMarketingIosBtn" };
const juce::String onboardingOverlaySondergapMarketingMacBtn { "onboarding.overlay.sondergapMarketingMacBtn" };
const juce::String onboardingOverlaySondergapMarketingNevoAiBtn { "onboarding.overlay.sondergapMarketingNevoAiBtn" };
const juce::String onboardingOverlaySondergapMarketingPanel { "onboarding.overlay.sondergapMarketingPanel" };
// The line break inside the braces is layout only; the value is the one string.
const juce::String onboardingOverlaySondergapMarketingReturnHomeBtn {
    "onboarding.overlay.sondergapMarketingReturnHomeBtn"
};
const juce::String onboardingOverlaySondergapMarketingWindowsBtn { "onboarding.overlay.sondergapMarketingWindowsBtn" };
// TopBar and View are two parts with a common sondergapProductAccount stem.
const juce::String onboardingOverlaySondergapProductAccountTopBar {
    "onboarding.overlay.sondergapProductAccountTopBar"
};
const juce::String onboardingOverlaySondergapProductAccountView { "onboarding.overlay.sondergapProductAccountView" };
// Ids of the pathway page: its panel, the buttons and one toggle.
const juce::String onboardingPathwayAccuracyBtn { "onboarding.pathway.accuracyBtn" };
// A toggle by its ending. The sondergap family has "sondergap.button.anonymous" under button
// instead.
const juce::String onboardingPathwayAnonymousToggle { "onboarding.pathway.anonymousToggle" };
const juce::String onboardingPathwayContinueHomeBtn { "onboarding.pathway.continueHomeBtn" };
const juce::String onboardingPathwayExplorerBtn { "onboarding.pathway.explorerBtn" };
const juce::String onboardingPathwayPanel { "onboarding.pathway.panel" };
const juce::String onboardingPathwayQuickValueBtn { "onboarding.pathway.quickValueBtn" };
const juce::String onboardingPathwaySignInBtn { "onboarding.pathway.signInBtn" };
// The page after the demo. The group is postDemo in one word, so a search for "onboarding.demo."
// does not include it.
const juce::String onboardingPostDemoAdvancedBtn { "onboarding.postDemo.advancedBtn" };
const juce::String onboardingPostDemoExportBtn { "onboarding.postDemo.exportBtn" };
const juce::String onboardingPostDemoPanel { "onboarding.postDemo.panel" };
// Return-home buttons also exist in the overlay group and in sondergap.results.
const juce::String onboardingPostDemoReturnHomeBtn { "onboarding.postDemo.returnHomeBtn" };
const juce::String onboardingPostDemoSimpleBtn { "onboarding.postDemo.simpleBtn" };
// Same last segment as "sondergap.testsListContent", one level deeper, so the same kind of list
// can be addressed on either screen.
const juce::String onboardingSondergapTestsListContent { "onboarding.sondergap.testsListContent" };
// Four state ids: demoStep, dialog, overlay and phase. They name a condition of the screen and not
// a component on it.
const juce::String onboardingStateDemoStep { "onboarding.state.demoStep" };
const juce::String onboardingStateDialog { "onboarding.state.dialog" };
const juce::String onboardingStateOverlay { "onboarding.state.overlay" };
const juce::String onboardingStatePhase { "onboarding.state.phase" };
// The panels with two segments come first, down to panelWindowButton; their parts with three
// segments follow after that. Within each run the order is roughly alphabetical.
const juce::String panelAccount { "panel.account" };
const juce::String panelAdaptGainIn { "panel.adaptGainIn" };
const juce::String panelAi { "panel.ai" };
// A drawer by name. The section inside it has its own segment, "panel.audioDevices.outputSection".
const juce::String panelAudioDevicesDrawer { "panel.audioDevicesDrawer" };
const juce::String panelAudioPlayer { "panel.audioPlayer" };
// Bar and menu at the bottom are two panels, and their buttons are in the groups bottomBar and
// bottomMenu.
const juce::String panelBottomBar { "panel.bottomBar" };
const juce::String panelBottomMenu { "panel.bottomMenu" };
const juce::String panelColor { "panel.color" };
// Control is the second segment here. It is one panel, with its columns under "panel.control.",
// and has nothing to do with the control family.
const juce::String panelControl { "panel.control" };
const juce::String panelConvolution { "panel.convolution" };
const juce::String panelCrossfeed { "panel.crossfeed" };
// The state id with a similar name is "state.devicePanelVisible", which says panel and not
// overlay.
const juce::String panelDeviceOverlay { "panel.deviceOverlay" };
const juce::String panelDriveReduction { "panel.driveReduction" };
const juce::String panelEssentials { "panel.essentials" };
const juce::String panelFilterGraph { "panel.filterGraph" };
const juce::String panelGraphButtonPopup { "panel.graphButtonPopup" };
const juce::String panelHelp { "panel.help" };
const juce::String panelLibrary { "panel.library" };
const juce::String panelLimiterSlot { "panel.limiterSlot" };
const juce::String panelMacroCurve { "panel.macroCurve" };
const juce::String panelMacroDesktop { "panel.macroDesktop" };
const juce::String panelMacroGraph { "panel.macroGraph" };
const juce::String panelMacroPresetSelector { "panel.macroPresetSelector" };
const juce::String panelMacroVisualization { "panel.macroVisualization" };
const juce::String panelMbeControls { "panel.mbeControls" };
// Container and row are two ids, so the row can be addressed without what surrounds it.
const juce::String panelMeterContainer { "panel.meterContainer" };
const juce::String panelMeterRow { "panel.meterRow" };
const juce::String panelMultibandEditor { "panel.multibandEditor" };
// These four names are joined in camel case, but the output section is
// "panel.nativeAudioSettings.outputSection" with a dot, so no single prefix with a dot covers the
// set.
const juce::String panelNativeAudioSettingsDeviceSelector { "panel.nativeAudioSettingsDeviceSelector" };
const juce::String panelNativeAudioSettingsDialog { "panel.nativeAudioSettingsDialog" };
const juce::String panelNativeAudioSettingsDrawer { "panel.nativeAudioSettingsDrawer" };
const juce::String panelNativeAudioSettingsViewport { "panel.nativeAudioSettingsViewport" };
// Three navigation panels: the general one, master and player. The first string is a beginning of
// the other two.
const juce::String panelNavigation { "panel.navigation" };
const juce::String panelNavigationMaster { "panel.navigationMaster" };
const juce::String panelNavigationPlayer { "panel.navigationPlayer" };
// optimization and optimizationData are two panels, as they are two groups among the buttons.
const juce::String panelOptimization { "panel.optimization" };
const juce::String panelOptimizationData { "panel.optimizationData" };
const juce::String panelPostDSPEQ { "panel.postDSPEQ" };
const juce::String panelPreset { "panel.preset" };
const juce::String panelPresetSettings { "panel.presetSettings" };
const juce::String panelReserve { "panel.reserve" };
// There are two tab bars at this level, this one and "panel.verticalTabBar".
const juce::String panelServicesTabBar { "panel.servicesTabBar" };
const juce::String panelSettingsGeneral { "panel.settingsGeneral" };
const juce::String panelSync { "panel.sync" };
const juce::String panelTopBar { "panel.topBar" };
const juce::String panelVerticalTabBar { "panel.verticalTabBar" };
const juce::String panelWaveform { "panel.waveform" };
const juce::String panelWindowButton { "panel.windowButton" };
// From here on the ids name parts of a panel, with the panel's group as the second segment.
const juce::String panelAdaptGainAccelPlot { "panel.adaptGain.accelPlot" };
const juce::String panelAdaptGainDropdowns { "panel.adaptGain.dropdowns" };
const juce::String panelAdaptGainRamp { "panel.adaptGain.ramp" };
const juce::String panelAdaptGainStatus { "panel.adaptGain.status" };
const juce::String panelAdaptGainTopBar { "panel.adaptGain.topBar" };
const juce::String panelAudioDevicesOutputSection { "panel.audioDevices.outputSection" };
// The settings part of the player, its device selector and its viewport have a common stem without
// a dot between them.
const juce::String panelAudioPlayerAudioSettings { "panel.audioPlayer.audioSettings" };
const juce::String panelAudioPlayerAudioSettingsDeviceSelector { "panel.audioPlayer.audioSettingsDeviceSelector" };
const juce::String panelAudioPlayerAudioSettingsViewport { "panel.audioPlayer.audioSettingsViewport" };
// The five pages history, home, library, playlist and search stand beside top bar, transport and
// volume popup in one group.
const juce::String panelAudioPlayerHistory { "panel.audioPlayer.history" };
const juce::String panelAudioPlayerHome { "panel.audioPlayer.home" };
const juce::String panelAudioPlayerLibrary { "panel.audioPlayer.library" };
const juce::String panelAudioPlayerPlaylist { "panel.audioPlayer.playlist" };
const juce::String panelAudioPlayerSearch { "panel.audioPlayer.search" };
const juce::String panelAudioPlayerTopBar { "panel.audioPlayer.topBar" };
const juce::String panelAudioPlayerTransport { "panel.audioPlayer.transport" };
const juce::String panelAudioPlayerVolumePopup { "panel.audioPlayer.volumePopup" };
const juce::String panelBottomMenuPopup { "panel.bottomMenu.popup" };
// The columns of the control panel. The auto column has a second version with Mvp2 at the end, in
// step with the Mvp2 controls of the auto group.
const juce::String panelControlAutoColumn { "panel.control.autoColumn" };
const juce::String panelControlAutoColumnMvp2 { "panel.control.autoColumnMvp2" };
const juce::String panelControlGlobalColumn { "panel.control.globalColumn" };
const juce::String panelControlMultibandColumn { "panel.control.multibandColumn" };
const juce::String panelControlPass1Column { "panel.control.pass1Column" };
const juce::String panelControlPass2Column { "panel.control.pass2Column" };
const juce::String panelControlSafetyColumn { "panel.control.safetyColumn" };
const juce::String panelConvolutionProfileBrowser { "panel.convolution.profileBrowser" };
// Three views, for enhanced, simple and standard, which is one fewer than the tab buttons of the
// group.
const juce::String panelDriveReductionEnhanced { "panel.driveReduction.enhanced" };
const juce::String panelDriveReductionSimple { "panel.driveReduction.simple" };
const juce::String panelDriveReductionStandard { "panel.driveReduction.standard" };
// advanced is a beginning of advancedModule, and graph of graphExplainer; both are cases where
// whole strings must be compared.
const juce::String panelEssentialsAdvanced { "panel.essentials.advanced" };
const juce::String panelEssentialsAdvancedModule { "panel.essentials.advancedModule" };
const juce::String panelEssentialsCard { "panel.essentials.card" };
const juce::String panelEssentialsGraph { "panel.essentials.graph" };
const juce::String panelEssentialsGraphExplainer { "panel.essentials.graphExplainer" };
const juce::String panelEssentialsIntro { "panel.essentials.intro" };
const juce::String panelEssentialsPromptBar { "panel.essentials.promptBar" };
// The dotted exception among the nativeAudioSettings panels.
const juce::String panelNativeAudioSettingsOutputSection { "panel.nativeAudioSettings.outputSection" };
const juce::String panelPostDSPEQGraphHost { "panel.postDSPEQ.graphHost" };
// The doubled word comes from the group preset and the last segment presetList.
const juce::String panelPresetPresetList { "panel.preset.presetList" };
// Five parts of the sync panel: actions, two comparisons, result and status.
const juce::String panelSyncActions { "panel.sync.actions" };
const juce::String panelSyncPresetComparison { "panel.sync.presetComparison" };
const juce::String panelSyncProfileComparison { "panel.sync.profileComparison" };
const juce::String panelSyncResult { "panel.sync.result" };
const juce::String panelSyncStatus { "panel.sync.status" };
// The simple family begins. Its second segment is the kind (button, control, panel, state or
// toggle), and the group is joined to the name: "simple.button.audioSettingsClose" where the main
// editor has a group segment.
const juce::String simpleButtonAccount { "simple.button.account" };
const juce::String simpleButtonAccountDrawerBack { "simple.button.accountDrawerBack" };
// The simple family says adaptDrive; the word adaptGain of the main editor's ids does not occur in
// it.
const juce::String simpleButtonAdaptDriveCommit { "simple.button.adaptDriveCommit" };
const juce::String simpleButtonAdaptDriveEnable { "simple.button.adaptDriveEnable" };
const juce::String simpleButtonAdaptDriveReset { "simple.button.adaptDriveReset" };
const juce::String simpleButtonAudioSettingsClose { "simple.button.audioSettingsClose" };
const juce::String simpleButtonBypass { "simple.button.bypass" };
const juce::String simpleButtonCrossfeedEnable { "simple.button.crossfeedEnable" };
// Three presets with fixed ids. A further one needs a constant of its own, since there is no
// prefix to extend as for the library tabs.
const juce::String simpleButtonCrossfeedPresetDefaultOld { "simple.button.crossfeedPresetDefaultOld" };
const juce::String simpleButtonCrossfeedPresetMoyish { "simple.button.crossfeedPresetMoyish" };
const juce::String simpleButtonCrossfeedPresetNatural { "simple.button.crossfeedPresetNatural" };
// Devices can be closed and refreshed; the way in is "simple.button.tabDevices" or
// "simple.button.topBarDevices".
const juce::String simpleButtonDevicesClose { "simple.button.devicesClose" };
const juce::String simpleButtonDevicesRefresh { "simple.button.devicesRefresh" };
const juce::String simpleButtonDspAI { "simple.button.dspAI" };
const juce::String simpleButtonHearingTest { "simple.button.hearingTest" };
const juce::String simpleButtonHomePresetModern { "simple.button.homePresetModern" };
const juce::String simpleButtonLearn { "simple.button.learn" };
// library and librarySheet are two sets of ids. The beginning "simple.button.library" covers both,
// so it does not separate the page from the sheet.
const juce::String simpleButtonLibraryAddFiles { "simple.button.libraryAddFiles" };
const juce::String simpleButtonLibraryFilter { "simple.button.libraryFilter" };
const juce::String simpleButtonLibraryMore { "simple.button.libraryMore" };
// Search, its dismiss button and the query text have three ids; the query is in the control group
// as librarySearchQuery.
const juce::String simpleButtonLibrarySearch { "simple.button.librarySearch" };
const juce::String simpleButtonLibrarySearchDismiss { "simple.button.librarySearchDismiss" };
// Unfinished on purpose of its form: it ends in a dot and takes the category as the last segment,
// which makes those ids four segments long.
const juce::String simpleButtonLibrarySheetCategoryPrefix { "simple.button.librarySheetCategory." };
const juce::String simpleButtonLibrarySheetClose { "simple.button.librarySheetClose" };
const juce::String simpleButtonLibrarySheetDelete { "simple.button.librarySheetDelete" };
// Factory and mine are the two sources here, where the main editor's preset group has all, factory
// and user.
const juce::String simpleButtonLibrarySheetFactory { "simple.button.librarySheetFactory" };
const juce::String simpleButtonLibrarySheetMine { "simple.button.librarySheetMine" };
// Resave and save stay two ids, as in the preset group of the main editor.
const juce::String simpleButtonLibrarySheetResave { "simple.button.librarySheetResave" };
const juce::String simpleButtonLibrarySheetSave { "simple.button.librarySheetSave" };
const juce::String simpleButtonLibrarySheetSearch { "simple.button.librarySheetSearch" };
// Two slots counted from 1.
const juce::String simpleButtonLibrarySheetSlot1 { "simple.button.librarySheetSlot1" };
const juce::String simpleButtonLibrarySheetSlot2 { "simple.button.librarySheetSlot2" };
// Takes a tab as its last segment. The id for the chosen tab is "simple.control.librarySheetTab"
// without a closing dot.
const juce::String simpleButtonLibrarySheetTabPrefix { "simple.button.librarySheetTab." };
// Five modules have a button each, and the sheet that holds them by name has a close button in the
// same stem.
const juce::String simpleButtonModuleAdaptiveDrive { "simple.button.moduleAdaptiveDrive" };
const juce::String simpleButtonModuleAdvancedHearing { "simple.button.moduleAdvancedHearing" };
const juce::String simpleButtonModuleCorrectiveEQ { "simple.button.moduleCorrectiveEQ" };
const juce::String simpleButtonModuleCrossfeed { "simple.button.moduleCrossfeed" };
const juce::String simpleButtonModuleHearingEssentials { "simple.button.moduleHearingEssentials" };
const juce::String simpleButtonModuleSheetClose { "simple.button.moduleSheetClose" };
// Choosing a mood and saving to a mood are separate: moodAggressive is the choice,
// moodSaveToAggressive the target. moodSave stands alone before the three targets.
const juce::String simpleButtonMoodAggressive { "simple.button.moodAggressive" };
const juce::String simpleButtonMoodBalanced { "simple.button.moodBalanced" };
const juce::String simpleButtonMoodSave { "simple.button.moodSave" };
const juce::String simpleButtonMoodSaveToAggressive { "simple.button.moodSaveToAggressive" };
const juce::String simpleButtonMoodSaveToBalanced { "simple.button.moodSaveToBalanced" };
const juce::String simpleButtonMoodSaveToSmooth { "simple.button.moodSaveToSmooth" };
const juce::String simpleButtonMoodSmooth { "simple.button.moodSmooth" };
const juce::String simpleButtonOnboarding { "simple.button.onboarding" };
// The player stem covers entry points and the home page; ids that continue with playerHome belong
// to the latter.
const juce::String simpleButtonPlayerAdd { "simple.button.playerAdd" };
const juce::String simpleButtonPlayerAudioDevices { "simple.button.playerAudioDevices" };
// Nine ids begin with playerHome. AI and EQ are in capitals in these strings.
const juce::String simpleButtonPlayerHomeAIBalance { "simple.button.playerHomeAIBalance" };
const juce::String simpleButtonPlayerHomeAskAI { "simple.button.playerHomeAskAI" };
const juce::String simpleButtonPlayerHomeCrossfeed { "simple.button.playerHomeCrossfeed" };
const juce::String simpleButtonPlayerHomeCurrentSound { "simple.button.playerHomeCurrentSound" };
const juce::String simpleButtonPlayerHomeHeadphoneEQ { "simple.button.playerHomeHeadphoneEQ" };
// Compare "simple.button.tabHearing" and "simple.button.hearingTest": three ids with the word
// hearing in three places.
const juce::String simpleButtonPlayerHomeHearing { "simple.button.playerHomeHearing" };
const juce::String simpleButtonPlayerHomeLearn { "simple.button.playerHomeLearn" };
const juce::String simpleButtonPlayerHomePlayPause { "simple.button.playerHomePlayPause" };
const juce::String simpleButtonPlayerHomeSondergap { "simple.button.playerHomeSondergap" };
// Destinations within the player, one id each: library, now playing, playlist detail, playlists,
// queue and tracks.
const juce::String simpleButtonPlayerLibrary { "simple.button.playerLibrary" };
const juce::String simpleButtonPlayerNowPlaying { "simple.button.playerNowPlaying" };
// Leads by name to the detail page, while the buttons on that page start with playlistDetail and
// have no player in front.
const juce::String simpleButtonPlayerPlaylistDetail { "simple.button.playerPlaylistDetail" };
const juce::String simpleButtonPlayerPlaylists { "simple.button.playerPlaylists" };
const juce::String simpleButtonPlayerPower { "simple.button.playerPower" };
const juce::String simpleButtonPlayerQueue { "simple.button.playerQueue" };
const juce::String simpleButtonPlayerTracks { "simple.button.playerTracks" };
// Six actions of the detail page. Manage, reorder and sort are separate ids.
const juce::String simpleButtonPlaylistDetailAddSongs { "simple.button.playlistDetailAddSongs" };
const juce::String simpleButtonPlaylistDetailManage { "simple.button.playlistDetailManage" };
const juce::String simpleButtonPlaylistDetailPlay { "simple.button.playlistDetailPlay" };
const juce::String simpleButtonPlaylistDetailReorder { "simple.button.playlistDetailReorder" };
const juce::String simpleButtonPlaylistDetailShuffle { "simple.button.playlistDetailShuffle" };
const juce::String simpleButtonPlaylistDetailSort { "simple.button.playlistDetailSort" };
// Creating a playlist has the short stem playlist; it is not one of the detail page's ids.
const juce::String simpleButtonPlaylistNew { "simple.button.playlistNew" };
// Clear and import, with the dots of the main editor's group replaced by camel case.
const juce::String simpleButtonPostDSPEQClear { "simple.button.postDSPEQClear" };
const juce::String simpleButtonPostDSPEQImport { "simple.button.postDSPEQImport" };
const juce::String simpleButtonPresets { "simple.button.presets" };
const juce::String simpleButtonPreviewCollapse { "simple.button.previewCollapse" };
const juce::String simpleButtonProfilePopupClose { "simple.button.profilePopupClose" };
const juce::String simpleButtonQueueClear { "simple.button.queueClear" };
// Four fixed results counted from 1. A fifth result would have no id until a constant is added.
const juce::String simpleButtonSearchResult1 { "simple.button.searchResult1" };
const juce::String simpleButtonSearchResult2 { "simple.button.searchResult2" };
const juce::String simpleButtonSearchResult3 { "simple.button.searchResult3" };
const juce::String simpleButtonSearchResult4 { "simple.button.searchResult4" };
// Settings itself and, with the same beginning, three entries in it. Exact comparison is needed to
// pick the first.
const juce::String simpleButtonSettings { "simple.button.settings" };
const juce::String simpleButtonSettingsBlackout { "simple.button.settingsBlackout" };
const juce::String simpleButtonSettingsColorTheme { "simple.button.settingsColorTheme" };
const juce::String simpleButtonSettingsManual { "simple.button.settingsManual" };
// P1 and P2 are part of the names as they stand.
const juce::String simpleButtonSoundProfileP1 { "simple.button.soundProfileP1" };
const juce::String simpleButtonSoundProfileP2 { "simple.button.soundProfileP2" };
// The same three stereo choices as in the essentials group, with the same capitals.
const juce::String simpleButtonStereoLRC { "simple.button.stereoLRC" };
const juce::String simpleButtonStereoLRS { "simple.button.stereoLRS" };
const juce::String simpleButtonStereoMS { "simple.button.stereoMS" };
// Four tabs, and for each there is a panel of the same name: devices, hearing, library and player.
const juce::String simpleButtonTabDevices { "simple.button.tabDevices" };
const juce::String simpleButtonTabHearing { "simple.button.tabHearing" };
const juce::String simpleButtonTabLibrary { "simple.button.tabLibrary" };
const juce::String simpleButtonTabPlayer { "simple.button.tabPlayer" };
// Devices is reachable from the top bar and from the tab bar, and each way has its own id.
const juce::String simpleButtonTopBarBack { "simple.button.topBarBack" };
const juce::String simpleButtonTopBarDevices { "simple.button.topBarDevices" };
const juce::String simpleButtonTopBarSync { "simple.button.topBarSync" };
// Controls of the simple family. Open at the end again marks a section that can be folded out.
const juce::String simpleControlAdaptDriveAdvancedOpen { "simple.control.adaptDriveAdvancedOpen" };
const juce::String simpleControlAdaptDriveBend { "simple.control.adaptDriveBend" };
const juce::String simpleControlAdaptDriveGrCount { "simple.control.adaptDriveGrCount" };
const juce::String simpleControlAdaptDriveMaxDb { "simple.control.adaptDriveMaxDb" };
// Spelled targetPercent as in control.adaptGain, so the unit can be read from the name.
const juce::String simpleControlAdaptDriveTargetPercent { "simple.control.adaptDriveTargetPercent" };
// The three advanced sections have no essentials in their names, while correction, drive, moods
// and preset below keep it. In the main editor all of these are under control.essentials.
const juce::String simpleControlAdvancedIntensityOpen { "simple.control.advancedIntensityOpen" };
const juce::String simpleControlAdvancedSmoothOpen { "simple.control.advancedSmoothOpen" };
const juce::String simpleControlAdvancedTogglesOpen { "simple.control.advancedTogglesOpen" };
const juce::String simpleControlAudioDevicesOutputVolume { "simple.control.audioDevicesOutputVolume" };
// The five device settings, first of two sets in this family; the second starts with
// nativeAudioSettings. Use the set that matches the dialog in hand.
const juce::String simpleControlAudioSettingsBufferSize { "simple.control.audioSettingsBufferSize" };
const juce::String simpleControlAudioSettingsInputDevice { "simple.control.audioSettingsInputDevice" };
const juce::String simpleControlAudioSettingsMuteInput { "simple.control.audioSettingsMuteInput" };
const juce::String simpleControlAudioSettingsOutputDevice { "simple.control.audioSettingsOutputDevice" };
const juce::String simpleControlAudioSettingsSampleRate { "simple.control.audioSettingsSampleRate" };
const juce::String simpleControlCrossfeedAdvancedOpen { "simple.control.crossfeedAdvancedOpen" };
const juce::String simpleControlCrossfeedBoost { "simple.control.crossfeedBoost" };
const juce::String simpleControlCrossfeedCutoff { "simple.control.crossfeedCutoff" };
const juce::String simpleControlCrossfeedFeedback { "simple.control.crossfeedFeedback" };
const juce::String simpleControlCrossfeedFocus { "simple.control.crossfeedFocus" };
// The id to use for the crossfeed mix on the simple screens; wetDry is the word in the main
// editor.
const juce::String simpleControlCrossfeedMix { "simple.control.crossfeedMix" };
const juce::String simpleControlCrossfeedWidth { "simple.control.crossfeedWidth" };
// Its counterpart by name is "control.bottomBar.editorMode".
const juce::String simpleControlEditorMode { "simple.control.editorMode" };
const juce::String simpleControlEssentialsCorrectionOpen { "simple.control.essentialsCorrectionOpen" };
const juce::String simpleControlEssentialsDriveOpen { "simple.control.essentialsDriveOpen" };
const juce::String simpleControlEssentialsMoodsOpen { "simple.control.essentialsMoodsOpen" };
const juce::String simpleControlEssentialsPresetOpen { "simple.control.essentialsPresetOpen" };
// Data selector and the two channel ids are controls here, whereas the main editor has the
// channels as buttons.
const juce::String simpleControlFilterGraphDataSelector { "simple.control.filterGraphDataSelector" };
const juce::String simpleControlFilterGraphLeftChannel { "simple.control.filterGraphLeftChannel" };
const juce::String simpleControlFilterGraphRightChannel { "simple.control.filterGraphRightChannel" };
// A second stepper, "simple.control.presetStepper", is listed further down and is a separate id.
const juce::String simpleControlHomePresetStepper { "simple.control.homePresetStepper" };
// Text typed into the library search; the sheet has its own as librarySheetSearchQuery.
const juce::String simpleControlLibrarySearchQuery { "simple.control.librarySearchQuery" };
// The chosen category, as opposed to the prefix for the single category buttons.
const juce::String simpleControlLibrarySheetCategory { "simple.control.librarySheetCategory" };
const juce::String simpleControlLibrarySheetEqGroup { "simple.control.librarySheetEqGroup" };
const juce::String simpleControlLibrarySheetSearchQuery { "simple.control.librarySheetSearchQuery" };
const juce::String simpleControlLibrarySheetSelection { "simple.control.librarySheetSelection" };
const juce::String simpleControlLibrarySheetTab { "simple.control.librarySheetTab" };
// The simple counterparts in name of the essentials sliders, also counted from 1 to 4.
const juce::String simpleControlMacroSlider1 { "simple.control.macroSlider1" };
const juce::String simpleControlMacroSlider2 { "simple.control.macroSlider2" };
const juce::String simpleControlMacroSlider3 { "simple.control.macroSlider3" };
const juce::String simpleControlMacroSlider4 { "simple.control.macroSlider4" };
const juce::String simpleControlMacroToggle1 { "simple.control.macroToggle1" };
const juce::String simpleControlMacroToggle2 { "simple.control.macroToggle2" };
const juce::String simpleControlMacroToggleCard { "simple.control.macroToggleCard" };
// The second set of the five device settings. Its dialog, device selector and viewport are in the
// panel group with the same stem.
const juce::String simpleControlNativeAudioSettingsBufferSize { "simple.control.nativeAudioSettingsBufferSize" };
const juce::String simpleControlNativeAudioSettingsInputDevice { "simple.control.nativeAudioSettingsInputDevice" };
const juce::String simpleControlNativeAudioSettingsMuteInput { "simple.control.nativeAudioSettingsMuteInput" };
const juce::String simpleControlNativeAudioSettingsOutputDevice { "simple.control.nativeAudioSettingsOutputDevice" };
const juce::String simpleControlNativeAudioSettingsSampleRate { "simple.control.nativeAudioSettingsSampleRate" };
// Gain, graph mode and wet/dry; the power switch is "simple.toggle.postDSPEQEnabled".
const juce::String simpleControlPostDSPEQGain { "simple.control.postDSPEQGain" };
const juce::String simpleControlPostDSPEQGraphMode { "simple.control.postDSPEQGraphMode" };
const juce::String simpleControlPostDSPEQWetDry { "simple.control.postDSPEQWetDry" };
const juce::String simpleControlPresetStepper { "simple.control.presetStepper" };
// The chosen profile. The slot it is meant for by name is in the state group, as profilePopupSlot.
const juce::String simpleControlProfilePopupSelection { "simple.control.profilePopupSelection" };
const juce::String simpleControlResponseExpanded { "simple.control.responseExpanded" };
const juce::String simpleControlSearchScope { "simple.control.searchScope" };
// Eight controls with the settings stem. The color theme, blackout and manual entries are buttons
// and stand in the button group.
const juce::String simpleControlSettingsCrossfeedSimplePin { "simple.control.settingsCrossfeedSimplePin" };
const juce::String simpleControlSettingsForceVolumeSlider { "simple.control.settingsForceVolumeSlider" };
const juce::String simpleControlSettingsLanguage { "simple.control.settingsLanguage" };
const juce::String simpleControlSettingsMoodMacro { "simple.control.settingsMoodMacro" };
const juce::String simpleControlSettingsOfflineRenderBypass { "simple.control.settingsOfflineRenderBypass" };
const juce::String simpleControlSettingsPersistDevice { "simple.control.settingsPersistDevice" };
const juce::String simpleControlSettingsStepSize { "simple.control.settingsStepSize" };
// Theme mode is a control, while the color theme is a button: two ids with similar names.
const juce::String simpleControlSettingsThemeMode { "simple.control.settingsThemeMode" };
const juce::String simpleControlSoundIntroOpen { "simple.control.soundIntroOpen" };
// Panels of the simple family, written with the page or sheet they belong to as a camel-case stem.
const juce::String simplePanelAccount { "simple.panel.account" };
const juce::String simplePanelAudioDevicesOutputSection { "simple.panel.audioDevicesOutputSection" };
const juce::String simplePanelAudioDevicesSheet { "simple.panel.audioDevicesSheet" };
const juce::String simplePanelAudioSettings { "simple.panel.audioSettings" };
const juce::String simplePanelAudioSettingsDeviceSelector { "simple.panel.audioSettingsDeviceSelector" };
const juce::String simplePanelAudioSettingsViewport { "simple.panel.audioSettingsViewport" };
// Bottom and top each have a safe panel; the other is simplePanelTopSafe near the end of the
// group.
const juce::String simplePanelBottomSafe { "simple.panel.bottomSafe" };
const juce::String simplePanelCrossfeedControls { "simple.panel.crossfeedControls" };
const juce::String simplePanelDeviceCardList { "simple.panel.deviceCardList" };
const juce::String simplePanelDevices { "simple.panel.devices" };
const juce::String simplePanelDiagnosticsPage { "simple.panel.diagnosticsPage" };
// Page at the end marks a full page. The dsp stem has adaptDrive, advanced and crossfeed pages
// beside four panels without that ending.
const juce::String simplePanelDspAdaptDrivePage { "simple.panel.dspAdaptDrivePage" };
const juce::String simplePanelDspAdvancedPage { "simple.panel.dspAdvancedPage" };
const juce::String simplePanelDspControls { "simple.panel.dspControls" };
const juce::String simplePanelDspCrossfeedPage { "simple.panel.dspCrossfeedPage" };
const juce::String simplePanelDspExpand { "simple.panel.dspExpand" };
const juce::String simplePanelDspMain { "simple.panel.dspMain" };
const juce::String simplePanelDspTop { "simple.panel.dspTop" };
// Page and panel of the filter graph are two ids that differ in the last word alone.
const juce::String simplePanelFilterGraphPage { "simple.panel.filterGraphPage" };
const juce::String simplePanelFilterGraphPanel { "simple.panel.filterGraphPanel" };
const juce::String simplePanelHearing { "simple.panel.hearing" };
// library, libraryLanding and librarySheet are separate, and the first string is a beginning of
// the others.
const juce::String simplePanelLibrary { "simple.panel.library" };
const juce::String simplePanelLibraryLanding { "simple.panel.libraryLanding" };
const juce::String simplePanelLibrarySheet { "simple.panel.librarySheet" };
// Presets and profiles are the two parts of the sheet that have ids.
const juce::String simplePanelLibrarySheetPresets { "simple.panel.librarySheetPresets" };
const juce::String simplePanelLibrarySheetProfiles { "simple.panel.librarySheetProfiles" };
const juce::String simplePanelMobile { "simple.panel.mobile" };
const juce::String simplePanelModuleSheet { "simple.panel.moduleSheet" };
// Device selector, dialog and viewport, the same three parts that the native settings have in the
// main editor's panel family.
const juce::String simplePanelNativeAudioSettingsDeviceSelector { "simple.panel.nativeAudioSettingsDeviceSelector" };
const juce::String simplePanelNativeAudioSettingsDialog { "simple.panel.nativeAudioSettingsDialog" };
const juce::String simplePanelNativeAudioSettingsViewport { "simple.panel.nativeAudioSettingsViewport" };
const juce::String simplePanelNowPlaying { "simple.panel.nowPlaying" };
const juce::String simplePanelPlayer { "simple.panel.player" };
// The home page and two areas of it, audio setup and hero.
const juce::String simplePanelPlayerHome { "simple.panel.playerHome" };
const juce::String simplePanelPlayerHomeAudioSetup { "simple.panel.playerHomeAudioSetup" };
const juce::String simplePanelPlayerHomeHero { "simple.panel.playerHomeHero" };
// The player's library page, as distinct from "simple.panel.library".
const juce::String simplePanelPlayerLibraryPage { "simple.panel.playerLibraryPage" };
const juce::String simplePanelPlaylist { "simple.panel.playlist" };
const juce::String simplePanelPlaylistDetail { "simple.panel.playlistDetail" };
const juce::String simplePanelPostDSPEQPage { "simple.panel.postDSPEQPage" };
const juce::String simplePanelPreview { "simple.panel.preview" };
const juce::String simplePanelProfilePopup { "simple.panel.profilePopup" };
const juce::String simplePanelQueue { "simple.panel.queue" };
const juce::String simplePanelScrollHost { "simple.panel.scrollHost" };
const juce::String simplePanelSearch { "simple.panel.search" };
const juce::String simplePanelSettings { "simple.panel.settings" };
// Five areas share the sound stem: intro, learn, modules, profiles and response.
const juce::String simplePanelSoundIntro { "simple.panel.soundIntro" };
const juce::String simplePanelSoundLearn { "simple.panel.soundLearn" };
const juce::String simplePanelSoundModules { "simple.panel.soundModules" };
const juce::String simplePanelSoundProfiles { "simple.panel.soundProfiles" };
const juce::String simplePanelSoundResponse { "simple.panel.soundResponse" };
// One word with no further parts, like scrollHost above: frames of the screen and not pages.
const juce::String simplePanelStage { "simple.panel.stage" };
const juce::String simplePanelTabBar { "simple.panel.tabBar" };
const juce::String simplePanelTopBar { "simple.panel.topBar" };
const juce::String simplePanelTopSafe { "simple.panel.topSafe" };
const juce::String simplePanelWarmupOverlay { "simple.panel.warmupOverlay" };
// States of the simple screens. aiPanelVisible and syncPanelVisible also exist in the general
// state family, and the two are different ids.
const juce::String simpleStateAiPanelVisible { "simple.state.aiPanelVisible" };
// Names a page and not a yes or no, as do librarySheetPage below and demoStep in the onboarding
// family.
const juce::String simpleStateCarouselPage { "simple.state.carouselPage" };
// Sheets are Open or not, panels are Visible or not; keep the wording when adding an id of either
// kind.
const juce::String simpleStateEssentialsSheetOpen { "simple.state.essentialsSheetOpen" };
const juce::String simpleStateLibrarySheetPage { "simple.state.librarySheetPage" };
const juce::String simpleStateModuleSheetOpen { "simple.state.moduleSheetOpen" };
const juce::String simpleStatePlayerExpanded { "simple.state.playerExpanded" };
const juce::String simpleStateProfilePopupSlot { "simple.state.profilePopupSlot" };
const juce::String simpleStateSimpleBaseline { "simple.state.simpleBaseline" };
const juce::String simpleStateSyncPanelVisible { "simple.state.syncPanelVisible" };
// The toggle group of the simple family has these two ids. Other switches of the family are listed
// under button or control.
const juce::String simpleToggleHearingPower { "simple.toggle.hearingPower" };
const juce::String simpleTogglePostDSPEQEnabled { "simple.toggle.postDSPEQEnabled" };
// Start of the sondergap family, with the same eight audio settings ids as the onboarding family.
const juce::String sondergapAudioSettingsBufferSize { "sondergap.audioSettings.bufferSize" };
const juce::String sondergapAudioSettingsDeviceSelector { "sondergap.audioSettings.deviceSelector" };
const juce::String sondergapAudioSettingsDialog { "sondergap.audioSettings.dialog" };
const juce::String sondergapAudioSettingsInputDevice { "sondergap.audioSettings.inputDevice" };
const juce::String sondergapAudioSettingsMuteInput { "sondergap.audioSettings.muteInput" };
const juce::String sondergapAudioSettingsOutputDevice { "sondergap.audioSettings.outputDevice" };
const juce::String sondergapAudioSettingsSampleRate { "sondergap.audioSettings.sampleRate" };
const juce::String sondergapAudioSettingsViewport { "sondergap.audioSettings.viewport" };
// In this family the second segment can be a kind, such as button or card, or a screen, such as
// setup, results or test.
const juce::String sondergapButtonAnonymous { "sondergap.button.anonymous" };
const juce::String sondergapButtonAudioSettings { "sondergap.button.audioSettings" };
// Four ids with the compact stem; the matching state is "sondergap.state.compactHomeSection".
const juce::String sondergapButtonCompactAnon { "sondergap.button.compactAnon" };
const juce::String sondergapButtonCompactBack { "sondergap.button.compactBack" };
const juce::String sondergapButtonCompactNewTest { "sondergap.button.compactNewTest" };
// There is a second open-plugin button without compact, so the layout in use decides which of the
// two applies.
const juce::String sondergapButtonCompactOpenPlugin { "sondergap.button.compactOpenPlugin" };
const juce::String sondergapButtonDemonstration { "sondergap.button.demonstration" };
// flow is a beginning of flowAction; the flow itself is listed as "sondergap.combinedFlow".
const juce::String sondergapButtonFlow { "sondergap.button.flow" };
const juce::String sondergapButtonFlowAction { "sondergap.button.flowAction" };
const juce::String sondergapButtonHearingTest { "sondergap.button.hearingTest" };
const juce::String sondergapButtonInformation { "sondergap.button.information" };
const juce::String sondergapButtonOpenPlugin { "sondergap.button.openPlugin" };
// Three product tabs: account, hearing tests and marketing. Which one is chosen has an id under
// "sondergap.productTabBar.".
const juce::String sondergapButtonProductTabAccount { "sondergap.button.productTabAccount" };
const juce::String sondergapButtonProductTabHearingTests { "sondergap.button.productTabHearingTests" };
const juce::String sondergapButtonProductTabMarketing { "sondergap.button.productTabMarketing" };
const juce::String sondergapButtonResults { "sondergap.button.results" };
const juce::String sondergapButtonSetup { "sondergap.button.setup" };
// Accordion and refresh belong by name to the list of tests, "sondergap.testsList".
const juce::String sondergapButtonTestsAccordion { "sondergap.button.testsAccordion" };
const juce::String sondergapButtonTestsRefresh { "sondergap.button.testsRefresh" };
// Four cards, with card as the second segment.
const juce::String sondergapCardDeviceSetup { "sondergap.card.deviceSetup" };
const juce::String sondergapCardPreTest { "sondergap.card.preTest" };
const juce::String sondergapCardRefresh { "sondergap.card.refresh" };
const juce::String sondergapCardStartTest { "sondergap.card.startTest" };
// Ids with two segments from here to topNav: whole areas of the screens and not single elements.
const juce::String sondergapCombinedFlow { "sondergap.combinedFlow" };
const juce::String sondergapEditor { "sondergap.editor" };
const juce::String sondergapHomeTests { "sondergap.homeTests" };
const juce::String sondergapPanelRouter { "sondergap.panelRouter" };
const juce::String sondergapProductTabBar { "sondergap.productTabBar" };
const juce::String sondergapResultsPanel { "sondergap.resultsPanel" };
// The list and its content are two ids, so a scrolling frame can be told from what it holds.
const juce::String sondergapTestsList { "sondergap.testsList" };
const juce::String sondergapTestsListContent { "sondergap.testsListContent" };
const juce::String sondergapTopBar { "sondergap.topBar" };
const juce::String sondergapTopNav { "sondergap.topNav" };
// Groups with three and more segments start again here.
const juce::String sondergapDemoRoute { "sondergap.demo.route" };
// As in the onboarding family, the dialog's id is the beginning of its buttons' ids.
const juce::String sondergapDialogSampleDownload { "sondergap.dialog.sampleDownload" };
const juce::String sondergapDialogSampleDownloadDismiss { "sondergap.dialog.sampleDownload.dismiss" };
const juce::String sondergapDialogSampleDownloadDownloadBtn { "sondergap.dialog.sampleDownload.downloadBtn" };
const juce::String sondergapDialogSampleDownloadLaterBtn { "sondergap.dialog.sampleDownload.laterBtn" };
const juce::String sondergapInfoHowItWorks { "sondergap.info.howItWorks" };
// Extends "sondergap.productTabBar" by a segment, so the bar is the parent and this the choice in
// it.
const juce::String sondergapProductTabBarSelected { "sondergap.productTabBar.selected" };
// Parts of the results. The surrounding panel is "sondergap.resultsPanel" in one word, while
// results.view is inside this group.
const juce::String sondergapResultsDbhlTable { "sondergap.results.dbhlTable" };
const juce::String sondergapResultsExportNevoBtn { "sondergap.results.exportNevoBtn" };
const juce::String sondergapResultsPersonalizeBtn { "sondergap.results.personalizeBtn" };
const juce::String sondergapResultsReturnHomeBtn { "sondergap.results.returnHomeBtn" };
const juce::String sondergapResultsScatterPlot { "sondergap.results.scatterPlot" };
const juce::String sondergapResultsView { "sondergap.results.view" };
// The setup screens, each with an id for the page and further segments for what is on it.
const juce::String sondergapSetupCalibratedSelection { "sondergap.setup.calibratedSelection" };
const juce::String sondergapSetupCalibratedSelectionEarbud { "sondergap.setup.calibratedSelection.earbud" };
const juce::String sondergapSetupCalibratedSelectionHeadphone { "sondergap.setup.calibratedSelection.headphone" };
// Four toggles (dnd, listening mode, quiet room and volume) and two buttons belong to the
// checklist.
const juce::String sondergapSetupChecklist { "sondergap.setup.checklist" };
const juce::String sondergapSetupChecklistContinueBtn { "sondergap.setup.checklist.continueBtn" };
const juce::String sondergapSetupChecklistDndToggle { "sondergap.setup.checklist.dndToggle" };
const juce::String sondergapSetupChecklistFrequencyResponseBtn { "sondergap.setup.checklist.frequencyResponseBtn" };
const juce::String sondergapSetupChecklistListeningModeToggle { "sondergap.setup.checklist.listeningModeToggle" };
const juce::String sondergapSetupChecklistQuietRoomToggle { "sondergap.setup.checklist.quietRoomToggle" };
const juce::String sondergapSetupChecklistVolumeToggle { "sondergap.setup.checklist.volumeToggle" };
// Page, query field, search button and clear button. The button's constant has Search twice
// because the page's name ends in it.
const juce::String sondergapSetupCommunitySearch { "sondergap.setup.communitySearch" };
const juce::String sondergapSetupCommunitySearchClearBtn { "sondergap.setup.communitySearch.clearBtn" };
const juce::String sondergapSetupCommunitySearchQuery { "sondergap.setup.communitySearch.query" };
const juce::String sondergapSetupCommunitySearchSearchBtn { "sondergap.setup.communitySearch.searchBtn" };
// Confirm and search are two pages with a submit button and a volume id each, so neither of those
// can be shared between them.
const juce::String sondergapSetupDeviceConfirm { "sondergap.setup.deviceConfirm" };
const juce::String sondergapSetupDeviceConfirmSubmitBtn { "sondergap.setup.deviceConfirm.submitBtn" };
const juce::String sondergapSetupDeviceConfirmVolume { "sondergap.setup.deviceConfirm.volume" };
const juce::String sondergapSetupDeviceSearch { "sondergap.setup.deviceSearch" };
// A dropdown by its ending; the pages for calibrated devices are in the calibratedSelection group
// above.
const juce::String sondergapSetupDeviceSearchCalibratedDropdown { "sondergap.setup.deviceSearch.calibratedDropdown" };
const juce::String sondergapSetupDeviceSearchNotListedBtn { "sondergap.setup.deviceSearch.notListedBtn" };
const juce::String sondergapSetupDeviceSearchSubmitBtn { "sondergap.setup.deviceSearch.submitBtn" };
const juce::String sondergapSetupDeviceSearchVolume { "sondergap.setup.deviceSearch.volume" };
// The page. The button that mentions it is in the checklist, as
// "sondergap.setup.checklist.frequencyResponseBtn".
const juce::String sondergapSetupFrequencyResponse { "sondergap.setup.frequencyResponse" };
const juce::String sondergapSetupPathSelection { "sondergap.setup.pathSelection" };
// expressBtn and expressStartBtn are two steps of one path and have separate ids; the calibrated
// path has one button here.
const juce::String sondergapSetupPathSelectionCalibratedBtn { "sondergap.setup.pathSelection.calibratedBtn" };
const juce::String sondergapSetupPathSelectionExpressBtn { "sondergap.setup.pathSelection.expressBtn" };
const juce::String sondergapSetupPathSelectionExpressStartBtn { "sondergap.setup.pathSelection.expressStartBtn" };
// The form, followed by its fields and buttons. Fields end in their plain name, buttons in Btn.
const juce::String sondergapSetupProfileForm { "sondergap.setup.profileForm" };
const juce::String sondergapSetupProfileFormAge { "sondergap.setup.profileForm.age" };
const juce::String sondergapSetupProfileFormCalibrationAdjustBtn { "sondergap.setup.profileForm.calibrationAdjustBtn" };
// The hardwired options are opened and collapsed by two different ids, so unlike playPause the id
// does tell which direction is meant.
const juce::String sondergapSetupProfileFormCollapseHardwiredOptionsBtn {
    "sondergap.setup.profileForm.collapseHardwiredOptionsBtn"
};
const juce::String sondergapSetupProfileFormCreateTestBtn { "sondergap.setup.profileForm.createTestBtn" };
const juce::String sondergapSetupProfileFormEmail { "sondergap.setup.profileForm.email" };
const juce::String sondergapSetupProfileFormGender { "sondergap.setup.profileForm.gender" };
const juce::String sondergapSetupProfileFormHardwiredOptionsBtn { "sondergap.setup.profileForm.hardwiredOptionsBtn" };
const juce::String sondergapSetupProfileFormHeadphone { "sondergap.setup.profileForm.headphone" };
const juce::String sondergapSetupProfileFormInterface { "sondergap.setup.profileForm.interface" };
const juce::String sondergapSetupProfileFormName { "sondergap.setup.profileForm.name" };
const juce::String sondergapSetupProfileFormReferenceLevel { "sondergap.setup.profileForm.referenceLevel" };
// Resets the device choice by name; the button for a device that is not in the list is a separate
// id below.
const juce::String sondergapSetupProfileFormResetDeviceSelectionBtn {
    "sondergap.setup.profileForm.resetDeviceSelectionBtn"
};
const juce::String sondergapSetupProfileFormUnlistedDeviceBtn { "sondergap.setup.profileForm.unlistedDeviceBtn" };
// The sound check has a play and a continue button of its own.
const juce::String sondergapSetupSoundCheck { "sondergap.setup.soundCheck" };
const juce::String sondergapSetupSoundCheckContinueBtn { "sondergap.setup.soundCheck.continueBtn" };
const juce::String sondergapSetupSoundCheckPlayBtn { "sondergap.setup.soundCheck.playBtn" };
// The start button here is not the start card, which is "sondergap.card.startTest".
const juce::String sondergapSetupSubmitCard { "sondergap.setup.submitCard" };
const juce::String sondergapSetupSubmitCardStartBtn { "sondergap.setup.submitCard.startBtn" };
// Bluetooth and other are two pages at the level of setup, with no volume group between them.
const juce::String sondergapSetupVolumeBluetooth { "sondergap.setup.volumeBluetooth" };
const juce::String sondergapSetupVolumeOther { "sondergap.setup.volumeOther" };
// The two state ids of this family: the section in the compact home view and the state of the test
// view.
const juce::String sondergapStateCompactHomeSection { "sondergap.state.compactHomeSection" };
const juce::String sondergapStateTestViewState { "sondergap.state.testViewState" };
// The modal over the test, with three actions: conclude, resume, and save with exit.
const juce::String sondergapTestBreakpointModal { "sondergap.test.breakpointModal" };
// Four backdrop ids, one for each side. The other dialogs of this group that have a backdrop use
// one id, backdropDismiss.
const juce::String sondergapTestBreakpointModalBackdropBottom { "sondergap.test.breakpointModal.backdropBottom" };
const juce::String sondergapTestBreakpointModalBackdropLeft { "sondergap.test.breakpointModal.backdropLeft" };
const juce::String sondergapTestBreakpointModalBackdropRight { "sondergap.test.breakpointModal.backdropRight" };
const juce::String sondergapTestBreakpointModalBackdropTop { "sondergap.test.breakpointModal.backdropTop" };
const juce::String sondergapTestBreakpointModalConcludeBtn { "sondergap.test.breakpointModal.concludeBtn" };
const juce::String sondergapTestBreakpointModalResumeBtn { "sondergap.test.breakpointModal.resumeBtn" };
const juce::String sondergapTestBreakpointModalSaveExitBtn { "sondergap.test.breakpointModal.saveExitBtn" };
// Buttons of the bar end in Toggle throughout, even skipPrev and saveExit.
const juce::String sondergapTestControlsBar { "sondergap.test.controlsBar" };
const juce::String sondergapTestControlsBarAuditionToggle { "sondergap.test.controlsBar.auditionToggle" };
const juce::String sondergapTestControlsBarCenterToggle { "sondergap.test.controlsBar.centerToggle" };
const juce::String sondergapTestControlsBarSaveExitToggle { "sondergap.test.controlsBar.saveExitToggle" };
// The spectrogram has another way in by name, "sondergap.test.spectrogram.settingsBtn".
const juce::String sondergapTestControlsBarSettingsToggle { "sondergap.test.controlsBar.settingsToggle" };
const juce::String sondergapTestControlsBarSkipPrevToggle { "sondergap.test.controlsBar.skipPrevToggle" };
const juce::String sondergapTestDemoOverlay { "sondergap.test.demoOverlay" };
const juce::String sondergapTestErrorDialog { "sondergap.test.errorDialog" };
const juce::String sondergapTestErrorDialogCloseBtn { "sondergap.test.errorDialog.closeBtn" };
// Directly under test with no group, like demoOverlay and panel.
const juce::String sondergapTestHeardBtn { "sondergap.test.heardBtn" };
// Seven ids of this group have the same last segments as the settings group below:
// backdropDismiss, calibrationType, dismissBtn, display, panel, speed and toneType. Always use the
// group together with the last segment.
const juce::String sondergapTestManualAuditionBackdropDismiss { "sondergap.test.manualAudition.backdropDismiss" };
const juce::String sondergapTestManualAuditionCalibrationType { "sondergap.test.manualAudition.calibrationType" };
// Minus and plus are the step buttons, while targetDb is the value itself.
const juce::String sondergapTestManualAuditionDbMinusBtn { "sondergap.test.manualAudition.dbMinusBtn" };
const juce::String sondergapTestManualAuditionDbPlusBtn { "sondergap.test.manualAudition.dbPlusBtn" };
const juce::String sondergapTestManualAuditionDismissBtn { "sondergap.test.manualAudition.dismissBtn" };
const juce::String sondergapTestManualAuditionDisplay { "sondergap.test.manualAudition.display" };
const juce::String sondergapTestManualAuditionEarToggle { "sondergap.test.manualAudition.earToggle" };
const juce::String sondergapTestManualAuditionFrequency { "sondergap.test.manualAudition.frequency" };
const juce::String sondergapTestManualAuditionPanel { "sondergap.test.manualAudition.panel" };
const juce::String sondergapTestManualAuditionPlayBtn { "sondergap.test.manualAudition.playBtn" };
const juce::String sondergapTestManualAuditionSpeed { "sondergap.test.manualAudition.speed" };
const juce::String sondergapTestManualAuditionTargetDb { "sondergap.test.manualAudition.targetDb" };
const juce::String sondergapTestManualAuditionToneType { "sondergap.test.manualAudition.toneType" };
const juce::String sondergapTestPanel { "sondergap.test.panel" };
// Offers several answers: cancel, confirm, ok and dismiss, and the starting points checkpoint,
// current and prior. Ok and confirm are two ids and must not be exchanged.
const juce::String sondergapTestRestartDialog { "sondergap.test.restartDialog" };
const juce::String sondergapTestRestartDialogBackdropDismiss { "sondergap.test.restartDialog.backdropDismiss" };
const juce::String sondergapTestRestartDialogCancelBtn { "sondergap.test.restartDialog.cancelBtn" };
const juce::String sondergapTestRestartDialogCheckpointBtn { "sondergap.test.restartDialog.checkpointBtn" };
const juce::String sondergapTestRestartDialogConfirmBtn { "sondergap.test.restartDialog.confirmBtn" };
const juce::String sondergapTestRestartDialogCurrentBtn { "sondergap.test.restartDialog.currentBtn" };
const juce::String sondergapTestRestartDialogDismissBtn { "sondergap.test.restartDialog.dismissBtn" };
const juce::String sondergapTestRestartDialogOkBtn { "sondergap.test.restartDialog.okBtn" };
const juce::String sondergapTestRestartDialogPriorBtn { "sondergap.test.restartDialog.priorBtn" };
// The backdrop and the dismiss button have an id each, although both are named for dismissing.
const juce::String sondergapTestSettingsBackdropDismiss { "sondergap.test.settings.backdropDismiss" };
const juce::String sondergapTestSettingsCalibrationType { "sondergap.test.settings.calibrationType" };
const juce::String sondergapTestSettingsDismissBtn { "sondergap.test.settings.dismissBtn" };
const juce::String sondergapTestSettingsDisplay { "sondergap.test.settings.display" };
const juce::String sondergapTestSettingsPanel { "sondergap.test.settings.panel" };
const juce::String sondergapTestSettingsSpeed { "sondergap.test.settings.speed" };
const juce::String sondergapTestSettingsToneType { "sondergap.test.settings.toneType" };
// The spectrogram and its settings button; the main editor's spectrogram buttons are in the button
// family.
const juce::String sondergapTestSpectrogram { "sondergap.test.spectrogram" };
const juce::String sondergapTestSpectrogramSettingsBtn { "sondergap.test.spectrogram.settingsBtn" };
// Bark, erb and lows are three toggles beside the conclude and resume buttons.
const juce::String sondergapTestSuccessPartOneBarkToggle { "sondergap.test.successPartOne.barkToggle" };
const juce::String sondergapTestSuccessPartOneConcludeBtn { "sondergap.test.successPartOne.concludeBtn" };
// A second conclude id with dev in front; it does not replace concludeBtn.
const juce::String sondergapTestSuccessPartOneDevConcludeBtn { "sondergap.test.successPartOne.devConcludeBtn" };
const juce::String sondergapTestSuccessPartOneErbToggle { "sondergap.test.successPartOne.erbToggle" };
const juce::String sondergapTestSuccessPartOneLowsToggle { "sondergap.test.successPartOne.lowsToggle" };
const juce::String sondergapTestSuccessPartOnePanel { "sondergap.test.successPartOne.panel" };
const juce::String sondergapTestSuccessPartOneResumeBtn { "sondergap.test.successPartOne.resumeBtn" };
// This string has no dot before debugBtn: it is "successPartOneDebugBtn", while its neighbours are
// "successPartOne.resumeBtn" and so on. The constant's name looks the same in either case, so the
// string cannot be worked out from the name.
const juce::String sondergapTestSuccessPartOneDebugBtn { "sondergap.test.successPartOneDebugBtn" };
// Ids of conditions and values in place of components: what is in view, what is visible, sizes and
// the current preset.
const juce::String stateActiveView { "state.activeView" };
// Names ending in PanelVisible are whether a panel shows; the panel itself has its own id in the
// panel family, here "panel.ai".
const juce::String stateAiPanelVisible { "state.aiPanelVisible" };
const juce::String stateColorPanelVisible { "state.colorPanelVisible" };
const juce::String stateCrossfeedPanelVisible { "state.crossfeedPanelVisible" };
const juce::String stateCurrentPreset { "state.currentPreset" };
const juce::String stateDevicePanelVisible { "state.devicePanelVisible" };
const juce::String stateEssentialsPanelVisible { "state.essentialsPanelVisible" };
// A popup and not a panel, hence the different ending.
const juce::String stateGraphsPopupVisible { "state.graphsPopupVisible" };
const juce::String stateLayoutSize { "state.layoutSize" };
// Expanded stands for a third kind of condition beside Visible and Open.
const juce::String stateMacroGraphExpanded { "state.macroGraphExpanded" };
const juce::String stateMeterRowFromDrive { "state.meterRowFromDrive" };
const juce::String stateOptimizationDataPanelVisible { "state.optimizationDataPanelVisible" };
const juce::String statePlayerPanelVisible { "state.playerPanelVisible" };
// Names a piece of data and not a yes or no, as do activeView, currentPreset and layoutSize.
const juce::String statePostDSPEQCurveBlob { "state.postDSPEQCurveBlob" };
const juce::String stateSettingsGeneralPanelVisible { "state.settingsGeneralPanelVisible" };
const juce::String stateSyncPanelVisible { "state.syncPanelVisible" };
// The last two states have a group segment, while those above are joined in one segment.
const juce::String stateAudioPlayerMainView { "state.audioPlayer.mainView" };
const juce::String stateConvolutionProfileBrowserVisible { "state.convolution.profileBrowserVisible" };
// Switches of the main editor. The second segment is the panel or group they belong to, as in the
// button and control families.
const juce::String toggleAdaptGainClampMode { "toggle.adaptGain.clampMode" };
const juce::String toggleAdaptGainGraphPower { "toggle.adaptGain.graphPower" };
const juce::String toggleAdaptGainLeveling { "toggle.adaptGain.leveling" };
const juce::String toggleBottomMenuAnimation { "toggle.bottomMenu.animation" };
const juce::String toggleBottomMenuBufferDefense { "toggle.bottomMenu.bufferDefense" };
// These five are grouped by the control panel, so the switch of pass2 is
// "toggle.control.pass2Enable" and is not found next to control.pass2.
const juce::String toggleControlMultiband { "toggle.control.multiband" };
const juce::String toggleControlPass2Enable { "toggle.control.pass2Enable" };
const juce::String toggleControlPeakDetection { "toggle.control.peakDetection" };
const juce::String toggleControlSafety { "toggle.control.safety" };
// The word toggle is at both ends of this id.
const juce::String toggleControlSoftOutToggle { "toggle.control.softOutToggle" };
// Switches of the convolution group. Several choose between two modes, as the names msMode,
// profileMode and stdHq show, and are not plain on and off.
const juce::String toggleConvolutionHearingCorrection { "toggle.convolution.hearingCorrection" };
const juce::String toggleConvolutionMsMode { "toggle.convolution.msMode" };
const juce::String toggleConvolutionProfileMode { "toggle.convolution.profileMode" };
const juce::String toggleConvolutionSosFilters { "toggle.convolution.sosFilters" };
const juce::String toggleConvolutionSosFreqSpacing { "toggle.convolution.sosFreqSpacing" };
const juce::String toggleConvolutionStdHq { "toggle.convolution.stdHq" };
// enabled and filterEnabled are two switches, so the filter has its own id apart from the whole.
const juce::String toggleCrossfeedApproach { "toggle.crossfeed.approach" };
const juce::String toggleCrossfeedEnabled { "toggle.crossfeed.enabled" };
const juce::String toggleCrossfeedFilterEnabled { "toggle.crossfeed.filterEnabled" };
const juce::String toggleCrossfeedInsertionPoint { "toggle.crossfeed.insertionPoint" };
const juce::String toggleCrossfeedLegacyWarping { "toggle.crossfeed.legacyWarping" };
const juce::String toggleCrossfeedRegulate { "toggle.crossfeed.regulate" };
// Two power switches in one group, one for hearing and one for the macro part.
const juce::String toggleEssentialsHearingPower { "toggle.essentials.hearingPower" };
const juce::String toggleEssentialsMacroPower { "toggle.essentials.macroPower" };
// Counted from 0 to 3 like the knobs, so bipolar2 goes with macroKnob2 by number.
const juce::String toggleMacroDesktopBipolar0 { "toggle.macroDesktop.bipolar0" };
const juce::String toggleMacroDesktopBipolar1 { "toggle.macroDesktop.bipolar1" };
const juce::String toggleMacroDesktopBipolar2 { "toggle.macroDesktop.bipolar2" };
const juce::String toggleMacroDesktopBipolar3 { "toggle.macroDesktop.bipolar3" };
// Counted from 1 in a group where the bipolar switches count from 0.
const juce::String toggleMacroDesktopMacroToggle1 { "toggle.macroDesktop.macroToggle1" };
const juce::String toggleMacroDesktopMacroToggle2 { "toggle.macroDesktop.macroToggle2" };
// Power here, whereas the simple family has postDSPEQEnabled for a switch of similar name.
const juce::String togglePostDSPEQPower { "toggle.postDSPEQ.power" };
const juce::String toggleReserveAutoView { "toggle.reserve.autoView" };
// Graph and pause complete the waveform group, whose buttons and range control are in other
// families.
const juce::String toggleWaveformGraph { "toggle.waveform.graph" };
const juce::String toggleWaveformPause { "toggle.waveform.pause" };

// The list for code that goes through the ids or checks that one exists. A constant missing from
// it still compiles and works where it is used directly, so nothing but this list shows the
// omission.
const juce::StringArray& all()
{
    // Built once, on the first call, and thread safe under the C++11 rules for local statics. It
    // copies the constants' values then, so the first call has to come after the constants of this
    // file are initialised, and not from a static initialiser elsewhere. The order is that of the
    // definitions. The entries ending in a dot are prefixes: contains() finds the bare prefix and
    // not an id made from it.
    static const juce::StringArray ids {
        buttonAccountCheckForUpdates,
        buttonAccountClose,
        buttonAccountDeleteAccount,
        buttonAccountLogin,
        buttonAccountSignOut,
        buttonAdaptGainAccelHistoryReset,
        buttonAdaptGainReset,
        buttonAudioHistoryAddToPlaylist,
        buttonAudioHistoryAddToQueue,
        buttonAudioHistoryClearHistory,
        buttonAudioHistoryClearQueue,
        buttonAudioHistoryClose,
        buttonAudioHistoryHistoryTab,
        buttonAudioHistoryQueueTab,
        buttonAudioLibraryBack,
        buttonAudioLibraryClose,
        buttonAudioLibraryPrimary,
        buttonAudioLibraryQueue,
        buttonAudioLibrarySecondary,
        buttonAudioNavAlbums,
        buttonAudioNavArtists,
        buttonAudioNavFolders,
        buttonAudioNavHome,
        buttonAudioNavPlaylists,
        buttonAudioNavTracks,
        buttonAudioPlayerAudioDevices,
        buttonAudioPlayerAudioSettingsClose,
        buttonAudioPlayerDismiss,
        buttonAudioPlayerHomeNav,
        buttonAudioPlayerNext,
        buttonAudioPlayerPlayPause,
        buttonAudioPlayerPower,
        buttonAudioPlayerPrev,
        buttonAudioPlayerQueue,
        buttonAudioPlayerRepeat,
        buttonAudioPlayerReset,
        buttonAudioPlayerSearchNav,
        buttonAudioPlayerVolume,
        buttonAudioPlaylistAdd,
        buttonAudioPlaylistAddAllToQueue,
        buttonAudioPlaylistClear,
        buttonAudioPlaylistDelete,
        buttonAudioPlaylistEdit,
        buttonAudioPlaylistPlay,
        buttonAudioPlaylistSave,
        buttonAudioPlaylistShuffle,
        buttonBottomBarAccount,
        buttonBottomBarBlackout,
        buttonBottomBarColor,
        buttonBottomBarInbox,
        buttonBottomBarLanguage,
        buttonBottomBarMigrate,
        buttonBottomBarReset,
        buttonBottomBarSyncRefresh,
        buttonBottomMenuArrow,
        buttonBottomMenuAudioSettings,
        buttonBottomMenuClose,
        buttonBottomMenuSettings,
        buttonBottomMenuToggle,
        buttonColorClose,
        buttonColorDone,
        buttonColorFactoryPreset,
        buttonColorSave,
        buttonColorUndo,
        buttonColorUserSlot,
        buttonConvolutionProfile0Browse,
        buttonConvolutionProfileBrowserClose,
        buttonDriveReductionMathToggle,
        buttonDriveReductionTabEnhanced,
        buttonDriveReductionTabNevo,
        buttonDriveReductionTabSimple,
        buttonDriveReductionTabStandard,
        buttonEssentialsAsk,
        buttonEssentialsHomePresetModern,
        buttonEssentialsMoodAggressive,
        buttonEssentialsMoodBalanced,
        buttonEssentialsMoodSave,
        buttonEssentialsMoodSmooth,
        buttonEssentialsStereoLRC,
        buttonEssentialsStereoLRS,
        buttonEssentialsStereoMS,
        buttonEssentialsUndo,
        buttonFilterGraphLeftChannel,
        buttonFilterGraphRightChannel,
        buttonLibraryClose,
        buttonLibraryTabPrefix,
        buttonLimiterSlotAutoNav,
        buttonLimiterSlotGlobalNav,
        buttonLimiterSlotMinusWidth,
        buttonLimiterSlotPass2Nav,
        buttonLimiterSlotPlusWidth,
        buttonLimiterSlotSafetyNav,
        buttonMacroCurveCopy,
        buttonMacroCurveLinear,
        buttonMacroCurvePaste,
        buttonMacroDesktopApply,
        buttonMacroGraphAddParam,
        buttonMacroGraphDeleteParam,
        buttonMacroGraphSelector1,
        buttonMacroGraphSelector2,
        buttonMacroGraphSelector3,
        buttonMacroGraphSelector4,
        buttonMacroGraphSelectorA,
        buttonMacroGraphSelectorB,
        buttonMacroPresetAssign,
        buttonMacroPresetClear,
        buttonMacroVizMode,
        buttonMacroVizParty,
        buttonMacroVizPower,
        buttonMobileInboxBell,
        buttonMultibandTabEnhanced,
        buttonMultibandTabNevo,
        buttonMultibandTabSimple,
        buttonMultibandTabStandard,
        buttonNativeAudioSettingsClose,
        buttonNavC1,
        buttonNavC2,
        buttonNavC3,
        buttonNavC4,
        buttonNavC5,
        buttonNavC6,
        buttonNavC7,
        buttonNavC8,
        buttonNavConvolution,
        buttonNavCrossfeed,
        buttonNavEssentials,
        buttonNavInspector,
        buttonNavMacro,
        buttonNavPostDSPEQ,
        buttonOptimizationResetCpu,
        buttonOptimizationResetGlitch,
        buttonOptimizationDataClose,
        buttonPostDSPEQClear,
        buttonPostDSPEQFft,
        buttonPostDSPEQFirPhase,
        buttonPostDSPEQGraphLayout,
        buttonPostDSPEQImportCsv,
        buttonPostDSPEQLoudness,
        buttonPostDSPEQPolarLevel,
        buttonPostDSPEQPolarSample,
        buttonPostDSPEQSosSpacing,
        buttonPostDSPEQSpectrogram,
        buttonPostDSPEQTopology,
        buttonPostDSPEQVectorscope,
        buttonPresetCategoryPrefix,
        buttonPresetClose,
        buttonPresetDelete,
        buttonPresetLoad,
        buttonPresetOpen,
        buttonPresetResave,
        buttonPresetSave,
        buttonPresetSettings,
        buttonPresetSettingsClose,
        buttonPresetToNevo,
        buttonPresetTypeAll,
        buttonPresetTypeFactory,
        buttonPresetTypeUser,
        buttonReserveChannelMode,
        buttonReserveRun,
        buttonSettingsGeneralClose,
        buttonSyncClose,
        buttonTabAi,
        buttonTabDevice,
        buttonTabHearing,
        buttonTabLearn,
        buttonTabManual,
        buttonTabOnboard,
        buttonTabPlayer,
        buttonTabSync,
        buttonTopBarAudioSettings,
        buttonTopBarBypass,
        buttonTopBarNavRail,
        buttonTopBarPresetDualToggle,
        buttonTopBarPresetNext,
        buttonTopBarPresetPrevious,
        buttonTopBarProductStateCopy,
        buttonTopBarProductStateRedo,
        buttonTopBarProductStateSlotA,
        buttonTopBarProductStateSlotB,
        buttonTopBarProductStateSlotC,
        buttonTopBarProductStateSlotD,
        buttonTopBarProductStateUndo,
        buttonWaveformGainReduction,
        buttonWaveformInputRaw,
        buttonWaveformOutput,
        buttonWaveformReset,
        buttonWindowButtonFft,
        buttonWindowButtonGraphsToggle,
        buttonWindowButtonLoudness,
        buttonWindowButtonMetering,
        buttonWindowButtonMobile,
        buttonWindowButtonPolarLevel,
        buttonWindowButtonPolarSample,
        buttonWindowButtonSpectrogram,
        buttonWindowButtonVectorscope,
        buttonWindowButtonWaveform,
        cardMobileInbox,
        controlAdaptGainBaseline,
        controlAdaptGainBend,
        controlAdaptGainEvalInterval,
        controlAdaptGainGrEngagementDb,
        controlAdaptGainGrEngagementEvals,
        controlAdaptGainMaxDrive,
        controlAdaptGainPeakThreshold,
        controlAdaptGainRampRate,
        controlAdaptGainShadowMode,
        controlAdaptGainTargetPercent,
        controlAdaptGainVelocityFloor,
        controlAdaptGainWeightA1Momentary,
        controlAdaptGainWeightBMomentary,
        controlAdaptGainWeightBRms,
        controlAdaptGainWeightCMomentary,
        controlAdaptGainWeightCRms,
        controlAudioDevicesOutputVolume,
        controlAudioPlayerAudioSettingsBufferSize,
        controlAudioPlayerAudioSettingsInputDevice,
        controlAudioPlayerAudioSettingsMuteInput,
        controlAudioPlayerAudioSettingsOutputDevice,
        controlAudioPlayerAudioSettingsSampleRate,
        controlAudioPlayerOutputVolume,
        controlAutoBlockSize,
        controlAutoCrestBias,
        controlAutoCrestComp,
        controlAutoDeadband,
        controlAutoExploitAmount,
        controlAutoHoldMs,
        controlAutoLimiterRelease,
        controlAutoLimiterReleaseMvp2,
        controlAutoLookaheadMs,
        controlAutoMaxGain,
        controlAutoMinGain,
        controlAutoOverlap,
        controlAutoPeakSmoother,
        controlAutoPeakSmootherMvp2,
        controlAutoRefMode,
        controlAutoRmsSmoother,
        controlAutoRmsSmootherMvp2,
        controlAutoSoftSafetyType,
        controlBottomBarEditorMode,
        controlColorBackgroundStyle,
        controlConvolutionFirSize,
        controlConvolutionGlobCorrDown,
        controlConvolutionGlobCorrUp,
        controlConvolutionGlobLrMono,
        controlConvolutionHtBlend,
        controlConvolutionHtSubProfile0,
        controlConvolutionHtSubProfile1,
        controlConvolutionLowFreqMode,
        controlConvolutionMaxCorrDb,
        controlConvolutionMaxStereoCorr,
        controlConvolutionMbeSelector,
        controlConvolutionMsAngle,
        controlConvolutionMsBlend,
        controlConvolutionOutlierThresholdDb,
        controlConvolutionSmooth,
        controlConvolutionSosOversample,
        controlConvolutionStereoMode,
        controlCrossfeedBoost,
        controlCrossfeedCutoff,
        controlCrossfeedFeedback,
        controlCrossfeedFocus,
        controlCrossfeedHighShelf,
        controlCrossfeedInput,
        controlCrossfeedLimiterRelease,
        controlCrossfeedOutput,
        controlCrossfeedPeakSmoother,
        controlCrossfeedRmsSmoother,
        controlCrossfeedTargetLevel,
        controlCrossfeedWetDry,
        controlCrossfeedWidth,
        controlCrossfeedSimplePin,
        controlFactoryDriveMode,
        controlGraphLayoutNewInstance,
        controlMoodMacroOverride,
        controlEssentialsAdvancedIntensityOpen,
        controlEssentialsAdvancedOpen,
        controlEssentialsAdvancedSmoothOpen,
        controlEssentialsAdvancedTogglesOpen,
        controlEssentialsCorrectionOpen,
        controlEssentialsDriveOpen,
        controlEssentialsHomePresetStepper,
        controlEssentialsMacroSlider1,
        controlEssentialsMacroSlider2,
        controlEssentialsMacroSlider3,
        controlEssentialsMacroSlider4,
        controlEssentialsMacroToggle1,
        controlEssentialsMacroToggle2,
        controlEssentialsMacroToggleCard,
        controlEssentialsMoodsOpen,
        controlEssentialsPresetOpen,
        controlEssentialsPrompt,
        controlFilterGraphData,
        controlGlobalChannelLink,
        controlGlobalDrive,
        controlGlobalInputGain,
        controlGlobalOutputGain,
        controlGlobalThreshold,
        controlLibraryTab,
        controlMacroDesktopMacroKnob0,
        controlMacroDesktopMacroKnob1,
        controlMacroDesktopMacroKnob2,
        controlMacroDesktopMacroKnob3,
        controlMacroPresetPresetSelector,
        controlMacroPresetSlotSelector,
        controlMultibandFreqResponse,
        controlMultibandToneBalance,
        controlNativeAudioSettingsBufferSize,
        controlNativeAudioSettingsInputDevice,
        controlNativeAudioSettingsMuteInput,
        controlNativeAudioSettingsOutputDevice,
        controlNativeAudioSettingsOutputVolume,
        controlNativeAudioSettingsSampleRate,
        controlOptimizationBackgroundStyle,
        controlPass1Attack,
        controlPass1Release,
        controlPass1Type,
        controlPass2Attack,
        controlPass2EnhancedThreshold,
        controlPass2NevoThreshold,
        controlPass2Release,
        controlPass2StandardThreshold,
        controlPass2Type,
        controlPostDSPEQFirSize,
        controlPostDSPEQGain,
        controlPostDSPEQGraphData,
        controlPostDSPEQSosOversample,
        controlPostDSPEQWetDry,
        controlReservePan,
        controlReservePulseFreq,
        controlReserveZoom,
        controlSafetyAttack,
        controlSafetyRelease,
        controlSettingsGeneralResetLevel,
        controlTopBarPresetCategory,
        controlWaveformYAxisRange,
        editorMain,
        learnCardPrimary,
        learnCardSecondary,
        learnDelete,
        learnDismiss,
        learnPanel,
        learnPlay,
        learnPlaybackSpeed,
        learnSpeechBack,
        learnSpeechPause,
        learnSpeechStop,
        learnTutorialsTab,
        learnWalkthroughsTab,
        onboardingAudioSettingsBufferSize,
        onboardingAudioSettingsDeviceSelector,
        onboardingAudioSettingsDialog,
        onboardingAudioSettingsInputDevice,
        onboardingAudioSettingsMuteInput,
        onboardingAudioSettingsOutputDevice,
        onboardingAudioSettingsSampleRate,
        onboardingAudioSettingsViewport,
        onboardingBetaContinueBtn,
        onboardingBetaEnrollBetaBtn,
        onboardingBetaPanel,
        onboardingBetaSignInBtn,
        onboardingCompactBack,
        onboardingCompactHamburger,
        onboardingCompactSupportAI,
        onboardingCompactTopBar,
        onboardingEditor,
        onboardingNavigation,
        onboardingSondergapPanel,
        onboardingDemoAbToggle,
        onboardingDemoAiChat,
        onboardingDemoAudioPlayer,
        onboardingDemoAudioPlayerLoadBtn,
        onboardingDemoAudioPlayerOutputGain,
        onboardingDemoAudioPlayerPlayPauseBtn,
        onboardingDemoAudioPlayerRestartBtn,
        onboardingDemoFilterResponse,
        onboardingDemoInstructionCard,
        onboardingDemoMasterToggle,
        onboardingDemoNextArrow,
        onboardingDemoPanel,
        onboardingDemoPrevArrow,
        onboardingDemoStatusCard,
        onboardingDialogBorrowReferenceProfile,
        onboardingDialogBorrowReferenceProfileDismiss,
        onboardingDialogConfirm,
        onboardingDialogConfirmCancelBtn,
        onboardingDialogConfirmOkBtn,
        onboardingDialogNotification,
        onboardingDialogNotificationCloseBtn,
        onboardingDialogSampleDownload,
        onboardingDialogSampleDownloadDownloadBtn,
        onboardingDialogSampleDownloadLaterBtn,
        onboardingExplorerAdvancedBtn,
        onboardingExplorerPanel,
        onboardingExplorerSimpleBtn,
        onboardingHelpCloseBtn,
        onboardingHelpDawSection,
        onboardingHelpPanel,
        onboardingHelpStandaloneSection,
        onboardingHelpVolumeSection,
        onboardingNavAccount,
        onboardingNavAudioHelp,
        onboardingNavAudioSettings,
        onboardingNavOpenFullEditor,
        onboardingNavRestartOnboarding,
        onboardingNavSondergapAccount,
        onboardingNavSondergapLearnMore,
        onboardingNavStepIndicator,
        onboardingOverlayAccountPanel,
        onboardingOverlaySondergapAccount,
        onboardingOverlaySondergapCloseBtn,
        onboardingOverlaySondergapMarketing,
        onboardingOverlaySondergapMarketingAndroidBtn,
        onboardingOverlaySondergapMarketingIosBtn,
        onboardingOverlaySondergapMarketingMacBtn,
        onboardingOverlaySondergapMarketingNevoAiBtn,
        onboardingOverlaySondergapMarketingPanel,
        onboardingOverlaySondergapMarketingReturnHomeBtn,
        onboardingOverlaySondergapMarketingWindowsBtn,
        onboardingOverlaySondergapProductAccountTopBar,
        onboardingOverlaySondergapProductAccountView,
        onboardingPathwayAccuracyBtn,
        onboardingPathwayAnonymousToggle,
        onboardingPathwayContinueHomeBtn,
        onboardingPathwayExplorerBtn,
        onboardingPathwayPanel,
        onboardingPathwayQuickValueBtn,
        onboardingPathwaySignInBtn,
        onboardingPostDemoAdvancedBtn,
        onboardingPostDemoExportBtn,
        onboardingPostDemoPanel,
        onboardingPostDemoReturnHomeBtn,
        onboardingPostDemoSimpleBtn,
        onboardingSondergapTestsListContent,
        onboardingStateDemoStep,
        onboardingStateDialog,
        onboardingStateOverlay,
        onboardingStatePhase,
        panelAccount,
        panelAdaptGainIn,
        panelAi,
        panelAudioDevicesDrawer,
        panelAudioPlayer,
        panelBottomBar,
        panelBottomMenu,
        panelColor,
        panelControl,
        panelConvolution,
        panelCrossfeed,
        panelDeviceOverlay,
        panelDriveReduction,
        panelEssentials,
        panelFilterGraph,
        panelGraphButtonPopup,
        panelHelp,
        panelLibrary,
        panelLimiterSlot,
        panelMacroCurve,
        panelMacroDesktop,
        panelMacroGraph,
        panelMacroPresetSelector,
        panelMacroVisualization,
        panelMbeControls,
        panelMeterContainer,
        panelMeterRow,
        panelMultibandEditor,
        panelNativeAudioSettingsDeviceSelector,
        panelNativeAudioSettingsDialog,
        panelNativeAudioSettingsDrawer,
        panelNativeAudioSettingsViewport,
        panelNavigation,
        panelNavigationMaster,
        panelNavigationPlayer,
        panelOptimization,
        panelOptimizationData,
        panelPostDSPEQ,
        panelPreset,
        panelPresetSettings,
        panelReserve,
        panelServicesTabBar,
        panelSettingsGeneral,
        panelSync,
        panelTopBar,
        panelVerticalTabBar,
        panelWaveform,
        panelWindowButton,
        panelAdaptGainAccelPlot,
        panelAdaptGainDropdowns,
        panelAdaptGainRamp,
        panelAdaptGainStatus,
        panelAdaptGainTopBar,
        panelAudioDevicesOutputSection,
        panelAudioPlayerAudioSettings,
        panelAudioPlayerAudioSettingsDeviceSelector,
        panelAudioPlayerAudioSettingsViewport,
        panelAudioPlayerHistory,
        panelAudioPlayerHome,
        panelAudioPlayerLibrary,
        panelAudioPlayerPlaylist,
        panelAudioPlayerSearch,
        panelAudioPlayerTopBar,
        panelAudioPlayerTransport,
        panelAudioPlayerVolumePopup,
        panelBottomMenuPopup,
        panelControlAutoColumn,
        panelControlAutoColumnMvp2,
        panelControlGlobalColumn,
        panelControlMultibandColumn,
        panelControlPass1Column,
        panelControlPass2Column,
        panelControlSafetyColumn,
        panelConvolutionProfileBrowser,
        panelDriveReductionEnhanced,
        panelDriveReductionSimple,
        panelDriveReductionStandard,
        panelEssentialsAdvanced,
        panelEssentialsAdvancedModule,
        panelEssentialsCard,
        panelEssentialsGraph,
        panelEssentialsGraphExplainer,
        panelEssentialsIntro,
        panelEssentialsPromptBar,
        panelNativeAudioSettingsOutputSection,
        panelPostDSPEQGraphHost,
        panelPresetPresetList,
        panelSyncActions,
        panelSyncPresetComparison,
        panelSyncProfileComparison,
        panelSyncResult,
        panelSyncStatus,
        simpleButtonAccount,
        simpleButtonAccountDrawerBack,
        simpleButtonAdaptDriveCommit,
        simpleButtonAdaptDriveEnable,
        simpleButtonAdaptDriveReset,
        simpleButtonAudioSettingsClose,
        simpleButtonBypass,
        simpleButtonCrossfeedEnable,
        simpleButtonCrossfeedPresetDefaultOld,
        simpleButtonCrossfeedPresetMoyish,
        simpleButtonCrossfeedPresetNatural,
        simpleButtonDevicesClose,
        simpleButtonDevicesRefresh,
        simpleButtonDspAI,
        simpleButtonHearingTest,
        simpleButtonHomePresetModern,
        simpleButtonLearn,
        simpleButtonLibraryAddFiles,
        simpleButtonLibraryFilter,
        simpleButtonLibraryMore,
        simpleButtonLibrarySearch,
        simpleButtonLibrarySearchDismiss,
        simpleButtonLibrarySheetCategoryPrefix,
        simpleButtonLibrarySheetClose,
        simpleButtonLibrarySheetDelete,
        simpleButtonLibrarySheetFactory,
        simpleButtonLibrarySheetMine,
        simpleButtonLibrarySheetResave,
        simpleButtonLibrarySheetSave,
        simpleButtonLibrarySheetSearch,
        simpleButtonLibrarySheetSlot1,
        simpleButtonLibrarySheetSlot2,
        simpleButtonLibrarySheetTabPrefix,
        simpleButtonModuleAdaptiveDrive,
        simpleButtonModuleAdvancedHearing,
        simpleButtonModuleCorrectiveEQ,
        simpleButtonModuleCrossfeed,
        simpleButtonModuleHearingEssentials,
        simpleButtonModuleSheetClose,
        simpleButtonMoodAggressive,
        simpleButtonMoodBalanced,
        simpleButtonMoodSave,
        simpleButtonMoodSaveToAggressive,
        simpleButtonMoodSaveToBalanced,
        simpleButtonMoodSaveToSmooth,
        simpleButtonMoodSmooth,
        simpleButtonOnboarding,
        simpleButtonPlayerAdd,
        simpleButtonPlayerAudioDevices,
        simpleButtonPlayerHomeAIBalance,
        simpleButtonPlayerHomeAskAI,
        simpleButtonPlayerHomeCrossfeed,
        simpleButtonPlayerHomeCurrentSound,
        simpleButtonPlayerHomeHeadphoneEQ,
        simpleButtonPlayerHomeHearing,
        simpleButtonPlayerHomeLearn,
        simpleButtonPlayerHomePlayPause,
        simpleButtonPlayerHomeSondergap,
        simpleButtonPlayerLibrary,
        simpleButtonPlayerNowPlaying,
        simpleButtonPlayerPlaylistDetail,
        simpleButtonPlayerPlaylists,
        simpleButtonPlayerPower,
        simpleButtonPlayerQueue,
        simpleButtonPlayerTracks,
        simpleButtonPlaylistDetailAddSongs,
        simpleButtonPlaylistDetailManage,
        simpleButtonPlaylistDetailPlay,
        simpleButtonPlaylistDetailReorder,
        simpleButtonPlaylistDetailShuffle,
        simpleButtonPlaylistDetailSort,
        simpleButtonPlaylistNew,
        simpleButtonPostDSPEQClear,
        simpleButtonPostDSPEQImport,
        simpleButtonPresets,
        simpleButtonPreviewCollapse,
        simpleButtonProfilePopupClose,
        simpleButtonQueueClear,
        simpleButtonSearchResult1,
        simpleButtonSearchResult2,
        simpleButtonSearchResult3,
        simpleButtonSearchResult4,
        simpleButtonSettings,
        simpleButtonSettingsBlackout,
        simpleButtonSettingsColorTheme,
        simpleButtonSettingsManual,
        simpleButtonSoundProfileP1,
        simpleButtonSoundProfileP2,
        simpleButtonStereoLRC,
        simpleButtonStereoLRS,
        simpleButtonStereoMS,
        simpleButtonTabDevices,
        simpleButtonTabHearing,
        simpleButtonTabLibrary,
        simpleButtonTabPlayer,
        simpleButtonTopBarBack,
        simpleButtonTopBarDevices,
        simpleButtonTopBarSync,
        simpleControlAdaptDriveAdvancedOpen,
        simpleControlAdaptDriveBend,
        simpleControlAdaptDriveGrCount,
        simpleControlAdaptDriveMaxDb,
        simpleControlAdaptDriveTargetPercent,
        simpleControlAdvancedIntensityOpen,
        simpleControlAdvancedSmoothOpen,
        simpleControlAdvancedTogglesOpen,
        simpleControlAudioDevicesOutputVolume,
        simpleControlAudioSettingsBufferSize,
        simpleControlAudioSettingsInputDevice,
        simpleControlAudioSettingsMuteInput,
        simpleControlAudioSettingsOutputDevice,
        simpleControlAudioSettingsSampleRate,
        simpleControlCrossfeedAdvancedOpen,
        simpleControlCrossfeedBoost,
        simpleControlCrossfeedCutoff,
        simpleControlCrossfeedFeedback,
        simpleControlCrossfeedFocus,
        simpleControlCrossfeedMix,
        simpleControlCrossfeedWidth,
        simpleControlEditorMode,
        simpleControlEssentialsCorrectionOpen,
        simpleControlEssentialsDriveOpen,
        simpleControlEssentialsMoodsOpen,
        simpleControlEssentialsPresetOpen,
        simpleControlFilterGraphDataSelector,
        simpleControlFilterGraphLeftChannel,
        simpleControlFilterGraphRightChannel,
        simpleControlHomePresetStepper,
        simpleControlLibrarySearchQuery,
        simpleControlLibrarySheetCategory,
        simpleControlLibrarySheetEqGroup,
        simpleControlLibrarySheetSearchQuery,
        simpleControlLibrarySheetSelection,
        simpleControlLibrarySheetTab,
        simpleControlMacroSlider1,
        simpleControlMacroSlider2,
        simpleControlMacroSlider3,
        simpleControlMacroSlider4,
        simpleControlMacroToggle1,
        simpleControlMacroToggle2,
        simpleControlMacroToggleCard,
        simpleControlNativeAudioSettingsBufferSize,
        simpleControlNativeAudioSettingsInputDevice,
        simpleControlNativeAudioSettingsMuteInput,
        simpleControlNativeAudioSettingsOutputDevice,
        simpleControlNativeAudioSettingsSampleRate,
        simpleControlPostDSPEQGain,
        simpleControlPostDSPEQGraphMode,
        simpleControlPostDSPEQWetDry,
        simpleControlPresetStepper,
        simpleControlProfilePopupSelection,
        simpleControlResponseExpanded,
        simpleControlSearchScope,
        simpleControlSettingsCrossfeedSimplePin,
        simpleControlSettingsForceVolumeSlider,
        simpleControlSettingsLanguage,
        simpleControlSettingsMoodMacro,
        simpleControlSettingsOfflineRenderBypass,
        simpleControlSettingsPersistDevice,
        simpleControlSettingsStepSize,
        simpleControlSettingsThemeMode,
        simpleControlSoundIntroOpen,
        simplePanelAccount,
        simplePanelAudioDevicesOutputSection,
        simplePanelAudioDevicesSheet,
        simplePanelAudioSettings,
        simplePanelAudioSettingsDeviceSelector,
        simplePanelAudioSettingsViewport,
        simplePanelBottomSafe,
        simplePanelCrossfeedControls,
        simplePanelDeviceCardList,
        simplePanelDevices,
        simplePanelDiagnosticsPage,
        simplePanelDspAdaptDrivePage,
        simplePanelDspAdvancedPage,
        simplePanelDspControls,
        simplePanelDspCrossfeedPage,
        simplePanelDspExpand,
        simplePanelDspMain,
        simplePanelDspTop,
        simplePanelFilterGraphPage,
        simplePanelFilterGraphPanel,
        simplePanelHearing,
        simplePanelLibrary,
        simplePanelLibraryLanding,
        simplePanelLibrarySheet,
        simplePanelLibrarySheetPresets,
        simplePanelLibrarySheetProfiles,
        simplePanelMobile,
        simplePanelModuleSheet,
        simplePanelNativeAudioSettingsDeviceSelector,
        simplePanelNativeAudioSettingsDialog,
        simplePanelNativeAudioSettingsViewport,
        simplePanelNowPlaying,
        simplePanelPlayer,
        simplePanelPlayerHome,
        simplePanelPlayerHomeAudioSetup,
        simplePanelPlayerHomeHero,
        simplePanelPlayerLibraryPage,
        simplePanelPlaylist,
        simplePanelPlaylistDetail,
        simplePanelPostDSPEQPage,
        simplePanelPreview,
        simplePanelProfilePopup,
        simplePanelQueue,
        simplePanelScrollHost,
        simplePanelSearch,
        simplePanelSettings,
        simplePanelSoundIntro,
        simplePanelSoundLearn,
        simplePanelSoundModules,
        simplePanelSoundProfiles,
        simplePanelSoundResponse,
        simplePanelStage,
        simplePanelTabBar,
        simplePanelTopBar,
        simplePanelTopSafe,
        simplePanelWarmupOverlay,
        simpleStateAiPanelVisible,
        simpleStateCarouselPage,
        simpleStateEssentialsSheetOpen,
        simpleStateLibrarySheetPage,
        simpleStateModuleSheetOpen,
        simpleStatePlayerExpanded,
        simpleStateProfilePopupSlot,
        simpleStateSimpleBaseline,
        simpleStateSyncPanelVisible,
        simpleToggleHearingPower,
        simpleTogglePostDSPEQEnabled,
        sondergapAudioSettingsBufferSize,
        sondergapAudioSettingsDeviceSelector,
        sondergapAudioSettingsDialog,
        sondergapAudioSettingsInputDevice,
        sondergapAudioSettingsMuteInput,
        sondergapAudioSettingsOutputDevice,
        sondergapAudioSettingsSampleRate,
        sondergapAudioSettingsViewport,
        sondergapButtonAnonymous,
        sondergapButtonAudioSettings,
        sondergapButtonCompactAnon,
        sondergapButtonCompactBack,
        sondergapButtonCompactNewTest,
        sondergapButtonCompactOpenPlugin,
        sondergapButtonDemonstration,
        sondergapButtonFlow,
        sondergapButtonFlowAction,
        sondergapButtonHearingTest,
        sondergapButtonInformation,
        sondergapButtonOpenPlugin,
        sondergapButtonProductTabAccount,
        sondergapButtonProductTabHearingTests,
        sondergapButtonProductTabMarketing,
        sondergapButtonResults,
        sondergapButtonSetup,
        sondergapButtonTestsAccordion,
        sondergapButtonTestsRefresh,
        sondergapCardDeviceSetup,
        sondergapCardPreTest,
        sondergapCardRefresh,
        sondergapCardStartTest,
        sondergapCombinedFlow,
        sondergapEditor,
        sondergapHomeTests,
        sondergapPanelRouter,
        sondergapProductTabBar,
        sondergapResultsPanel,
        sondergapTestsList,
        sondergapTestsListContent,
        sondergapTopBar,
        sondergapTopNav,
        sondergapDemoRoute,
        sondergapDialogSampleDownload,
        sondergapDialogSampleDownloadDismiss,
        sondergapDialogSampleDownloadDownloadBtn,
        sondergapDialogSampleDownloadLaterBtn,
        sondergapInfoHowItWorks,
        sondergapProductTabBarSelected,
        sondergapResultsDbhlTable,
        sondergapResultsExportNevoBtn,
        sondergapResultsPersonalizeBtn,
        sondergapResultsReturnHomeBtn,
        sondergapResultsScatterPlot,
        sondergapResultsView,
        sondergapSetupCalibratedSelection,
        sondergapSetupCalibratedSelectionEarbud,
        sondergapSetupCalibratedSelectionHeadphone,
        sondergapSetupChecklist,
        sondergapSetupChecklistContinueBtn,
        sondergapSetupChecklistDndToggle,
        sondergapSetupChecklistFrequencyResponseBtn,
        sondergapSetupChecklistListeningModeToggle,
        sondergapSetupChecklistQuietRoomToggle,
        sondergapSetupChecklistVolumeToggle,
        sondergapSetupCommunitySearch,
        sondergapSetupCommunitySearchClearBtn,
        sondergapSetupCommunitySearchQuery,
        sondergapSetupCommunitySearchSearchBtn,
        sondergapSetupDeviceConfirm,
        sondergapSetupDeviceConfirmSubmitBtn,
        sondergapSetupDeviceConfirmVolume,
        sondergapSetupDeviceSearch,
        sondergapSetupDeviceSearchCalibratedDropdown,
        sondergapSetupDeviceSearchNotListedBtn,
        sondergapSetupDeviceSearchSubmitBtn,
        sondergapSetupDeviceSearchVolume,
        sondergapSetupFrequencyResponse,
        sondergapSetupPathSelection,
        sondergapSetupPathSelectionCalibratedBtn,
        sondergapSetupPathSelectionExpressBtn,
        sondergapSetupPathSelectionExpressStartBtn,
        sondergapSetupProfileForm,
        sondergapSetupProfileFormAge,
        sondergapSetupProfileFormCalibrationAdjustBtn,
        sondergapSetupProfileFormCollapseHardwiredOptionsBtn,
        sondergapSetupProfileFormCreateTestBtn,
        sondergapSetupProfileFormEmail,
        sondergapSetupProfileFormGender,
        sondergapSetupProfileFormHardwiredOptionsBtn,
        sondergapSetupProfileFormHeadphone,
        sondergapSetupProfileFormInterface,
        sondergapSetupProfileFormName,
        sondergapSetupProfileFormReferenceLevel,
        sondergapSetupProfileFormResetDeviceSelectionBtn,
        sondergapSetupProfileFormUnlistedDeviceBtn,
        sondergapSetupSoundCheck,
        sondergapSetupSoundCheckContinueBtn,
        sondergapSetupSoundCheckPlayBtn,
        sondergapSetupSubmitCard,
        sondergapSetupSubmitCardStartBtn,
        sondergapSetupVolumeBluetooth,
        sondergapSetupVolumeOther,
        sondergapStateCompactHomeSection,
        sondergapStateTestViewState,
        sondergapTestBreakpointModal,
        sondergapTestBreakpointModalBackdropBottom,
        sondergapTestBreakpointModalBackdropLeft,
        sondergapTestBreakpointModalBackdropRight,
        sondergapTestBreakpointModalBackdropTop,
        sondergapTestBreakpointModalConcludeBtn,
        sondergapTestBreakpointModalResumeBtn,
        sondergapTestBreakpointModalSaveExitBtn,
        sondergapTestControlsBar,
        sondergapTestControlsBarAuditionToggle,
        sondergapTestControlsBarCenterToggle,
        sondergapTestControlsBarSaveExitToggle,
        sondergapTestControlsBarSettingsToggle,
        sondergapTestControlsBarSkipPrevToggle,
        sondergapTestDemoOverlay,
        sondergapTestErrorDialog,
        sondergapTestErrorDialogCloseBtn,
        sondergapTestHeardBtn,
        sondergapTestManualAuditionBackdropDismiss,
        sondergapTestManualAuditionCalibrationType,
        sondergapTestManualAuditionDbMinusBtn,
        sondergapTestManualAuditionDbPlusBtn,
        sondergapTestManualAuditionDismissBtn,
        sondergapTestManualAuditionDisplay,
        sondergapTestManualAuditionEarToggle,
        sondergapTestManualAuditionFrequency,
        sondergapTestManualAuditionPanel,
        sondergapTestManualAuditionPlayBtn,
        sondergapTestManualAuditionSpeed,
        sondergapTestManualAuditionTargetDb,
        sondergapTestManualAuditionToneType,
        sondergapTestPanel,
        sondergapTestRestartDialog,
        sondergapTestRestartDialogBackdropDismiss,
        sondergapTestRestartDialogCancelBtn,
        sondergapTestRestartDialogCheckpointBtn,
        sondergapTestRestartDialogConfirmBtn,
        sondergapTestRestartDialogCurrentBtn,
        sondergapTestRestartDialogDismissBtn,
        sondergapTestRestartDialogOkBtn,
        sondergapTestRestartDialogPriorBtn,
        sondergapTestSettingsBackdropDismiss,
        sondergapTestSettingsCalibrationType,
        sondergapTestSettingsDismissBtn,
        sondergapTestSettingsDisplay,
        sondergapTestSettingsPanel,
        sondergapTestSettingsSpeed,
        sondergapTestSettingsToneType,
        sondergapTestSpectrogram,
        sondergapTestSpectrogramSettingsBtn,
        sondergapTestSuccessPartOneBarkToggle,
        sondergapTestSuccessPartOneConcludeBtn,
        sondergapTestSuccessPartOneDevConcludeBtn,
        sondergapTestSuccessPartOneErbToggle,
        sondergapTestSuccessPartOneLowsToggle,
        sondergapTestSuccessPartOnePanel,
        sondergapTestSuccessPartOneResumeBtn,
        sondergapTestSuccessPartOneDebugBtn,
        stateActiveView,
        stateAiPanelVisible,
        stateColorPanelVisible,
        stateCrossfeedPanelVisible,
        stateCurrentPreset,
        stateDevicePanelVisible,
        stateEssentialsPanelVisible,
        stateGraphsPopupVisible,
        stateLayoutSize,
        stateMacroGraphExpanded,
        stateMeterRowFromDrive,
        stateOptimizationDataPanelVisible,
        statePlayerPanelVisible,
        statePostDSPEQCurveBlob,
        stateSettingsGeneralPanelVisible,
        stateSyncPanelVisible,
        stateAudioPlayerMainView,
        stateConvolutionProfileBrowserVisible,
        toggleAdaptGainClampMode,
        toggleAdaptGainGraphPower,
        toggleAdaptGainLeveling,
        toggleBottomMenuAnimation,
        toggleBottomMenuBufferDefense,
        toggleControlMultiband,
        toggleControlPass2Enable,
        toggleControlPeakDetection,
        toggleControlSafety,
        toggleControlSoftOutToggle,
        toggleConvolutionHearingCorrection,
        toggleConvolutionMsMode,
        toggleConvolutionProfileMode,
        toggleConvolutionSosFilters,
        toggleConvolutionSosFreqSpacing,
        toggleConvolutionStdHq,
        toggleCrossfeedApproach,
        toggleCrossfeedEnabled,
        toggleCrossfeedFilterEnabled,
        toggleCrossfeedInsertionPoint,
        toggleCrossfeedLegacyWarping,
        toggleCrossfeedRegulate,
        toggleEssentialsHearingPower,
        toggleEssentialsMacroPower,
        toggleMacroDesktopBipolar0,
        toggleMacroDesktopBipolar1,
        toggleMacroDesktopBipolar2,
        toggleMacroDesktopBipolar3,
        toggleMacroDesktopMacroToggle1,
        toggleMacroDesktopMacroToggle2,
        togglePostDSPEQPower,
        toggleReserveAutoView,
        toggleWaveformGraph,
        toggleWaveformPause,
    };
    // Returned by reference to the one static list, so callers share it and pay for no copy.
    return ids;
}

// Keys of type juce::Identifier, as property names in value trees and property sets need. They are
// written in snake case without a family segment and are not part of all().
const juce::Identifier firstOpenTourSeen { "first_open_tour_seen" };
// Seen at the end, as in the key above, names something noted as done. If the spelling changes, a
// value stored under the old key is no longer found.
const juce::Identifier graduationNudgeSeen { "graduation_nudge_seen" };
// Sessions in the plural, where the two keys above end in seen; do not assume the same type of
// value for all three.
const juce::Identifier advancedHearingOpenSessions { "advanced_hearing_open_sessions" };
} // namespace TargetIds
