/*
 * Walks a component tree depth first and turns it into form objects or, line by line, into form
 * text. One Writer serves one walk: writeComponent settles the header, writeProperties gathers the
 * component's lines, mergeSkipped puts lines kept from a lenient read between them, and the
 * children follow. The set of written components, the key in progress and the reference keys live
 * in the Writer and are shared by the whole recursion. The rest is the store behind
 * TKeptFormNames, keyed by component address, which the walk consults when the caller passes one.
 * Printed text must pass a size check before it is returned or goes to a file.
 */
#include "platform/forms/FormWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/OutputFile.h"
#include "platform/forms/Collection.h"
#include "platform/forms/Control.h"
#include "platform/forms/StandIn.h"
#include "platform/forms/Properties.h"
#include "platform/forms/private/CompactFormText.h"
#include "platform/graphics/Color.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <unordered_set>

namespace vb {
namespace {

// A character of an identifier as SameIdent compares it.
unsigned char lowerIdentChar(char C) {
    // The cast comes first because a plain char may be negative for bytes above 127; such bytes
    // then fall outside A to Z and pass unchanged. 'Q' (81) becomes 'q' (113), whatever the
    // locale.
    const auto u = static_cast<unsigned char>(C);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Limits the recursion of writeProperties through sub-objects and collection items, apart from the
// limit on nested components. The component's own properties are depth 0, so depth 16 is still
// written and 17 raises.
constexpr int kMaxObjectDepth = 16;

class Writer {
public:
    // Root must not be null: classOf calls it right here. An unregistered root class therefore
    // raises before anything is written.
    Writer(TComponent* Root, const TKeptFormNames* Kept) : root_(Root), rootClass_(classOf(Root)), kept_(Kept) {}

    // The root is its own context and starts at depth 1. Without a printer the returned node holds
    // the whole tree; with one, the node has no properties or children and print drops it.
    TFormObject write() { return writeComponent(root_, root_, true, 1, nullptr); }
    // Prints the text as it goes rather than building the tree first: the text is bounded, the
    // tree (some hundred bytes a line) would not be.
    void print(TPrintedFormText& Printer) { writeComponent(root_, root_, true, 1, &Printer); }

private:
    static const TClassInfo& classOf(const TPersistent* Object) {
        const TClassInfo* info = TClassRegistry::Instance().Find(Object->ClassName());
        if (!info) throw EWriteError(std::string("Class ") + Object->ClassName() + " is not registered");
        return *info;
    }

    // The children written nested in C: those its class lists, and for the root (or a frame)
    // every component it owns that has no parent.
    static std::vector<TComponent*> childrenOf(TComponent* C, const TClassInfo& Cls, TComponent* Root, bool Owns) {
        // A component that its class lists and that is also owned without a parent lands here
        // twice; the written_ test in writeComponent drops the second. Listed children come first,
        // which fixes their order in the file.
        std::vector<TComponent*> children;
        if (const TClassInfo::GetChildrenFn* getChildren = Cls.GetChildren())
            (*getChildren)(C, Root, [&](TComponent* Child) { children.push_back(Child); });
        if (Owns)
            for (int i = 0; i < C->ComponentCount(); ++i)
                if (TComponent* owned = C->Components(i); !owned->HasParent()) children.push_back(owned);
        return children;
    }

    // A control of the form that owns components of its own, placed in it or without a
    // parent, is an embedded frame: it is written `inline`, with those components nested in it.
    // A stand-in read from `inline` owns its nested components whatever it stands in for.
    static bool isFrame(TComponent* C, const TClassInfo& Cls) {
        if (C->ComponentCount() == 0 || !(Is<TWinControl>(C) || StandInDataOf(C))) return false;
        for (int i = 0; i < C->ComponentCount(); ++i)
            if (!C->Components(i)->HasParent()) return true;
        // Reached when the owned components all have a parent. What decides then is whether a
        // child listed by the class belongs to C itself rather than to the form around it.
        bool owned = false;
        if (const TClassInfo::GetChildrenFn* getChildren = Cls.GetChildren())
            (*getChildren)(C, C, [&](TComponent* Child) { owned = owned || Child->Owner() == C; });
        return owned;
    }

    // Context is the component that owns C: the root, or the frame C is part of.
    TFormObject writeComponent(TComponent* C, TComponent* Context, bool IsRoot, int Depth, TPrintedFormText* Printer) {
        // The reader takes no deeper trees, so writing one would give a file that cannot be read.
        if (Depth > TFormTextLimits{}.maxDepth)
            throw EWriteError("Components are nested more than " + std::to_string(TFormTextLimits{}.maxDepth) +
                              " levels deep at " + (C->Name().empty() ? std::string(C->ClassName()) : C->Name()));
        // Marked before the children are visited, so that a child list leading back to this
        // component or to one above it cannot write it again or recurse without end.
        written_.insert(C);
        const TClassInfo& cls = classOf(C);
        TFormObject node;
        node.name = C->Name();
        node.className = C->ClassName();
        // The root owns components too and could pass for a frame, so it is ruled out here; IsRoot
        // gives it the same treatment of its children further down.
        const bool frame = !IsRoot && isFrame(C, cls);
        if (frame) node.keyword = TFormObject::Inline;
        if (kept_) {
            if (IsRoot)
                if (const std::string* keptClass = kept_->RootClass(C)) node.className = *keptClass;
            // A node has one keyword, and for a frame `inline` wins over a kept `inherited`.
            if (!frame && kept_->Inherited(C)) node.keyword = TFormObject::Inherited;
            node.childIndex = kept_->ChildIndex(C);
        }
        // Each line goes into the tree, or when printing, to the text as it comes.
        auto emit = [&](TFormProperty&& P) {
            // Depth counts from 1 but the printer's levels from 0: the root's lines go out at
            // level 0, those of its children at level 1. Header and End use the same offset and
            // must stay in step.
            if (Printer)
                Printer->Property(P, Depth - 1);
            else
                node.properties.push_back(std::move(P));
        };
        const TStandInData* standIn = StandInDataOf(C);
        // What a lenient read could not know goes back as it came; a stand-in that a file
        // names by its own class (it stands in for nothing) keeps that name.
        if (standIn && !standIn->StoredClassName().empty()) node.className = standIn->StoredClassName();
        if (Printer) Printer->Header(node, Depth - 1);
        if (standIn) {
            const auto* win = As<TWinControl>(C);
            for (std::size_t i = 0; i < standIn->StoredPropertyCount(); ++i) {
                TFormProperty p = standIn->StoredProperty(i);
                // Its place in tab order is ours to keep: written as the place, as for every control.
                if (win && win->TabOrder() >= 0 && SameIdent(p.key, "TabOrder") && p.value.kind == TFormValue::Integer)
                    p.value.integer = win->TabOrder();
                emit(std::move(p));
            }
        } else try {
            // The list is shared by the whole walk, so it must be emptied for this component,
            // filled by writeProperties and used by mergeSkipped before the children below empty
            // it again.
            referenceKeys_.clear();
            std::vector<TFormProperty> own;
            // The lines are gathered in full before any is emitted, because mergeSkipped must know
            // which keys are present to place the kept lines. Sub-objects add theirs to the same
            // list under dotted keys.
            writeProperties(C, Context, C, cls, "", own, 0);
            const TKeptFormNames::TSkippedLines skipped = kept_ ? kept_->SkippedLines(C) : TKeptFormNames::TSkippedLines{};
            if (skipped.Count() > 0)
                mergeSkipped(skipped, own, emit);
            else
                for (TFormProperty& p : own) emit(std::move(p));
        } catch (const std::bad_alloc&) {
            // Covers emitting as well as reading the properties, so a failure while the text or
            // the node grows is named too. The children are written outside this try: running out
            // of memory in one of them names that child, not its parent.
            throw EWriteOutOfMemory("Out of memory writing " + (C->Name().empty() ? std::string(C->ClassName()) : C->Name()) +
                                        (writing_.empty() ? std::string() : "." + writing_),
                                    C->Name());
        }
        // Below the root or a frame the components owned by C itself are expected; elsewhere the
        // context passes down unchanged. A button in a panel of the form is thus written inside
        // the panel although the form owns it, while a child with a different owner is left out.
        TComponent* inner = IsRoot || frame ? C : Context;
        for (TComponent* child : childrenOf(C, cls, inner, IsRoot || frame))
            if (!written_.count(child) && child->Owner() == inner) {
                TFormObject written = writeComponent(child, inner, false, Depth + 1, Printer);
                if (!Printer) node.children.push_back(std::move(written));
            }
        if (Printer) Printer->End(Depth - 1);
        return node;
    }

    // Puts the property lines a lenient read skipped back after the line they were kept with, in
    // file order; those whose line is no longer written go after the last line that can hold
    // them, so that a second resave puts every line where the first did.
    bool isReferenceKey(const TFormProperty& P) const {
        // An exact comparison is enough, as the recorded keys are copies of the very strings used
        // for the lines. Kept keys come from a file and are matched without regard to case
        // instead.
        return std::find(referenceKeys_.begin(), referenceKeys_.end(), P.key) != referenceKeys_.end();
    }

    // Each kept line has a slot: 2*I for the lines that follow a key matched by Out[I-1] (I = 0:
    // those that came first), 2*I+1 for those whose key is no longer written, after the last
    // holder. The lines are then sorted by slot, keeping their order, and parsed one by one.
    template <class Emit>
    void mergeSkipped(const TKeptFormNames::TSkippedLines& Skipped, std::vector<TFormProperty>& Out, Emit&& EmitLine) const {
        // Only lines set by themselves hold skipped ones: not references and events.
        std::vector<bool> holder(Out.size());
        // Stays -1 when no line can hold a skipped one. The rest slot is then 2 * 0 + 1 = 1, which
        // is emitted before the first line; with the last holder at index 2 it is 7, emitted right
        // after Out[2].
        std::ptrdiff_t lastHolder = -1;
        for (std::size_t i = 0; i < Out.size(); ++i) {
            // An Ident value alone does not tell a reference: booleans, enumerations and named
            // colors are Ident as well and can hold skipped lines. The recorded keys make the
            // difference.
            holder[i] = Out[i].value.kind != TFormValue::Ident || !isReferenceKey(Out[i]);
            if (holder[i]) lastHolder = static_cast<std::ptrdiff_t>(i);
        }
        const std::size_t restSlot = 2 * static_cast<std::size_t>(lastHolder + 1) + 1;
        // The holders by key without regard to case, the first of equal keys first: each kept
        // key is looked up there, not compared with every line.
        std::vector<std::size_t> holders;
        for (std::size_t i = 0; i < Out.size(); ++i)
            if (holder[i]) holders.push_back(i);
        // Folds case just as SameIdent is meant to compare, so that sorting and the equality test
        // after the search agree. If they differed, the search could stop beside the matching key
        // and miss it.
        const auto keyBefore = [&](std::string_view A, std::string_view B) {
            return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
                return lowerIdentChar(X) < lowerIdentChar(Y);
            });
        };
        // The sort has to be stable: the indexes go in ascending, so among equal keys the earliest
        // line stays first, and that is the one lower_bound finds.
        std::stable_sort(holders.begin(), holders.end(),
                         [&](std::size_t A, std::size_t B) { return keyBefore(Out[A].key, Out[B].key); });
        std::vector<std::size_t> slotOfKey(Skipped.KeyCount(), restSlot);
        for (std::size_t k = 0; k < Skipped.KeyCount(); ++k) {
            const std::string_view key = Skipped.Key(k);
            if (key.empty()) {
                // An empty key means that the line came first in its block; slot 0 is emitted
                // before any property.
                slotOfKey[k] = 0;
                continue;
            }
            const auto at = std::lower_bound(holders.begin(), holders.end(), key,
                                             [&](std::size_t I, std::string_view V) { return keyBefore(Out[I].key, V); });
            // lower_bound gives the first key not less than the wanted one, which may be a
            // different key, hence the second test. A kept "caption" that finds "Caption" at
            // Out[0] gets slot 2, emitted right after that line.
            if (at != holders.end() && SameIdent(key, Out[*at].key)) slotOfKey[k] = 2 * (*at + 1);
        }
        const std::size_t slots = 2 * (Out.size() + 1);
        // A counting sort by slot; after the summing, slot s owns order[first[s]] up to but not
        // including order[first[s + 1]]. With one line in Out there are 4 slots; kept lines with
        // slots 2, 0, 2 give first = 0, 1, 1, 3, 3 and order = 1, 0, 2. The extra element lets the
        // last slot have an end too.
        std::vector<std::size_t> first(slots + 1, 0);
        for (std::size_t i = 0; i < Skipped.Count(); ++i) ++first[slotOfKey[Skipped.AfterIndex(i)] + 1];
        for (std::size_t s = 0; s < slots; ++s) first[s + 1] += first[s];
        std::vector<std::uint32_t> order(Skipped.Count());
        {
            // A copy of the starts that moves on as places are filled; first itself must stay
            // intact for emitSlot. Going through the lines in kept order keeps that order within a
            // slot.
            std::vector<std::size_t> next(first.begin(), first.end() - 1);
            for (std::size_t i = 0; i < Skipped.Count(); ++i)
                order[next[slotOfKey[Skipped.AfterIndex(i)]]++] = static_cast<std::uint32_t>(i);
        }
        auto emitSlot = [&](std::size_t S) {
            for (std::size_t j = first[S]; j < first[S + 1]; ++j) EmitLine(Skipped.Line(order[j]));
        };
        emitSlot(0);
        // Slot 1 has lines just when nothing in Out can hold one; they follow those that came
        // first in the file.
        emitSlot(1);
        for (std::size_t i = 0; i < Out.size(); ++i) {
            // Moving the line out is possible here because the lookups by key are finished;
            // emitSlot needs nothing but the index.
            EmitLine(std::move(Out[i]));
            emitSlot(2 * (i + 1));
            emitSlot(2 * (i + 1) + 1);
        }
    }

