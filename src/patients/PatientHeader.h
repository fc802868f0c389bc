#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QGroupBox;
class QLineEdit;
class QWidget;
struct PatientContext;

// The patient boxes of a window that shows a patient ("Patient Name" and "Hospital Info"
// in the charge windows, the search frame of the ledger), under their written names.
// Each window places the frames and boxes at its own twips; the header writes a
// patient into whichever boxes the window has.
class PatientHeader : public QObject
{
    Q_OBJECT
public:
    enum Field {
        LastName, FirstName, MiddleName, Sex, Dob, Age,
        Pno, Id, Room, DateAdmitted, Doctor, DoctorID,
        HospNum, IDNum,
        FieldCount
    };

    explicit PatientHeader(QWidget *window);

    // A frame of the header at (x, y, width, height) twips in the window.
    QGroupBox *addFrame(const QString &objectName, const QString &title, const QRect &twips);
    // The box for a field, named as written ("txtLastName", "txtPno", ...), with its
    // label; the label is the box's buddy, so the box is known by the label's text.
    QLineEdit *addBox(QWidget *parent, Field field, const QString &caption, const QRect &labelTwips,
                      const QRect &boxTwips, bool readOnly, const QString &designText);

    QLineEdit *box(Field field) const { return m_boxes[field]; }
    static QString objectNameOf(Field field);

    // Writes the patient into every box the window has, each shown from its start.
    void show(const PatientContext &patient);

private:
    QWidget *m_window;
    QLineEdit *m_boxes[FieldCount] = {};
};
