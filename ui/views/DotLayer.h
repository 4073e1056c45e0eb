#pragma once

#include "ui/pixels/DotSprites.h"

/** The stereo-field views' dots: pre-shaded sprites summed into a mask and laid in an image of their own. */
using DotLayer = pixels::DotSprites;