    void writeProperties(TComponent* Component, TComponent* Context, TPersistent* Object, const TClassInfo& Cls,
                         const std::string& Prefix, std::vector<TFormProperty>& Out, int Depth) {
        // Also ends the recursion, with an error, when a sub-object leads back to an object that
        // contains it.
        if (Depth > kMaxObjectDepth) throw EWriteError("Objects nested too deeply at " + Prefix);
        // Two passes rather than a sort: the properties marked WrittenLast go to the end, and
        // within both groups the declared order is kept.
        std::vector<const TPropInfo*> ordered;
        for (const TPropInfo* p : Cls.Properties())
            if (!p->WrittenLast) ordered.push_back(p);
        for (const TPropInfo* p : Cls.Properties())
            if (p->WrittenLast) ordered.push_back(p);
        for (const TPropInfo* p : ordered) {
            if (p->ReadOnlyInFiles) continue;
            // The question goes to the object that holds the property, which may be a sub-object
            // or collection item and not the component. A property without this callback counts as
            // stored.
            if (p->Stored && !p->Stored(Object)) continue;
            TFormProperty property;
            property.key = Prefix + p->Name;
            // Set before the value is fetched, so that running out of memory in a getter is
            // reported under this key.
            writing_ = property.key;
            TFormValue& v = property.value;
            // In the cases below, `continue` moves on to the next property and leaves no line,
            // while `break` leads to the push_back after the switch. A new case must choose
            // between them.
            switch (p->Kind) {
            case pkInteger:
            case pkBoolean:
            case pkEnumeration:
            case pkSet:
            case pkColor: {
                std::int64_t value = p->GetOrdinal(Object);
                if (p->OrdinalDefault && *p->OrdinalDefault == value) continue;
                ordinalValue(*p, value, v, property.key);
                break;
            }
            case pkString:
                v.kind = TFormValue::String;
                v.text = p->GetString(Object);
                // Without a declared default even an empty string is written.
                if (p->StringDefault && *p->StringDefault == v.text) continue;
                break;
            case pkObject: {
                TPersistent* sub = p->GetObject(Object);
                // The object gets no line of its own: Font yields Font.Name and so on, straight
                // into Out. The class is looked up from the object itself, so one of an
                // unregistered class raises.
                if (sub) writeProperties(Component, Context, sub, classOf(sub), property.key + ".", Out, Depth + 1);
                continue;
            }
            case pkComponent: {
                TComponent* c = p->GetComponent(Object);
                if (!c || c->Name().empty()) continue;
                v.kind = TFormValue::Ident;
                // A bare name serves for the root, the current context and what either of them
                // owns. A Button1 owned by Frame1 is written "Button1" from inside that frame, but
                // "Frame1.Button1" from the form. The dotted form reaches one level, to frames
                // that the root owns directly.
                if (c == root_ || c->Owner() == Context || c->Owner() == root_ || c == Context) {
                    v.text = c->Name();
                } else if (TComponent* frame = c->Owner(); frame && frame->Owner() == root_ && !frame->Name().empty()) {
                    v.text = frame->Name() + "." + c->Name(); // a component of an embedded frame
                } else {
                    continue; // another form's
                }
                // Recorded so that mergeSkipped puts no skipped line after this one.
                referenceKeys_.push_back(property.key);
                break;
            }
            case pkMethod: {
                const TMethodValue method = p->GetMethod(Object);
                // The components of a frame bind to the frame's methods.
                std::string name = Context == root_ ? rootClass_.MethodName(root_, method)
                                                    : classOf(Context).MethodName(Context, method);
                // A kept name is used just for an event that is still empty. One bound to a method
                // whose name cannot be found is left out, so an old name from the file never
                // replaces a newer binding. The lookup uses the component together with the dotted
                // key, also for events of its sub-objects.
                if (name.empty() && !method && kept_)
                    if (const std::string* keptName = kept_->Method(Component, property.key)) name = *keptName;
                if (name.empty()) continue;
                v.kind = TFormValue::Ident;
                v.text = std::move(name);
                referenceKeys_.push_back(property.key);
                break;
            }
            case pkIntegerList: {
                const std::vector<std::int64_t> values = p->GetIntegers(Object);
                if (values.empty()) continue;
                v.kind = TFormValue::List;
                for (std::int64_t value : values) {
                    // The kind is left as a new TFormValue has it; the string list below sets its
                    // own.
                    TFormValue& item = v.list.emplace_back();
                    item.integer = value;
                }
                break;
            }
            case pkStringList: {
                std::vector<std::string> values = p->GetStrings(Object);
                if (values.empty()) continue;
                v.kind = TFormValue::List;
                for (std::string& value : values) {
                    TFormValue& item = v.list.emplace_back();
                    item.kind = TFormValue::String;
                    item.text = std::move(value);
                }
                break;
            }
            case pkBinary:
                v.kind = TFormValue::Binary;
                v.bytes = p->GetBytes(Object);
                if (v.bytes.empty()) continue;
                break;
            case pkCollection: {
                // A property whose object is null or no collection is passed over like an empty
                // one.
                auto* collection = As<TCollection>(p->GetObject(Object));
                if (!collection || collection->Count() == 0) continue;
                v.kind = TFormValue::Collection;
                for (int i = 0; i < collection->Count(); ++i) {
                    TCollectionItem* item = collection->GetItem(i);
                    TFormCollectionItem& stored = v.items.emplace_back();
                    // Item keys start again without a prefix and go into the item's own list, not
                    // into Out. The reference to that list stays good during the call, since the
                    // recursion adds nothing to v.items.
                    writeProperties(Component, Context, item, classOf(item), "", stored.properties, Depth + 1);
                }
                break;
            }
            }
            Out.push_back(std::move(property));
        }
    }

