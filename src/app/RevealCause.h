#pragma once

namespace VELMOR
{

/** Why the window grows back from its ghost. The window host decides from it
    whether the keyboard focus follows the window.
*/
enum class RevealCause
{
    userPointer, ///< the user's pointer rests on the ghost or came back into it
    other        ///< anything that is not the user's own pointer (nothing reveals so yet)
};

} // namespace VELMOR
