#pragma once

#include <QString>
#include <QtGlobal>

// Fills a sandbox with a large, believable unit (many patients, admissions, charge lines,
// other revenues and treatment records) to try the program and its searches at the size of a real hospital.
// Everything goes in one transaction through prepared statements; the result is the same
// for the same counts.
class SandboxGenerator
{
public:
    struct Counts
    {
        qint64 patients = 200000;
        qint64 charges = 1000000;
        qint64 revenues = 20000;
        qint64 treatments = 20000;   // hemodialysis treatment records, on the generated visits
        qint64 medicines = 5000;     // medicines and supplies, split over stock locations 1 and 52
        qint64 assessments = 200000; // assessment lines
        // Reversals of posted lines, per thousand charge lines (0 to 1000).
        qint64 reversalsPerThousand = 0;
    };
    struct Result
    {
        qint64 patients = 0, admissions = 0, visits = 0, charges = 0, revenues = 0, treatments = 0, reversals = 0,
               medicines = 0, assessments = 0;
    };

    // The folder must hold a complete sandbox. Throws DbError when a file cannot be opened
    // or written; nothing is kept then.
    static Result generate(const QString &folder, const Counts &counts);

    // Adds nursing requests (most long charged or revoked, over several departments) of
    // which `pending` are still waiting for the unit. Throws DbError.
    struct RequestResult
    {
        qint64 requests = 0, pending = 0;
    };
    static RequestResult generateRequests(const QString &folder, qint64 requests, qint64 pending);
    // Reverses that share of the charge lines already in the sandbox in DIR, as the charge
    // list's cancellation stores them: a 'C' line of the same slip, code and amount, two
    // hours after the charge. The same lines for the same share; returns the lines added.
    static qint64 addReversals(const QString &folder, qint64 perThousand);
    // Adds walk-in (cash) patients only, numbered after the walk-ins already there, with
    // the generator's names; answers how many were added. For the walk-in lists at the
    // size of their row limit.
    static qint64 addWalkIns(const QString &folder, qint64 count);

    // The last names the generator gives out (for tests and the benchmark).
    static QString lastName(quint32 index);
};