    // Turns a raw ordinal into the form the file uses. Key serves the error message and nothing
    // else.
    static void ordinalValue(const TPropInfo& P, std::int64_t Value, TFormValue& V, const std::string& Key) {
        switch (P.Kind) {
        case pkInteger:
            // A value for which ToIdent has no name falls through to the plain number.
            if (P.Idents && P.Idents->ToIdent)
                if (auto ident = P.Idents->ToIdent(Value)) {
                    V.kind = TFormValue::Ident;
                    V.text = *ident;
                    return;
                }
            V.kind = TFormValue::Integer;
            V.integer = Value;
            return;
        case pkBoolean:
            V.kind = TFormValue::Ident;
            V.text = Value ? "True" : "False";
            return;
        case pkEnumeration: {
            std::string_view name = P.Enum->NameOf(Value);
            // An enumeration has no numeric fallback here, so a value without a name stops the
            // whole write.
            if (name.empty()) throw EWriteError("Invalid " + P.Enum->TypeName + " value in " + Key);
            V.kind = TFormValue::Ident;
            V.text = std::string(name);
            return;
        }
        case pkSet:
            V.kind = TFormValue::Set;
            // Bit i stands for Names[i]: a value of 5, binary 101, writes the names at 0 and 2.
            // Stopping at 63 keeps the shift off the sign bit of the 64-bit value.
            for (std::size_t i = 0; i < P.Enum->Names.size() && i < 63; ++i)
                if (Value & (std::int64_t{1} << i)) V.set.push_back(P.Enum->Names[i]);
            return;
        case pkColor: {
            TColor color = static_cast<TColor>(Value);
            // Colors without a name are written as numbers marked hexadecimal.
            if (auto name = ColorToIdent(color)) {
                V.kind = TFormValue::Ident;
                V.text = *name;
            } else {
                V.kind = TFormValue::Integer;
                V.hexadecimal = true;
                V.integer = color;
            }
            return;
        }
        default:
            return;
        }
    }

