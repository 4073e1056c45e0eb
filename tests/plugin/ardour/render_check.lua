-- Renders a stereo track through the VST3 in headless Ardour and checks the crossfeed in the export.
-- Run by scripts/ardour-render-check.sh with ardour7-lua; reads its settings from the environment:
--   RENDER_DIR      an empty folder for the session and the export
--   PLUGIN_NAME     the plug-in's name as Ardour's scanner listed it
-- Prints one line "RENDER-CHECK: PASS" or "RENDER-CHECK: FAIL <reason>" once the export exists.

local renderDir = assert (os.getenv ("RENDER_DIR"), "RENDER_DIR not set")
local pluginName = assert (os.getenv ("PLUGIN_NAME"), "PLUGIN_NAME not set")
local sampleRate = 48000
local renderSeconds = 2
local lowHz, highHz = 200, 6000 -- the tones of the "Orvalent Left Tone" generator

-- The verdict goes to a file as well: Ardour may crash on its way out and lose what it printed.
local function verdict (text)
	print ("RENDER-CHECK: " .. text)
	io.stdout:flush ()
	local file = assert (io.open (renderDir .. "/verdict.txt", "w"))
	file:write (text, "\n")
	file:close ()
end

-- Finds a plug-in parameter by its label; Ardour counts parameters from 0.
local function findParameter (plugin, label)
	for i = 0, plugin:parameter_count () - 1 do
		local index, refs = plugin:nth_parameter (i, true) -- the second result holds the by-reference arguments
		if refs[2] and plugin:parameter_is_input (index) and plugin:parameter_label (index) == label then
			return index
		end
	end
	return nil
end

-- Reads a 16-bit PCM, 24-bit PCM or 32-bit float WAV file into one table per channel.
local function readWav (path)
	local file = assert (io.open (path, "rb"))
	local data = file:read ("a")
	file:close ()
	assert (data:sub (1, 4) == "RIFF" and data:sub (9, 12) == "WAVE", "not a WAV file")
	local position, format, channels, rate, bits, samples = 13, nil, nil, nil, nil, nil
	while position + 8 <= #data do
		local id = data:sub (position, position + 3)
		local size = string.unpack ("<I4", data, position + 4)
		local body = position + 8
		if id == "fmt " then
			format, channels, rate = string.unpack ("<I2I2I4", data, body)
			bits = string.unpack ("<I2", data, body + 14)
			if format == 0xFFFE then format = string.unpack ("<I2", data, body + 24) end
		elseif id == "data" then
			assert (channels, "data before fmt")
			local bytes = bits // 8
			local frames = size // (bytes * channels)
			samples = {}
			for c = 1, channels do samples[c] = {} end
			local at = body
			for frame = 1, frames do
				for c = 1, channels do
					local v
					if format == 3 and bits == 32 then
						v = string.unpack ("<f", data, at)
					elseif format == 1 and bits == 16 then
						v = string.unpack ("<i2", data, at) / 32768
					elseif format == 1 and bits == 24 then
						v = string.unpack ("<i3", data, at) / 8388608
					else
						error ("unsupported WAV format " .. format .. "/" .. bits)
					end
					samples[c][frame] = v
					at = at + bytes
				end
			end
		end
		position = body + size + (size % 2)
	end
	assert (samples, "no data chunk")
	return samples, rate
end

-- Amplitude of one frequency over the given sample range (Goertzel).
local function toneLevel (channel, hz, first, last)
	local w = 2 * math.pi * hz / sampleRate
	local coefficient = 2 * math.cos (w)
	local s1, s2 = 0, 0
	for i = first, last do
		local s0 = channel[i] + coefficient * s1 - s2
		s2, s1 = s1, s0
	end
	local power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
	return 2 * math.sqrt (math.max (power, 0)) / (last - first + 1)
end

