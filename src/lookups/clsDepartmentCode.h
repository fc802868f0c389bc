#pragma once

#include <QString>

// Validates a department code against the built-in table of the eight departments; a code
// not in the table lets the user pick one in the lookup dialog, filled from the table.
class clsDepartmentCode
{
public:
    // True when the code is in the table or one was chosen; then RevenueID and Revenue
    // hold that department.
    bool ValidateDepartment(const QString &DepartmentID);

    QString RevenueID() const { return m_revenueId; }
    QString Revenue() const { return m_revenue; }
    QString WithItems() const { return QString(); }   // never filled

    struct Department
    {
        const char *code;
        const char *description;
    };
    static constexpr int kCount = 8;
    static const Department kDepartments[kCount];

private:
    // Index 1 to 8 of the first entry whose code equals the given one exactly (letter case
    // counts), or 0.
    static int FindDepartment(const QString &code);

    QString m_revenueId;
    QString m_revenue;
};
