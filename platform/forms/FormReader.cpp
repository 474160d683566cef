#include "platform/forms/FormReader.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/forms/Collection.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormText.h"
#include "platform/forms/Properties.h"
#include "platform/forms/StandIn.h"
#include "platform/forms/private/CompactFormText.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace vb {

namespace {

std::string ClassNotFoundMessage(const std::string& FullName) {
    const std::string ClassName = ShortForMessage(FullName);
    // The bar menu components are registered by their unit's one call; any other class by its own.
    if (ClassName.rfind("TKv", 0) == 0)
        return "Class " + ClassName + " not found: call RegisterVelbrantClasses() before reading form files that name the bar menus";
    return "Class " + ClassName + " not found: register it before reading, with RegisterClass<" + ClassName + ", Base>()";
}


constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxTextBytes = std::size_t{64} << 10; // of one string property

std::string kindName(TPropKind kind) {
    switch (kind) {
    case pkInteger: return "an integer";
    case pkBoolean: return "True or False";
    case pkEnumeration: return "an enumeration value";
    case pkSet: return "a set";
    case pkString: return "a string";
    case pkColor: return "a colour";
    case pkObject: return "an object";
    case pkComponent: return "a component name";
    case pkMethod: return "a method name";
    case pkBinary: return "binary data";
    case pkIntegerList: return "a list of integers";
    case pkStringList: return "a list of strings";
    case pkCollection: return "a collection";
    }
    return "a value";
}

std::string valueText(const TFormValue& v) {
    if (v.kind == TFormValue::Binary) return Format("{%d bytes}", {static_cast<unsigned long long>(v.bytes.size())});
    if (v.kind == TFormValue::String && v.text.size() > 60) return "'" + ShortForMessage(v.text) + "'";
    return ShortForMessage(FormatFormValue(v));
}

class Reader {
public:
    // A reader that consumes the tree frees each object's lines and nested objects once it has
    // read them, while they are still in the caches, and keeps copies of what it needs later.
    Reader(TComponent* root, std::string_view fileName, const TReadOptions& options, bool consume)
        : root_(root), file_(fileName), options_(options), consume_(consume) {}
    // A reader of the compact tree of Text: each line is parsed as it is read, and goes after.
    Reader(TComponent* root, std::string_view fileName, const TReadOptions& options, std::string_view text)
        : root_(root), file_(fileName), text_(text), options_(options), consume_(true) {}

    // Reads the tree; on failure destroys every component it created and rethrows.
    template <class Node>
    void read(const Node& node) {
        TPixelBudget pictures(options_.MaxPicturePixels);
        TPixelBudgetScope scope(pictures);
        try {
            readAll(node);
        } catch (const std::bad_alloc&) {
            // What ran out is named by the line the reader was at.
            cleanUp();
            fail(line_, "Out of memory");
        } catch (...) {
            cleanUp();
            throw;
        }
    }

private:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // What was skipped, in a few bytes each: a line of a compact read by its place in the text,
    // anything else by its text in otherSkips_.
    struct Skip {
        int line;
        std::uint32_t at;            // where the skipped line begins in the text, or kOther | its text's index in otherSkips_
        const TComponent* component; // the line's component
    };
    static constexpr std::uint32_t kOther = std::uint32_t{1} << 31; // texts are shorter than 2 GiB
    std::deque<Skip> skipped_;
    std::vector<std::string> otherSkips_;
    // The line being read in a compact read: where it begins and ends in the text.
    std::uint32_t currentAt_ = kNone;
    std::uint32_t currentEnd_ = 0;
    const TFormProperty* currentLine_ = nullptr;
    // Lines kept for writing back, each with the key of the line before it (an index into
    // afters_): a line of a compact read by its place, others as lines of their own.
    struct SkippedLine {
        const TComponent* component;
        std::uint32_t after;
        std::uint32_t at, end;
        std::uint32_t own; // kNone, or the line in ownLines_
    };
    std::deque<SkippedLine> skippedLines_;
    std::vector<std::string> afters_;
    std::vector<TFormProperty> ownLines_;

    struct Fixup {
        TComponent* component;
        TComponent* context; // the owner whose names and methods it sees first: the root or a frame
        TPersistent* target;
        const TPropInfo* property;
        std::string value;
        std::string key; // in registered spelling
        std::string path;
        int line;
        const TFormProperty* raw; // the line as read, kept when a lenient read skips it
        std::string after;
        std::optional<TFormProperty> rawCopy; // the same when the tree does not stay
        const TFormProperty& rawLine() const { return rawCopy ? *rawCopy : *raw; }
    };

    [[noreturn]] void fail(int line, const std::string& message) const {
        throw EReadError(Format("%s:%d: %s", {std::string(file_), line, message}));
    }

    // Runs a step that calls into component code, turning its errors into read errors. What
    // makes the text that names the step, only when it fails.
    template <class What, class F>
    void guarded(int line, const What& what, F&& step) {
        try {
            step();
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            fail(line, what() + ": " + e.Message());
        } catch (const std::bad_alloc&) {
            fail(line, what() + ": Out of memory");
        } catch (const std::exception& e) {
            fail(line, what() + ": " + e.what());
        }
    }

