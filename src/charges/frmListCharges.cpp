#include "frmListCharges.h"

#include "platform/ui/WindowPlacement.h"
#include "patients/PatientHeader.h"
#include "patients/frmSearchPatient.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace WindowPlacement;

frmListCharges::frmListCharges(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmListCharges"));
    setWindowTitle(QStringLiteral("List of Charges"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips::toPixels(11670), Twips::toPixels(6900));
    const QString blank = QStringLiteral(" ");
    header = new PatientHeader(this);

    fraPatientName = frame(this, QStringLiteral("fraPatientName"), QStringLiteral("Patient Name"), 120, 60, 6600, 1750);
    QWidget *pn = fraPatientName;
    txtLastName = header->addBox(pn, PatientHeader::LastName, QStringLiteral("Last Name"), QRect(150, 250, 2050, 240), QRect(150, 480, 2050, 315), false, QString());
    txtFirstName = header->addBox(pn, PatientHeader::FirstName, QStringLiteral("First Name"), QRect(2300, 250, 2050, 240), QRect(2300, 480, 2050, 315), true, blank);
    txtMiddleName = header->addBox(pn, PatientHeader::MiddleName, QStringLiteral("Middle Name"), QRect(4450, 250, 2000, 240), QRect(4450, 480, 2000, 315), true, blank);
    txtSex = header->addBox(pn, PatientHeader::Sex, QStringLiteral("Sex"), QRect(150, 900, 1000, 240), QRect(150, 1130, 1000, 315), true, blank);
    txtDob = header->addBox(pn, PatientHeader::Dob, QStringLiteral("Birthdate"), QRect(1250, 900, 2050, 240), QRect(1250, 1130, 2050, 315), true, blank);
    txtAge = header->addBox(pn, PatientHeader::Age, QStringLiteral("Age"), QRect(3400, 900, 1000, 240), QRect(3400, 1130, 1000, 315), true, QString());

    fraHospitalInfo = frame(this, QStringLiteral("fraHospitalInfo"), QStringLiteral("Hospital Info"), 6840, 60, 4710, 1750);
    QWidget *hi = fraHospitalInfo;
    txtPno = header->addBox(hi, PatientHeader::Pno, QStringLiteral("Hospital No."), QRect(120, 270, 1450, 240), QRect(1600, 240, 3000, 285), true, blank);
    txtId = header->addBox(hi, PatientHeader::Id, QStringLiteral("Admission No."), QRect(120, 570, 1450, 240), QRect(1600, 540, 3000, 285), true, blank);
    txtDateAdmitted = header->addBox(hi, PatientHeader::DateAdmitted, QStringLiteral("Admission Date"), QRect(120, 870, 1450, 240), QRect(1600, 840, 3000, 285), true, blank);
    txtRoom = header->addBox(hi, PatientHeader::Room, QStringLiteral("Room No."), QRect(120, 1170, 1450, 240), QRect(1600, 1140, 3000, 285), true, blank);
        // Written by nobody; it lies under the doctor's name.
    txtDoctorID = header->addBox(hi, PatientHeader::DoctorID, QString(), QRect(), QRect(1600, 1440, 3000, 285), true, blank);
    txtDoctor = header->addBox(hi, PatientHeader::Doctor, QStringLiteral("Admitting Dr.:"), QRect(120, 1470, 1450, 240), QRect(1600, 1440, 3000, 285), true, blank);

    fraPatientType = frame(this, QStringLiteral("fraPatientType"), QStringLiteral("Patient Type"), 120, 1860, 3000, 600);
    Option1[0] = new QRadioButton(QStringLiteral("In Patient"), fraPatientType);
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[0]->setGeometry(Twips::rect(150, 270, 1300, 255));
    Option1[1] = new QRadioButton(QStringLiteral("Out Patient"), fraPatientType);
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    Option1[1]->setGeometry(Twips::rect(1550, 270, 1350, 255));
    Option1[0]->setChecked(true);
    for (QRadioButton *b : Option1)
        connect(b, &QRadioButton::clicked, this, &frmListCharges::setPatientTypeFromOptions);

    cmdList = new QPushButton(QStringLiteral("&List of Charges Entered"), this);
    cmdList->setObjectName(QStringLiteral("cmdList"));
    cmdList->setGeometry(Twips::rect(3300, 1980, 2700, 420));
    cmdOption[0] = new QPushButton(QStringLiteral("Re-print ChargeSlip"), this);
    cmdOption[0]->setObjectName(QStringLiteral("cmdOption_0"));
    cmdOption[0]->setGeometry(Twips::rect(6840, 1980, 2200, 420));
    cmdOption[1] = new QPushButton(QStringLiteral("Cancel Charges"), this);
    cmdOption[1]->setObjectName(QStringLiteral("cmdOption_1"));
    cmdOption[1]->setGeometry(Twips::rect(9180, 1980, 2200, 420));
    cmdOption[0]->setEnabled(false);
    cmdOption[1]->setEnabled(false);

    fraList = frame(this, QStringLiteral("fraList"), QStringLiteral("List of Charges Entered"), 120, 2560, 11430, 4220);
    mshflexList = new FlexGrid(fraList);
    mshflexList->setObjectName(QStringLiteral("mshflexList"));
    mshflexList->setGeometry(Twips::rect(120, 270, 11190, 3830));

    txtMessage = textBox(fraList, QStringLiteral("txtMessage"), 3000, 1800, 5400, 400, true,
                         QStringLiteral("No Charges Entered........"));
    txtMessage->setAlignment(Qt::AlignCenter);
    txtMessage->raise();
    txtMessage->hide();

    Keys::makeUpperCase(txtLastName);
    // Enter moves on and opens the patient picker.
    Keys::onEnter(txtLastName, [this] {
        Keys::sendTab(txtLastName);
        frmSearchPatient::open(this);
    });
    txtLastName->setFocus();
    placeOnFirstShow(this, 1800, 2000);

    setPatientTypeFromOptions();
}

frmListCharges::~frmListCharges() = default;

void frmListCharges::setPatientTypeFromOptions()
{
    if (Option1[0]->isChecked())
        session().gPatientType = QStringLiteral("I");
    else if (Option1[1]->isChecked())
        session().gPatientType = QStringLiteral("O");
}

QString frmListCharges::patientSearchMode() const
{
    return QStringLiteral("List");
}

QString frmListCharges::patientSearchText() const
{
    return txtLastName->text();
}

void frmListCharges::receivePatient(const PatientContext &patient)
{
    m_patient = patient;
    header->show(patient);
    // A new patient's list starts empty.
    mshflexList->Clear();
    mshflexList->setCol(0);
    mshflexList->setRow(0);
}
