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

std::string kindName(TPropKind Kind) {
    switch (Kind) {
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

std::string valueText(const TFormValue& V) {
    if (V.kind == TFormValue::Binary) return Format("{%d bytes}", {static_cast<unsigned long long>(V.bytes.size())});
    if (V.kind == TFormValue::String && V.text.size() > 60) return "'" + ShortForMessage(V.text) + "'";
    return ShortForMessage(FormatFormValue(V));
}

class Reader {
public:
    // A reader that consumes the tree frees each object's lines and nested objects once it has
    // read them, while they are still in the caches, and keeps copies of what it needs later.
    Reader(TComponent* Root, std::string_view FileName, const TReadOptions& Options, bool Consume)
        : root_(Root), file_(FileName), options_(Options), consume_(Consume) {}
    // A reader of the compact tree of Text: each line is parsed as it is read, and goes after.
    Reader(TComponent* Root, std::string_view FileName, const TReadOptions& Options, std::string_view Text)
        : root_(Root), file_(FileName), text_(Text), options_(Options), consume_(true) {}

    // Reads the tree; on failure destroys every component it created and rethrows.
    template <class Node>
    void read(const Node& ANode) {
        TPixelBudget pictures(options_.MaxPicturePixels);
        TPixelBudgetScope scope(pictures);
        try {
            readAll(ANode);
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

    [[noreturn]] void fail(int Line, const std::string& Message) const {
        throw EReadError(Format("%s:%d: %s", {std::string(file_), Line, Message}));
    }

    // Runs a step that calls into component code, turning its errors into read errors. What
    // makes the text that names the step, only when it fails.
    template <class What, class F>
    void guarded(int Line, const What& Describe, F&& Step) {
        try {
            Step();
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            fail(Line, Describe() + ": " + e.Message());
        } catch (const std::bad_alloc&) {
            fail(Line, Describe() + ": Out of memory");
        } catch (const std::exception& e) {
            fail(Line, Describe() + ": " + e.what());
        }
    }

    // What the reader asks of the two trees.
    void noteObject(const TFormObject& Node) const {
        if (options_.OnObject) options_.OnObject(Node);
    }
    void noteObject(const TCompactFormObject& Node) const {
        if (options_.OnObject) options_.OnObject(Node.Header());
    }
    template <class F>
    void eachProperty(const TFormObject& Node, F&& Visit) const {
        for (const TFormProperty& p : Node.properties) Visit(p);
    }
    template <class F>
    void eachProperty(const TCompactFormObject& Node, F&& Visit) {
        for (const TCompactProperty& at : Node.properties) {
            std::size_t end = 0;
            const TFormProperty p = ParseFormPropertyAt(text_, file_, at, &end);
            currentAt_ = at.offset;
            currentEnd_ = static_cast<std::uint32_t>(end);
            currentLine_ = &p;
            Visit(p);
            currentAt_ = kNone;
            currentLine_ = nullptr;
        }
    }

    template <class Node>
    void readAll(const Node& ANode) {
        line_ = ANode.line;
        const TClassInfo* rootClass = TClassRegistry::Instance().Find(root_->ClassName());
        if (!rootClass) fail(ANode.line, ClassNotFoundMessage(root_->ClassName()));
        bool unregisteredRoot = false;
        if (!TClassRegistry::Instance().Find(ANode.className)) {
            // A form class of a program that is not this one: read as a plain form.
            if (!options_.UnregisteredRootAsForm || !rootClass->InheritsFrom(TForm::StaticClassName()))
                fail(ANode.line, ClassNotFoundMessage(ANode.className));
            unregisteredRoot = true;
        } else if (!rootClass->InheritsFrom(ANode.className)) {
            fail(ANode.line, "The form file describes a " + ShortForMessage(ANode.className) + ", not a " + rootClass->Name());
        }
        rootClass_ = rootClass;
        noteObject(ANode);
        if (!root_->ComponentState().Contains(csLoading)) root_->BeginLoading();
        noteLoaded(root_, ANode.line);
        guarded(ANode.line, [&] { return "Invalid component name " + ShortForMessage(ANode.name); }, [&] { root_->SetName(ANode.name); });
        keepHeader(ANode, root_);
        readBody(ANode, root_, *rootClass, root_);
        checkWindowPixels();
        line_ = ANode.line;
        resolveFixups();
        loading_ = false;
        for (TComponent* c : loaded_) {
            const std::string name = c->Name(); // as it was before Loaded ran
            guarded(ANode.line, [&] { return "Error loading " + name; }, [&] { c->Loaded(); });
        }
        // Laid out (aligned, anchored, scaled to the screen, sized to fit), the controls may cover
        // far more than the file gave them: bounded again before any of their windows is made.
        checkWindowPixels();
        if (options_.OnUnboundMethod)
            for (const TUnboundMethod& m : unbound_) options_.OnUnboundMethod(m);
        if (options_.OnSkipped) {
            // In line order: those skipped when references were resolved come last.
            const auto byLine = [](const Skip& A, const Skip& B) { return A.line < B.line; };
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
                kept->KeepRootClass(root_, ANode.className);
            else if (kept->RootClass(root_))
                kept->KeepRootClass(nullptr, {}); // the root's class is its own again
        }
    }

    // Context owns the components nested in Node: the root, or the frame that Node is part of.
    template <class Node>
    void readBody(const Node& ANode, TComponent* Component, const TClassInfo& Cls, TComponent* Context) {
        if (TStandInData* standIn = StandInDataOf(Component)) {
            // A stand-in keeps its lines as they are; a control takes its place and size from them.
            auto* control = As<TControl>(Component);
            standIn->SetStoredProperties({});
            eachProperty(ANode, [&](const TFormProperty& P) {
                standIn->AddStoredProperty(P, currentAt_ != kNone && &P == currentLine_
                                                  ? text_.substr(currentAt_, currentEnd_ - currentAt_)
                                                  : std::string_view());
                if (control)
                    if (P.value.kind == TFormValue::Integer && P.value.integer >= -100000 && P.value.integer <= 16384) {
                        const int v = static_cast<int>(P.value.integer);
                        if (SameIdent(P.key, "Left")) control->SetLeft(v);
                        else if (SameIdent(P.key, "Top")) control->SetTop(v);
                        else if (SameIdent(P.key, "Width") && v >= 0) control->SetWidth(v);
                        else if (SameIdent(P.key, "Height") && v >= 0) control->SetHeight(v);
                        else if (SameIdent(P.key, "TabOrder"))
                            if (auto* win = As<TWinControl>(control)) win->SetTabOrder(v);
                    }
            });
        } else {
            // A skipped line is kept with the last line before it that its class wrote by itself.
            std::string after;
            eachProperty(ANode, [&](const TFormProperty& P) {
                if (readProperty(Component, Context, Cls, P, after)) after = P.key;
            });
        }
        reserveFor(ANode.children.size());
        for (const Node& child : ANode.children) {
            readChild(child, Component, Context);
            release(const_cast<Node&>(child)); // the tree is the reader's own then
        }
    }

    void release(TCompactFormObject&) const {}
    void release(TFormObject& Node) const {
        if (consume_) dropLines(Node);
    }
    static void dropLines(TFormObject& Node) {
        std::vector<TFormProperty>().swap(Node.properties);
        std::vector<TFormObject>().swap(Node.children);
        std::string().swap(Node.name);
        std::string().swap(Node.className);
    }

    // Every nested object becomes a component of the root (those of frames are the frames'):
    // room is made as each object's children come, at least twice as much each time.
    void reserveFor(std::size_t Children) {
        const std::size_t wanted = static_cast<std::size_t>(root_->ComponentCount()) + Children;
        if (wanted <= reserved_) return;
        reserved_ = std::min<std::size_t>(std::max(wanted, reserved_ * 2), std::numeric_limits<int>::max());
        root_->ReserveComponents(static_cast<int>(reserved_));
    }

    // A lenient read goes on past what this program lacks; each such thing is told once.
    void skip(int Line, std::string What) {
        if (otherSkips_.size() >= kOther) throw std::bad_alloc();
        skipped_.push_back({Line, static_cast<std::uint32_t>(kOther | otherSkips_.size()), nullptr});
        otherSkips_.push_back(std::move(What));
    }
    // A property line of Component that no class here has: in a compact read only its place is
    // kept, and what is told is made from it when it is told.
    void skipLine(const TComponent* Component, const TFormProperty& P) {
        if (currentAt_ != kNone && &P == currentLine_) {
            skipped_.push_back({P.line, currentAt_, Component});
            return;
        }
        skip(P.line, lineSkipText(Component, P.key));
    }
    static std::string lineSkipText(const TComponent* Component, const std::string& Key) {
        return "property " + ShortForMessage(Key) + " of " +
               (Component->Name().empty() ? std::string(Component->ClassName()) : Component->Name());
    }
    std::string skipText(const Skip& S) const {
        if (S.at & kOther) return otherSkips_[S.at & ~kOther];
        return lineSkipText(S.component, ParseFormPropertyAt(text_, file_, {S.at, S.line}).key);
    }
    void keepSkipped(TComponent* Component, const std::string& After, const TFormProperty& P) {
        if (!options_.KeptNames) return;
        // Lines of one component mostly follow the same line: the last key is looked at first.
        if (afters_.empty() || afters_.back() != After) afters_.push_back(After);
        const auto afterIndex = static_cast<std::uint32_t>(afters_.size() - 1);
        if (currentAt_ != kNone && &P == currentLine_) {
            skippedLines_.push_back({Component, afterIndex, currentAt_, currentEnd_, kNone});
            return;
        }
        skippedLines_.push_back({Component, afterIndex, 0, 0, static_cast<std::uint32_t>(ownLines_.size())});
        ownLines_.push_back(P);
    }

    // Where a stand-in is placed: in its parent when that is a control or a stand-in, which keep
    // it; else (a menu, say) in its context, at whose top level it is written, so that reading
    // the written text again makes the same kind of stand-in in the same place.
    static TComponent* standInHolder(TComponent* Parent, TComponent* Context) {
        return Is<TWinControl>(Parent) || StandInDataOf(Parent) ? Parent : Context;
    }

    template <class Node>
    TComponent* makeStandIn(const Node& ANode, TComponent* Parent, TComponent* Context) {
        // An object with a size in a control becomes a control, so that the form lays out around it.
        bool sized = false;
        eachProperty(ANode, [&](const TFormProperty& P) { sized = sized || SameIdent(P.key, "Width") || SameIdent(P.key, "Height"); });
        const bool control = sized && Is<TWinControl>(standInHolder(Parent, Context));
        TComponent* c = nullptr;
        guarded(ANode.line, [&] { return "Cannot create a stand-in for " + ShortForMessage(ANode.name); }, [&] {
            if (control)
                c = new TStandInControl(Context);
            else
                c = new TStandInComponent(Context);
        });
        StandInDataOf(c)->SetStoredClassName(ANode.className);
        skip(ANode.line, "class " + ShortForMessage(ANode.className) + (ANode.name.empty() ? std::string() : " of " + ShortForMessage(ANode.name)) +
                            ": read as a stand-in");
        return c;
    }

    template <class Node>
    void keepHeader(const Node& ANode, TComponent* C) {
        if (options_.KeptNames && (ANode.keyword == TFormObject::Inherited || ANode.childIndex))
            headers_.push_back({C, ANode.keyword == TFormObject::Inherited, ANode.childIndex});
    }

    template <class Node>
    void readChild(const Node& ANode, TComponent* Parent, TComponent* Context) {
        line_ = ANode.line;
        noteObject(ANode);
        const TClassInfo* cls = TClassRegistry::Instance().Find(ANode.className);
        if (cls && !cls->CanCreate() && options_.Lenient) cls = nullptr;
        TComponent* standIn = nullptr;
        if (!cls && options_.Lenient) {
            standIn = makeStandIn(ANode, Parent, Context);
            cls = &TClassRegistry::Instance().Of(standIn);
        }
        if (!cls) fail(ANode.line, ClassNotFoundMessage(ANode.className));
        if (!cls->CanCreate()) fail(ANode.line, "Class " + ShortForMessage(ANode.className) + " is not a component class");
        // An inherited object names a component that the form's ancestor made; without one here it
        // is made as any other.
        TComponent* c = standIn;
        if (standIn) created_.push_back(standIn);
        if (!standIn && ANode.keyword == TFormObject::Inherited && !ANode.name.empty())
            if (TComponent* existing = Context->FindComponent(ANode.name)) {
                const TClassInfo* existingClass = TClassRegistry::Instance().Find(existing->ClassName());
                if (!existingClass || !existingClass->InheritsFrom(cls))
                    fail(ANode.line, "Inherited component " + ShortForMessage(ANode.name) + " is a " + existing->ClassName() + ", not a " +
                                        ANode.className);
                if (existing->ComponentState().Contains(csLoading))
                    fail(ANode.line, "Component " + ShortForMessage(ANode.name) + " is read twice");
                c = existing;
            }
        const bool made = c == nullptr || standIn;
        if (!c) {
            guarded(ANode.line, [&] { return "Cannot create " + ShortForMessage(ANode.name) + " of class " + ShortForMessage(ANode.className); },
                    [&] { c = cls->Create(Context); });
            created_.push_back(c);
        }
        c->BeginLoading();
        noteLoaded(c, ANode.line);
        if (made) guarded(ANode.line, [&] { return "Invalid component name " + ShortForMessage(ANode.name); }, [&] { c->SetName(ANode.name); });
        keepHeader(ANode, c);
        TStandInData* parentStandIn = StandInDataOf(Parent);
        if (parentStandIn) {
            // Whatever is nested in a stand-in stays there; controls in a control stand-in are its children.
            if (auto* p = As<TStandInComponent>(Parent)) p->AddNested(c);
            if (auto* p = As<TStandInControl>(Parent)) p->AddNested(c);
        }
        if (parentStandIn && !(Is<TControl>(c) && Is<TWinControl>(Parent)) && !As<TStandInComponent>(c)) {
        } else if (const TClassInfo::SetParentFn* setParent = cls->SetParent()) {
            TComponent* holder = As<TStandInControl>(standIn) ? standInHolder(Parent, Context) : Parent;
            guarded(ANode.line, [&] { return "Cannot place " + ShortForMessage(ANode.name) + " in " + holder->Name(); },
                    [&] { (*setParent)(c, holder); });
        } else if (Parent != Context) {
            fail(ANode.line, "A " + ShortForMessage(ANode.className) + " cannot be placed in " + Parent->Name() + " (" +
                                Parent->ClassName() + ")");
        }
        // The components of an embedded frame are the frame's own, so their names do not meet the form's.
        readBody(ANode, c, *cls, ANode.keyword == TFormObject::Inline ? c : Context);
    }

    // True when the line was set directly, so that lines skipped after it can be kept with it.
    bool readProperty(TComponent* Component, TComponent* Context, const TClassInfo& Cls, const TFormProperty& P,
                      const std::string& After) {
        return readPropertyOf(Component, Context, Component, Cls, P, After, nullptr);
    }

    // Reads a line into Object (the component itself, or an item of one of its collections, In
    // naming the collection). A lenient read keeps a skipped line of the component for its resave;
    // one of an item is only reported.
    bool readPropertyOf(TComponent* Component, TComponent* Context, TPersistent* Object, const TClassInfo& Cls,
                        const TFormProperty& P, const std::string& After, const std::string* In) {
        line_ = P.line;
        // What this program's classes do not have is skipped by a lenient read, and kept.
        auto missing = [&](const std::string& Message) {
            if (!options_.Lenient) fail(P.line, Message);
            if (In)
                skip(P.line, "property " + *In + "." + ShortForMessage(P.key) + " of " +
                                 (Component->Name().empty() ? std::string(Component->ClassName()) : Component->Name()));
            else
                skipLine(Component, P);
            if (!In) keepSkipped(Component, After, P);
            return false;
        };
        TPersistent* target = Object;
        const TClassInfo* info = &Cls;
        const TPropInfo* prop = nullptr;
        std::string key; // the key in registered spelling, kept only for unbound methods
        const bool spellKey = options_.AllowUnboundMethods;
        std::size_t start = 0;
        for (;;) {
            std::size_t dot = P.key.find('.', start);
            std::string_view segment = std::string_view(P.key).substr(start, dot == std::string::npos ? dot : dot - start);
            prop = info->FindProperty(segment);
            if (!prop) return missing("Property " + ShortForMessage(P.key) + " does not exist");
            if (spellKey) key += prop->Name;
            if (dot == std::string::npos) break;
            if (spellKey) key += '.';
            if (prop->Kind != pkObject) return missing("Property " + ShortForMessage(P.key) + " does not exist");
            TPersistent* next = nullptr;
            guarded(P.line, [&] { return "Error reading " + path(Component, P.key); }, [&] { next = prop->GetObject(target); });
            if (!next) return missing("Cannot read " + ShortForMessage(P.key) + ": " + ShortForMessage(P.key.substr(0, dot)) + " is nil");
            const TClassInfo* nextInfo = TClassRegistry::Instance().Find(next->ClassName());
            if (!nextInfo) fail(P.line, ClassNotFoundMessage(next->ClassName()));
            target = next;
            info = nextInfo;
            start = dot + 1;
        }
        assign(Component, Context, target, *prop, P, key, After);
        // A line that is read but never written (ItemHeight) is kept too, so a lenient resave has it.
        if (!In && options_.Lenient && prop->ReadOnlyInFiles && P.key.find('.') == std::string::npos) {
            keepSkipped(Component, After, P);
            return false;
        }
        // References and events are resolved later, and may be skipped then.
        return prop->Kind != pkComponent && prop->Kind != pkMethod && !prop->ReadOnlyInFiles;
    }

    std::string path(TComponent* Component, const std::string& Key) const {
        return Component->Name().empty() ? ShortForMessage(Key)
                                          : ShortForMessage(Component->Name()) + "." + ShortForMessage(Key);
    }

    [[noreturn]] void wrongValue(TComponent* Component, const TPropInfo& Prop, const TFormProperty& P,
                                 const std::string& Detail = {}) const {
        fail(P.line, "Invalid property value " + valueText(P.value) + " for " + path(Component, P.key) + ": " +
                         (Detail.empty() ? "expected " + kindName(Prop.Kind) : Detail));
    }

    void assign(TComponent* Component, TComponent* Context, TPersistent* Target, const TPropInfo& Prop,
                const TFormProperty& P, std::string& Key, const std::string& After) {
        const TFormValue& v = P.value;
        const auto where = [&] { return "Error reading " + path(Component, P.key); };
        auto setOrdinal = [&](std::int64_t Value) {
            guarded(P.line, where, [&] { Prop.SetOrdinal(Target, Value); });
        };
        switch (Prop.Kind) {
        case pkInteger: {
            std::int64_t value = 0;
            if (v.kind == TFormValue::Integer) {
                value = v.integer;
                // $80000000..$FFFFFFFF are 32-bit patterns for properties of 32-bit range.
                if (v.hexadecimal && Prop.Max <= std::numeric_limits<std::int32_t>::max() && value > Prop.Max &&
                    value <= std::numeric_limits<std::uint32_t>::max())
                    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
            } else if (v.kind == TFormValue::Ident && Prop.Idents && Prop.Idents->FromIdent) {
                auto known = Prop.Idents->FromIdent(v.text);
                if (!known) wrongValue(Component, Prop, P, "unknown identifier " + ShortForMessage(v.text));
                value = *known;
            } else {
                wrongValue(Component, Prop, P);
            }
            if (value < Prop.Min || value > Prop.Max)
                wrongValue(Component, Prop, P,
                           Format("the value must lie between %d and %d", {static_cast<long long>(Prop.Min),
                                                                          static_cast<long long>(Prop.Max)}));
            setOrdinal(value);
            return;
        }
        case pkBoolean:
            if (v.kind != TFormValue::Ident || !(SameIdent(v.text, "True") || SameIdent(v.text, "False")))
                wrongValue(Component, Prop, P);
            setOrdinal(SameIdent(v.text, "True") ? 1 : 0);
            return;
        case pkEnumeration: {
            if (v.kind != TFormValue::Ident) wrongValue(Component, Prop, P);
            auto ordinal = Prop.Enum->Find(v.text);
            if (!ordinal) wrongValue(Component, Prop, P, ShortForMessage(v.text) + " is not a " + Prop.Enum->TypeName + " value");
            setOrdinal(*ordinal);
            return;
        }
        case pkSet: {
            if (v.kind != TFormValue::Set) wrongValue(Component, Prop, P);
            std::int64_t bits = 0;
            for (const std::string& name : v.set) {
                auto ordinal = Prop.Enum->Find(name);
                if (!ordinal || *ordinal >= 63) wrongValue(Component, Prop, P, ShortForMessage(name) + " is not a " + Prop.Enum->TypeName + " value");
                bits |= std::int64_t{1} << *ordinal;
            }
            setOrdinal(bits);
            return;
        }
        case pkColor: {
            std::int64_t value = 0;
            if (v.kind == TFormValue::Integer) {
                if (v.integer < std::numeric_limits<std::int32_t>::min() || v.integer > std::numeric_limits<std::uint32_t>::max())
                    wrongValue(Component, Prop, P, "a colour is a 32-bit value");
                value = static_cast<std::uint32_t>(v.integer);
            } else if (v.kind == TFormValue::Ident) {
                auto color = IdentToColor(v.text);
                if (!color) wrongValue(Component, Prop, P, ShortForMessage(v.text) + " is not a colour name");
                value = *color;
            } else {
                wrongValue(Component, Prop, P);
            }
            setOrdinal(value);
            return;
        }
        case pkString:
            if (v.kind != TFormValue::String) wrongValue(Component, Prop, P);
            // Text is shaped and laid out whole when it is shown, at some hundred bytes a
            // character: a caption, hint or text is bounded.
            if (v.text.size() > kMaxTextBytes)
                wrongValue(Component, Prop, P,
                           Format("a text of %d bytes, more than the %d that one may have",
                                  {static_cast<unsigned long long>(v.text.size()), static_cast<unsigned long long>(kMaxTextBytes)}));
            guarded(P.line, where, [&] { Prop.SetString(Target, v.text); });
            return;
        case pkObject:
            wrongValue(Component, Prop, P, ShortForMessage(P.key) + " is an object; store its properties as " + ShortForMessage(P.key) + ".Name = value");
        case pkComponent:
        case pkMethod:
            if (v.kind != TFormValue::Ident) wrongValue(Component, Prop, P);
            if (SameIdent(v.text, "nil")) {
                guarded(P.line, where, [&] {
                    if (Prop.Kind == pkComponent)
                        Prop.SetComponent(Target, nullptr);
                    else
                        Prop.SetMethod(Target, {});
                });
                return;
            }
            // Frame1.PopupMenu1 names a component of an embedded frame; methods are never dotted.
            if (v.text.find('.') != std::string::npos &&
                (Prop.Kind == pkMethod || v.text.find('.') != v.text.rfind('.')))
                wrongValue(Component, Prop, P, "references to other forms are not supported");
            fixups_.push_back({Component, Context, Target, &Prop, v.text, std::move(Key), path(Component, P.key), P.line,
                               &P, After, std::nullopt});
            if (consume_ && options_.Lenient && options_.KeptNames) fixups_.back().rawCopy = P;
            return;
        case pkIntegerList: {
            if (v.kind != TFormValue::List) wrongValue(Component, Prop, P);
            std::vector<std::int64_t> values;
            for (const TFormValue& item : v.list) {
                if (item.kind != TFormValue::Integer || item.integer < Prop.Min || item.integer > Prop.Max)
                    wrongValue(Component, Prop, P, "expected integers between " + IntToStr(Prop.Min) + " and " + IntToStr(Prop.Max));
                values.push_back(item.integer);
            }
            guarded(P.line, where, [&] { Prop.SetIntegers(Target, values); });
            return;
        }
        case pkStringList: {
            if (v.kind != TFormValue::List) wrongValue(Component, Prop, P);
            std::vector<std::string> values;
            values.reserve(v.list.size());
            for (const TFormValue& item : v.list) {
                if (item.kind != TFormValue::String) wrongValue(Component, Prop, P, "expected strings");
                values.push_back(item.text);
            }
            guarded(P.line, where, [&] { Prop.SetStrings(Target, values); });
            return;
        }
        case pkBinary:
            if (v.kind != TFormValue::Binary) wrongValue(Component, Prop, P);
            guarded(P.line, where, [&] { Prop.SetBytes(Target, v.bytes); });
            return;
        case pkCollection: {
            if (v.kind != TFormValue::Collection) wrongValue(Component, Prop, P, "expected a collection < item ... end >");
            auto* collection = As<TCollection>(Prop.GetObject(Target));
            if (!collection) fail(P.line, "Cannot read " + path(Component, P.key) + ": it holds no collection");
            guarded(P.line, where, [&] { collection->Clear(); });
            for (const TFormCollectionItem& stored : v.items) {
                TCollectionItem* item = nullptr;
                guarded(stored.line, where, [&] { item = collection->Add(); });
                const TClassInfo* itemClass = TClassRegistry::Instance().Find(item->ClassName());
                if (!itemClass) fail(stored.line, ClassNotFoundMessage(item->ClassName()));
                const std::string in = ShortForMessage(P.key) + "[" + IntToStr(item->Index()) + "]";
                for (const TFormProperty& line : stored.properties)
                    readPropertyOf(Component, Context, item, *itemClass, line, After, &in);
            }
            return;
        }
        }
    }

    void noteLoaded(TComponent* C, int Line) {
        if (Is<TControl>(C)) controls_.push_back(loaded_.size());
        loaded_.push_back(C);
        lines_.push_back(Line);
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
    TComponent* findReference(const Fixup& F) const {
        const std::string& name = F.value;
        if (const std::size_t dot = name.find('.'); dot != std::string::npos) {
            TComponent* frame = root_->FindComponent(name.substr(0, dot));
            return frame ? frame->FindComponent(name.substr(dot + 1)) : nullptr;
        }
        if (SameIdent(root_->Name(), name)) return root_;
        if (F.context != root_) {
            if (SameIdent(F.context->Name(), name)) return F.context;
            if (TComponent* c = F.context->FindComponent(name)) return c;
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
TComponent* readFromTree(const Node& Tree, std::string_view FileName, TComponent* Owner, const TReadOptions& Options,
                         MakeReader&& MakeRootReader) {
    const TClassInfo* cls = TClassRegistry::Instance().Find(Tree.className);
    if (!cls && Options.UnregisteredRootAsForm) cls = TClassRegistry::Instance().Find(TForm::StaticClassName());
    auto failAt = [&](const std::string& Message) {
        throw EReadError(Format("%s:%d: %s", {std::string(FileName), Tree.line, Message}));
    };
    if (!cls) failAt(ClassNotFoundMessage(Tree.className));
    if (!cls->CanCreate()) failAt("Class " + ShortForMessage(Tree.className) + " is not a component class");
    std::unique_ptr<TComponent> root;
    try {
        root.reset(cls->Create(Owner));
    } catch (const Exception& e) {
        failAt("Cannot create " + ShortForMessage(Tree.name) + " of class " + ShortForMessage(Tree.className) + ": " + e.Message());
    } catch (const std::bad_alloc&) {
        failAt("Cannot create " + ShortForMessage(Tree.name) + " of class " + ShortForMessage(Tree.className) + ": Out of memory");
    }
    // Making the reader allocates (its lists of what it skipped) before it can tell a line.
    std::optional<Reader> reader;
    try {
        reader.emplace(MakeRootReader(root.get()));
    } catch (const std::bad_alloc&) {
        failAt("Out of memory");
    }
    reader->read(Tree);
    return root.release();
}

} // namespace

TComponent* ReadComponentFromText(std::string_view Text, std::string_view FileName, TComponent* Owner,
                                  const TReadOptions& Options) {
    const TCompactFormObject tree = ParseCompactFormText(Text, FileName);
    return readFromTree(tree, FileName, Owner, Options,
                        [&](TComponent* Root) { return Reader(Root, FileName, Options, Text); });
}

TComponent* ReadComponentFromTree(const TFormObject& Tree, std::string_view FileName, TComponent* Owner,
                                  const TReadOptions& Options) {
    return readFromTree(Tree, FileName, Owner, Options, [&](TComponent* Root) { return Reader(Root, FileName, Options, false); });
}

TComponent* ReadComponentFromTree(TFormObject&& Tree, std::string_view FileName, TComponent* Owner,
                                  const TReadOptions& Options) {
    return readFromTree(Tree, FileName, Owner, Options, [&](TComponent* Root) { return Reader(Root, FileName, Options, true); });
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
