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
unsigned char lowerIdentChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

constexpr int kMaxObjectDepth = 16;

class Writer {
public:
    Writer(TComponent* root, const TKeptFormNames* kept) : root_(root), rootClass_(classOf(root)), kept_(kept) {}

    TFormObject write() { return writeComponent(root_, root_, true, 1, nullptr); }
    // Prints the text as it goes rather than building the tree first: the text is bounded, the
    // tree (some hundred bytes a line) would not be.
    void print(TPrintedFormText& printer) { writeComponent(root_, root_, true, 1, &printer); }

private:
    static const TClassInfo& classOf(const TPersistent* object) {
        const TClassInfo* info = TClassRegistry::Instance().Find(object->ClassName());
        if (!info) throw EWriteError(std::string("Class ") + object->ClassName() + " is not registered");
        return *info;
    }

    // The children written nested in C: those its class lists, and for the root (or a frame)
    // every component it owns that has no parent.
    static std::vector<TComponent*> childrenOf(TComponent* c, const TClassInfo& cls, TComponent* root, bool owns) {
        std::vector<TComponent*> children;
        if (const TClassInfo::GetChildrenFn* getChildren = cls.GetChildren())
            (*getChildren)(c, root, [&](TComponent* child) { children.push_back(child); });
        if (owns)
            for (int i = 0; i < c->ComponentCount(); ++i)
                if (TComponent* owned = c->Components(i); !owned->HasParent()) children.push_back(owned);
        return children;
    }

    // A control of the form that owns components of its own, placed in it or without a
    // parent, is an embedded frame: it is written `inline`, with those components nested in it.
    // A stand-in read from `inline` owns its nested components whatever it stands in for.
    static bool isFrame(TComponent* c, const TClassInfo& cls) {
        if (c->ComponentCount() == 0 || !(Is<TWinControl>(c) || StandInDataOf(c))) return false;
        for (int i = 0; i < c->ComponentCount(); ++i)
            if (!c->Components(i)->HasParent()) return true;
        bool owned = false;
        if (const TClassInfo::GetChildrenFn* getChildren = cls.GetChildren())
            (*getChildren)(c, c, [&](TComponent* child) { owned = owned || child->Owner() == c; });
        return owned;
    }

    // Context is the component that owns C: the root, or the frame C is part of.
    TFormObject writeComponent(TComponent* c, TComponent* context, bool isRoot, int depth, TPrintedFormText* printer) {
        // The reader takes no deeper trees, so writing one would give a file that cannot be read.
        if (depth > TFormTextLimits{}.maxDepth)
            throw EWriteError("Components are nested more than " + std::to_string(TFormTextLimits{}.maxDepth) +
                              " levels deep at " + (c->Name().empty() ? std::string(c->ClassName()) : c->Name()));
        written_.insert(c);
        const TClassInfo& cls = classOf(c);
        TFormObject node;
        node.name = c->Name();
        node.className = c->ClassName();
        const bool frame = !isRoot && isFrame(c, cls);
        if (frame) node.keyword = TFormObject::Inline;
        if (kept_) {
            if (isRoot)
                if (const std::string* keptClass = kept_->RootClass(c)) node.className = *keptClass;
            if (!frame && kept_->Inherited(c)) node.keyword = TFormObject::Inherited;
            node.childIndex = kept_->ChildIndex(c);
        }
        // Each line goes into the tree, or when printing, to the text as it comes.
        auto emit = [&](TFormProperty&& p) {
            if (printer)
                printer->Property(p, depth - 1);
            else
                node.properties.push_back(std::move(p));
        };
        const TStandInData* standIn = StandInDataOf(c);
        // What a lenient read could not know goes back as it came; a stand-in that a file
        // names by its own class (it stands in for nothing) keeps that name.
        if (standIn && !standIn->StoredClassName().empty()) node.className = standIn->StoredClassName();
        if (printer) printer->Header(node, depth - 1);
        if (standIn) {
            const auto* win = As<TWinControl>(c);
            for (std::size_t i = 0; i < standIn->StoredPropertyCount(); ++i) {
                TFormProperty p = standIn->StoredProperty(i);
                // Its place in tab order is ours to keep: written as the place, as for every control.
                if (win && win->TabOrder() >= 0 && SameIdent(p.key, "TabOrder") && p.value.kind == TFormValue::Integer)
                    p.value.integer = win->TabOrder();
                emit(std::move(p));
            }
        } else try {
            referenceKeys_.clear();
            std::vector<TFormProperty> own;
            writeProperties(c, context, c, cls, "", own, 0);
            const TKeptFormNames::TSkippedLines skipped = kept_ ? kept_->SkippedLines(c) : TKeptFormNames::TSkippedLines{};
            if (skipped.Count() > 0)
                mergeSkipped(skipped, own, emit);
            else
                for (TFormProperty& p : own) emit(std::move(p));
        } catch (const std::bad_alloc&) {
            throw EWriteOutOfMemory("Out of memory writing " + (c->Name().empty() ? std::string(c->ClassName()) : c->Name()) +
                                        (writing_.empty() ? std::string() : "." + writing_),
                                    c->Name());
        }
        TComponent* inner = isRoot || frame ? c : context;
        for (TComponent* child : childrenOf(c, cls, inner, isRoot || frame))
            if (!written_.count(child) && child->Owner() == inner) {
                TFormObject written = writeComponent(child, inner, false, depth + 1, printer);
                if (!printer) node.children.push_back(std::move(written));
            }
        if (printer) printer->End(depth - 1);
        return node;
    }

