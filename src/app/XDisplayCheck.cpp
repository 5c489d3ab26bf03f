#include "app/XDisplayCheck.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace VELMOR
{
namespace
{

/** The X library is loaded at run time, as JUCE loads it, so the program
    keeps no link-time dependency on it. It stays loaded: JUCE loads the same
    library next.
*/
bool openAndCloseDisplay (const char* name)
{
    auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);

    const auto open = reinterpret_cast<OpenDisplay> (::dlsym (library, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay> (::dlsym (library, "XCloseDisplay"));
    bool opened = false;

    if (open != nullptr && close != nullptr)
    {
        if (auto* display = open (name))
        {
            close (display);
            opened = true;
        }
    }

    return opened;
}

} // namespace

bool XDisplayCheck::displayCanBeOpened()
{
    const auto* variable = std::getenv ("DISPLAY");
    const std::string name = variable != nullptr ? variable : "";

    if (! name.empty() && openAndCloseDisplay (name.c_str()))
        return true;

    std::fprintf (stderr, "velmor-calculator: cannot open X display '%s'\n", name.c_str());
    std::fflush (stderr);
    return false;
}

} // namespace VELMOR