    // What the reader asks of the two trees.
    void noteObject(const TFormObject& node) const {
        if (options_.OnObject) options_.OnObject(node);
    }
    void noteObject(const TCompactFormObject& node) const {
        if (options_.OnObject) options_.OnObject(node.Header());
    }
    template <class F>
    void eachProperty(const TFormObject& node, F&& f) const {
        for (const TFormProperty& p : node.properties) f(p);
    }
    template <class F>
    void eachProperty(const TCompactFormObject& node, F&& f) {
        for (const TCompactProperty& at : node.properties) {
            std::size_t end = 0;
            const TFormProperty p = ParseFormPropertyAt(text_, file_, at, &end);
            currentAt_ = at.offset;
            currentEnd_ = static_cast<std::uint32_t>(end);
            currentLine_ = &p;
            f(p);
            currentAt_ = kNone;
            currentLine_ = nullptr;
        }
    }

    template <class Node>
    void readAll(const Node& node) {
        line_ = node.line;
        const TClassInfo* rootClass = TClassRegistry::Instance().Find(root_->ClassName());
        if (!rootClass) fail(node.line, ClassNotFoundMessage(root_->ClassName()));
        bool unregisteredRoot = false;
        if (!TClassRegistry::Instance().Find(node.className)) {
            // A form class of a program that is not this one: read as a plain form.
            if (!options_.UnregisteredRootAsForm || !rootClass->InheritsFrom(TForm::StaticClassName()))
                fail(node.line, ClassNotFoundMessage(node.className));
            unregisteredRoot = true;
        } else if (!rootClass->InheritsFrom(node.className)) {
            fail(node.line, "The form file describes a " + ShortForMessage(node.className) + ", not a " + rootClass->Name());
        }
        rootClass_ = rootClass;
        noteObject(node);
        if (!root_->ComponentState().Contains(csLoading)) root_->BeginLoading();
        noteLoaded(root_, node.line);
        guarded(node.line, [&] { return "Invalid component name " + ShortForMessage(node.name); }, [&] { root_->SetName(node.name); });
        keepHeader(node, root_);
        readBody(node, root_, *rootClass, root_);
        checkWindowPixels();
        line_ = node.line;
        resolveFixups();
        loading_ = false;
        for (TComponent* c : loaded_) {
            const std::string name = c->Name(); // as it was before Loaded ran
            guarded(node.line, [&] { return "Error loading " + name; }, [&] { c->Loaded(); });
        }
        // Laid out (aligned, anchored, scaled to the screen, sized to fit), the controls may cover
        // far more than the file gave them: bounded again before any of their windows is made.
        checkWindowPixels();
        if (options_.OnUnboundMethod)
            for (const TUnboundMethod& m : unbound_) options_.OnUnboundMethod(m);
        if (options_.OnSkipped) {
            // In line order: those skipped when references were resolved come last.
            const auto byLine = [](const Skip& a, const Skip& b) { return a.line < b.line; };
            if (!std::is_sorted(skipped_.begin(), skipped_.end(), byLine)) std::stable_sort(skipped_.begin(), skipped_.end(), byLine);
            for (const Skip& s : skipped_) options_.OnSkipped({std::string(file_), s.line, skipText(s)});
        }
        if (TKeptFormNames* kept = options_.KeptNames) {
            keptFilled_ = true;
            for (std::size_t i = 0; i < unbound_.size(); ++i)
                kept->KeepMethod(unboundComponents_[i], unbound_[i].Property, unbound_[i].Method);
            for (const Header& h : headers_) kept->KeepHeader(h.component, h.inherited, h.childIndex);
            for (const SkippedLine& l : skippedLines_) {
                if (l.own == kNone)
                    kept->KeepSkippedText(l.component, afters_[l.after], text_.substr(l.at, l.end - l.at));
                else
                    kept->KeepSkipped(l.component, afters_[l.after], ownLines_[l.own]);
            }
            if (unregisteredRoot)
                kept->KeepRootClass(root_, node.className);
            else if (kept->RootClass(root_))
                kept->KeepRootClass(nullptr, {}); // the root's class is its own again
        }
    }

