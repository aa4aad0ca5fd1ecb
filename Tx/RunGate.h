#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <utility>

// The process-wide hooks and claims of the runs that work on other threads, each behind a
// lock of its own, so that a test's thread and a run's threads may touch them at any time.
namespace tx {

// A hook that a run's threads pass at one point of their work, so that a test can hold them
// there (on a semaphore, say) and create the state "a run is in progress" instead of hoping
// for the moment. An empty hook removes it.
template <typename... Arguments>
class TestGate
{
public:
    using Hook = std::function<void(Arguments...)>;

    void set(Hook hook)
    {
        QMutexLocker locker(&m_mutex);
        m_hook = std::move(hook);
    }

    // The hook as it stands; a run that must not see a change half-way takes it once.
    Hook hook() const
    {
        QMutexLocker locker(&m_mutex);
        return m_hook;
    }

    void pass(Arguments... arguments) const
    {
        if (const Hook current = hook())
            current(arguments...);
    }

private:
    mutable QMutex m_mutex;
    Hook m_hook;
};

// One owner at a time of a run over process-wide data: the first claim succeeds, every
// other fails until that owner releases it.
class SingleRun
{
public:
    bool claim(const void *owner)
    {
        QMutexLocker locker(&m_mutex);
        if (m_owner)
            return false;
        m_owner = owner;
        return true;
    }

    // Releasing what another owner holds does nothing.
    void release(const void *owner)
    {
        QMutexLocker locker(&m_mutex);
        if (m_owner == owner)
            m_owner = nullptr;
    }

private:
    QMutex m_mutex;
    const void *m_owner = nullptr;
};

} // namespace tx
