/*
 * Answers each command ended by CR LF with a text looked up in m_answers, a table filled before
 * start() and changed by setAnswer() under m_mutex; takeRequest() cuts the commands out of the
 * received bytes.
 */
#include "SimulatedCm2600d.h"

#include <algorithm>
#include <cstdio>

SimulatedCm2600d::SimulatedCm2600d()
{
    m_answers["UZC"] = "OK00\r\n";
    m_answers["CAL"] = "OK00\r\n";
    m_answers["MES"] = measurementReply(defaultReflectances());
    m_answers["STR"] = "OK00,0,0\r\n";
    start();
}

// stop() runs while m_answers and this class's takeRequest() still exist; in the base destructor
// both would be gone.
SimulatedCm2600d::~SimulatedCm2600d()
{
    stop();
}

void SimulatedCm2600d::setAnswer(const std::string &command, const std::string &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[command] = answer;
}

std::vector<double> SimulatedCm2600d::defaultReflectances()
{
    std::vector<double> values;
    for (int band = 0; band < 32; ++band)
        values.push_back(10.0 + 1.5 * band);
    return values;
}

std::string SimulatedCm2600d::measurementReply(const std::vector<double> &reflectances, int fieldCount)
{
    std::string text = "OK00,1,0,2,3";
    int fields = 4;
    for (double value : reflectances) {
        char number[32];
        std::snprintf(number, sizeof number, ",%.2f", value);
        text += number;
        ++fields;
    }
    // The 32 default reflectances make 4 + 32 = 36 fields, so four zeros fill up to 40; a longer
    // list is not cut.
    for (; fields < fieldCount; ++fields)
        text += ",0";
    return text + "\r\n";
}

bool SimulatedCm2600d::takeRequest(std::string &pending, std::string &answer)
{
    const std::size_t end = pending.find("\r\n");
    if (end == std::string::npos)
        return false;
    // A command padded to a fixed size leaves zero bytes in front of the next one.
    const std::size_t start = std::min(pending.find_first_not_of('\0'), end);
    const std::string command = pending.substr(start, end - start);
    // Bytes behind the CR LF stay in pending for the next call.
    pending.erase(0, end + 2);
    const auto known = m_answers.find(command);
    answer = known == m_answers.end() ? "ER10\r\n" : known->second;
    return true;
}