    // Context owns the components nested in Node: the root, or the frame that Node is part of.
    template <class Node>
    void readBody(const Node& node, TComponent* component, const TClassInfo& cls, TComponent* context) {
        if (TStandInData* standIn = StandInDataOf(component)) {
            // A stand-in keeps its lines as they are; a control takes its place and size from them.
            auto* control = As<TControl>(component);
            standIn->SetStoredProperties({});
            eachProperty(node, [&](const TFormProperty& p) {
                standIn->AddStoredProperty(p, currentAt_ != kNone && &p == currentLine_
                                                  ? text_.substr(currentAt_, currentEnd_ - currentAt_)
                                                  : std::string_view());
                if (control)
                    if (p.value.kind == TFormValue::Integer && p.value.integer >= -100000 && p.value.integer <= 16384) {
                        const int v = static_cast<int>(p.value.integer);
                        if (SameIdent(p.key, "Left")) control->SetLeft(v);
                        else if (SameIdent(p.key, "Top")) control->SetTop(v);
                        else if (SameIdent(p.key, "Width") && v >= 0) control->SetWidth(v);
                        else if (SameIdent(p.key, "Height") && v >= 0) control->SetHeight(v);
                        else if (SameIdent(p.key, "TabOrder"))
                            if (auto* win = As<TWinControl>(control)) win->SetTabOrder(v);
                    }
            });
        } else {
            // A skipped line is kept with the last line before it that its class wrote by itself.
            std::string after;
            eachProperty(node, [&](const TFormProperty& p) {
                if (readProperty(component, context, cls, p, after)) after = p.key;
            });
        }
        reserveFor(node.children.size());
        for (const Node& child : node.children) {
            readChild(child, component, context);
            release(const_cast<Node&>(child)); // the tree is the reader's own then
        }
    }

    void release(TCompactFormObject&) const {}
    void release(TFormObject& node) const {
        if (consume_) dropLines(node);
    }
    static void dropLines(TFormObject& node) {
        std::vector<TFormProperty>().swap(node.properties);
        std::vector<TFormObject>().swap(node.children);
        std::string().swap(node.name);
        std::string().swap(node.className);
    }

    // Every nested object becomes a component of the root (those of frames are the frames'):
    // room is made as each object's children come, at least twice as much each time.
    void reserveFor(std::size_t children) {
        const std::size_t wanted = static_cast<std::size_t>(root_->ComponentCount()) + children;
        if (wanted <= reserved_) return;
        reserved_ = std::min<std::size_t>(std::max(wanted, reserved_ * 2), std::numeric_limits<int>::max());
        root_->ReserveComponents(static_cast<int>(reserved_));
    }

    // A lenient read goes on past what this program lacks; each such thing is told once.
    void skip(int line, std::string what) {
        if (otherSkips_.size() >= kOther) throw std::bad_alloc();
        skipped_.push_back({line, static_cast<std::uint32_t>(kOther | otherSkips_.size()), nullptr});
        otherSkips_.push_back(std::move(what));
    }
    // A property line of Component that no class here has: in a compact read only its place is
    // kept, and what is told is made from it when it is told.
    void skipLine(const TComponent* component, const TFormProperty& p) {
        if (currentAt_ != kNone && &p == currentLine_) {
            skipped_.push_back({p.line, currentAt_, component});
            return;
        }
        skip(p.line, lineSkipText(component, p.key));
    }
    static std::string lineSkipText(const TComponent* component, const std::string& key) {
        return "property " + ShortForMessage(key) + " of " +
               (component->Name().empty() ? std::string(component->ClassName()) : component->Name());
    }
    std::string skipText(const Skip& s) const {
        if (s.at & kOther) return otherSkips_[s.at & ~kOther];
        return lineSkipText(s.component, ParseFormPropertyAt(text_, file_, {s.at, s.line}).key);
    }
    void keepSkipped(TComponent* component, const std::string& after, const TFormProperty& p) {
        if (!options_.KeptNames) return;
        // Lines of one component mostly follow the same line: the last key is looked at first.
        if (afters_.empty() || afters_.back() != after) afters_.push_back(after);
        const auto afterIndex = static_cast<std::uint32_t>(afters_.size() - 1);
        if (currentAt_ != kNone && &p == currentLine_) {
            skippedLines_.push_back({component, afterIndex, currentAt_, currentEnd_, kNone});
            return;
        }
        skippedLines_.push_back({component, afterIndex, 0, 0, static_cast<std::uint32_t>(ownLines_.size())});
        ownLines_.push_back(p);
    }

    // Where a stand-in is placed: in its parent when that is a control or a stand-in, which keep
    // it; else (a menu, say) in its context, at whose top level it is written, so that reading
    // the written text again makes the same kind of stand-in in the same place.
    static TComponent* standInHolder(TComponent* parent, TComponent* context) {
        return Is<TWinControl>(parent) || StandInDataOf(parent) ? parent : context;
    }

    template <class Node>
    TComponent* makeStandIn(const Node& node, TComponent* parent, TComponent* context) {
        // An object with a size in a control becomes a control, so that the form lays out around it.
        bool sized = false;
        eachProperty(node, [&](const TFormProperty& p) { sized = sized || SameIdent(p.key, "Width") || SameIdent(p.key, "Height"); });
        const bool control = sized && Is<TWinControl>(standInHolder(parent, context));
        TComponent* c = nullptr;
        guarded(node.line, [&] { return "Cannot create a stand-in for " + ShortForMessage(node.name); }, [&] {
            if (control)
                c = new TStandInControl(context);
            else
                c = new TStandInComponent(context);
        });
        StandInDataOf(c)->SetStoredClassName(node.className);
        skip(node.line, "class " + ShortForMessage(node.className) + (node.name.empty() ? std::string() : " of " + ShortForMessage(node.name)) +
                            ": read as a stand-in");
        return c;
    }