    // Puts the property lines a lenient read skipped back after the line they were kept with, in
    // file order; those whose line is no longer written go after the last line that can hold
    // them, so that a second resave puts every line where the first did.
    bool isReferenceKey(const TFormProperty& p) const {
        return std::find(referenceKeys_.begin(), referenceKeys_.end(), p.key) != referenceKeys_.end();
    }

    // Each kept line has a slot: 2*I for the lines that follow a key matched by Out[I-1] (I = 0:
    // those that came first), 2*I+1 for those whose key is no longer written, after the last
    // holder. The lines are then sorted by slot, keeping their order, and parsed one by one.
    template <class Emit>
    void mergeSkipped(const TKeptFormNames::TSkippedLines& skipped, std::vector<TFormProperty>& out, Emit&& emit) const {
        // Only lines set by themselves hold skipped ones: not references and events.
        std::vector<bool> holder(out.size());
        std::ptrdiff_t lastHolder = -1;
        for (std::size_t i = 0; i < out.size(); ++i) {
            holder[i] = out[i].value.kind != TFormValue::Ident || !isReferenceKey(out[i]);
            if (holder[i]) lastHolder = static_cast<std::ptrdiff_t>(i);
        }
        const std::size_t restSlot = 2 * static_cast<std::size_t>(lastHolder + 1) + 1;
        // The holders by key without regard to case, the first of equal keys first: each kept
        // key is looked up there, not compared with every line.
        std::vector<std::size_t> holders;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (holder[i]) holders.push_back(i);
        const auto keyBefore = [&](std::string_view a, std::string_view b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return lowerIdentChar(x) < lowerIdentChar(y);
            });
        };
        std::stable_sort(holders.begin(), holders.end(),
                         [&](std::size_t a, std::size_t b) { return keyBefore(out[a].key, out[b].key); });
        std::vector<std::size_t> slotOfKey(skipped.KeyCount(), restSlot);
        for (std::size_t k = 0; k < skipped.KeyCount(); ++k) {
            const std::string_view key = skipped.Key(k);
            if (key.empty()) {
                slotOfKey[k] = 0;
                continue;
            }
            const auto at = std::lower_bound(holders.begin(), holders.end(), key,
                                             [&](std::size_t i, std::string_view v) { return keyBefore(out[i].key, v); });
            if (at != holders.end() && SameIdent(key, out[*at].key)) slotOfKey[k] = 2 * (*at + 1);
        }
        const std::size_t slots = 2 * (out.size() + 1);
        std::vector<std::size_t> first(slots + 1, 0);
        for (std::size_t i = 0; i < skipped.Count(); ++i) ++first[slotOfKey[skipped.AfterIndex(i)] + 1];
        for (std::size_t s = 0; s < slots; ++s) first[s + 1] += first[s];
        std::vector<std::uint32_t> order(skipped.Count());
        {
            std::vector<std::size_t> next(first.begin(), first.end() - 1);
            for (std::size_t i = 0; i < skipped.Count(); ++i)
                order[next[slotOfKey[skipped.AfterIndex(i)]]++] = static_cast<std::uint32_t>(i);
        }
        auto emitSlot = [&](std::size_t s) {
            for (std::size_t j = first[s]; j < first[s + 1]; ++j) emit(skipped.Line(order[j]));
        };
        emitSlot(0);
        emitSlot(1);
        for (std::size_t i = 0; i < out.size(); ++i) {
            emit(std::move(out[i]));
            emitSlot(2 * (i + 1));
            emitSlot(2 * (i + 1) + 1);
        }
    }

    void writeProperties(TComponent* component, TComponent* context, TPersistent* object, const TClassInfo& cls,
                         const std::string& prefix, std::vector<TFormProperty>& out, int depth) {
        if (depth > kMaxObjectDepth) throw EWriteError("Objects nested too deeply at " + prefix);
        std::vector<const TPropInfo*> ordered;
        for (const TPropInfo* p : cls.Properties())
            if (!p->WrittenLast) ordered.push_back(p);
        for (const TPropInfo* p : cls.Properties())
            if (p->WrittenLast) ordered.push_back(p);
        for (const TPropInfo* p : ordered) {
            if (p->ReadOnlyInFiles) continue;
            if (p->Stored && !p->Stored(object)) continue;
            TFormProperty property;
            property.key = prefix + p->Name;
            writing_ = property.key;
            TFormValue& v = property.value;
            switch (p->Kind) {
            case pkInteger:
            case pkBoolean:
            case pkEnumeration:
            case pkSet:
            case pkColor: {
                std::int64_t value = p->GetOrdinal(object);
                if (p->OrdinalDefault && *p->OrdinalDefault == value) continue;
                ordinalValue(*p, value, v, property.key);
                break;
            }
            case pkString:
                v.kind = TFormValue::String;
                v.text = p->GetString(object);
                if (p->StringDefault && *p->StringDefault == v.text) continue;
                break;
            case pkObject: {
                TPersistent* sub = p->GetObject(object);
                if (sub) writeProperties(component, context, sub, classOf(sub), property.key + ".", out, depth + 1);
                continue;
            }
            case pkComponent: {
                TComponent* c = p->GetComponent(object);
                if (!c || c->Name().empty()) continue;
                v.kind = TFormValue::Ident;
                if (c == root_ || c->Owner() == context || c->Owner() == root_ || c == context) {
                    v.text = c->Name();
                } else if (TComponent* frame = c->Owner(); frame && frame->Owner() == root_ && !frame->Name().empty()) {
                    v.text = frame->Name() + "." + c->Name(); // a component of an embedded frame
                } else {
                    continue; // another form's
                }
                referenceKeys_.push_back(property.key);
                break;
            }
            case pkMethod: {
                const TMethodValue method = p->GetMethod(object);
                // The components of a frame bind to the frame's methods.
                std::string name = context == root_ ? rootClass_.MethodName(root_, method)
                                                    : classOf(context).MethodName(context, method);
                if (name.empty() && !method && kept_)
                    if (const std::string* keptName = kept_->Method(component, property.key)) name = *keptName;
                if (name.empty()) continue;
                v.kind = TFormValue::Ident;
                v.text = std::move(name);
                referenceKeys_.push_back(property.key);
                break;
            }
            case pkIntegerList: {
                const std::vector<std::int64_t> values = p->GetIntegers(object);
                if (values.empty()) continue;
                v.kind = TFormValue::List;
                for (std::int64_t value : values) {
                    TFormValue& item = v.list.emplace_back();
                    item.integer = value;
                }
                break;
            }
            case pkStringList: {
                std::vector<std::string> values = p->GetStrings(object);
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
                v.bytes = p->GetBytes(object);
                if (v.bytes.empty()) continue;
                break;
            case pkCollection: {
                auto* collection = As<TCollection>(p->GetObject(object));
                if (!collection || collection->Count() == 0) continue;
                v.kind = TFormValue::Collection;
                for (int i = 0; i < collection->Count(); ++i) {
                    TCollectionItem* item = collection->GetItem(i);
                    TFormCollectionItem& stored = v.items.emplace_back();
                    writeProperties(component, context, item, classOf(item), "", stored.properties, depth + 1);
                }
                break;
            }
            }
            out.push_back(std::move(property));
        }
    }

    static void ordinalValue(const TPropInfo& p, std::int64_t value, TFormValue& v, const std::string& key) {
        switch (p.Kind) {
        case pkInteger:
            if (p.Idents && p.Idents->ToIdent)
                if (auto ident = p.Idents->ToIdent(value)) {
                    v.kind = TFormValue::Ident;
                    v.text = *ident;
                    return;
                }
            v.kind = TFormValue::Integer;
            v.integer = value;
            return;
        case pkBoolean:
            v.kind = TFormValue::Ident;
            v.text = value ? "True" : "False";
            return;
        case pkEnumeration: {
            std::string_view name = p.Enum->NameOf(value);
            if (name.empty()) throw EWriteError("Invalid " + p.Enum->TypeName + " value in " + key);
            v.kind = TFormValue::Ident;
            v.text = std::string(name);
            return;
        }
        case pkSet:
            v.kind = TFormValue::Set;
            for (std::size_t i = 0; i < p.Enum->Names.size() && i < 63; ++i)
                if (value & (std::int64_t{1} << i)) v.set.push_back(p.Enum->Names[i]);
            return;
        case pkColor: {
            TColor color = static_cast<TColor>(value);
            if (auto name = ColorToIdent(color)) {
                v.kind = TFormValue::Ident;
                v.text = *name;
            } else {
                v.kind = TFormValue::Integer;
                v.hexadecimal = true;
                v.integer = color;
            }
            return;
        }
        default:
            return;
        }
    }

    TComponent* root_;
    const TClassInfo& rootClass_;
    const TKeptFormNames* kept_;
    std::unordered_set<TComponent*> written_;
    std::string writing_; // the key of the property being written, for messages
    std::vector<std::string> referenceKeys_; // the references and events of the component being written
};

