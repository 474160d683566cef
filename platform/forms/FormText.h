#pragma once
// The text syntax of form files, apart from what the names mean: a tree of objects, each with its
// property lines and nested objects.
//
//   object Form1: TForm1
//     Caption = 'Velbrant Demo'
//     Scale = 1.500000000000000000
//     DesignSize = (
//       401
//       815)
//     Font.Style = [fsBold, fsItalic]
//     Picture.Data = {424D...}
//     object mnuCut: TMenuItem
//       ShortCut = 16472
//     end
//   end
//
// ParseFormText checks the syntax only; it raises EReadError "<file>:<line>: <what is wrong>".
// PrintFormText writes a tree back in the same syntax, so parsing its output gives the same tree.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

struct TFormProperty;

// One item of a collection: `item` (or `item [2]`), its property lines, `end`.
struct TFormCollectionItem {
    std::optional<std::int64_t> index;
    std::vector<TFormProperty> properties;
    int line = 0;
    friend bool operator==(const TFormCollectionItem& A, const TFormCollectionItem& B);
};

struct TFormValue {
    enum Kind { Integer, String, Ident, Set, Binary, Float, List, Collection };
    Kind kind = Integer;
    std::int64_t integer = 0;
    bool hexadecimal = false;      // the integer was written as $...
    std::string text;              // String (UTF-8), Ident, or Float as written (2.500000000000000000)
    std::vector<std::string> set;  // Set element names
    std::vector<std::uint8_t> bytes; // Binary
    std::vector<TFormValue> list;  // List: ( 'a' 'b' ), ( 401 815 )
    std::vector<TFormCollectionItem> items; // Collection: < item ... end >
    friend bool operator==(const TFormValue&, const TFormValue&) = default;
};

struct TFormProperty {
    std::string key; // dotted: Bar.BarCaption.OffsetY
    TFormValue value;
    int line = 0;
    friend bool operator==(const TFormProperty& A, const TFormProperty& B) {
        return A.key == B.key && A.value == B.value;
    }
};

inline bool operator==(const TFormCollectionItem& A, const TFormCollectionItem& B) {
    return A.index == B.index && A.properties == B.properties;
}

struct TFormObject {
    // `object` creates a component; `inherited` names one that an ancestor form made already;
    // `inline` embeds a frame, whose nested components it owns itself.
    enum Keyword { Object, Inherited, Inline };
    Keyword keyword = Object;
    std::string name;
    std::string className;
    // The child order index of `object Name: TClass [2]`: where the component stands among its
    // parent's children when that differs from the ancestor's order.
    std::optional<std::int64_t> childIndex;
    int line = 0;
    std::vector<TFormProperty> properties;
    std::vector<TFormObject> children;
    friend bool operator==(const TFormObject& A, const TFormObject& B) {
        return A.keyword == B.keyword && A.name == B.name && A.className == B.className &&
               A.childIndex == B.childIndex && A.properties == B.properties && A.children == B.children;
    }
};

struct TFormTextLimits {
    std::size_t maxBytes = std::size_t{64} << 20; // the whole text
    int maxDepth = 64;                            // nested objects
    // Objects, property lines, values (each of a list) and collection items together: the tree
    // takes some hundred bytes for each, however short its text, so their number bounds its
    // memory. A real form has some thousands; a property line is two (its line and its value).
    // The reader's compact tree (CheckFormSyntax, ReadComponentFromText) keeps a few bytes a
    // line: it bounds the objects by this number, and the values and items of each line.
    std::size_t maxNodes = std::size_t{1} << 20;
};

// Parses one root object and nothing after it but white space.
TFormObject ParseFormText(std::string_view Text, std::string_view FileName, const TFormTextLimits& Limits = {});
// Checks the syntax as ParseFormText does, raising the same errors, without keeping the tree:
// some bytes a line. The reader (ReadComponentFromText) reads texts so.
void CheckFormSyntax(std::string_view Text, std::string_view FileName, const TFormTextLimits& Limits = {});
std::string PrintFormText(const TFormObject& Root);
// The same, raising EWriteError ("The form text would be at least N bytes, more than the M
// bytes that a form file may have") as soon as the text passes MaxBytes.
std::string PrintFormText(const TFormObject& Root, std::size_t MaxBytes);

// One property line as PrintFormText writes it at the left margin, with its line break.
std::string PrintFormProperty(const TFormProperty& Property);

// The class name of the root object ("object Form1: TForm1" gives "TForm1"), without parsing the rest.
std::optional<std::string> PeekRootClass(std::string_view Text);

// How values are written: strings quoted with '' for a quote and #n for control characters,
// integers in decimal (or $ and eight hexadecimal digits when marked hexadecimal), floats as
// written. Lists and collections print on one line here; PrintFormText breaks them as the
// framework does.
std::string QuoteFormString(std::string_view S);
std::string FormatFormValue(const TFormValue& V);

} // namespace vb
