#include "frmPostCharges.h"

#include "charges/ChargeGridEditor.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/FlexGrid.h"

#include "platform/ui/WindowPlacement.h"
#include "patients/PatientHeader.h"
#include "patients/frmSearchPatient.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace WindowPlacement;

frmPostCharges::frmPostCharges(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPostCharges"));
    setWindowTitle(QStringLiteral("Post Charges"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips::toPixels(11670), Twips::toPixels(5130));
    const QString blank = QStringLiteral(" ");
    header = new PatientHeader(this);

    fraPatientName = frame(this, QStringLiteral("fraPatientName"), QStringLiteral("Patient Name"), 120, 60, 6600, 1750);
    QWidget *pn = fraPatientName;
    txtLastName = header->addBox(pn, PatientHeader::LastName, QStringLiteral("Last Name"), QRect(150, 250, 2050, 240), QRect(150, 480, 2050, 315), false, QString());
    txtFirstName = header->addBox(pn, PatientHeader::FirstName, QStringLiteral("First Name"), QRect(2300, 250, 2050, 240), QRect(2300, 480, 2050, 315), true, blank);
    txtMiddleName = header->addBox(pn, PatientHeader::MiddleName, QStringLiteral("Middle Name"), QRect(4450, 250, 2000, 240), QRect(4450, 480, 2000, 315), true, blank);
    txtDob = header->addBox(pn, PatientHeader::Dob, QStringLiteral("Birthdate"), QRect(150, 900, 2050, 240), QRect(150, 1130, 2050, 315), true, blank);
    txtSex = header->addBox(pn, PatientHeader::Sex, QStringLiteral("Sex"), QRect(2300, 900, 1000, 240), QRect(2300, 1130, 1000, 315), true, blank);
    txtAge = header->addBox(pn, PatientHeader::Age, QStringLiteral("Age"), QRect(3450, 900, 1000, 240), QRect(3450, 1130, 1000, 315), true, QString());

    fraHospitalInfo = frame(this, QStringLiteral("fraHospitalInfo"), QStringLiteral("Hospital Info"), 6840, 60, 4710, 1750);
    QWidget *hi = fraHospitalInfo;
    txtId = header->addBox(hi, PatientHeader::Id, QStringLiteral("Admission No."), QRect(120, 270, 1450, 240), QRect(1600, 240, 3000, 285), true, blank);
    txtPno = header->addBox(hi, PatientHeader::Pno, QStringLiteral("Hospital No."), QRect(120, 570, 1450, 240), QRect(1600, 540, 3000, 285), true, blank);
    txtRoom = header->addBox(hi, PatientHeader::Room, QStringLiteral("Room No."), QRect(120, 870, 1450, 240), QRect(1600, 840, 3000, 285), true, blank);
    txtDateAdmitted = header->addBox(hi, PatientHeader::DateAdmitted, QStringLiteral("Admission Date"), QRect(120, 1170, 1450, 240), QRect(1600, 1140, 3000, 285), true, blank);
    // Filled only by an operation that nothing calls; it lies under the doctor's name.
    txtDoctorID = header->addBox(hi, PatientHeader::DoctorID, QString(), QRect(), QRect(1600, 1440, 3000, 285), true, blank);
    txtDoctor = header->addBox(hi, PatientHeader::Doctor, QStringLiteral("Admitting Dr.:"), QRect(120, 1470, 1450, 240), QRect(1600, 1440, 3000, 285), true, blank);

    txtDocID = textBox(this, QStringLiteral("txtDocID"), 1900, 1900, 1100, 315, false, QString());
    label(this, QStringLiteral("Requesting Doctor"), 120, 1950, 1750, 240)->setBuddy(txtDocID);
    Command2 = new QPushButton(QStringLiteral("..."), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(Twips::rect(3030, 1900, 375, 315));
    txtRequestingDoc = textBox(this, QStringLiteral("txtRequestingDoc"), 3450, 1900, 3650, 315, false, QString());

    fraDepartmentCode = frame(this, QStringLiteral("fraDepartmentCode"), QStringLiteral("Deparment Code"), 7250, 1830, 4300, 560);
    label(fraDepartmentCode, QStringLiteral("HC - Ear Care Charges"), 120, 260, 2200, 240);
    label(fraDepartmentCode, QStringLiteral("MD - Medical Fee"), 2400, 260, 1800, 240);

    Frame2 = frame(this, QStringLiteral("Frame2"), QString(), 120, 2400, 11430, 2000);

    fraMessage = frame(this, QStringLiteral("fraMessage"), QStringLiteral("Message"), 120, 4440, 4000, 630);
    lblMessage = label(fraMessage, QString(), 120, 260, 3760, 300);

    Frame4 = frame(this, QStringLiteral("Frame4"), QString(), 4300, 4440, 2280, 630);
    cmdPrint = new QPushButton(QStringLiteral("Save/Print"), Frame4);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(Twips::rect(90, 180, 1020, 375));
    Command1 = new QPushButton(QStringLiteral("E&xit"), Frame4);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Twips::rect(1170, 180, 1020, 375));
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    // Nothing can be saved or left through these until a patient was chosen.
    Frame4->setEnabled(false);

    txtTAmount = textBox(this, QStringLiteral("txtTAmount"), 8550, 4580, 3000, 315, true, QString());
    label(this, QStringLiteral("TOTAL AMOUNT :"), 6700, 4620, 1800, 240)->setBuddy(txtTAmount);
    txtTAmount->setAlignment(Qt::AlignRight);

    connect(txtFirstName, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!text.isEmpty()) {
            Frame2->setEnabled(true);
            Frame4->setEnabled(true);
        }
    });

    Keys::makeUpperCase(txtLastName);
    // Enter moves on and opens the patient picker.
    Keys::onEnter(txtLastName, [this] {
        Keys::sendTab(txtLastName);
        frmSearchPatient::open(this);
    });

    WindowPlacement::setTabOrder({{1, txtLastName}, {2, txtAge}, {3, txtDob}, {9, txtMiddleName}, {12, txtPno}, {13, txtId},
                 {14, txtDateAdmitted}, {18, txtRoom}, {20, txtDoctor}, {22, txtSex}, {23, txtFirstName},
                 {28, txtDoctorID}, {30, Command1}, {35, Command2}, {36, txtDocID}, {37, txtRequestingDoc},
                 {40, cmdPrint}, {42, txtTAmount}});
    grdTable = new FlexGrid(Frame2);
    grdTable->setObjectName(QStringLiteral("grdTable"));
    grdTable->setGeometry(Twips::rect(60, 150, 11310, 1790));
    txtEntry = new QLineEdit(Frame2);
    txtEntry->setObjectName(QStringLiteral("txtEntry"));
    m_editor = new ChargeGridEditor(grdTable, txtEntry, txtTAmount, ChargeGridEditor::Layout::posting(), this);
    m_editor->InitGrid();
    m_editor->ComputeTotal();

    txtLastName->setFocus();
}

