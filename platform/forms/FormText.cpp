/*
 * Turns form text into trees of objects and turns such trees back into text. Parser descends
 * recursively through objects, property lines and values, moving one cursor and one line counter
 * over the text. It builds either the full tree or a compact one, in which a property line is
 * checked but only its offset and line are kept. ParseFormPropertyAt later parses such a line
 * again, so it needs the same text that gave the offset. Printing appends to a TPrintedFormText,
 * whose room method holds the output to a byte limit. Bad text raises EReadError with file and
 * line, and output over the limit raises EWriteError.
 */
#include "platform/forms/FormText.h"
#include "platform/forms/private/CompactFormText.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/forms/Properties.h"

#include <array>
#include <type_traits>
#include <limits>
#include <new>

namespace vb {
namespace {

bool isIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool isIdentChar(char C) { return isIdentStart(C) || (C >= '0' && C <= '9'); }
bool isDigit(char C) { return C >= '0' && C <= '9'; }
// Characters that are no hexadecimal digit hold -1. parseBinary relies on that being negative: it
// tests two digits at once by the sign of their OR.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        t['A' + i] = static_cast<std::int8_t>(10 + i);
        t['a' + i] = static_cast<std::int8_t>(10 + i);
    }
    return t;
}();
// The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
int hexValue(char C) { return kHexValues[static_cast<unsigned char>(C)]; }

// Length of the valid UTF-8 sequence at S[I], or 0 when the bytes there are not one.
std::size_t utf8SequenceLength(std::string_view S, std::size_t I) {
    auto byte = [&](std::size_t K) { return static_cast<unsigned char>(S[K]); };
    unsigned char c = byte(I);
    if (c < 0x80) return 1;
    std::size_t n;
    std::uint32_t cp;
    // The lead byte gives the length and the first payload bits. A continuation byte (0x80 to
    // 0xBF) or a byte from 0xF8 up cannot lead and gives 0.
    if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1Fu; }
    else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0Fu; }
    else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07u; }
    else return 0;
    // Tested before the following bytes are read, so a sequence cut off by the end of the text
    // gives 0 instead of a read past it.
    if (I + n > S.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(I + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(I + k) & 0x3Fu);
    }
    // The smallest code point that needs n bytes, indexed by n. It refuses overlong spellings: C0
    // AF would decode to 0x2F, which is below 0x80. Surrogates and values above 0x10FFFF are
    // refused with them.
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Encodes without checking Cp, so the caller must have ruled out surrogates and values above
// 0x10FFFF, as parseString does. For example, 0xE9 becomes C3 A9.
void appendUtf8(std::string& Out, std::uint32_t Cp) {
    if (Cp < 0x80) {
        Out += static_cast<char>(Cp);
    } else if (Cp < 0x800) {
        Out += static_cast<char>(0xC0 | (Cp >> 6));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    } else if (Cp < 0x10000) {
        Out += static_cast<char>(0xE0 | (Cp >> 12));
        Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Cp >> 18));
        Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    }
}

// A short, printable view of what was found where something else was expected.
// Bytes of the identifier character at S[I] (a letter, a digit when not first, '_', or a letter
// of another script in UTF-8), or 0.
std::size_t identCharLength(std::string_view S, std::size_t I, bool First) {
    // Returning 0 at the end of the text is what stops the loops that add up these lengths.
    if (I >= S.size()) return 0;
    const char c = S[I];
    // A valid multi-byte sequence is taken whether or not it comes first. Broken bytes give 0 and
    // so end the identifier.
    if (static_cast<unsigned char>(c) >= 0x80) return utf8SequenceLength(S, I);
    return (First ? isIdentStart(c) : isIdentChar(c)) ? 1 : 0;
}

// Words the found thing for an error message: a name in quotes, a printable character in quotes,
// or the number of another byte.
std::string describe(std::string_view Text, std::size_t Pos) {
    if (Pos >= Text.size()) return "end of file";
    char c = Text[Pos];
    if (identCharLength(Text, Pos, true)) {
        std::size_t end = Pos;
        // The length is tested before each character is added, so a long name stops at about 40
        // bytes and a multi-byte character is not cut in the middle.
        while (end - Pos < 40)
            if (std::size_t n = identCharLength(Text, end, end == Pos)) end += n;
            else break;
        std::string quoted(1, '\'');
        quoted.append(Text.substr(Pos, end - Pos));
        quoted.push_back('\'');
        return quoted;
    }
    // Control characters and bytes that begin no valid sequence are given by number, which keeps
    // the message printable: a tab reads "character #9".
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        return Format("character #%d", {static_cast<int>(static_cast<unsigned char>(c))});
    return std::string{'\'', c, '\''};
}

// Each parse method starts at pos_ and leaves it just behind what it read. Whatever moves pos_
// over a line end must count it in line_, and whatever moves back over one must restore both. The
// text and the file name are held as views, so they must outlive the parser.
class Parser {
public:
    Parser(std::string_view Text, std::string_view FileName, const TFormTextLimits& Limits)
        : text_(Text), file_(FileName), limits_(Limits) {}