    template <class Node>
    void keepHeader(const Node& node, TComponent* c) {
        if (options_.KeptNames && (node.keyword == TFormObject::Inherited || node.childIndex))
            headers_.push_back({c, node.keyword == TFormObject::Inherited, node.childIndex});
    }

    template <class Node>
    void readChild(const Node& node, TComponent* parent, TComponent* context) {
        line_ = node.line;
        noteObject(node);
        const TClassInfo* cls = TClassRegistry::Instance().Find(node.className);
        if (cls && !cls->CanCreate() && options_.Lenient) cls = nullptr;
        TComponent* standIn = nullptr;
        if (!cls && options_.Lenient) {
            standIn = makeStandIn(node, parent, context);
            cls = &TClassRegistry::Instance().Of(standIn);
        }
        if (!cls) fail(node.line, ClassNotFoundMessage(node.className));
        if (!cls->CanCreate()) fail(node.line, "Class " + ShortForMessage(node.className) + " is not a component class");
        // An inherited object names a component that the form's ancestor made; without one here it
        // is made as any other.
        TComponent* c = standIn;
        if (standIn) created_.push_back(standIn);
        if (!standIn && node.keyword == TFormObject::Inherited && !node.name.empty())
            if (TComponent* existing = context->FindComponent(node.name)) {
                const TClassInfo* existingClass = TClassRegistry::Instance().Find(existing->ClassName());
                if (!existingClass || !existingClass->InheritsFrom(cls))
                    fail(node.line, "Inherited component " + ShortForMessage(node.name) + " is a " + existing->ClassName() + ", not a " +
                                        node.className);
                if (existing->ComponentState().Contains(csLoading))
                    fail(node.line, "Component " + ShortForMessage(node.name) + " is read twice");
                c = existing;
            }
        const bool made = c == nullptr || standIn;
        if (!c) {
            guarded(node.line, [&] { return "Cannot create " + ShortForMessage(node.name) + " of class " + ShortForMessage(node.className); },
                    [&] { c = cls->Create(context); });
            created_.push_back(c);
        }
        c->BeginLoading();
        noteLoaded(c, node.line);
        if (made) guarded(node.line, [&] { return "Invalid component name " + ShortForMessage(node.name); }, [&] { c->SetName(node.name); });
        keepHeader(node, c);
        TStandInData* parentStandIn = StandInDataOf(parent);
        if (parentStandIn) {
            // Whatever is nested in a stand-in stays there; controls in a control stand-in are its children.
            if (auto* p = As<TStandInComponent>(parent)) p->AddNested(c);
            if (auto* p = As<TStandInControl>(parent)) p->AddNested(c);
        }
        if (parentStandIn && !(Is<TControl>(c) && Is<TWinControl>(parent)) && !As<TStandInComponent>(c)) {
        } else if (const TClassInfo::SetParentFn* setParent = cls->SetParent()) {
            TComponent* holder = As<TStandInControl>(standIn) ? standInHolder(parent, context) : parent;
            guarded(node.line, [&] { return "Cannot place " + ShortForMessage(node.name) + " in " + holder->Name(); },
                    [&] { (*setParent)(c, holder); });
        } else if (parent != context) {
            fail(node.line, "A " + ShortForMessage(node.className) + " cannot be placed in " + parent->Name() + " (" +
                                parent->ClassName() + ")");
        }
        // The components of an embedded frame are the frame's own, so their names do not meet the form's.
        readBody(node, c, *cls, node.keyword == TFormObject::Inline ? c : context);
    }

    // True when the line was set directly, so that lines skipped after it can be kept with it.
    bool readProperty(TComponent* component, TComponent* context, const TClassInfo& cls, const TFormProperty& p,
                      const std::string& after) {
        return readPropertyOf(component, context, component, cls, p, after, nullptr);
    }

