#pragma once

// The Konica Minolta spectrophotometer on its ASCII line protocol at 9600 baud 8N1: each
// command is a three-letter word (with arguments after commas) ended by CR LF; each reply
// is one line read back with the port's time-out.
//
// The replies are read by Cm2600dReply's older-window rules: every byte counts, a zero
// byte too, and empty fields are dropped.
//
// The instrument answers every command with one line, in order. A command whose line did
// not come whole puts the driver out of step: the next command first sends the status query
// and drops every line up to its answer, so that a late line is never the next answer.

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVector>

class ComPort;

namespace kq {

class KonicaMinolta : public QObject
{
    Q_OBJECT
public:
    explicit KonicaMinolta(QObject *parent = nullptr);
    ~KonicaMinolta() override;

    // Opens the last catalogue port that is the instrument's (by manufacturer or USB ids).
    bool open();
    int checkIdentification();
    QStringList identification();
    bool setParameters(int first, int second);
    QStringList parameters();
    int zeroCalibration();
    int whiteCalibration();
    int status();
    // 0 with newData emitted, -1 otherwise.
    int measure();

signals:
    void newData(QVector<double> values);

private:
    QByteArray exchange(const QByteArray &command, int maximum);
    void dropStaleInput();
    bool resynchronise();

    ComPort *comPort;
    int m_owedLines = 0;       // reply lines still to come
    QByteArray m_unfinished;   // the start of one
};

} // namespace kq
