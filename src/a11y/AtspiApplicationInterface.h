#pragma once

#include "a11y/AtspiInterface.h"

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** org.a11y.atspi.Application, on the application's root object alone: the
    toolkit, its version, the AT-SPI version spoken and the id the registry
    gives the application.
*/
class AtspiApplicationInterface final : public AtspiInterface
{
public:
    const char* name() const override { return "org.a11y.atspi.Application"; }
    bool serves (const AtspiNode& node) const override { return node.isApplication(); }
    GVariant* call (const AtspiNode& node, const std::string& method, GVariant* parameters) override;
    GVariant* property (const AtspiNode& node, const std::string& property) override;
    bool setProperty (const AtspiNode& node, const std::string& property, GVariant* value) override;

private:
    gint32 id = 0;
};

} // namespace VELMOR
