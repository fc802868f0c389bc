/*
 * Builds the ledger window and prints a patient's ledger report from what its boxes hold. Enter in
 * the admission number box opens the patient picker, which reads the search mode and text from
 * this window and answers through receivePatient. That call stores the patient, and ledgerValues
 * later joins the boxes, the stored patient and the session into the report's values. Editing the
 * number by hand drops the stored patient, so the room and admission date print only for a patient
 * that was handed over or last left in the session.
 */
#include "frmLedger.h"

#include "platform/ui/WindowPlacement.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/WaitCursor.h"
#include "reports/modReport.h"
#include "PatientHeader.h"
#include "frmSearchPatient.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

using namespace WindowPlacement;

frmLedger::frmLedger(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLedger"));
    setWindowTitle(QStringLiteral("Patient's Ledger"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips::toPixels(7755), Twips::toPixels(2700));
    // Created before the boxes, because each addBox call below goes through it and receivePatient
    // later shows the patient with it.
    header = new PatientHeader(this);

    lblBanner = label(this, QStringLiteral("Patients Ledger"), 120, 60, 7515, 360);
    QFont bannerFont = lblBanner->font();
    bannerFont.setBold(true);
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.3);
    lblBanner->setFont(bannerFont);

    fraSearchPatient = frame(this, QStringLiteral("fraSearchPatient"), QStringLiteral("Search Patient"), 120, 450, 6000, 2130);
    QWidget *f = fraSearchPatient;
    QLabel *patientCodeLabel = label(f, QStringLiteral("Patient Code:"), 150, 300, 1350, 240);
    cmbPatientCode = new QComboBox(f);
    cmbPatientCode->setObjectName(QStringLiteral("cmbPatientCode"));
    cmbPatientCode->setGeometry(Twips::rect(1550, 260, 2000, 315));
    cmbPatientCode->addItems({QStringLiteral("Inpatient"), QStringLiteral("Outpatient")});
    // No type is preselected, and this writes nothing to the session: gPatientType keeps its
    // earlier value until the user picks an entry.
    cmbPatientCode->setCurrentIndex(-1);
    patientCodeLabel->setBuddy(cmbPatientCode);
    txtIDNum = header->addBox(f, PatientHeader::IDNum, QStringLiteral("Admission No.:"), QRect(150, 660, 1350, 240), QRect(1550, 620, 1500, 315), false, QString());
    txtHospNum = header->addBox(f, PatientHeader::HospNum, QStringLiteral("Hospital No.:"), QRect(3150, 660, 1250, 240), QRect(4400, 620, 1480, 315), true, QString());
    txtLastName = header->addBox(f, PatientHeader::LastName, QStringLiteral("Last Name:"), QRect(150, 1020, 1350, 240), QRect(1550, 980, 4330, 315), true, QString());
    txtFirstName = header->addBox(f, PatientHeader::FirstName, QStringLiteral("First Name:"), QRect(150, 1380, 1350, 240), QRect(1550, 1340, 4330, 315), true, QString());
    txtMiddleName = header->addBox(f, PatientHeader::MiddleName, QStringLiteral("Middle Name:"), QRect(150, 1740, 1350, 240), QRect(1550, 1700, 4330, 315), true, QString());

    cmdView = new QPushButton(QStringLiteral("&View"), this);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    cmdView->setGeometry(Twips::rect(6300, 900, 1335, 450));
    cmdClose = new QPushButton(QStringLiteral("Exit"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Twips::rect(6300, 1500, 1335, 450));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdView, &QPushButton::clicked, this, &frmLedger::cmdView_Click);
    // A number typed by hand names another admission: what the picker wrote for the
    // earlier patient goes, so the ledger cannot print it under the new number.
    connect(txtIDNum, &QLineEdit::textEdited, this, [this] {
        // textEdited reports typing only, not setText, so text that code writes into the box does
        // not raise this flag.
        m_numberTyped = true;
        m_patient = PatientContext();
        for (QLineEdit *box : {txtHospNum, txtLastName, txtFirstName, txtMiddleName})
            box->clear();
    });

    // Escape presses "Exit".
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Escape to times when the focus is in this window or one of its children, so the key
    // does not close the ledger from elsewhere in the main frame.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cmdClose, &QPushButton::click);

    // activated answers a choice by the user, even of the entry already shown. The picker lists
    // patients and picks its hand-over path by gPatientType, and it lists nothing unless the value
    // is "I" or "O".
    connect(cmbPatientCode, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index == 0)
            session().gPatientType = QStringLiteral("I");
        else if (index == 1)
            session().gPatientType = QStringLiteral("O");
        txtIDNum->setFocus();
    });

    // Enter moves on and opens the patient picker.
    Keys::onEnter(txtIDNum, [this] {
        // The focus leaves the number box before the picker opens. The picker then takes the
        // number through patientSearchText, so the box must still hold it at that point.
        Keys::sendTab(txtIDNum);
        frmSearchPatient::open(this);
    });
    WindowPlacement::setTabOrder({{0, cmbPatientCode}, {1, txtIDNum}, {2, txtHospNum}, {3, txtLastName}, {4, txtFirstName},
                 {5, txtMiddleName}, {6, cmdView}, {7, cmdClose}});
    placeOnFirstShow(this, 4000, 2000);
}

