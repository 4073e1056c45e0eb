#pragma once

#include "dsp/CrossfeedRateStages.h"

#include <vector>

/** The prototype filter of the by-4 (Kaiser sinc) or by-2 (half-band) stage of a rate family. */
inline std::vector<double> prototypeOf (int factor, CrossfeedRateFamily family)
{
    if (factor == 4)
    {
        double taps[kaiserPrototypeTaps];
        designKaiserSincPrototype (family, taps);
        return { taps, taps + kaiserPrototypeTaps };
    }
    const double* taps = getHalfBandPrototype (family);
    return { taps, taps + halfBandPrototypeTaps };
}