    TComponent* root_;
    const TClassInfo& rootClass_;
    // Null when there is nothing to give back; the caller owns it and must keep it alive and
    // unchanged during the walk.
    const TKeptFormNames* kept_;
    // Never emptied during the walk, so a component appears once in the output even if several
    // parents list it.
    std::unordered_set<TComponent*> written_;
    std::string writing_; // the key of the property being written, for messages
    std::vector<std::string> referenceKeys_; // the references and events of the component being written
};

TFormObject toFormObject(TComponent* Root, const TKeptFormNames* Kept) {
    // Must come before the Writer is made, as its constructor already uses the root.
    if (!Root) throw EWriteError("No component to write");
    return Writer(Root, Kept).write();
}

// What the writer writes, the reader reads: a text over the reader's size limit is refused.
std::string checkedText(std::string Text) {
    const std::size_t limit = TFormTextLimits{}.maxBytes;
    // A text of exactly the limit is accepted. The tree from toFormObject does not pass through
    // here and has no such check.
    if (Text.size() > limit)
        throw EWriteError(Format("The form text would be %s bytes, more than the %s bytes that a form file may have",
                                 {IntToStr(static_cast<std::int64_t>(Text.size())), IntToStr(static_cast<std::int64_t>(limit))}));
    return Text;
}

std::string printComponent(TComponent* Root, const TKeptFormNames* Kept) {
    if (!Root) throw EWriteError("No component to write");
    TPrintedFormText printer{{}, TFormTextLimits{}.maxBytes};
    Writer(Root, Kept).print(printer);
    return checkedText(std::move(printer.out));
}

void writeFile(const std::string& Text, const std::string& Path) {
    WriteOutputFile(Path, Text);
}

} // namespace

