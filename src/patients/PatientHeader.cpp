/*
 * Keeps a table from patient field to text box, so that one call can write a patient into windows
 * with different sets of boxes. addBox() enters each box in the table as the window is built, and
 * show() then fills the entries that exist. Fields a window never added stay null and are skipped.
 */
#include "PatientHeader.h"

#include "PatientContext.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlacement.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

PatientHeader::PatientHeader(QWidget *window) : QObject(window), m_window(window) {}

QString PatientHeader::objectNameOf(Field field)
{
    // The position in this list is the Field value, so names and enum must keep the same order, as
    // must the values in show().
    static const char *const names[FieldCount] = {
        "txtLastName", "txtFirstName", "txtMiddleName", "txtSex", "txtDob", "txtAge",
        "txtPno", "txtId", "txtRoom", "txtDateAdmitted", "txtDoctor", "txtDoctorID",
        "txtHospNum", "txtIDNum"};
    return QString::fromLatin1(names[field]);
}

QGroupBox *PatientHeader::addFrame(const QString &objectName, const QString &title, const QRect &twips)
{
    return WindowPlacement::frame(m_window, objectName, title, twips.x(), twips.y(), twips.width(), twips.height());
}

QLineEdit *PatientHeader::addBox(QWidget *parent, Field field, const QString &caption, const QRect &labelTwips,
                                 const QRect &boxTwips, bool readOnly, const QString &designText)
{
    QLineEdit *box = WindowPlacement::textBox(parent, objectNameOf(field), boxTwips.x(), boxTwips.y(), boxTwips.width(),
                                              boxTwips.height(), readOnly, designText);
    if (!caption.isEmpty()) {
        QLabel *l = WindowPlacement::label(parent, caption, labelTwips.x(), labelTwips.y(), labelTwips.width(),
                                           labelTwips.height());
        l->setBuddy(box);
    }
    // One box is kept per field: adding a field twice leaves the first box on the window, but
    // show() no longer reaches it.
    m_boxes[field] = box;
    return box;
}

void PatientHeader::show(const PatientContext &p)
{
    // The hospital and admission numbers appear twice because two fields stand for each, Pno and
    // HospNum, Id and IDNum.
    const QString values[FieldCount] = {
        p.lastName, p.firstName, p.middleName, p.sex, p.birthDate, p.age,
        p.hospitalNumber, p.admissionNumber, p.room, p.admissionDate, p.admittingDoctor, QString(),
        p.hospitalNumber, p.admissionNumber};
    for (int f = 0; f < FieldCount; ++f) {
        // The admitting doctor's code is written by nothing that shows a patient.
        if (!m_boxes[f] || f == DoctorID)
            continue;
        m_boxes[f]->setText(values[f]);
        // A name longer than its box keeps its beginning in view.
        m_boxes[f]->setCursorPosition(0);
    }
}
