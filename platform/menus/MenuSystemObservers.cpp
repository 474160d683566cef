#include "platform/menus/private/MenuSystemObservers.h"

#include <algorithm>

namespace vb::menus {

namespace {
// Tells each observer; one removed by an earlier one's call is skipped.
template <class F>
void tellEach(const std::vector<TMenuSystemObserver*>& list, F call) {
    if (list.empty()) return;
    const std::vector<TMenuSystemObserver*> now = list;
    for (TMenuSystemObserver* o : now)
        if (std::find(list.begin(), list.end(), o) != list.end()) call(*o);
}
} // namespace

void MenuSystemObservers::Add(TMenuSystemObserver* observer) {
    if (observer && std::find(list_.begin(), list_.end(), observer) == list_.end()) list_.push_back(observer);
}

void MenuSystemObservers::Remove(TMenuSystemObserver* observer) { std::erase(list_, observer); }

void MenuSystemObservers::LevelOpened(int level) {
    tellEach(list_, [&](TMenuSystemObserver& o) { o.MenuLevelOpened(level); });
}

void MenuSystemObservers::LevelClosing(int level) {
    tellEach(list_, [&](TMenuSystemObserver& o) { o.MenuLevelClosing(level); });
}

void MenuSystemObservers::SelectionChanged(int level) {
    tellEach(list_, [&](TMenuSystemObserver& o) { o.MenuSelectionChanged(level); });
}

void MenuSystemObservers::ItemsChanged() {
    tellEach(list_, [&](TMenuSystemObserver& o) { o.MenuItemsChanged(); });
}

} // namespace vb::menus