    // Reads a line into Object (the component itself, or an item of one of its collections, In
    // naming the collection). A lenient read keeps a skipped line of the component for its resave;
    // one of an item is only reported.
    bool readPropertyOf(TComponent* component, TComponent* context, TPersistent* object, const TClassInfo& cls,
                        const TFormProperty& p, const std::string& after, const std::string* in) {
        line_ = p.line;
        // What this program's classes do not have is skipped by a lenient read, and kept.
        auto missing = [&](const std::string& message) {
            if (!options_.Lenient) fail(p.line, message);
            if (in)
                skip(p.line, "property " + *in + "." + ShortForMessage(p.key) + " of " +
                                 (component->Name().empty() ? std::string(component->ClassName()) : component->Name()));
            else
                skipLine(component, p);
            if (!in) keepSkipped(component, after, p);
            return false;
        };
        TPersistent* target = object;
        const TClassInfo* info = &cls;
        const TPropInfo* prop = nullptr;
        std::string key; // the key in registered spelling, kept only for unbound methods
        const bool spellKey = options_.AllowUnboundMethods;
        std::size_t start = 0;
        for (;;) {
            std::size_t dot = p.key.find('.', start);
            std::string_view segment = std::string_view(p.key).substr(start, dot == std::string::npos ? dot : dot - start);
            prop = info->FindProperty(segment);
            if (!prop) return missing("Property " + ShortForMessage(p.key) + " does not exist");
            if (spellKey) key += prop->Name;
            if (dot == std::string::npos) break;
            if (spellKey) key += '.';
            if (prop->Kind != pkObject) return missing("Property " + ShortForMessage(p.key) + " does not exist");
            TPersistent* next = nullptr;
            guarded(p.line, [&] { return "Error reading " + path(component, p.key); }, [&] { next = prop->GetObject(target); });
            if (!next) return missing("Cannot read " + ShortForMessage(p.key) + ": " + ShortForMessage(p.key.substr(0, dot)) + " is nil");
            const TClassInfo* nextInfo = TClassRegistry::Instance().Find(next->ClassName());
            if (!nextInfo) fail(p.line, ClassNotFoundMessage(next->ClassName()));
            target = next;
            info = nextInfo;
            start = dot + 1;
        }
        assign(component, context, target, *prop, p, key, after);
        // A line that is read but never written (ItemHeight) is kept too, so a lenient resave has it.
        if (!in && options_.Lenient && prop->ReadOnlyInFiles && p.key.find('.') == std::string::npos) {
            keepSkipped(component, after, p);
            return false;
        }
        // References and events are resolved later, and may be skipped then.
        return prop->Kind != pkComponent && prop->Kind != pkMethod && !prop->ReadOnlyInFiles;
    }

    std::string path(TComponent* component, const std::string& key) const {
        return component->Name().empty() ? ShortForMessage(key)
                                          : ShortForMessage(component->Name()) + "." + ShortForMessage(key);
    }

    [[noreturn]] void wrongValue(TComponent* component, const TPropInfo& prop, const TFormProperty& p,
                                 const std::string& detail = {}) const {
        fail(p.line, "Invalid property value " + valueText(p.value) + " for " + path(component, p.key) + ": " +
                         (detail.empty() ? "expected " + kindName(prop.Kind) : detail));
    }