void TKeptFormNames::KeepMethod(const TComponent* Component, std::string Key, std::string Method) {
    auto& names = components_[Component].methods;
    // Keeping a second name for the same event replaces the first and must not count again:
    // methodCount_ is to equal the sizes of the method maps added together.
    auto [it, added] = names.insert_or_assign(std::move(Key), std::move(Method));
    (void)it;
    if (added) ++methodCount_;
}

// Unlike components_[...], this makes no entry, so that asking about an unknown component leaves
// Empty() as it was. The pointer holds until Forget or Clear removes the entry, since adding
// others does not move map elements.
const TKeptFormNames::TKept* TKeptFormNames::find(const TComponent* Component) const {
    auto it = components_.find(Component);
    return it == components_.end() ? nullptr : &it->second;
}

const std::string* TKeptFormNames::Method(const TComponent* Component, std::string_view Key) const {
    const TKept* kept = find(Component);
    if (!kept) return nullptr;
    auto it = kept->methods.find(Key);
    return it == kept->methods.end() ? nullptr : &it->second;
}

void TKeptFormNames::KeepRootClass(const TComponent* Root, std::string ClassName) {
    rootClassOf_ = Root;
    rootClass_ = std::move(ClassName);
}

const std::string* TKeptFormNames::RootClass(const TComponent* Root) const {
    // The null test matters: with no root kept, rootClassOf_ is null too, and a null Root would
    // otherwise match and get an empty class name.
    return Root && Root == rootClassOf_ ? &rootClass_ : nullptr;
}

