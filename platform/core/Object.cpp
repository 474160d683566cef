/*
 * Runs the ownership tree of components and keeps its records in step: each owner's ordered list,
 * its hashed index of names, and the two-sided free-notification links. Inserting, removing and
 * renaming update the owner's index along with its list. Destruction marks the whole subtree,
 * tells the linked components, frees the owned ones and leaves the owner last. The index and the
 * link sets hold plain pointers, so they rely on each component being taken out before it dies.
 */
#include "platform/core/Object.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <random>

namespace vb {

// An override can handle the sources it knows and pass the rest here. The source then gets its
// turn through AssignTo, whose default comes back to AssignError on this object, so the message
// names both classes.
void TPersistent::Assign(TPersistent* source) {
    if (source)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
    throw EConvertError(Format("Cannot assign a %s to a %s", {ClassNameOf(source), std::string(ClassName())}));
}

namespace {
// Length of the well-formed UTF-8 sequence of a code point above 127 at s[i], or 0.
std::size_t utf8LetterLength(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c >= 0xF5 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // The mask leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // For C3 A9 that is 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    std::uint32_t cp = c & (0x7Fu >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past the last code point: E0 80 80 decodes to
    // 0, below the 0x800 that three bytes must reach.
    if (cp < kMinimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
} // namespace

// Letters of other scripts (any code point above 127 in well-formed UTF-8) count as letters, as
// they do in the names that the framework's designers give components.
bool IsValidIdent(const std::string& ident) {
    if (ident.empty()) return false;
    for (std::size_t i = 0; i < ident.size();) {
        const auto c = static_cast<unsigned char>(ident[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8LetterLength(ident, i);
            if (n == 0) return false;
            i += n;
            continue;
        }
        if (!(std::isalpha(c) || c == '_' || (i > 0 && std::isdigit(c)))) return false;
        ++i;
    }
    return true;
}

namespace object_detail {

namespace {
unsigned char lowerAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}
} // namespace

// SipHash-1-3 of the lower-cased bytes under a key drawn once per process, so that a file cannot
// be made of names that share their places in an index.
namespace {
struct SipKey {
    std::uint64_t k0, k1;
};
const SipKey& sipKey() {
    // Drawn at the first hash and fixed from then on. Hashes differ between runs, so neither they
    // nor the order of slots may be stored.
    static const SipKey key = [] {
        std::random_device random;
        auto word = [&] { return (std::uint64_t{random()} << 32) ^ random(); };
        return SipKey{word(), word()};
    }();
    return key;
}
} // namespace

std::size_t IdentHash::operator()(const std::string& s) const noexcept {
    const SipKey& key = sipKey();
    std::uint64_t v0 = key.k0 ^ 0x736f6d6570736575ull, v1 = key.k1 ^ 0x646f72616e646f6dull;
    std::uint64_t v2 = key.k0 ^ 0x6c7967656e657261ull, v3 = key.k1 ^ 0x7465646279746573ull;
    auto round = [&] {
        v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
        v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
    };
    auto absorb = [&](std::uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    };
    const std::size_t n = s.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t m = 0;
        for (int k = 0; k < 8; ++k) m |= std::uint64_t{lowerAscii(s[i + static_cast<std::size_t>(k)])} << (8 * k);
        absorb(m);
    }
    // The last word holds the 0 to 7 leftover bytes in its low 56 bits and the length in its top
    // byte, so the two never overlap.
    std::uint64_t last = std::uint64_t{n & 0xFF} << 56;
    for (int k = 0; i < n; ++i, ++k) last |= std::uint64_t{lowerAscii(s[i])} << (8 * k);
    absorb(last);
    v2 ^= 0xFF;
    round();
    round();
    round();
    return static_cast<std::size_t>(v0 ^ v1 ^ v2 ^ v3);
}

bool IdentEqual::operator()(const std::string& a, const std::string& b) const noexcept {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Walks from the home slot until the name or a free slot turns up. The loop has no other end: it
// relies on Insert keeping at least a quarter of the slots free. Tags are below 0x80, so a gone
// slot never matches and is stepped over.
TComponent* TNameIndex::Find(const std::string& name) const {
    if (tags_.empty()) return nullptr;
    const std::size_t hash = IdentHash{}(name);
    const std::uint8_t tag = tagOf(hash);
    const std::size_t mask = tags_.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        const std::uint8_t t = tags_[i];
        if (t == kFree) return nullptr;
        if (t == tag && IdentEqual{}(components_[i]->Name(), name)) return components_[i];
    }
}

std::size_t TNameIndex::Probes(const std::string& name) const {
    if (tags_.empty()) return 0;
    const std::size_t hash = IdentHash{}(name);
    const std::uint8_t tag = tagOf(hash);
    const std::size_t mask = tags_.size() - 1;
    std::size_t probes = 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask, ++probes) {
        const std::uint8_t t = tags_[i];
        if (t == kFree || (t == tag && IdentEqual{}(components_[i]->Name(), name))) return probes;
    }
}

void TNameIndex::Insert(TComponent* component) {
    // At most three quarters in use, gone slots counted: a failing lookup ends soon.
    if ((used_ + 1) * 4 > tags_.size() * 3) {
        // Sized from the live names alone, so a rehash may just clear out gone slots. With 16
        // slots and 12 live names the next insert asks for 26 and gets 32; with 3 live and 9 gone
        // it stays at 16.
        std::size_t capacity = 16;
        while (capacity < (live_ + 1) * 2) capacity *= 2;
        rehash(capacity);
    }
    const std::string& name = component->Name();
    const std::size_t hash = IdentHash{}(name);
    const std::uint8_t tag = tagOf(hash);
    const std::size_t mask = tags_.size() - 1;
    std::size_t gone = tags_.size();
    std::size_t i = home(hash);
    for (;; i = (i + 1) & mask) {
        const std::uint8_t t = tags_[i];
        if (t == kFree) break;
        if (t == kGone) {
            // The first gone slot is remembered, but the walk goes on to a free one, since the
            // same name may still sit further along.
            if (gone == tags_.size()) gone = i;
        } else if (t == tag && IdentEqual{}(components_[i]->Name(), name)) {
            return;
        }
    }
    if (gone != tags_.size())
        i = gone;
    else
        ++used_;
    tags_[i] = tag;
    components_[i] = component;
    component->nameSlot_ = static_cast<std::int32_t>(i);
    ++live_;
}

void TNameIndex::Erase(TComponent* component) {
    if (component->nameSlot_ < 0) return;
    const auto at = static_cast<std::size_t>(component->nameSlot_);
    component->nameSlot_ = -1;
    // Marking the slot free instead would end the walk too early for names placed beyond it. For
    // the same reason used_ goes on counting it.
    tags_[at] = kGone; // the component left in its slot is never read again
    --live_;
}

void TNameIndex::Reserve(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    if (capacity > tags_.size()) rehash(capacity);
}

void TNameIndex::rehash(std::size_t capacity) {
    // Both arrays are allocated before anything changes, so running out of memory leaves the index
    // as it was. The capacity must be a power of two for the mask to work.
    std::vector<std::uint8_t> oldTags(capacity, kFree);
    std::vector<TComponent*> oldComponents(capacity, nullptr);
    oldTags.swap(tags_);
    oldComponents.swap(components_);
    // home() takes the top bits of its product: 16 slots give a shift of 60 and places 0 to 15.
    shift_ = static_cast<unsigned>(64 - std::countr_zero(capacity));
    const std::size_t mask = capacity - 1;
    for (std::size_t k = 0; k < oldTags.size(); ++k) {
        if (oldTags[k] == kFree || oldTags[k] == kGone) continue;
        TComponent* c = oldComponents[k];
        const std::size_t hash = IdentHash{}(c->Name());
        std::size_t i = home(hash);
        while (tags_[i] != kFree) i = (i + 1) & mask;
        tags_[i] = oldTags[k];
        components_[i] = c;
        c->nameSlot_ = static_cast<std::int32_t>(i);
    }
    used_ = live_;
}

TNotifySet::Link* TNotifySet::find(TComponent* c) {
    if (!links_) return nullptr;
    if (links_->index) {
        auto it = links_->index->find(c);
        return it == links_->index->end() ? nullptr : &links_->items[it->second];
    }
    for (Link& link : links_->items)
        if (link.component == c) return &link;
    return nullptr;
}

void TNotifySet::Add(TComponent* c) {
    if (Link* link = find(c)) {
        ++link->count;
        return;
    }
    if (!links_) links_ = std::make_unique<Links>();
    auto& items = links_->items;
    auto& index = links_->index;
    items.push_back({c, 1});
    if (index) {
        // A link is in the index or not made at all, so that both sides of it always agree.
        try {
            index->emplace(c, items.size() - 1);
        } catch (...) {
            items.pop_back();
            throw;
        }
    } else if (items.size() > kIndexFrom) {
        // The index only makes finding faster: without the memory for it the links are searched.
        try {
            // First built with the 17th link, and tried again at later new links if memory ran
            // out.
            index = std::make_unique<std::unordered_map<TComponent*, std::size_t>>();
            index->reserve(items.size() * 2);
            for (std::size_t i = 0; i < items.size(); ++i) index->emplace(items[i].component, i);
        } catch (const std::bad_alloc&) {
            index.reset();
        }
    }
}

void TNotifySet::Remove(TComponent* c) {
    if (Link* link = find(c); link && --link->count == 0) erase(link);
}

void TNotifySet::Drop(TComponent* c) {
    if (Link* link = find(c)) erase(link);
}

void TNotifySet::erase(Link* link) {
    auto& items = links_->items;
    auto& index = links_->index;
    const auto at = static_cast<std::size_t>(link - items.data());
    if (!index) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    // With an index the last link takes the free place, so that nothing shifts.
    index->erase(link->component);
    // Removing place 2 of 20 moves the link from 19 to 2 and repoints its entry. When the last
    // link itself goes, this is skipped, or the index would get the removed component back.
    if (at + 1 != items.size()) {
        items[at] = items.back();
        (*index)[items[at].component] = at;
    }
    items.pop_back();
}

// The set must not be empty; the loop in the destructor tests that first. The whole link goes,
// whatever its count.
TComponent* TNotifySet::PopBack() {
    auto& items = links_->items;
    TComponent* c = items.back().component;
    items.pop_back();
    if (links_->index) links_->index->erase(c);
    return c;
}

} // namespace object_detail

TComponent::TComponent(TComponent* owner) {
    // The derived parts do not exist yet, so the owner's Notification sees a plain TComponent
    // without a name.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Tell everyone who asked that this component goes away, so they drop their references.
    while (!freeNotifies_.Empty()) {
        TComponent* other = freeNotifies_.PopBack();
        // The pair is unlinked on both sides before Notification runs, so a RemoveFreeNotification
        // made there finds nothing and changes nothing.
        other->removeNotification(this);
        other->Notification(this, opRemove);
    }
    // Derived destructors have run by now, so the opRemove calls for these components reach
    // TComponent's own Notification. A class that wants them in its override must call
    // DestroyComponents in its own destructor.
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
    if (state_.Contains(csDestroying)) return;
    state_.Include(csDestroying);
    // Owned components go with their owner, so they count as being destroyed from now on too.
    for (TComponent* c : components_) c->Destroying();
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
    return it == owner_->components_.end() ? -1 : static_cast<int>(it - owner_->components_.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    return names_ ? names_->Find(name) : nullptr;
}

void TComponent::indexName(TComponent* component) {
    if (component->name_.empty()) return;
    if (!names_) names_ = std::make_unique<object_detail::TNameIndex>();
    names_->Insert(component);
}

// Must run while the component still has its old name: an empty name is taken to mean that it was
// never indexed.
void TComponent::unindexName(TComponent* component) {
    if (names_ && !component->name_.empty()) names_->Erase(component);
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) {
    (void)curName;
    // The component may find itself here, which lets "button1" become "Button1" although the two
    // names compare equal.
    if (TComponent* other = FindComponent(newName); other && other != component)
        throw EComponentError(Format("A component named %s already exists", {newName}));
}

void TComponent::SetName(const std::string& newName) {
    if (newName == name_) return;
    if (!newName.empty() && !IsValidIdent(newName))
        throw EComponentError(Format("'%s' is not a valid component name", {newName}));
    if (owner_) {
        // The checks come before the first change, so a refused name leaves the old name and the
        // index intact. Unindexing precedes the change of name_, because the slot was chosen by
        // the old name's hash.
        owner_->ValidateRename(this, name_, newName);
        owner_->unindexName(this);
    }
    name_ = newName;
    if (owner_) owner_->indexName(this);
}

void TComponent::ReserveComponents(int count) {
    if (count <= ComponentCount()) return;
    components_.reserve(static_cast<std::size_t>(count));
    if (!names_) names_ = std::make_unique<object_detail::TNameIndex>();
    names_->Reserve(static_cast<std::size_t>(count));
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this) return;
    if (component->owner_) component->owner_->RemoveComponent(component);
    if (!component->Name().empty()) ValidateRename(component, "", component->Name());
    components_.push_back(component);
    component->owner_ = this;
    indexName(component);
    // Comes last, so that an override finds the component listed, owned and indexed.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    // Told first, while the component is still in the list and still has its owner. Removal alone
    // does not free the component.
    Notification(component, opRemove);
    // Components mostly go last first, so the search starts at the end.
    auto it = std::find(components_.rbegin(), components_.rend(), component);
    // The base() of a reverse iterator is one element further on, so stepping once first makes it
    // point at the found element.
    if (it != components_.rend()) components_.erase(std::next(it).base());
    unindexName(component);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // The destructor removes the component from this list through RemoveComponent.
        delete last;
    }
}

void TComponent::SetDesigning(bool value) {
    if (value)
        state_.Include(csDesigning);
    else
        state_.Exclude(csDesigning);
}

void TComponent::BeginLoading() {
    state_.Include(csLoading);
    state_.Include(csReading);
}

// An override has to call this or clear both flags itself, or the component stays marked as
// loading.
void TComponent::Loaded() {
    state_.Exclude(csLoading);
    state_.Exclude(csReading);
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    freeNotifies_.Add(component);
    // Both sides hold the link or neither does: a one-sided link would outlive its component.
    try {
        component->freeNotifies_.Add(this);
    } catch (...) {
        freeNotifies_.Remove(component);
        throw;
    }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    freeNotifies_.Remove(component);
    component->freeNotifies_.Remove(this);
}

// The destructor of the other component calls this. The link must go whatever its count, because
// its pointer is about to dangle.
void TComponent::removeNotification(TComponent* component) { freeNotifies_.Drop(component); }

void TComponent::Notification(TComponent*, TOperation) {}

} // namespace vb
