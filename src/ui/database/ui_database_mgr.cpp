// The registry of live layout databases and its once-a-frame dirty pass.
#include <algorithm>

#include "ui/database/ui_database.h"

namespace vantor {

UIDataBaseMgr::~UIDataBaseMgr() {
    SpinLockGuard guard(m_lock);
    m_databases.clear();
}

void UIDataBaseMgr::registerDatabase(UIDataBase* database) {
    if (database == nullptr) return;
    SpinLockGuard guard(m_lock);
    auto it = std::find(m_databases.begin(), m_databases.end(), database);
    if (it != m_databases.end()) m_databases.erase(it);
    m_databases.push_back(database);
}

void UIDataBaseMgr::unregister(UIDataBase* database) {
    SpinLockGuard guard(m_lock);
    auto it = std::find(m_databases.begin(), m_databases.end(), database);
    if (it != m_databases.end()) m_databases.erase(it);
}

void UIDataBaseMgr::updateDirtyPrimitives() {
    SpinLockGuard guard(m_lock);
    for (UIDataBase* database : m_databases) {
        // A tree being rebuilt (possibly on another thread) waits for the next frame.
        if (database->m_busy != 0) continue;
        database->updateDirtyPrimitives();
    }
}

std::vector<UIDataBase*> UIDataBaseMgr::databases() const {
    SpinLockGuard guard(m_lock);
    return m_databases;
}

}  // namespace vantor
