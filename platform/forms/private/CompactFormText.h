#pragma once
// The form text as the reader reads it: the objects' headers and, of each property line, only
// where it stands in the text. The syntax of the whole text is checked at once, as by
// ParseFormText, but a line's value is parsed again only when the reader comes to it, so that
// the tree takes some bytes a line however short the lines are (the full tree takes some
// hundred). The text must outlive the tree.
#include "platform/forms/FormText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

struct TCompactProperty {
    std::uint32_t offset = 0; // of the key's first character
    std::int32_t line = 0;
};

struct TCompactFormObject {
    TFormObject::Keyword keyword = TFormObject::Object;
    std::string name;
    std::string className;
    std::optional<std::int64_t> childIndex;
    int line = 0;
    std::vector<TCompactProperty> properties;
    std::vector<TCompactFormObject> children;
    // The header alone, as TFormObject (no lines, no nested objects).
    TFormObject Header() const;
};

// Form text printed as it goes, one object's header, line or end at a time, byte for byte as
// PrintFormText prints the whole tree, so that a writer need not build the tree first. The
// text is refused (EWriteError) as soon as it passes Limit.
struct TPrintedFormText {
    std::string out;
    std::size_t limit;
    // Raises EWriteError when More bytes after what is there would pass the limit.
    void room(std::size_t More) const;
    // The object's header line (its properties and children are not printed) at nesting Depth.
    void Header(const TFormObject& AHeader, int Depth);
    // One property line of the object at nesting Depth.
    void Property(const TFormProperty& AProperty, int Depth);
    void End(int Depth);
};

// Raises EReadError "<file>:<line>: <what is wrong>" as ParseFormText does. Objects are bounded
// by Limits.maxNodes in all, and so are the values and collection items of one property line.
TCompactFormObject ParseCompactFormText(std::string_view Text, std::string_view FileName, const TFormTextLimits& Limits = {});
// The property line at At of a text that ParseCompactFormText took (or of lines printed by
// FormatFormValue); End, when given, receives where the line's value ends.
TFormProperty ParseFormPropertyAt(std::string_view Text, std::string_view FileName, const TCompactProperty& At,
                                  std::size_t* End = nullptr);

} // namespace vb
