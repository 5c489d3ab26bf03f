#pragma once

namespace VELMOR
{

/** Where the ghost engine stands; the values are fixed. */
enum class EngineState
{
    visible = 0,      ///< the full window; 250 ms ticks
    leaving = 1,      ///< the full window while the leave delay runs; 16 ms
    ghosting = 2,     ///< shrinking into the ghost; 16 ms
    ghost = 3,        ///< the ghost; 33 ms
    hoverPending = 4, ///< the ghost while the hover delay runs; 16 ms
    revealing = 5,    ///< growing back into the window; 16 ms
    settling = 6,     ///< the ghost gliding to its final place; 16 ms
    stopped = 7       ///< after shutdown; no timer
};

} // namespace VELMOR
