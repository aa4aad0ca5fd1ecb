#include "QsHandleRegistry.h"

namespace qsapi {

namespace {

std::uintptr_t keyOf(QsHandle handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

} // namespace

// Built on first use (safely when several threads get there at once) and destroyed at
// process exit, which closes the ports of instruments still open.
QsHandleRegistry &QsHandleRegistry::instance()
{
    static QsHandleRegistry registry;
    return registry;
}

QsHandle QsHandleRegistry::add(std::shared_ptr<Instrument> instrument)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::uintptr_t key = ++m_lastHandle; // 64 bits: never wraps in practice
    m_instruments.emplace(key, std::move(instrument));
    return reinterpret_cast<QsHandle>(key);
}

std::shared_ptr<Instrument> QsHandleRegistry::find(QsHandle handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto entry = m_instruments.find(keyOf(handle));
    return entry == m_instruments.end() ? nullptr : entry->second;
}

std::shared_ptr<Instrument> QsHandleRegistry::remove(QsHandle handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto entry = m_instruments.find(keyOf(handle));
    if (entry == m_instruments.end())
        return nullptr;
    std::shared_ptr<Instrument> instrument = std::move(entry->second);
    m_instruments.erase(entry);
    return instrument;
}

} // namespace qsapi
