#pragma once

#include "QsApi.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qsapi {

class Instrument;

// The process-wide list of open instruments. Each qsOpen gets a fresh handle value, never
// an address and never one handed out before, so a stale handle finds nothing instead of
// reaching an instrument opened later at the same address. The mutex is held only while a
// handle is looked up, added or removed; a call keeps its instrument alive through the
// shared owner it was given.
class QsHandleRegistry {
public:
    static QsHandleRegistry &instance();

    QsHandle add(std::shared_ptr<Instrument> instrument);
    std::shared_ptr<Instrument> find(QsHandle handle) const;
    // Unlinks the entry and hands back its owner; null when the handle is not registered.
    std::shared_ptr<Instrument> remove(QsHandle handle);

private:
    mutable std::mutex m_mutex;
    std::uintptr_t m_lastHandle = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Instrument>> m_instruments;
};

} // namespace qsapi
