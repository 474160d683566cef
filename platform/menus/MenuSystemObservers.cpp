/*
 * Keeps an ordered list of observers and forwards menu events to them through tellEach, which lets
 * an observer add or remove entries while it is being called.
 */
#include "platform/menus/private/MenuSystemObservers.h"

#include <algorithm>

namespace vb::menus {

namespace {
// Tells each observer; one removed by an earlier one's call is skipped.
template <class F>
void tellEach(const std::vector<TMenuSystemObserver*>& List, F Call) {
    if (List.empty()) return;
    // The loop walks a copy because a call may change List; an observer added meanwhile first
    // hears the next event.
    const std::vector<TMenuSystemObserver*> now = List;
    for (TMenuSystemObserver* o : now)
        if (std::find(List.begin(), List.end(), o) != List.end()) Call(*o);
}
} // namespace

// A null or already listed observer is ignored, so one Remove undoes any number of Adds.
void MenuSystemObservers::Add(TMenuSystemObserver* Observer) {
    if (Observer && std::find(list_.begin(), list_.end(), Observer) == list_.end()) list_.push_back(Observer);
}

void MenuSystemObservers::Remove(TMenuSystemObserver* Observer) { std::erase(list_, Observer); }

void MenuSystemObservers::LevelOpened(int Level) {
    tellEach(list_, [&](TMenuSystemObserver& O) { O.MenuLevelOpened(Level); });
}

void MenuSystemObservers::LevelClosing(int Level) {
    tellEach(list_, [&](TMenuSystemObserver& O) { O.MenuLevelClosing(Level); });
}

void MenuSystemObservers::SelectionChanged(int Level) {
    tellEach(list_, [&](TMenuSystemObserver& O) { O.MenuSelectionChanged(Level); });
}

void MenuSystemObservers::ItemsChanged() {
    tellEach(list_, [&](TMenuSystemObserver& O) { O.MenuItemsChanged(); });
}

} // namespace vb::menus
