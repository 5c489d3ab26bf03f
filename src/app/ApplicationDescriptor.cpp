/*
 * Fills a descriptor with the calculator's identity and sizes; every field is assigned here, so a
 * change to the struct's defaults does not reach the calculator.
 */
#include "ApplicationDescriptor.h"

namespace VELMOR
{

ApplicationDescriptor ApplicationDescriptor::calculator()
{
    ApplicationDescriptor descriptor;
    descriptor.identifier = juce::String (vendorPrefix) + ".calculator";
    descriptor.displayName = "VELMOR Calculator";
    descriptor.ghostLabel = "Calculator";
    descriptor.defaultBounds = { 100, 100, 420, 620 };
    descriptor.secondSize = { 420, 620 };
    descriptor.minimumGhostSize = { 64, 48 };
    return descriptor;
}

} // namespace VELMOR
