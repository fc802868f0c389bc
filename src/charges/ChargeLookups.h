#pragma once

#include <QString>
#include <functional>

class ChargeGridEditor;

// The lookups behind the Code cell of a charge line: medicines and supplies from the drug
// components ("HB" at stock location "1", "HD" at "52"), other revenues from the code
// search priced by the patient's room class, doctors on a professional-fee ("MD") line,
// and the checks that a line does not repeat another.
class ChargeLookups
{
public:
    struct Rules
    {
        // true: the other-revenue list is always the one of section "HC" (posting);
        // false: the one of the line's department (assessment).
        bool otherRevenueOfHC = true;
        // A room class outside "A" to "H" (also an empty one): true takes RateA
        // (posting); false takes no rate, so the price stays as it was (assessment).
        bool unknownClassTakesRateA = true;
    };

    // roomClass gives the patient's room class of the window that owns the grid (its own
    // copy, never a session-wide one read at the moment of use).
    ChargeLookups(ChargeGridEditor &editor, std::function<QString()> roomClass, Rules rules);

    // Enter in the Code cell; moves the editor on when something was found.
    void LookupCode(QString &code, bool isMD);
    bool LookupItem(QString &code);
    bool LookupDoctorFee(QString &code);
    // True when a line other than skipRow holds exactly this department and code.
    bool IsDuplicateExam(int skipRow, const QString &department, const QString &code) const;
    // True when a line other than the current one holds its department and this code
    // (both compared trimmed).
    bool Check_Code(const QString &code) const;

    // Operations the desk does not reach today.
    bool LookupSupply(QString &code);
    bool IsUniqueSupply(const QString &department, const QString &code, int row) const;
    struct PackageTarget
    {
        QString hospitalNumber, admissionNumber, room;
        bool inPatient = true;
    };
    // Posts a stock-card movement for every item of the package and marks those
    // movements with the package code.
    void ExpandPackage(const QString &slipNumber, const QString &packageCode, const PackageTarget &target);

    // The first of the lines a save stores that repeats an earlier one's department and
    // code; 0 when none does.
    int firstRepeatedLine() const;

private:
    struct Candidate;
    bool writeCandidate(const Candidate &c);
    void writeLine(int row, const Candidate &c);
    bool refuseRepeat(const QString &message);

    ChargeGridEditor &m_editor;
    std::function<QString()> m_roomClass;
    Rules m_rules;
};
