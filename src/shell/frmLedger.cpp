/*
 * Lets the user pick a patient and prints that patient's ledger. The admission number opens the
 * patient picker, whose hand-over fills the other boxes here and the room and admission date in
 * the session. Because the values come from two places, m_numberTyped records when the number has
 * been edited since the hand-over, and ledgerValues() then leaves the session's part out. Viewing
 * opens the report with those values and closes the window; closing switches the main window's
 * ledger item back on.
 */
#include "frmLedger.h"

#include "platform/ui/WindowPlacement.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/WaitCursor.h"
#include "shell/modReport.h"
#include "patients/frmSearchPatient.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "shell/frmMain.h"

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

    lblBanner = label(this, QStringLiteral("Patients Ledger"), 120, 60, 7515, 360);
    QFont bannerFont = lblBanner->font();
    bannerFont.setBold(true);
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.3);
    lblBanner->setFont(bannerFont);

    fraSearchPatient = frame(this, QStringLiteral("fraSearchPatient"), QStringLiteral("Search Patient"), 120, 450, 6000, 2130);
    QWidget *f = fraSearchPatient;
    label(f, QStringLiteral("Patient Code:"), 150, 300, 1350, 240);
    cmbPatientCode = new QComboBox(f);
    cmbPatientCode->setObjectName(QStringLiteral("cmbPatientCode"));
    cmbPatientCode->setGeometry(Twips::rect(1550, 260, 2000, 315));
    cmbPatientCode->addItems({QStringLiteral("Inpatient"), QStringLiteral("Outpatient")});
    // Starts with no choice, so gPatientType keeps its earlier value until the user picks an
    // entry.
    cmbPatientCode->setCurrentIndex(-1);
    label(f, QStringLiteral("Admission No.:"), 150, 660, 1350, 240);
    txtIDNum = textBox(f, QStringLiteral("txtIDNum"), 1550, 620, 1500, 315, false, QString());
    label(f, QStringLiteral("Hospital No.:"), 3150, 660, 1250, 240);
    txtHospNum = textBox(f, QStringLiteral("txtHospNum"), 4400, 620, 1480, 315, true, QString());
    label(f, QStringLiteral("Last Name:"), 150, 1020, 1350, 240);
    txtLastName = textBox(f, QStringLiteral("txtLastName"), 1550, 980, 4330, 315, true, QString());
    label(f, QStringLiteral("First Name:"), 150, 1380, 1350, 240);
    txtFirstName = textBox(f, QStringLiteral("txtFirstName"), 1550, 1340, 4330, 315, true, QString());
    label(f, QStringLiteral("Middle Name:"), 150, 1740, 1350, 240);
    txtMiddleName = textBox(f, QStringLiteral("txtMiddleName"), 1550, 1700, 4330, 315, true, QString());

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
        // textEdited fires for typing only, so a setText() on this box does not clear the patient.
        m_numberTyped = true;
        for (QLineEdit *box : {txtHospNum, txtLastName, txtFirstName, txtMiddleName})
            box->clear();
    });
    // The picker's hand-over writes the hospital number: the patient is whole again.
    connect(txtHospNum, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The clear() calls above also arrive here, with empty text. Without this test they would
        // reset the flag that the same edit has just set.
        if (!text.isEmpty())
            m_numberTyped = false;
    });
    // Escape presses "Exit".
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Escape to the time the focus is in this window or one of its children, so other
    // windows in the frame keep their own Escape.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cmdClose, &QPushButton::click);

    // activated reports a choice made by the user, even of the entry already shown, and not an
    // index set by code.
    connect(cmbPatientCode, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index == 0)
            session().gPatientType = QStringLiteral("I");
        else if (index == 1)
            session().gPatientType = QStringLiteral("O");
        txtIDNum->setFocus();
    });

    // Enter moves on and opens the patient picker.
    Keys::onEnter(txtIDNum, [this] {
        // Moves the focus on before the picker opens.
        Keys::sendTab(txtIDNum);
        frmSearchPatient::open();
    });
    WindowPlacement::setTabOrder({{0, cmbPatientCode}, {1, txtIDNum}, {2, txtHospNum}, {3, txtLastName}, {4, txtFirstName},
                 {5, txtMiddleName}, {6, cmdView}, {7, cmdClose}});
    placeOnFirstShow(this, 4000, 2000);
}

frmLedger::~frmLedger() = default;

// The order is the contract with the report template, which takes the values by position; the
// empty strings hold places and must stay.
QVariantList frmLedger::ledgerValues() const
{
    const Session &s = session();
    // Gives "Last, First Middle". The separators are added even when a box is empty: three empty
    // boxes give a comma and two spaces.
    const QString name = txtLastName->text() + QStringLiteral(", ") + txtFirstName->text() + QStringLiteral(" ")
                         + txtMiddleName->text();
    // The type follows from the form of the number, not from cmbPatientCode or gPatientType: a
    // numeric number is printed as "I", any other as "O".
    const QString type = ValueRules::isNumeric(txtIDNum->text().trimmed()) ? QStringLiteral("I") : QStringLiteral("O");
    return {type,
            txtIDNum->text(),
            s.gHospitalName,
            name,
            txtHospNum->text(),
            m_numberTyped ? QString() : s.gRoomID,
            m_numberTyped ? QString() : s.gAdmissionDate,
            QString(),
            QString(),
            s.gHospitalAddress,
            QString()};
}

void frmLedger::cmdView_Click()
{
    // The wait cursor lives as long as the lambda, so it covers both opening and showing the
    // report.
    const bool printed = guarded([this] {
        WaitCursor wait;
        OpenReport(session().appPath() + QStringLiteral("\\Reports\\Calderwick_Ledger.rpt"), ledgerValues());
        ShowReport(false, QStringLiteral("Patients Ledger!"), false);
    });
    // When guarded() answers false the window stays open with its boxes as they were, and the user
    // can try again.
    if (printed)
        close();
}

void frmLedger::closeEvent(QCloseEvent *event)
{
    // Runs on each way of closing, be it Exit, Escape, the title bar or a finished report, so the
    // menu item does not stay disabled behind a closed ledger.
    frmMain::setLedgerMenu(true);
    QWidget::closeEvent(event);
}