void TKeptFormNames::KeepHeader(const TComponent* Component, bool Inherited, std::optional<std::int64_t> ChildIndex) {
    // A plain header makes no entry, so a file without such headers does not fill the store, and
    // an earlier entry stays as it was.
    if (!Inherited && !ChildIndex) return;
    TKept& kept = components_[Component];
    kept.inherited = Inherited;
    kept.childIndex = ChildIndex;
}

bool TKeptFormNames::Inherited(const TComponent* Component) const {
    const TKept* kept = find(Component);
    return kept && kept->inherited;
}

std::optional<std::int64_t> TKeptFormNames::ChildIndex(const TComponent* Component) const {
    const TKept* kept = find(Component);
    return kept ? kept->childIndex : std::nullopt;
}

void TKeptFormNames::KeepSkipped(const TComponent* Component, std::string_view After, const TFormProperty& Property) {
    std::string line = PrintFormProperty(Property);
    // keepSkippedText appends a line break itself; leaving this one would put an empty line
    // between the kept ones.
    line.pop_back(); // its line break
    keepSkippedText(Component, After, line);
}

void TKeptFormNames::KeepSkippedText(const TComponent* Component, std::string_view After, std::string_view Line) {
    keepSkippedText(Component, After, Line);
}

void TKeptFormNames::keepSkippedText(const TComponent* Component, std::string_view After, std::string_view Line) {
    TKept& kept = components_[Component];
    // Starts are stored in 32 bits, so the joined text must stay within that range; the 1 is for
    // the line break. Testing first means that a refused line adds nothing to the lists.
    if (kept.skippedText.size() + Line.size() + 1 > std::numeric_limits<std::uint32_t>::max())
        throw EOutOfResources("Too many skipped lines to keep");
    // Lines mostly follow the key the one before them followed; other keys are found by their
    // spelling, however many there are.
    std::size_t after = kept.afterKeys.size();
    if (!kept.skippedAfter.empty() && kept.afterKeys[kept.skippedAfter.back()] == After)
        after = kept.skippedAfter.back();
    else if (const auto known = kept.afterIndex.find(After); known != kept.afterIndex.end())
        after = known->second;
    // An index equal to the size means that the key is new. The first line after "Caption" gets
    // index 0, a second one takes 0 again from the line before it, and one after "Color" gets 1.
    if (after == kept.afterKeys.size()) {
        kept.afterKeys.emplace_back(After);
        try {
            // The map's key is a view, so it must look at the string in the deque and not at the
            // caller's After. Adding at the end of a deque does not move the strings already
            // there.
            kept.afterIndex.emplace(kept.afterKeys.back(), static_cast<std::uint32_t>(after));
        } catch (...) {
            // Takes the key out again, so that no key stays in the list without its entry in the
            // index.
            kept.afterKeys.pop_back();
            throw;
        }
    }
    // The start has to be taken before the text is appended. Both lists grow together: element i
    // of each describes the same line.
    kept.skippedStarts.push_back(static_cast<std::uint32_t>(kept.skippedText.size()));
    kept.skippedAfter.push_back(static_cast<std::uint32_t>(after));
    kept.skippedText.append(Line).push_back('\n');
}

