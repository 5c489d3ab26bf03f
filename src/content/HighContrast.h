#pragma once

namespace VELMOR
{

/** The high-contrast look the desktop asks for through its theme's name:
    none (the user's own theme), dark text on white, or light text on black.
*/
enum class HighContrast
{
    none,
    darkOnLight,
    lightOnDark
};

} // namespace VELMOR