    // Node is TFormObject for the full tree, TCompactFormObject for the reader's.
    template <class Node>
    Node parseRoot() {
        // The reader's tree keeps places in the text in 31 bits.
        if (std::is_same_v<Node, TCompactFormObject> && text_.size() >= (std::size_t{1} << 31))
            fail(Format("File is too large (%u bytes, at most 2147483647 for the reader)", {static_cast<unsigned long long>(text_.size())}));
        if (text_.size() > limits_.maxBytes)
            fail(Format("File is too large (%u bytes, at most %u)",
                        {static_cast<unsigned long long>(text_.size()), static_cast<unsigned long long>(limits_.maxBytes)}));
        // A UTF-8 byte order mark is stepped over, and offsets still count from the start of the
        // text with the mark included.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        // Memory running out while the tree grows is reported like bad input, at the line reached.
        try {
            skipSpace();
            // The root is level 1, so maxDepth counts the root itself.
            Node root = parseObject<Node>(1);
            skipSpace();
            // White space and comments may follow the root's end, but a second object may not.
            if (pos_ < text_.size()) fail("Expected end of file but found " + describe(text_, pos_));
            return root;
        } catch (const std::bad_alloc&) {
            fail("Out of memory");
        }
    }

    // One property line at At, which ParseCompactFormText has seen whole.
    std::size_t position() const { return pos_; }
    // Moves the cursor to the line's stored place and parses it as the full tree would. Level 1 is
    // no deeper than the object the line stood in, so nesting that passed the first time under the
    // same limits passes again.
    TFormProperty propertyAt(const TCompactProperty& At) {
        pos_ = At.offset;
        line_ = At.line;
        compact_ = false;
        return parseProperty(1);
    }

private:
    // Reports line_ as it stands at the call, so a method that wants an earlier place named must
    // go back first.
    [[noreturn]] void fail(const std::string& Message) const {
        throw EReadError(Format("%s:%d: %s", {std::string(file_), line_, Message}));
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Gives '\0' at the end so that callers can compare without a bounds check. A NUL byte in the
    // text looks the same, so atEnd decides where the two must be told apart.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    // CR LF, LF and a CR alone each end a line; true (and the line counted) at the end of one.
    bool lineEnd(std::size_t At) {
        const char c = text_[At];
        // In CR LF the CR gives false and the LF counts, so the pair adds one line. Callers let
        // the uncounted CR pass as white space.
        if (c == '\n' || (c == '\r' && (At + 1 >= text_.size() || text_[At + 1] != '\n'))) {
            ++line_;
            return true;
        }
        return false;
    }

    void skipSpace() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            // The test has already counted the line, so nothing is left to do here but the step at
            // the end of the loop.
            if (lineEnd(pos_)) {
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                // A comment runs to the end of its line.
                while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
                // The cursor now stands on the line end itself, which the next round counts.
                // Stepping over it here would lose a line.
                continue;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    // An identifier at the current position, or empty.
    std::string_view identifier() {
        std::size_t start = pos_;
        while (std::size_t n = identCharLength(text_, pos_, pos_ == start)) pos_ += n;
        return text_.substr(start, pos_ - start);
    }
    bool atIdentifier() const { return identCharLength(text_, pos_, true) != 0; }

    // These words open an object, so they cannot serve as a property name, a class name, a set
    // element or a value.
    static bool isObjectKeyword(std::string_view Word) {
        return SameIdent(Word, "object") || SameIdent(Word, "inherited") || SameIdent(Word, "inline");
    }

    std::string_view expectIdentifier(const char* What) {
        std::size_t start = pos_;
        std::string_view id = identifier();
        // Refusing "end" here keeps a forgotten name from swallowing the end of the object around
        // it.
        if (id.empty() || SameIdent(id, "end") || isObjectKeyword(id)) {
            // The cursor goes back so that the message names the refused word and not what follows
            // it. An identifier holds no line end, so line_ is still right.
            pos_ = start;
            fail(std::string("Expected ") + What + " but found " + describe(text_, pos_));
        }
        return id;
    }

    // Identifiers joined by dots: a property key or a dotted value.
    std::string dottedIdentifier(const char* What) {
        std::string out(expectIdentifier(What));
        // White space is not skipped around a dot: in "Font. Color" the part behind the dot is
        // empty and the read fails.
        while (peek() == '.') {
            ++pos_;
            out += '.';
            out += expectIdentifier("an identifier after '.'");
        }
        return out;
    }

    // Skips white space and comments first, so the character may stand on a later line.
    void expect(char C) {
        skipSpace();
        if (peek() != C) fail(std::string("Expected '") + C + "' but found " + describe(text_, pos_));
        ++pos_;
    }

    // Counts one node of the tree, refusing a text with more than the limit (in the reader's
    // tree, a property line with more values).
    void countNode() {
        // Exactly maxNodes nodes pass; the next one fails.
        if (++nodes_ > limits_.maxNodes) {
            if (compact_)
                fail(Format("A property value has more than %u values and collection items; one may have at most that many",
                            {static_cast<unsigned long long>(limits_.maxNodes)}));
            fail(Format("The form text has more than %u objects, property lines and values; a form file may have at most that many",
                        {static_cast<unsigned long long>(limits_.maxNodes)}));
        }
    }

    // The cursor must stand on the opening keyword and ends up just behind the matching "end".
    // Children are read by recursion, one level deeper each, which the depth limit bounds.
    template <class Node>
    Node parseObject(int Depth) {
        constexpr bool compact = std::is_same_v<Node, TCompactFormObject>;
        compact_ = compact;
        if (Depth > limits_.maxDepth)
            fail(Format("Objects are nested too deeply (more than %d levels)", {limits_.maxDepth}));
        // The compact tree counts objects in a counter of their own, because nodes_ starts again
        // at each property line.
        if (compact) {
            if (++objects_ > limits_.maxNodes)
                fail(Format("The form text has more than %u objects; a form file may have at most that many",
                            {static_cast<unsigned long long>(limits_.maxNodes)}));
        } else {
            countNode();
        }
        Node object;
        // Taken before the header is read, so it is the line of the keyword even when the class
        // name stands on a later one.
        object.line = line_;
        std::string_view keyword = identifier();
        if (SameIdent(keyword, "inherited"))
            object.keyword = TFormObject::Inherited;
        else if (SameIdent(keyword, "inline"))
            object.keyword = TFormObject::Inline;
        else if (!SameIdent(keyword, "object")) {
            pos_ -= keyword.size();
            fail("Expected 'object' but found " + describe(text_, pos_));
        }
        skipSpace();
        // "object Name: TClass", or "object TClass" for a component without a name. The name is
        // whatever identifier stands there, a keyword such as End included.
        std::string first(identifier());
        if (first.empty()) fail("Expected a component name but found " + describe(text_, pos_));
        while (peek() == ' ' || peek() == '\t') ++pos_;
        // Only blanks were skipped before this test, not line ends, because a class without a name
        // may end its line here. "object Button1 TButton" fails with "Expected ':' but found
        // 'TButton'".
        if (!atEnd() && peek() != ':' && peek() != '[' && peek() != '\n' && peek() != '\r' && peek() != '/')
            fail("Expected ':' but found " + describe(text_, pos_));
        if (peek() == ':') {
            ++pos_;
            skipSpace();
            object.name = std::move(first);
            object.className = std::string(expectIdentifier("a class name"));
        } else {
            // Without a colon the one word was the class, and the name stays empty.
            object.className = std::move(first);
        }
        while (peek() == ' ' || peek() == '\t') ++pos_;
        if (peek() == '[') {
            ++pos_;
            skipSpace();
            TFormValue index;
            // Asking for a digit first refuses a sign or a '$' before parseNumber would accept it.
            if (!isDigit(peek())) fail("Expected a child order index but found " + describe(text_, pos_));
            parseNumber(index);
            // "[1.5]" arrives here as a float and is refused, as is an index above 2147483647.
            if (index.kind != TFormValue::Integer || index.hexadecimal || index.integer > 0x7FFFFFFF)
                fail("Invalid child order index");
            object.childIndex = index.integer;
            expect(']');
        }
        // Property lines and nested objects may come in any mixture. They go into separate lists,
        // so the order within each is kept but not how the two were mixed.
        for (;;) {
            skipSpace();
            if (atEnd()) fail("Expected 'end' of object " + object.name + " but found end of file");
            std::size_t start = pos_;
            std::string_view word = identifier();
            if (SameIdent(word, "end")) {
                // Gives back the spare capacity left by growing, which adds up over a large tree.
                if constexpr (compact) object.properties.shrink_to_fit();
                return object;
            }
            if (isObjectKeyword(word)) {
                // The cursor goes back because the nested call reads the keyword itself, to tell
                // the three kinds apart.
                pos_ = start;
                object.children.push_back(parseObject<Node>(Depth + 1));
                continue;
            }
            if (word.empty()) fail("Expected a property name but found " + describe(text_, pos_));
            // Goes back to the start of the key, which may have further parts behind dots.
            pos_ = start;
            if constexpr (compact) {
                // The line is checked whole and only its place kept; its values count by themselves.
                const TCompactProperty at{static_cast<std::uint32_t>(pos_), line_};
                // The place was noted above, before parsing moves the cursor. The count starts
                // again so that maxNodes bounds each line by itself and not the whole text.
                nodes_ = 0;
                parseProperty(Depth);
                object.properties.push_back(at);
            } else {
                object.properties.push_back(parseProperty(Depth));
            }
        }
    }

    TFormProperty parseProperty(int Depth) {
        // A line costs one node and each value in it another: "Left = 5" costs two, "Items = (1
        // 2)" four.
        countNode();
        TFormProperty property;
        property.line = line_;
        property.key = dottedIdentifier("a property name");
        expect('=');
        skipSpace();
        property.value = parseValue(Depth);
        return property;
    }

    // Depth counts objects, lists and collections together, so that nesting of any kind is bounded.
    TFormValue parseValue(int Depth) {
        countNode();
        TFormValue v;
        // The first character alone decides the kind of value. Telling an integer from a float is
        // left to parseNumber.
        char c = peek();
        if (c == '\'' || c == '#') {
            v.kind = TFormValue::String;
            v.text = parseString();
        } else if (isDigit(c) || c == '$' || c == '-' || c == '+') {
            parseNumber(v);
        } else if (atIdentifier()) {
            // Looks at the word and goes back. White space before the value may include line ends,
            // so in "Caption =" with nothing behind it the next word found may be the object's
            // "end", which must not become the value.
            std::size_t start = pos_;
            std::string_view word = identifier();
            pos_ = start;
            if (SameIdent(word, "end") || isObjectKeyword(word))
                fail("Expected a property value but found " + describe(text_, pos_));
            v.kind = TFormValue::Ident;
            // Constants, component names and event methods alike stay text; nothing here tells
            // them apart.
            v.text = dottedIdentifier("a value");
        } else if (c == '[') {
            v.kind = TFormValue::Set;
            ++pos_;
            skipSpace();
            // An empty set "[]" is allowed, but a comma must be followed by an element, so "[a, ]"
            // fails.
            if (peek() != ']') {
                for (;;) {
                    skipSpace();
                    v.set.emplace_back(expectIdentifier("a set element"));
                    skipSpace();
                    if (peek() == ',') { ++pos_; continue; }
                    break;
                }
            }
            expect(']');
        } else if (c == '{') {
            v.kind = TFormValue::Binary;
            ++pos_;
            parseBinary(v.bytes);
        } else if (c == '(') {
            // A list of values separated by white space: ( 'a' 'b' ), ( 401 815 ).
            checkDepth(Depth + 1);
            // The depth was checked before the recursion below, so a long run of opening brackets
            // fails with a message instead of using up the stack.
            v.kind = TFormValue::List;
            ++pos_;
            for (;;) {
                skipSpace();
                if (peek() == ')') break;
                if (atEnd()) fail("Expected ')' but found end of file");
                v.list.push_back(parseValue(Depth + 1));
            }
            // Steps over the ')' at which the loop stopped.
            ++pos_;
        } else if (c == '<') {
            // A collection: < item Name = value ... end item ... end >.
            checkDepth(Depth + 1);
            v.kind = TFormValue::Collection;
            ++pos_;
            for (;;) {
                skipSpace();
                if (peek() == '>') break;
                const std::size_t start = pos_;
                if (!SameIdent(identifier(), "item")) {
                    pos_ = start;
                    fail("Expected 'item' or '>' but found " + describe(text_, pos_));
                }
                // The item costs a node of its own, so a collection of empty items is bounded too.
                countNode();
                // The reference stays valid while the item is filled: v.items grows only here, and
                // collections nested in the item have lists of their own.
                TFormCollectionItem& item = v.items.emplace_back();
                item.line = line_;
                skipSpace();
                if (peek() == '[') {
                    ++pos_;
                    skipSpace();
                    TFormValue index;
                    // Unlike an object's child order index, an item index may be negative.
                    if (!isDigit(peek()) && peek() != '-') fail("Expected an item index but found " + describe(text_, pos_));
                    parseNumber(index);
                    if (index.kind != TFormValue::Integer) fail("Invalid item index");
                    item.index = index.integer;
                    expect(']');
                }
                for (;;) {
                    skipSpace();
                    if (atEnd()) fail("Expected 'end' of item but found end of file");
                    // Remembers the place because the word is either the item's "end" or the start
                    // of a property key, which parseProperty must read from its beginning.
                    const std::size_t at = pos_;
                    if (SameIdent(identifier(), "end")) break;
                    pos_ = at;
                    item.properties.push_back(parseProperty(Depth + 1));
                }
            }
            ++pos_;
        } else {
            fail("Expected a property value but found " + describe(text_, pos_));
        }
        return v;
    }

    void checkDepth(int Depth) const {
        if (Depth > limits_.maxDepth)
            fail(Format("Values are nested too deeply (more than %d levels)", {limits_.maxDepth}));
    }

    // An integer, or a float as the framework writes it: digits, a point, digits, an optional
    // exponent (2.000000000000000000, -1.5E-5), and the suffix of a single, currency or date value.
    void parseNumber(TFormValue& V) {
        // Looks ahead without moving the cursor, so that parseFloat or parseInteger reads the
        // number from its start.
        const std::size_t start = pos_;
        // Behind a '$' the letter E is a digit, so "$1E5" must not be taken for a number with an
        // exponent.
        if (peek() != '$') {
            std::size_t i = pos_;
            if (i < text_.size() && (text_[i] == '-' || text_[i] == '+')) ++i;
            while (i < text_.size() && isDigit(text_[i])) ++i;
            // A point or exponent makes a float only directly behind a digit. "-.5" therefore goes
            // to parseInteger, which refuses it.
            if (i < text_.size() && (text_[i] == '.' || text_[i] == 'e' || text_[i] == 'E') && i > start &&
                isDigit(text_[i - 1])) {
                parseFloat(V, start);
                return;
            }
        }
        V.kind = TFormValue::Integer;
        parseInteger(V);
    }

    // Checks the shape of the number but keeps it as text, suffix included, so no precision is
    // lost between reading and printing.
    void parseFloat(TFormValue& V, std::size_t Start) {
        auto digits = [&] {
            std::size_t n = 0;
            while (!atEnd() && isDigit(peek())) { ++pos_; ++n; }
            return n;
        };
        if (peek() == '-' || peek() == '+') ++pos_;
        // The count can be ignored here, since parseNumber has already seen a digit in this place.
        digits();
        if (peek() == '.') {
            ++pos_;
            if (digits() == 0) fail("Invalid numeric value: digits expected after '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '-' || peek() == '+') ++pos_;
            if (digits() == 0) fail("Invalid numeric value: digits expected in the exponent");
        }
        if (!atEnd() && (peek() == 's' || peek() == 'S' || peek() == 'c' || peek() == 'C' || peek() == 'd' ||
                         peek() == 'D'))
            ++pos_;
        // The number must end here: "1.5x" and "1.2.3" are refused instead of being split in two.
        if (!atEnd() && (identCharLength(text_, pos_, false) || peek() == '.'))
            fail("Invalid numeric value: unexpected " + describe(text_, pos_));
        // Sign, point, exponent and suffix count towards the 64 characters too.
        if (pos_ - Start > 64) fail("Invalid numeric value: too many digits");
        V.kind = TFormValue::Float;
        V.text = std::string(text_.substr(Start, pos_ - Start));
    }

    void parseInteger(TFormValue& V) {
        bool negative = false;
        if (peek() == '-' || peek() == '+') {
            negative = peek() == '-';
            ++pos_;
        }
        std::uint64_t magnitude = 0;
        std::size_t digits = 0;
        // The negative range reaches one further: 9223372036854775808 is allowed behind a minus
        // sign only.
        const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
        auto accumulate = [&](std::uint64_t Base, int Digit) {
            // Tested before multiplying, so magnitude cannot wrap. At 922337203685477580 without a
            // minus sign, a further 7 gives exactly the largest value and passes, while an 8
            // fails.
            if (magnitude > (limit - static_cast<std::uint64_t>(Digit)) / Base)
                fail("Integer value is out of range");
            magnitude = magnitude * Base + static_cast<std::uint64_t>(Digit);
            ++digits;
        };
        if (peek() == '$') {
            ++pos_;
            // Remembered so that FormatFormValue can write the number in hexadecimal again.
            V.hexadecimal = true;
            while (!atEnd() && hexValue(peek()) >= 0) accumulate(16, hexValue(text_[pos_++]));
        } else {
            while (!atEnd() && isDigit(peek())) accumulate(10, text_[pos_++] - '0');
        }
        if (digits == 0) fail("Invalid numeric value: digits expected");
        if (!atEnd() && (identCharLength(text_, pos_, false) || peek() == '.'))
            fail("Invalid numeric value: unexpected " + describe(text_, pos_));
        // Negated as an unsigned number, because 2 to the power 63 has no positive signed
        // counterpart that could be negated.
        V.integer = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    }

    // Joins quoted pieces and character codes that stand side by side: 'a'#13#10'b' gives a, CR,
    // LF, b.
    std::string parseString() {
        std::string out;
        for (;;) {
            char c = peek();
            if (c == '\'') {
                ++pos_;
                for (;;) {
                    // A quoted piece must close on its own line, so a forgotten quote is reported
                    // where it happened.
                    if (atEnd() || peek() == '\n' || peek() == '\r') fail("Unterminated string");
                    if (peek() == '\'') {
                        // Two quotes inside a piece stand for one: 'don''t' gives don't.
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                            out += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    // Whole sequences are checked and copied, so the result is valid UTF-8.
                    std::size_t n = utf8SequenceLength(text_, pos_);
                    if (n == 0) fail("Invalid UTF-8 text in string");
                    out.append(text_.substr(pos_, n));
                    pos_ += n;
                }
            } else if (c == '#') {
                ++pos_;
                std::uint32_t code = 0;
                std::size_t digits = 0;
                bool hex = peek() == '$';
                if (hex) ++pos_;
                while (!atEnd() && (hex ? hexValue(peek()) >= 0 : isDigit(peek()))) {
                    code = code * (hex ? 16u : 10u) + static_cast<std::uint32_t>(hex ? hexValue(peek()) : peek() - '0');
                    ++pos_;
                    // Stopping at the eighth digit keeps code from overflowing: eight hexadecimal
                    // digits still fit its 32 bits.
                    if (++digits > 7) fail("Invalid character code");
                }
                // Refuses what appendUtf8 cannot encode, and a '#' without digits.
                if (digits == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    fail("Invalid character code");
                appendUtf8(out, code);
            } else {
                // A '+' joins the next piece, which may stand on the next line.
                std::size_t save = pos_;
                int saveLine = line_;
                skipSpace();
                if (peek() == '+') {
                    ++pos_;
                    skipSpace();
                    // Behind a '+' another piece must follow; a number or a name cannot be joined.
                    if (peek() != '\'' && peek() != '#') fail("Expected a string after '+' but found " + describe(text_, pos_));
                    continue;
                }
                // Without a '+' the white space skipped belongs to what comes next. Place and line
                // go back together, so the value ends right behind its last piece, the offset that
                // ParseFormPropertyAt reports.
                pos_ = save;
                line_ = saveLine;
                return out;
            }
        }
    }

    // Reads from just behind the '{' to just behind the '}'. It runs on a pointer of its own, so
    // pos_ is stale in the loop and is set again before it is used.
    void parseBinary(std::vector<std::uint8_t>& Bytes) {
        const std::size_t close = text_.find('}', pos_);
        // Each byte takes two digits, so half the distance to the '}' is enough room; white space
        // only makes it too much.
        if (close != std::string_view::npos) Bytes.reserve((close - pos_) / 2);
        const char* p = text_.data() + pos_;
        const char* const end = text_.data() + text_.size();
        int high = -1;
        for (;;) {
            // The common case first: runs of digit pairs.
            if (high < 0)
                while (end - p >= 2) {
                    const int a = hexValue(p[0]), b = hexValue(p[1]);
                    // The OR is negative when either character is no digit. The pair is then left
                    // to the slower path below.
                    if ((a | b) < 0) break;
                    Bytes.push_back(static_cast<std::uint8_t>(a << 4 | b));
                    p += 2;
                }
            if (p == end) {
                pos_ = text_.size();
                fail("Expected '}' but found end of file");
            }
            // Takes a single character: white space, the closing brace, or a digit parted from its
            // partner. The first half waits in high, so a 4 at the end of one line and a 1 on the
            // next give 0x41.
            const char c = *p++;
            if (c == '}') break;
            if (lineEnd(static_cast<std::size_t>(p - 1 - text_.data()))) continue;
            if (c == ' ' || c == '\t' || c == '\r') continue;
            const int value = hexValue(c);
            if (value < 0) {
                // Back onto the offending character, so that the message describes it.
                pos_ = static_cast<std::size_t>(p - 1 - text_.data());
                fail("Invalid binary value: " + describe(text_, pos_) + " is not a hexadecimal digit");
            }
            if (high < 0) {
                high = value;
            } else {
                Bytes.push_back(static_cast<std::uint8_t>(high << 4 | value));
                high = -1;
            }
        }
        pos_ = static_cast<std::size_t>(p - text_.data());
        // A digit still waiting at the '}' has no partner.
        if (high >= 0) fail("Invalid binary value: odd number of hexadecimal digits");
    }

    std::string_view text_;
    std::string_view file_;
    TFormTextLimits limits_;
    std::size_t pos_ = 0;
    // The line that pos_ stands on, counted from 1.
    int line_ = 1;
    // For the full tree this counts the whole text; for the compact one, the current property
    // line.
    std::size_t nodes_ = 0;
    std::size_t objects_ = 0;
    // Which tree is being built. It decides which of the two messages countNode gives.
    bool compact_ = false;
};

std::string indentOf(int Level) { return std::string(static_cast<std::size_t>(Level) * 2, ' '); }

using Printed = TPrintedFormText;

// A value as the framework writes it in a property line at nesting level Level (the level the
// line's key is indented to): binary data, lists and collections break into lines one level deeper.
void printValue(const TFormValue& V, int Level, Printed& APrinted);

void printProperty(const TFormProperty& P, int Level, Printed& APrinted) {
    std::string& out = APrinted.out;
    out += indentOf(Level);
    out += P.key;
    out += " = ";
    printValue(P.value, Level, APrinted);
    out += '\n';
    // The line is already in the output, so this checks the length reached and asks for no more
    // room.
    APrinted.room(0);
}

void printValue(const TFormValue& V, int Level, Printed& APrinted) {
    std::string& out = APrinted.out;
    switch (V.kind) {
    case TFormValue::Binary: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Digits come in lines of 32 bytes, 64 digits each.
        const std::string lineStart = "\n" + indentOf(Level + 1);
        const auto& b = V.bytes;
        // An upper limit on what is added: two digits per byte, the line starts, and three
        // characters for the braces and the line end. 40 bytes take 80 digits and two line starts.
        // Checking before the reserve refuses a large picture before memory is taken for it.
        APrinted.room(b.size() * 2 + (b.size() / 32 + 1) * lineStart.size() + 3);
        out.reserve(out.size() + b.size() * 2 + (b.size() / 32 + 1) * lineStart.size() + 3);
        out += '{';
        for (std::size_t i = 0; i < b.size(); ++i) {
            // True for the first byte too, so the digits begin on the line below the '{', while
            // empty data prints as "{}".
            if (i % 32 == 0) out += lineStart;
            const char digits[2] = {kHex[b[i] >> 4], kHex[b[i] & 15]};
            out.append(digits, 2);
        }
        out += '}';
        return;
    }
    case TFormValue::List:
        out += '(';
        for (const TFormValue& item : V.list) {
            out += '\n';
            out += indentOf(Level + 1);
            printValue(item, Level + 1, APrinted);
        }
        out += ')';
        return;
    case TFormValue::Collection:
        out += '<';
        for (const TFormCollectionItem& item : V.items) {
            out += '\n';
            out += indentOf(Level + 1);
            out += "item";
            if (item.index) out += " [" + IntToStr(*item.index) + "]";
            out += '\n';
            // Two levels deeper than the property's own line: the item stands at one, its
            // properties at the next.
            for (const TFormProperty& p : item.properties) printProperty(p, Level + 2, APrinted);
            out += indentOf(Level + 1);
            out += "end";
        }
        out += '>';
        return;
    // The remaining kinds fit on the property's own line.
    default:
        out += FormatFormValue(V);
        return;
    }
}

void printHeader(const TFormObject& Object, int Depth, Printed& APrinted) {
    std::string& out = APrinted.out;
    // Indexed by the object's keyword value, so the order must stay that of the enumeration.
    static constexpr const char* kKeywords[] = {"object ", "inherited ", "inline "};
    // An object without a name prints its class alone, the form that parseObject reads back as a
    // class.
    out += indentOf(Depth) + kKeywords[Object.keyword] + (Object.name.empty() ? "" : Object.name + ": ") + Object.className;
    if (Object.childIndex) out += " [" + IntToStr(*Object.childIndex) + "]";
    out += '\n';
}

void printEnd(int Depth, Printed& APrinted) {
    APrinted.out += indentOf(Depth) + "end\n";
    APrinted.room(0);
}

// Properties come before nested objects, even where the text that was read mixed them.
void printObject(const TFormObject& Object, int Depth, Printed& APrinted) {
    printHeader(Object, Depth, APrinted);
    for (const TFormProperty& p : Object.properties) printProperty(p, Depth + 1, APrinted);
    for (const TFormObject& child : Object.children) printObject(child, Depth + 1, APrinted);
    printEnd(Depth, APrinted);
}

} // namespace

TFormObject ParseFormText(std::string_view Text, std::string_view FileName, const TFormTextLimits& Limits) {
    return Parser(Text, FileName, Limits).parseRoot<TFormObject>();
}

// The result holds offsets into Text, so the caller must keep the text unchanged for as long as it
// wants to read the values.
TCompactFormObject ParseCompactFormText(std::string_view Text, std::string_view FileName, const TFormTextLimits& Limits) {
    return Parser(Text, FileName, Limits).parseRoot<TCompactFormObject>();
}

void CheckFormSyntax(std::string_view Text, std::string_view FileName, const TFormTextLimits& Limits) {
    (void)ParseCompactFormText(Text, FileName, Limits);
}

// Parses one line with a fresh parser and default limits. At must come from ParseCompactFormText
// on the same Text. End may be null, and is set only on success, to the offset just behind the
// value.
TFormProperty ParseFormPropertyAt(std::string_view Text, std::string_view FileName, const TCompactProperty& At,
                                  std::size_t* End) {
    try {
        Parser parser(Text, FileName, {});
        TFormProperty property = parser.propertyAt(At);
        if (End) *End = parser.position();
        return property;
    } catch (const std::bad_alloc&) {
        throw EReadError(Format("%s:%d: Out of memory", {std::string(FileName), At.line}));
    }
}

void TPrintedFormText::room(std::size_t More) const {
    // Testing More by itself first keeps limit - More from wrapping. With a limit of 100 and 60
    // bytes written, 40 more pass and 41 raise.
    if (More > limit || out.size() > limit - More)
        throw EWriteError(Format("The form text would be at least %u bytes, more than the %u bytes that a form file may have",
                                 {static_cast<unsigned long long>(out.size() + More), static_cast<unsigned long long>(limit)}));
}

void TPrintedFormText::Header(const TFormObject& AHeader, int Depth) { printHeader(AHeader, Depth, *this); }
// Depth is that of the object, and its lines stand one level deeper.
void TPrintedFormText::Property(const TFormProperty& AProperty, int Depth) { printProperty(AProperty, Depth + 1, *this); }
void TPrintedFormText::End(int Depth) { printEnd(Depth, *this); }

// Copies what the opening line said. Properties and nested objects stay empty in the result.
TFormObject TCompactFormObject::Header() const {
    TFormObject header;
    header.keyword = keyword;
    header.name = name;
    header.className = className;
    header.childIndex = childIndex;
    header.line = line;
    return header;
}

std::string PrintFormText(const TFormObject& Root) { return PrintFormText(Root, std::numeric_limits<std::size_t>::max()); }

std::string PrintFormText(const TFormObject& Root, std::size_t MaxBytes) {
    Printed printed{{}, MaxBytes};
    printObject(Root, 0, printed);
    // The text is a member of a local, which a plain return would copy; the move avoids that for a
    // long text.
    return std::move(printed.out);
}

std::string PrintFormProperty(const TFormProperty& Property) {
    Printed printed{{}, std::numeric_limits<std::size_t>::max()};
    printProperty(Property, 0, printed);
    return std::move(printed.out);
}

// Reads just the opening words, without a Parser and without raising EReadError. Nothing behind
// the class name is checked, so a result does not mean that the text will parse.
std::optional<std::string> PeekRootClass(std::string_view Text) {
    {
        std::size_t i = Text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        auto skip = [&] {
            while (i < Text.size() && (Text[i] == ' ' || Text[i] == '\t' || Text[i] == '\r' || Text[i] == '\n')) ++i;
        };
        auto ident = [&] {
            std::size_t start = i;
            while (std::size_t n = identCharLength(Text, i, i == start)) i += n;
            return Text.substr(start, i - start);
        };
        skip();
        const std::string_view keyword = ident();
        if (!SameIdent(keyword, "object") && !SameIdent(keyword, "inherited") && !SameIdent(keyword, "inline"))
            return std::nullopt;
        skip();
        // The first word is taken for the class until a colon shows that it was the name: "object
        // Form1: TForm1" and "object TForm1" both give TForm1.
        std::string_view cls = ident();
        skip();
        if (i < Text.size() && Text[i] == ':') {
            ++i;
            skip();
            cls = ident();
        }
        if (cls.empty()) return std::nullopt;
        return std::string(cls);
    }
}

// Writes text in the form that parseString reads: a, LF, b becomes 'a'#10'b'. The flag open tells
// whether a quoted piece still needs its closing quote.
std::string QuoteFormString(std::string_view S) {
    // Without this an empty string would print as nothing, and the property line would have no
    // value.
    if (S.empty()) return "''";
    std::string out;
    bool open = false;
    auto code = [&](int C) {
        if (open) { out += '\''; open = false; }
        out += Format("#%d", {C});
    };
    for (std::size_t i = 0; i < S.size();) {
        unsigned char c = static_cast<unsigned char>(S[i]);
        // Line ends must become codes, since parseString refuses them between quotes.
        if (c < 0x20 || c == 0x7F) {
            code(c);
            ++i;
            continue;
        }
        std::size_t n = utf8SequenceLength(S, i);
        if (n == 0) {
            // Bytes that are not UTF-8 become the replacement character.
            code(0xFFFD);
            // Moves on by one byte, so two stray bytes give two replacement characters and the
            // valid text behind them is kept.
            ++i;
            continue;
        }
        if (!open) { out += '\''; open = true; }
        // Doubles a quote; the append below adds the second one.
        if (c == '\'') out += '\'';
        out.append(S.substr(i, n));
        i += n;
    }
    if (open) out += '\'';
    return out;
}

// Puts a value on one line, nested values included. printValue uses it for the kinds it does not
// break into lines.
std::string FormatFormValue(const TFormValue& V) {
    switch (V.kind) {
    case TFormValue::Integer:
        // A negative number is written in decimal even when it was read in hexadecimal: "-$10"
        // comes back as "-16".
        if (V.hexadecimal && V.integer >= 0)
            return Format("$%08X", {static_cast<long long>(V.integer)});
        return IntToStr(V.integer);
    case TFormValue::String:
        return QuoteFormString(V.text);
    case TFormValue::Ident:
        return V.text;
    case TFormValue::Set: {
        std::string out = "[";
        for (std::size_t i = 0; i < V.set.size(); ++i) out += (i ? ", " : "") + V.set[i];
        return out + "]";
    }
    case TFormValue::Binary: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string out = "{";
        for (std::uint8_t b : V.bytes) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        return out + "}";
    }
    case TFormValue::Float:
        return V.text;
    case TFormValue::List: {
        std::string out = "(";
        for (std::size_t i = 0; i < V.list.size(); ++i) out += (i ? " " : "") + FormatFormValue(V.list[i]);
        return out + ")";
    }
    case TFormValue::Collection: {
        std::string out = "<";
        for (const TFormCollectionItem& item : V.items) {
            // More than the '<' in the output means that an item came before, so a space must part
            // the two.
            out += out.size() > 1 ? " item" : "item";
            for (const TFormProperty& p : item.properties) out += " " + p.key + " = " + FormatFormValue(p.value);
            out += " end";
        }
        return out + ">";
    }
    }
    // Reached only when kind holds none of the values above.
    return {};
}

} // namespace vb
