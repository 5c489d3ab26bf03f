#pragma once

namespace VELMOR
{

/** The five faces of the content component. */
enum class ContentMode
{
    application = 0,
    settings = 1,
    palette = 2,
    transition = 3,
    ghost = 4
};

} // namespace VELMOR
