#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the data layer. Every failure (a refused statement, an unknown
// procedure or table, a lost connection, a time-out, a counter taken by another desk)
// reaches the caller as a DbError with a number and a description a cashier can pass on.
class DbError : public std::runtime_error
{
public:
    enum Code {
        Statement = 1,       // the database refused the statement
        UnknownProcedure = 2,
        Busy = 3,            // another desk holds the database
        NotOpen = 4,         // no connection, or the sandbox cannot be opened
        CounterTaken = 5,    // optimistic counter update lost the race
        Connect = 6,         // the server cannot be reached
        Timeout = 7,
        BadValue = 8,
        LoginFailed = 9,     // the server refused the user or its password
        Deadlock = 10,       // the server undid this step in favour of another desk
        // A component was asked for a field while it stands on no record (ADO's own
        // number, which callers have always told apart from the others).
        NoCurrentRecord = 3021,
    };

    DbError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

    int Number() const { return m_number; }
    const QString &Description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};