    void assign(TComponent* component, TComponent* context, TPersistent* target, const TPropInfo& prop,
                const TFormProperty& p, std::string& key, const std::string& after) {
        const TFormValue& v = p.value;
        const auto where = [&] { return "Error reading " + path(component, p.key); };
        auto setOrdinal = [&](std::int64_t value) {
            guarded(p.line, where, [&] { prop.SetOrdinal(target, value); });
        };
        switch (prop.Kind) {
        case pkInteger: {
            std::int64_t value = 0;
            if (v.kind == TFormValue::Integer) {
                value = v.integer;
                // $80000000..$FFFFFFFF are 32-bit patterns for properties of 32-bit range.
                if (v.hexadecimal && prop.Max <= std::numeric_limits<std::int32_t>::max() && value > prop.Max &&
                    value <= std::numeric_limits<std::uint32_t>::max())
                    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
            } else if (v.kind == TFormValue::Ident && prop.Idents && prop.Idents->FromIdent) {
                auto known = prop.Idents->FromIdent(v.text);
                if (!known) wrongValue(component, prop, p, "unknown identifier " + ShortForMessage(v.text));
                value = *known;
            } else {
                wrongValue(component, prop, p);
            }
            if (value < prop.Min || value > prop.Max)
                wrongValue(component, prop, p,
                           Format("the value must lie between %d and %d", {static_cast<long long>(prop.Min),
                                                                          static_cast<long long>(prop.Max)}));
            setOrdinal(value);
            return;
        }
        case pkBoolean:
            if (v.kind != TFormValue::Ident || !(SameIdent(v.text, "True") || SameIdent(v.text, "False")))
                wrongValue(component, prop, p);
            setOrdinal(SameIdent(v.text, "True") ? 1 : 0);
            return;
        case pkEnumeration: {
            if (v.kind != TFormValue::Ident) wrongValue(component, prop, p);
            auto ordinal = prop.Enum->Find(v.text);
            if (!ordinal) wrongValue(component, prop, p, ShortForMessage(v.text) + " is not a " + prop.Enum->TypeName + " value");
            setOrdinal(*ordinal);
            return;
        }
        case pkSet: {
            if (v.kind != TFormValue::Set) wrongValue(component, prop, p);
            std::int64_t bits = 0;
            for (const std::string& name : v.set) {
                auto ordinal = prop.Enum->Find(name);
                if (!ordinal || *ordinal >= 63) wrongValue(component, prop, p, ShortForMessage(name) + " is not a " + prop.Enum->TypeName + " value");
                bits |= std::int64_t{1} << *ordinal;
            }
            setOrdinal(bits);
            return;
        }
        case pkColor: {
            std::int64_t value = 0;
            if (v.kind == TFormValue::Integer) {
                if (v.integer < std::numeric_limits<std::int32_t>::min() || v.integer > std::numeric_limits<std::uint32_t>::max())
                    wrongValue(component, prop, p, "a colour is a 32-bit value");
                value = static_cast<std::uint32_t>(v.integer);
            } else if (v.kind == TFormValue::Ident) {
                auto color = IdentToColor(v.text);
                if (!color) wrongValue(component, prop, p, ShortForMessage(v.text) + " is not a colour name");
                value = *color;
            } else {
                wrongValue(component, prop, p);
            }
            setOrdinal(value);
            return;
        }
        case pkString:
            if (v.kind != TFormValue::String) wrongValue(component, prop, p);
            // Text is shaped and laid out whole when it is shown, at some hundred bytes a
            // character: a caption, hint or text is bounded.
            if (v.text.size() > kMaxTextBytes)
                wrongValue(component, prop, p,
                           Format("a text of %d bytes, more than the %d that one may have",
                                  {static_cast<unsigned long long>(v.text.size()), static_cast<unsigned long long>(kMaxTextBytes)}));
            guarded(p.line, where, [&] { prop.SetString(target, v.text); });
            return;
        case pkObject:
            wrongValue(component, prop, p, ShortForMessage(p.key) + " is an object; store its properties as " + ShortForMessage(p.key) + ".Name = value");
        case pkComponent:
        case pkMethod:
            if (v.kind != TFormValue::Ident) wrongValue(component, prop, p);
            if (SameIdent(v.text, "nil")) {
                guarded(p.line, where, [&] {
                    if (prop.Kind == pkComponent)
                        prop.SetComponent(target, nullptr);
                    else
                        prop.SetMethod(target, {});
                });
                return;
            }
            // Frame1.PopupMenu1 names a component of an embedded frame; methods are never dotted.
            if (v.text.find('.') != std::string::npos &&
                (prop.Kind == pkMethod || v.text.find('.') != v.text.rfind('.')))
                wrongValue(component, prop, p, "references to other forms are not supported");
            fixups_.push_back({component, context, target, &prop, v.text, std::move(key), path(component, p.key), p.line,
                               &p, after, std::nullopt});
            if (consume_ && options_.Lenient && options_.KeptNames) fixups_.back().rawCopy = p;
            return;
        case pkIntegerList: {
            if (v.kind != TFormValue::List) wrongValue(component, prop, p);
            std::vector<std::int64_t> values;
            for (const TFormValue& item : v.list) {
                if (item.kind != TFormValue::Integer || item.integer < prop.Min || item.integer > prop.Max)
                    wrongValue(component, prop, p, "expected integers between " + IntToStr(prop.Min) + " and " + IntToStr(prop.Max));
                values.push_back(item.integer);
            }
            guarded(p.line, where, [&] { prop.SetIntegers(target, values); });
            return;
        }
        case pkStringList: {
            if (v.kind != TFormValue::List) wrongValue(component, prop, p);
            std::vector<std::string> values;
            values.reserve(v.list.size());
            for (const TFormValue& item : v.list) {
                if (item.kind != TFormValue::String) wrongValue(component, prop, p, "expected strings");
                values.push_back(item.text);
            }
            guarded(p.line, where, [&] { prop.SetStrings(target, values); });
            return;
        }
        case pkBinary:
            if (v.kind != TFormValue::Binary) wrongValue(component, prop, p);
            guarded(p.line, where, [&] { prop.SetBytes(target, v.bytes); });
            return;
        case pkCollection: {
            if (v.kind != TFormValue::Collection) wrongValue(component, prop, p, "expected a collection < item ... end >");
            auto* collection = As<TCollection>(prop.GetObject(target));
            if (!collection) fail(p.line, "Cannot read " + path(component, p.key) + ": it holds no collection");
            guarded(p.line, where, [&] { collection->Clear(); });
            for (const TFormCollectionItem& stored : v.items) {
                TCollectionItem* item = nullptr;
                guarded(stored.line, where, [&] { item = collection->Add(); });
                const TClassInfo* itemClass = TClassRegistry::Instance().Find(item->ClassName());
                if (!itemClass) fail(stored.line, ClassNotFoundMessage(item->ClassName()));
                const std::string in = ShortForMessage(p.key) + "[" + IntToStr(item->Index()) + "]";
                for (const TFormProperty& line : stored.properties)
                    readPropertyOf(component, context, item, *itemClass, line, after, &in);
            }
            return;
        }
        }
    }

    void noteLoaded(TComponent* c, int line) {
        if (Is<TControl>(c)) controls_.push_back(loaded_.size());
        loaded_.push_back(c);
        lines_.push_back(line);
    }

    // Controls and forms get windows of their size when they are shown: the sizes a file gives
    // them, and those they have once laid out, are bounded together, each side as far as a
    // window can reach. A control that goes over is named by the line it was read from.
    void checkWindowPixels() const {
        std::int64_t used = 0;
        for (const std::size_t i : controls_) {
            const auto* control = static_cast<const TControl*>(loaded_[i]);
            const std::int64_t w = std::clamp(control->Width(), 0, kMaxWindowSide);
            const std::int64_t h = std::clamp(control->Height(), 0, kMaxWindowSide);
            used += w * h;
            if (used > options_.MaxWindowPixels)
                fail(lines_[i], Format("windows in this file need more than %d pixels",
                                       {static_cast<long long>(options_.MaxWindowPixels)}));
        }
    }

