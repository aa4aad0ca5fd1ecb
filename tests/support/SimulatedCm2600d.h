#pragma once

// The Konica Minolta CM-2600d on a pseudo-terminal pair: it takes the commands "UZC",
// "CAL", "MES" and "STR", each ended by CR LF, and answers with text ended by CR LF: "OK00"
// to a calibration, "OK00," and 40 comma-separated fields to a measurement (fields 4 to 35
// the reflectances), "OK00,0,0" (ready) to the status query. Zero bytes in front of a command are padding and skipped; a command it
// does not know is answered "ER10". Any answer can be replaced or added.

#include "PtyInstrument.h"

#include <map>
#include <vector>

class SimulatedCm2600d : public PtyInstrument
{
public:
    SimulatedCm2600d();
    ~SimulatedCm2600d() override;

    // The answer to one command ("UZC", "CAL", "MES"), sent as it stands.
    void setAnswer(const std::string &command, const std::string &answer);
    // "OK00," then fields 0 to 3, the given reflectances as fields 4 onwards, and fillers
    // up to fieldCount fields, ended by CR LF.
    static std::string measurementReply(const std::vector<double> &reflectances, int fieldCount = 40);
    // The reflectances of the default measurement: 10.0, 11.5, 13.0, ... for 400 to 710 nm.
    static std::vector<double> defaultReflectances();

protected:
    bool takeRequest(std::string &pending, std::string &answer) override;

private:
    std::map<std::string, std::string> m_answers;
};
