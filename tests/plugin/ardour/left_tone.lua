ardour {
	["type"]    = "dsp",
	name        = "Orvalent Left Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "Orvalent Audio",
	description = [[Test generator: two sine tones on the left channel, silence on the right.]]
}

-- The tone frequencies and level; the render check analyses the export at the same frequencies.
local lowHz, highHz, amplitude = 200, 6000, 0.25

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local rate = 48000
local position = 0

function dsp_init (sampleRate)
	rate = sampleRate
	position = 0
end

function dsp_run (ins, outs, n_samples)
	local left = outs[1]:array ()
	local right = outs[2]:array ()
	local lowStep = 2 * math.pi * lowHz / rate
	local highStep = 2 * math.pi * highHz / rate
	for i = 1, n_samples do
		local n = position + i - 1
		left[i] = amplitude * (math.sin (lowStep * n) + math.sin (highStep * n))
		right[i] = 0
	end
	position = position + n_samples
end
