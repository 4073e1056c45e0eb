#pragma once

namespace platform
{
/**
    Runs the message loop for about the given time (one pass at least; negative: until a quit message), and
    returns false once a quit message has arrived. It is what the framework's runDispatchLoopUntil does,
    which the framework offers only where modal loops are permitted (they are not, in the deliverables).
    Message thread.
*/
bool runMessageLoopFor (int milliseconds);
} // namespace platform
