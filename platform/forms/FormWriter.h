#pragma once
// Writing component trees as form files.
//
// Each object's stored properties are written in declared order; a property equal to its
// default is left out, one without a default always written. Owned persistent objects appear as
// their own properties under dotted keys (Font.Name), component references by name, events by
// the name of the root's published method (not at all when empty or bound to anything else),
// binary data as hexadecimal, and child components as nested objects in order. Writing the same
// tree twice gives the same text, and reading the text back gives an equal tree.
#include "platform/core/Object.h"
#include "platform/forms/FormText.h"

#include <string>

namespace vb {

// The tree that WriteComponent prints. Raises EWriteError for a class that is not registered.
TFormObject ComponentToFormObject(TComponent* Root);
std::string WriteComponent(TComponent* Root);
// Raises EFCreateError when the file cannot be written.
void WriteComponentFile(TComponent* Root, const std::string& Path);

} // namespace vb