    // A name is looked up among the components of the frame it was written in, then the form's.
    TComponent* findReference(const Fixup& f) const {
        const std::string& name = f.value;
        if (const std::size_t dot = name.find('.'); dot != std::string::npos) {
            TComponent* frame = root_->FindComponent(name.substr(0, dot));
            return frame ? frame->FindComponent(name.substr(dot + 1)) : nullptr;
        }
        if (SameIdent(root_->Name(), name)) return root_;
        if (f.context != root_) {
            if (SameIdent(f.context->Name(), name)) return f.context;
            if (TComponent* c = f.context->FindComponent(name)) return c;
        }
        return root_->FindComponent(name);
    }

    void resolveFixups() {
        for (const Fixup& f : fixups_) {
            if (f.property->Kind == pkComponent) {
                TComponent* c = findReference(f);
                if (!c) fail(f.line, "Unresolved reference to " + ShortForMessage(f.value) + " in " + f.path);
                // A reference to a stand-in reads as none; the line is kept.
                if (options_.Lenient && StandInDataOf(c) && f.property->AcceptsComponent && !f.property->AcceptsComponent(c)) {
                    skip(f.line, "reference to " + ShortForMessage(f.value) + " in " + f.path + ", which is a stand-in");
                    // The line is looked at only when it is kept: in a tree that was used up only its copy stays.
                    if (options_.KeptNames) keepSkipped(f.component, f.after, f.rawLine());
                    continue;
                }
                if (f.property->AcceptsComponent && !f.property->AcceptsComponent(c))
                    fail(f.line, "Invalid property value " + ShortForMessage(f.value) + " for " + f.path + ": " + ShortForMessage(f.value) + " is a " +
                                     c->ClassName() + ", not a " + f.property->ComponentClass);
                guarded(f.line, [&] { return "Error reading " + f.path; }, [&] { f.property->SetComponent(f.target, c); });
            } else {
                // The components of a frame bind to the frame's methods.
                const TClassInfo* methodClass = f.context == root_ ? rootClass_ : TClassRegistry::Instance().Find(f.context->ClassName());
                const TMethodInfo* m = methodClass ? methodClass->FindMethod(f.value) : nullptr;
                if (!m && options_.AllowUnboundMethods) {
                    guarded(f.line, [&] { return "Error reading " + f.path; }, [&] { f.property->SetMethod(f.target, {}); });
                    unbound_.push_back({std::string(file_), f.line, f.component->Name(), f.key, f.value});
                    unboundComponents_.push_back(f.component);
                    continue;
                }
                if (!m) fail(f.line, "Method " + ShortForMessage(f.value) + " referenced by " + f.path + " does not exist");
                if (m->Type != f.property->MethodType)
                    fail(f.line, "Method " + ShortForMessage(f.value) + " referenced by " + f.path + " has an incompatible parameter list");
                guarded(f.line, [&] { return "Error reading " + f.path; }, [&] { f.property->SetMethod(f.target, m->Bind(f.context)); });
            }
        }
    }

    // Runs when reading failed, often for want of memory, so it allocates nothing.
    void cleanUp() noexcept {
        // Names kept for a component that is going must not stay behind.
        if (keptFilled_)
            for (TComponent* c : created_) options_.KeptNames->Forget(c);
        // The root's components in their order, the latest first, so that items go before the
        // menus that hold them; those the read created are destroyed. A component that an
        // earlier one's destruction took with it is no longer among the root's.
        std::sort(created_.begin(), created_.end());
        for (int i = root_->ComponentCount() - 1; i >= 0; --i) {
            TComponent* c = root_->Components(i);
            if (!std::binary_search(created_.begin(), created_.end(), c)) continue;
            const int before = root_->ComponentCount();
            delete c;
            // One that took others with it: look again from the end.
            if (root_->ComponentCount() != before - 1) i = root_->ComponentCount();
        }
        created_.clear();
        if (loading_ && root_->ComponentState().Contains(csLoading)) {
            try {
                root_->Loaded();
            } catch (...) {
                // The read already failed; that error is the one reported.
            }
        }
    }

    TComponent* root_;
    std::string_view file_;
    std::string_view text_; // of the compact tree
    int line_ = 1; // of the object or line being read
    const TClassInfo* rootClass_ = nullptr;
    std::vector<TComponent*> created_;
    std::vector<TComponent*> loaded_;
    std::vector<int> lines_; // where each of loaded_ begins in the text
    std::vector<std::size_t> controls_; // the indexes of the controls among loaded_
    std::size_t reserved_ = 0;          // room made among the root's components
    std::vector<Fixup> fixups_;
    struct Header {
        TComponent* component;
        bool inherited;
        std::optional<std::int64_t> childIndex;
    };
    std::vector<Header> headers_;
    const TReadOptions& options_;
    bool consume_ = false;
    std::vector<TUnboundMethod> unbound_;
    std::vector<const TComponent*> unboundComponents_;
    bool keptFilled_ = false;
    bool loading_ = true;
};

struct ResourceList {
    std::deque<TFormResource> items;
    std::deque<std::string> classes;
};
ResourceList& resources() {
    static ResourceList list;
    return list;
}

} // namespace