frmPostCharges::~frmPostCharges() = default;

void frmPostCharges::takeRequest(const PatientContext &patient, const QString &requestingDoctorCode,
                                 const QString &requestingDoctorName, const RecordSet &examLines)
{
    m_patient = patient;
    header->show(patient);
    // The request names no admitting doctor: an earlier patient's must not stay.
    if (patient.admittingDoctor.isEmpty())
        txtDoctor->setText(QStringLiteral(" "));
    txtDocID->setText(requestingDoctorCode);
    txtRequestingDoc->setText(requestingDoctorName);
    const int lines = int(examLines.RecordCount());
    grdTable->resizeRows(1);
    grdTable->resizeRows(std::max(lines + 1, ChargeGridEditor::kLines + 1));
    const int cols = std::min(examLines.columnCount(), ChargeGridEditor::kCols - 1);
    for (int r = 0; r < lines; ++r)
        for (int c = 0; c < cols; ++c)
            grdTable->setTextMatrix(r + 1, c + 1, examLines.value(r, c));
    m_editor->InitGrid();
    m_editor->ComputeTotal();
}

QString frmPostCharges::patientSearchMode() const
{
    return QStringLiteral("Post");
}

QString frmPostCharges::patientSearchText() const
{
    return txtLastName->text();
}

void frmPostCharges::receivePatient(const PatientContext &patient)
{
    m_patient = patient;
    header->show(patient);
    // Without a patient nothing can be saved.
    if (patient.firstName.isEmpty())
        Frame4->setEnabled(false);
}