local function dB (x) return 20 * math.log (math.max (x, 1e-12), 10) end

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (sampleRate)
local session = create_session (renderDir .. "/session", "render", sampleRate)
assert (session, "could not create the session")
sampleRate = Session:nominal_sample_rate () -- what the back end runs at; the analysis follows it

local tracks = Session:new_audio_track (2, 2, nil, 1, "Left", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "could not create the track")
local track = tracks:front ()

local generator = ARDOUR.LuaAPI.new_luaproc (Session, "Orvalent Left Tone")
assert (not generator:isnil (), "the user generator script was not found")
assert (track:add_processor_by_index (generator, 0, nil, true) == 0, "could not insert the generator")

local plugin = ARDOUR.LuaAPI.new_plugin (Session, pluginName, ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "the VST3 was not found: " .. pluginName)
assert (track:add_processor_by_index (plugin, 1, nil, true) == 0, "could not insert the VST3")

-- Full wet/dry: the output is all crossfeed.
local vst = plugin:to_insert ():plugin (0)
local wetDry = findParameter (vst, "Crossfeed Wet/Dry")
assert (wetDry, "no parameter \"Crossfeed Wet/Dry\"")
assert (ARDOUR.LuaAPI.set_processor_param (plugin, wetDry, 1.0), "could not set the wet/dry parameter")
local wetDryNow = ARDOUR.LuaAPI.get_processor_param (plugin, wetDry)
assert (math.abs (wetDryNow - 1.0) < 1e-6, "the wet/dry parameter reads " .. tostring (wetDryNow) .. " after setting it")

local export = Session:simple_export ()
export:set_folder (renderDir .. "/export")
export:set_name ("render")
-- "WAV @ session-rate", one of the export presets Ardour ships
assert (export:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "the WAV export preset is missing")
export:set_range (0, sampleRate * renderSeconds)
assert (export:run_export (), "the export failed")

local wav = nil
local listing = io.popen ("ls '" .. renderDir .. "/export'")
for name in listing:lines () do
	if name:match ("%.wav$") then wav = renderDir .. "/export/" .. name end
end
listing:close ()
assert (wav, "the export wrote no WAV file")

local channels, wavRate = readWav (wav)
assert (wavRate == sampleRate, "the export runs at " .. tostring (wavRate) .. " Hz, the session at " .. sampleRate .. " Hz")
assert (#channels == 2, "expected a stereo export, got " .. #channels .. " channels")
local frames = #channels[1]
local first, last = frames // 2, frames -- the second half: past latency and start-up
local left, right = channels[1], channels[2]
local leftLow, leftHigh = toneLevel (left, lowHz, first, last), toneLevel (left, highHz, first, last)
local rightLow, rightHigh = toneLevel (right, lowHz, first, last), toneLevel (right, highHz, first, last)
print (string.format ("frames %d  left %.1f / %.1f dB  right %.1f / %.1f dB  (%d Hz / %d Hz)",
	frames, dB (leftLow), dB (leftHigh), dB (rightLow), dB (rightHigh), lowHz, highHz))

-- Audible: the left tone reaches the right output at most 30 dB down. Low-passed: on the right the
-- high tone is at least 6 dB further below the low tone than on the left.
local crossfeedDb = dB (rightLow) - dB (leftLow)
local tiltDb = (dB (leftHigh) - dB (leftLow)) - (dB (rightHigh) - dB (rightLow))
if frames < sampleRate * renderSeconds * 0.9 then
	verdict ("FAIL the export is short: " .. frames .. " frames")
elseif dB (leftLow) < -40 then
	verdict ("FAIL the left tone is missing from the export")
elseif crossfeedDb < -30 then
	verdict (string.format ("FAIL no crossfeed: the left tone is %.1f dB down on the right output", -crossfeedDb))
elseif tiltDb < 6 then
	verdict (string.format ("FAIL the crossfed signal is not low-passed (tilt %.1f dB)", tiltDb))
else
	verdict (string.format ("PASS crossfeed %.1f dB, low-pass tilt %.1f dB", crossfeedDb, tiltDb))
end

close_session ()
