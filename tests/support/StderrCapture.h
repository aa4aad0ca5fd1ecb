#pragma once

// Captures what the code under test writes to the standard error stream, for as long as
// the object lives: descriptor 2 points at a temporary file, and text() reads it back.

#include <QByteArray>
#include <cstdio>
#include <unistd.h>

class StderrCapture
{
public:
    StderrCapture() : m_file(std::tmpfile()), m_saved(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        if (m_file && m_saved >= 0)
            dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
        if (m_file)
            std::fclose(m_file);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Everything written since the capture began.
    QByteArray text() const
    {
        std::fflush(stderr);
        QByteArray bytes;
        if (!m_file)
            return bytes;
        const int fd = fileno(m_file);
        char buffer[4096];
        ssize_t n;
        for (off_t at = 0; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n)
            bytes.append(buffer, int(n));
        return bytes;
    }

private:
    std::FILE *m_file;
    int m_saved;
};
