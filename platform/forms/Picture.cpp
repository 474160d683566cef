/*
 * Keeps one bitmap of its own and reports changes to it through OnChange. Whole pictures arrive
 * through SetGraphic, which copies the source; later changes to the bitmap or its canvas arrive
 * through the handlers that attach sets. Both paths end in changed, which also drops the kept
 * encoding unless SetData is running.
 */
#include "platform/forms/Picture.h"

#include "platform/core/ScopeExit.h"
#include "platform/gdi/Canvas.h"

namespace vb {

TPicture::TPicture() = default;

TPicture::~TPicture() {
    if (bitmap_) {
        bitmap_->OnChange = {};
        bitmap_->Canvas()->OnChange = {};
    }
}

void TPicture::attach() {
    bitmap_->OnChange = TNotifyEvent::Bind<&TPicture::changed>(this);
    bitmap_->Canvas()->OnChange = TNotifyEvent::Bind<&TPicture::changed>(this);
}

void TPicture::changed(TObject*) {
    // Pixels drawn or loaded since replace what the kept encoding held.
    if (!keeping_) kept_ = {"TBitmap", {}};
    if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(TBitmap* Value) {
    // Copying the picture's own bitmap would free the object the caller still points to.
    if (Value && Value == bitmap_.get()) return;
    if (!Value) {
        if (!bitmap_) return;
        bitmap_.reset();
        changed(this);
        return;
    }
    // The copy is finished before the old bitmap goes, so a failing Assign leaves the picture as
    // it was. Handlers are attached afterwards, so the copying itself raises no OnChange.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(Value);
    bitmap_ = std::move(copy);
    attach();
    changed(this);
}

TBitmap* TPicture::Bitmap() {
    if (!bitmap_) {
        bitmap_ = std::make_unique<TBitmap>();
        attach();
    }
    return bitmap_.get();
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* picture = As<TPicture>(Source)) {
        // Taken first because SetGraphic ends in changed, which resets kept_.
        const TPictureData kept = picture->kept_;
        SetGraphic(picture->Graphic());
        kept_ = kept;
        return;
    }
    if (auto* bitmap = As<TBitmap>(Source)) {
        SetGraphic(bitmap);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::LoadFromFile(const std::string& Path) {
    TBitmap loaded;
    loaded.LoadFromFile(Path);
    SetGraphic(&loaded);
}

std::vector<std::uint8_t> TPicture::Data() const {
    if (Empty()) return {};
    return SavePictureData(*bitmap_, kept_);
}

void TPicture::SetData(std::span<const std::uint8_t> Bytes) {
    if (Bytes.empty()) {
        SetGraphic(nullptr);
        return;
    }
    TBitmap loaded;
    TPictureData kept = LoadPictureData(loaded, Bytes);
    // While this is set, changed leaves kept_ alone; the scope exit clears it even when SetGraphic
    // throws.
    keeping_ = true;
    {
        const ScopeExit done([this] { keeping_ = false; });
        SetGraphic(&loaded);
    }
    kept_ = std::move(kept);
}

} // namespace vb
