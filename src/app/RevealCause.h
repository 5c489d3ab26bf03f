#pragma once

namespace VELMOR
{

/** Why the window grows back from its ghost. The window host decides from it
    whether the keyboard focus follows the window.
*/
enum class RevealCause
{
    userPointer, ///< the user's pointer rests on the ghost or came back into it
    activation,  ///< the user activated the window (task bar, pager, window switcher): it has the focus
    other        ///< anything else
};

} // namespace VELMOR