TFormObject toFormObject(TComponent* root, const TKeptFormNames* kept) {
    if (!root) throw EWriteError("No component to write");
    return Writer(root, kept).write();
}

// What the writer writes, the reader reads: a text over the reader's size limit is refused.
std::string checkedText(std::string text) {
    const std::size_t limit = TFormTextLimits{}.maxBytes;
    if (text.size() > limit)
        throw EWriteError(Format("The form text would be %s bytes, more than the %s bytes that a form file may have",
                                 {IntToStr(static_cast<std::int64_t>(text.size())), IntToStr(static_cast<std::int64_t>(limit))}));
    return text;
}

std::string printComponent(TComponent* root, const TKeptFormNames* kept) {
    if (!root) throw EWriteError("No component to write");
    TPrintedFormText printer{{}, TFormTextLimits{}.maxBytes};
    Writer(root, kept).print(printer);
    return checkedText(std::move(printer.out));
}

void writeFile(const std::string& text, const std::string& Path) {
    WriteOutputFile(Path, text);
}

} // namespace

void TKeptFormNames::KeepMethod(const TComponent* Component, std::string Key, std::string Method) {
    auto& names = components_[Component].methods;
    auto [it, added] = names.insert_or_assign(std::move(Key), std::move(Method));
    (void)it;
    if (added) ++methodCount_;
}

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
    return Root && Root == rootClassOf_ ? &rootClass_ : nullptr;
}