frmLedger::~frmLedger() = default;

QVariantList frmLedger::ledgerValues() const
{
    const Session &s = session();
    const QString name = txtLastName->text() + QStringLiteral(", ") + txtFirstName->text() + QStringLiteral(" ")
                         + txtMiddleName->text();
    // The type comes from the number, not from the combo box: " 1024 " is trimmed, is numeric and
    // gives "I", while "OP-7" gives "O". The number itself goes to the report untrimmed.
    const QString type = ValueRules::isNumeric(txtIDNum->text().trimmed()) ? QStringLiteral("I") : QStringLiteral("O");
    // The patient handed over to this window; without one, the last hand-over's values;
    // after a number typed by hand, none.
    QString room, admitted;
    // After a hand-over with room 204 both values come from m_patient. Once the number is edited
    // both stay empty, and the session's values are not used either, since they may belong to the
    // earlier patient.
    if (!m_numberTyped) {
        room = m_patient.isEmpty() ? s.gRoomID : m_patient.roomId;
        admitted = m_patient.isEmpty() ? s.gAdmissionDate : m_patient.admissionDate;
    }
    // The report takes these by position, so the empty strings at places 8, 9 and 11 must stay:
    // dropping one would shift the hospital address from place 10.
    return {type,
            txtIDNum->text(),
            s.gHospitalName,
            name,
            txtHospNum->text(),
            room,
            admitted,
            QString(),
            QString(),
            s.gHospitalAddress,
            QString()};
}

void frmLedger::cmdView_Click()
{
    // The window closes only when guarded reports success. After a failure it stays open with its
    // boxes intact, so the user can try again.
    const bool printed = guarded([this] {
        WaitCursor wait;
        OpenReport(session().appPath() + QStringLiteral("\\Reports\\Calderwick_Ledger.rpt"), ledgerValues());
        ShowReport(false, QStringLiteral("Patients Ledger!"), false);
    });
    if (printed)
        close();
}

void frmLedger::closeEvent(QCloseEvent *event)
{
    // Exit, Escape, the title bar and a finished report all close through here, so the menu state
    // is set on every one of these ways out.
    session().setLedgerMenu(true);
    QWidget::closeEvent(event);
}

QString frmLedger::patientSearchMode() const
{
    // The picker compares this text exactly to choose its ledger hand-over. With any other
    // spelling, choosing a row would load nothing here.
    return QStringLiteral("Ledger");
}

QString frmLedger::patientSearchText() const
{
    // Also used when a hand-over is refused: the picker returns this text as the admission number
    // of an otherwise blank patient, so the typed number is kept.
    return txtIDNum->text();
}

void frmLedger::receivePatient(const PatientContext &patient)
{
    // Clearing the flag makes ledgerValues use the stored patient's room and date again after an
    // earlier edit by hand.
    m_patient = patient;
    m_numberTyped = false;
    header->show(patient);
}
