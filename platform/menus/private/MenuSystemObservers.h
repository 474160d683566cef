#pragma once
// The menu system's observers (MenuSystem::AddObserver) and the calls that tell them. The tracker
// tells them as levels open and close and selections move; it is told nothing back.
#include "platform/menus/MenuSystem.h"

#include <vector>

namespace vb::menus {

class MenuSystemObservers {
public:
    // Adding one twice keeps one.
    void Add(TMenuSystemObserver* Observer);
    void Remove(TMenuSystemObserver* Observer);
    void Clear() { list_.clear(); }

    void LevelOpened(int Level);
    void LevelClosing(int Level);
    // Level -1: the selection of a form's menu bar.
    void SelectionChanged(int Level);
    void ItemsChanged();

private:
    std::vector<TMenuSystemObserver*> list_;
};

} // namespace vb::menus