void TKeptFormNames::KeepHeader(const TComponent* Component, bool Inherited, std::optional<std::int64_t> ChildIndex) {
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
    line.pop_back(); // its line break
    keepSkippedText(Component, After, line);
}

void TKeptFormNames::KeepSkippedText(const TComponent* Component, std::string_view After, std::string_view Line) {
    keepSkippedText(Component, After, Line);
}

void TKeptFormNames::keepSkippedText(const TComponent* Component, std::string_view After, std::string_view Line) {
    TKept& kept = components_[Component];
    if (kept.skippedText.size() + Line.size() + 1 > std::numeric_limits<std::uint32_t>::max())
        throw EOutOfResources("Too many skipped lines to keep");
    // Lines mostly follow the key the one before them followed; other keys are found by their
    // spelling, however many there are.
    std::size_t after = kept.afterKeys.size();
    if (!kept.skippedAfter.empty() && kept.afterKeys[kept.skippedAfter.back()] == After)
        after = kept.skippedAfter.back();
    else if (const auto known = kept.afterIndex.find(After); known != kept.afterIndex.end())
        after = known->second;
    if (after == kept.afterKeys.size()) {
        kept.afterKeys.emplace_back(After);
        try {
            kept.afterIndex.emplace(kept.afterKeys.back(), static_cast<std::uint32_t>(after));
        } catch (...) {
            kept.afterKeys.pop_back();
            throw;
        }
    }
    kept.skippedStarts.push_back(static_cast<std::uint32_t>(kept.skippedText.size()));
    kept.skippedAfter.push_back(static_cast<std::uint32_t>(after));
    kept.skippedText.append(Line).push_back('\n');
}

