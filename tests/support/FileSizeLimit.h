#pragma once

// Makes every file of this process stop growing at a size, for as long as the object lives,
// as a full disk would and without root: past the limit a write fails with EFBIG. SIGXFSZ,
// which would otherwise end the process, is ignored meanwhile. Only the soft limit is
// lowered, so the previous limit and signal handling can both be put back at the end.

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        m_actionSaved = sigaction(SIGXFSZ, &ignore, &m_previousAction) == 0;
        m_limitSaved = getrlimit(RLIMIT_FSIZE, &m_previous) == 0;
        rlimit lowered = m_previous;
        lowered.rlim_cur = bytes;
        m_isSet = m_actionSaved && m_limitSaved && setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_limitSaved)
            setrlimit(RLIMIT_FSIZE, &m_previous);
        if (m_actionSaved)
            sigaction(SIGXFSZ, &m_previousAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_isSet; }

private:
    rlimit m_previous = {};
    struct sigaction m_previousAction = {};
    bool m_actionSaved = false;
    bool m_limitSaved = false;
    bool m_isSet = false;
};
