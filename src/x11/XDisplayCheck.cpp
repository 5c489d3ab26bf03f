/*
 * Answers by really connecting: a DISPLAY that is set but names a server that does not answer
 * fails like an unset one, and both end in the same line.
 */
#include "x11/XDisplayCheck.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace VELMOR
{

bool XDisplayCheck::displayCanBeOpened()
{
    const auto* variable = std::getenv ("DISPLAY");
    const std::string name = variable != nullptr ? variable : "";

    if (! name.empty())
    {
        if (auto* display = ::XOpenDisplay (name.c_str()))
        {
            ::XCloseDisplay (display);
            return true;
        }
    }

    std::fprintf (stderr, "velmor-calculator: cannot open X display '%s'\n", name.c_str());
    std::fflush (stderr);
    return false;
}

} // namespace VELMOR