std::vector<TKeptFormNames::TSkipped> TKeptFormNames::Skipped(const TComponent* Component) const {
    std::vector<TSkipped> lines;
    const TKept* kept = find(Component);
    if (!kept) return lines;
    // The result holds its own copies of keys and parsed lines, so it outlives later changes to
    // the store, unlike the view from SkippedLines.
    lines.reserve(kept->skippedStarts.size());
    for (std::size_t i = 0; i < kept->skippedStarts.size(); ++i)
        lines.push_back({kept->afterKeys[kept->skippedAfter[i]],
                         ParseFormPropertyAt(kept->skippedText, "kept lines", {kept->skippedStarts[i], 1})});
    return lines;
}

TKeptFormNames::TSkippedLines TKeptFormNames::SkippedLines(const TComponent* Component) const {
    TSkippedLines lines;
    // Points at the stored entry, or is null for an unknown component; the counts are then 0, so a
    // caller that loops up to them asks for no key or line.
    lines.kept_ = find(Component);
    return lines;
}

std::size_t TKeptFormNames::TSkippedLines::Count() const { return kept_ ? kept_->skippedStarts.size() : 0; }
std::size_t TKeptFormNames::TSkippedLines::KeyCount() const { return kept_ ? kept_->afterKeys.size() : 0; }
std::string_view TKeptFormNames::TSkippedLines::Key(std::size_t K) const { return kept_->afterKeys.at(K); }
std::size_t TKeptFormNames::TSkippedLines::AfterIndex(std::size_t I) const { return kept_->skippedAfter.at(I); }
TFormProperty TKeptFormNames::TSkippedLines::Line(std::size_t I) const {
    // Parses anew at each call and keeps nothing, so a line needed twice is better held by the
    // caller.
    return ParseFormPropertyAt(kept_->skippedText, "kept lines", {kept_->skippedStarts.at(I), 1});
}

