#pragma once

/** A meter view whose histories and peak holds the processor can ask to clear (message thread). */
class MeterStateResettable
{
public:
    virtual ~MeterStateResettable() = default;
    virtual void resetMeterState() = 0;
};
