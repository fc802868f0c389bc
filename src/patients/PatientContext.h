#pragma once

#include <QString>

class QWidget;

// Everything a hand-over gives a window about its patient. Each window that takes a
// patient keeps its own copy and prices, stores and prints from it, so that a hand-over
// to another window never changes what an open window charges.
struct PatientContext
{
    QString patientType;       // "I" in-patient, "O" out-patient, "W" walk-in (cash)
    QString lastName;
    QString firstName;
    QString middleName;
    QString sex;
    QString birthDate;         // as the patient master search gives it
    QString age;
    QString hospitalNumber;    // txtPno (txtHospNum in the ledger)
    QString admissionNumber;   // txtId (txtIDNum in the ledger)
    QString room;              // txtRoom as shown ("OPD" for an out-patient)
    QString admissionDate;     // txtDateAdmitted, "mm/dd/yyyy"
    QString admittingDoctor;   // txtDoctor
    QString roomClassId;       // "A" to "H"; prices other revenues
    QString accountNumber;
    QString stationDesc;
    QString roomId;
    QString company;
    // The nursing request whose exams the lines came from, when a request was taken over.
    QString requestNumber;

    bool isEmpty() const { return admissionNumber.isEmpty() && hospitalNumber.isEmpty() && lastName.isEmpty(); }
};

// A window that asks the patient picker for a patient and takes the one chosen. The
// picker answers the window that asked, whichever window set the search mode last.
class PatientReceiver
{
public:
    virtual ~PatientReceiver() = default;
    // "Post", "List" or "Ledger": which hand-over rules apply to this window.
    virtual QString patientSearchMode() const = 0;
    // The text the picker searches for when it opens for this window.
    virtual QString patientSearchText() const = 0;
    // Takes the chosen patient: keeps the copy and shows it.
    virtual void receivePatient(const PatientContext &patient) = 0;
    // The window itself, to bring it to the front after a hand-over.
    virtual QWidget *receiverWindow() = 0;
};
