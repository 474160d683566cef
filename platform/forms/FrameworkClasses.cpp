#include "platform/forms/FrameworkClasses.h"

#include "platform/forms/Properties.h"

namespace vb {

void RegisterFrameworkClasses(TClassRegistry& registry) {
    registry.Register<TComponent, TPersistent>()
        .Integer("Tag", [](const TComponent& c) { return static_cast<std::intptr_t>(c.Tag()); },
                 [](TComponent& c, std::intptr_t v) { c.SetTag(v); })
        .Default(0);
}

} // namespace vb