void TKeptFormNames::Forget(const TComponent* Component) {
    if (auto it = components_.find(Component); it != components_.end()) {
        // The count must drop before the erase, which destroys the map whose size is taken.
        methodCount_ -= it->second.methods.size();
        components_.erase(it);
    }
    // Handled apart from the entry, as a root can have a kept class name without anything in
    // components_. Dropping the address also keeps a later component at the same place from
    // inheriting the name.
    if (Component == rootClassOf_) {
        rootClassOf_ = nullptr;
        rootClass_.clear();
    }
}

void TKeptFormNames::Clear() {
    // Ends the views that SkippedLines gave out, as they point into these entries.
    components_.clear();
    methodCount_ = 0;
    rootClassOf_ = nullptr;
    rootClass_.clear();
}

TFormObject ComponentToFormObject(TComponent* Root) { return toFormObject(Root, nullptr); }
TFormObject ComponentToFormObject(TComponent* Root, const TKeptFormNames& Kept) { return toFormObject(Root, &Kept); }

std::string WriteComponent(TComponent* Root) { return printComponent(Root, nullptr); }
std::string WriteComponent(TComponent* Root, const TKeptFormNames& Kept) { return printComponent(Root, &Kept); }

// The text is complete and checked before writeFile is called, so a form that cannot be written
// raises before the file is touched.
void WriteComponentFile(TComponent* Root, const std::string& Path) { writeFile(WriteComponent(Root), Path); }
void WriteComponentFile(TComponent* Root, const std::string& Path, const TKeptFormNames& Kept) {
    writeFile(WriteComponent(Root, Kept), Path);
}

} // namespace vb