void ReadComponent(TComponent* Root, std::string_view Text, std::string_view FileName) {
    ReadComponent(Root, Text, FileName, TReadOptions{});
}

void ReadComponent(TComponent* Root, std::string_view Text, std::string_view FileName, const TReadOptions& Options) {
    if (!Root) throw EReadError(std::string(FileName) + ":1: No component to read into");
    const TCompactFormObject tree = ParseCompactFormText(Text, FileName);
    std::optional<Reader> reader;
    try {
        reader.emplace(Root, FileName, Options, Text);
    } catch (const std::bad_alloc&) {
        throw EReadError(Format("%s:%d: Out of memory", {std::string(FileName), tree.line}));
    }
    reader->read(tree);
}

TComponent* ReadComponentFromText(std::string_view Text, std::string_view FileName, TComponent* Owner) {
    return ReadComponentFromText(Text, FileName, Owner, TReadOptions{});
}

namespace {

// Reader makes the reader of the root component.
template <class Node, class MakeReader>
TComponent* readFromTree(const Node& tree, std::string_view FileName, TComponent* Owner, const TReadOptions& Options,
                         MakeReader&& makeReader) {
    const TClassInfo* cls = TClassRegistry::Instance().Find(tree.className);
    if (!cls && Options.UnregisteredRootAsForm) cls = TClassRegistry::Instance().Find(TForm::StaticClassName());
    auto failAt = [&](const std::string& message) {
        throw EReadError(Format("%s:%d: %s", {std::string(FileName), tree.line, message}));
    };
    if (!cls) failAt(ClassNotFoundMessage(tree.className));
    if (!cls->CanCreate()) failAt("Class " + ShortForMessage(tree.className) + " is not a component class");
    std::unique_ptr<TComponent> root;
    try {
        root.reset(cls->Create(Owner));
    } catch (const Exception& e) {
        failAt("Cannot create " + ShortForMessage(tree.name) + " of class " + ShortForMessage(tree.className) + ": " + e.Message());
    } catch (const std::bad_alloc&) {
        failAt("Cannot create " + ShortForMessage(tree.name) + " of class " + ShortForMessage(tree.className) + ": Out of memory");
    }
    // Making the reader allocates (its lists of what it skipped) before it can tell a line.
    std::optional<Reader> reader;
    try {
        reader.emplace(makeReader(root.get()));
    } catch (const std::bad_alloc&) {
        failAt("Out of memory");
    }
    reader->read(tree);
    return root.release();
}

} // namespace

TComponent* ReadComponentFromText(std::string_view Text, std::string_view FileName, TComponent* Owner,
                                  const TReadOptions& Options) {
    const TCompactFormObject tree = ParseCompactFormText(Text, FileName);
    return readFromTree(tree, FileName, Owner, Options,
                        [&](TComponent* root) { return Reader(root, FileName, Options, Text); });
}

TComponent* ReadComponentFromTree(const TFormObject& Tree, std::string_view FileName, TComponent* Owner,
                                  const TReadOptions& Options) {
    return readFromTree(Tree, FileName, Owner, Options, [&](TComponent* root) { return Reader(root, FileName, Options, false); });
}

TComponent* ReadComponentFromTree(TFormObject&& Tree, std::string_view FileName, TComponent* Owner,
                                  const TReadOptions& Options) {
    return readFromTree(Tree, FileName, Owner, Options, [&](TComponent* root) { return Reader(root, FileName, Options, true); });
}

std::string ReadFileText(const std::string& Path) { return ReadRegularFile(Path, static_cast<std::int64_t>(kMaxFileBytes)); }

TComponent* ReadComponentFromFile(const std::string& Path, TComponent* Owner) {
    return ReadComponentFromText(ReadFileText(Path), Path, Owner);
}

TComponent* ReadComponentFromFile(const std::string& Path, TComponent* Owner, const TReadOptions& Options) {
    return ReadComponentFromText(ReadFileText(Path), Path, Owner, Options);
}

void ReadComponentFile(TComponent* Root, const std::string& Path) { ReadComponent(Root, ReadFileText(Path), Path); }

bool RegisterFormResource(const char* Name, const char* Text, std::size_t Size) {
    ResourceList& list = resources();
    std::string_view text(Text, Size);
    list.items.push_back({Name ? Name : "", text});
    list.classes.push_back(PeekRootClass(text).value_or(""));
    return true;
}

const TFormResource* FindFormResource(std::string_view ClassName) {
    ResourceList& list = resources();
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (!list.classes[i].empty() && SameIdent(list.classes[i], ClassName)) return &list.items[i];
    return nullptr;
}

bool ReadFormResource(TComponent* Root) {
    if (!Root) return false;
    const TFormResource* resource = FindFormResource(Root->ClassName());
    if (!resource) return false;
    ReadComponent(Root, resource->Text, resource->Name);
    return true;
}

} // namespace vb