std::vector<TKeptFormNames::TSkipped> TKeptFormNames::Skipped(const TComponent* Component) const {
    std::vector<TSkipped> lines;
    const TKept* kept = find(Component);
    if (!kept) return lines;
    lines.reserve(kept->skippedStarts.size());
    for (std::size_t i = 0; i < kept->skippedStarts.size(); ++i)
        lines.push_back({kept->afterKeys[kept->skippedAfter[i]],
                         ParseFormPropertyAt(kept->skippedText, "kept lines", {kept->skippedStarts[i], 1})});
    return lines;
}

TKeptFormNames::TSkippedLines TKeptFormNames::SkippedLines(const TComponent* Component) const {
    TSkippedLines lines;
    lines.kept_ = find(Component);
    return lines;
}

std::size_t TKeptFormNames::TSkippedLines::Count() const { return kept_ ? kept_->skippedStarts.size() : 0; }
std::size_t TKeptFormNames::TSkippedLines::KeyCount() const { return kept_ ? kept_->afterKeys.size() : 0; }
std::string_view TKeptFormNames::TSkippedLines::Key(std::size_t K) const { return kept_->afterKeys.at(K); }
std::size_t TKeptFormNames::TSkippedLines::AfterIndex(std::size_t I) const { return kept_->skippedAfter.at(I); }
TFormProperty TKeptFormNames::TSkippedLines::Line(std::size_t I) const {
    return ParseFormPropertyAt(kept_->skippedText, "kept lines", {kept_->skippedStarts.at(I), 1});
}

void TKeptFormNames::Forget(const TComponent* Component) {
    if (auto it = components_.find(Component); it != components_.end()) {
        methodCount_ -= it->second.methods.size();
        components_.erase(it);
    }
    if (Component == rootClassOf_) {
        rootClassOf_ = nullptr;
        rootClass_.clear();
    }
}

void TKeptFormNames::Clear() {
    components_.clear();
    methodCount_ = 0;
    rootClassOf_ = nullptr;
    rootClass_.clear();
}

TFormObject ComponentToFormObject(TComponent* Root) { return toFormObject(Root, nullptr); }
TFormObject ComponentToFormObject(TComponent* Root, const TKeptFormNames& Kept) { return toFormObject(Root, &Kept); }

std::string WriteComponent(TComponent* Root) { return printComponent(Root, nullptr); }
std::string WriteComponent(TComponent* Root, const TKeptFormNames& Kept) { return printComponent(Root, &Kept); }

void WriteComponentFile(TComponent* Root, const std::string& Path) { writeFile(WriteComponent(Root), Path); }
void WriteComponentFile(TComponent* Root, const std::string& Path, const TKeptFormNames& Kept) {
    writeFile(WriteComponent(Root, Kept), Path);
}

} // namespace vb
