/*
 * Lists the charges posted for one admission and lets the user cancel a line or print its slip
 * again. receivePatient stores the patient and empties the grid, Get_Charges fills it, and the
 * other two actions work on the row that listedRow accepts, so a listing has to come first.
 * m_listedRows links these steps: while it is zero, cancelling and re-printing do nothing. A
 * cancellation checks the remaining amount, asks the user, then checks again and reverses inside
 * one transaction, and the list is read again afterwards. The chosen patient type is also written
 * to the shared session.
 */
#include "frmListCharges.h"

#include "components/clsCurrentUser.h"
#include "components/clsDrug.h"
#include "patients/PatientHeader.h"
#include "patients/frmSearchPatient.h"
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/text/Amount.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"
#include "reports/modReport.h"
#include "session/Session.h"

#include <QDateTime>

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
    // Created before the frames because every patient box below is made through it; receivePatient
    // later fills those boxes with one call to header->show.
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
    // Shares its rectangle with txtDoctorID and is created after it: Qt stacks later siblings on
    // top, so swapping the two statements would cover the doctor's name.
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
    // Both stay disabled until a listing returns at least one line; Get_Charges enables them.
    cmdOption[0]->setEnabled(false);
    cmdOption[1]->setEnabled(false);

    fraList = frame(this, QStringLiteral("fraList"), QStringLiteral("List of Charges Entered"), 120, 2560, 11430, 4220);
    mshflexList = new FlexGrid(fraList);
    mshflexList->setObjectName(QStringLiteral("mshflexList"));
    mshflexList->setGeometry(Twips::rect(120, 270, 11190, 3830));

    txtMessage = textBox(fraList, QStringLiteral("txtMessage"), 3000, 1800, 5400, 400, true,
                         QStringLiteral("No Charges Entered........"));
    txtMessage->setAlignment(Qt::AlignCenter);
    // The message box overlaps the grid inside the same frame, so it has to be on top when
    // Get_Charges shows it.
    txtMessage->raise();
    txtMessage->hide();

    // An exception must not escape from a Qt slot, so listing and re-printing are wrapped here.
    // cancelAndRelist is connected directly, on the button and on the double click, because it
    // does its own wrapping.
    connect(cmdList, &QPushButton::clicked, this, [this] { guarded([this] { Get_Charges(); }); });
    connect(cmdOption[0], &QPushButton::clicked, this, [this] { guarded([this] { reprintChargeSlip(); }); });
    connect(cmdOption[1], &QPushButton::clicked, this, &frmListCharges::cancelAndRelist);
    connect(mshflexList, &FlexGrid::DblClick, this, &frmListCharges::cancelAndRelist);

    Keys::makeUpperCase(txtLastName);
    // Enter moves on and opens the patient picker.
    Keys::onEnter(txtLastName, [this] {
        Keys::sendTab(txtLastName);
        frmSearchPatient::open(this);
    });
    txtLastName->setFocus();
    placeOnFirstShow(this, 1800, 2000);

    // setChecked does not emit clicked, so the default "In Patient" would not reach the session
    // without this call.
    setPatientTypeFromOptions();
}

frmListCharges::~frmListCharges() = default;

// Writes session-wide state, not a field of this window. reverseLine reads it back only when the
// patient was handed over without a type.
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

// Hands over the last name as typed, without trimming; an empty box gives an empty text.
QString frmListCharges::patientSearchText() const
{
    return txtLastName->text();
}

void frmListCharges::receivePatient(const PatientContext &patient)
{
    // The cancellation and the re-print take their patient from this copy, while Get_Charges reads
    // the header boxes. Both have to be updated together, or the list and the reversal could refer
    // to different patients.
    m_patient = patient;
    header->show(patient);
    // A new patient's list starts empty.
    mshflexList->Clear();
    mshflexList->setCol(0);
    mshflexList->setRow(0);
    // The buttons may still be enabled from the previous patient's listing. With zero here,
    // listedRow returns -1 and they do nothing until the new patient's charges are listed.
    m_listedRows = 0;
}

namespace {
// The list's columns as the cancellation and the re-print read them.
enum ListColumn { colDept = 1, colItem = 2, colQuantity = 4, colAmount = 5, colSlip = 6, colLineId = 9 };
// Widths for columns 0 to 7. The format string below has seven headings, for columns 0 to 6, so
// column 7 has a width but no heading. colLineId, 9, lies beyond both and is filled only by the
// bound result.
const int kListWidths[] = {1, 500, 800, 3500, 800, 900, 1800, 2000};
const QString kListFormat = QStringLiteral("  |<Dept. |<Item. #|< Item   Description    |<QTY|<Amount |<ChargeSlip #");

QString listedCell(const QStringList &line, int col) { return col < line.size() ? line.at(col) : QString(); }
}

void frmListCharges::Get_Charges()
{
    WaitCursor wait;
    // Reset before the database call: if that call throws, the count stays zero and no row can be
    // cancelled or re-printed. The real count is set only after the rows are bound.
    m_listedRows = 0;
    mshflexList->Clear();
    mshflexList->setRows(2);
    mshflexList->setFormatString(kListFormat);
    mshflexList->setCols(8);
    for (int c = 0; c < 8; ++c)
        mshflexList->setColWidth(c, kListWidths[c]);

    RecordSet rows = session().requireConnection()->callProcedure(
        QStringLiteral("Clinical_Area..SpEarCare_List_AllCharges"), {txtPno->text(), txtId->text(), QStringLiteral("HC")});
    // Must be taken before bind, since std::move gives the record set away and it should not be
    // read afterwards.
    const int count = int(rows.RecordCount());
    if (count > 0) {
        mshflexList->bind(std::move(rows));
        // The headers stay those of the format string; the columns past it keep the
        // grid's default width.
        const QStringList headers = kListFormat.split(QLatin1Char('|'));
        // Strips the leading alignment sign: "<QTY" is shown as "QTY", while the first heading,
        // two spaces, is kept unchanged.
        for (int c = 0; c < int(headers.size()); ++c)
            mshflexList->setTextMatrix(0, c, headers.at(c).startsWith(QLatin1Char('<')) ? headers.at(c).mid(1) : headers.at(c));
        // Repeated for the bound grid, because the widths above were set before it received its
        // rows.
        for (int c = 0; c < 8; ++c)
            mshflexList->setColWidth(c, kListWidths[c]);
    }
    m_listedRows = count;
    // With nothing listed, the message takes the grid's place and both buttons disappear. The
    // branch below undoes all of this on the next listing that finds charges.
    if (count == 0) {
        txtMessage->show();
        mshflexList->hide();
        cmdOption[0]->hide();
        cmdOption[1]->hide();
        return;
    }
    txtMessage->hide();
    mshflexList->show();
    for (QPushButton *b : cmdOption) {
        b->show();
        b->setEnabled(true);
    }
    // Makes the first charge current, so the buttons have a valid target before the user clicks a
    // row; row 0 holds the headings.
    mshflexList->setRow(1);
}

int frmListCharges::listedRow() const
{
    const int row = mshflexList->Row();
    // After a listing of 5 charges, rows 1 to 5 pass, while row 0 and row 6 do not. A hidden grid
    // is refused too, since the user cannot see which line would be affected.
    if (m_listedRows <= 0 || row < 1 || row > m_listedRows || mshflexList->isHidden())
        return -1;
    // Checking and reversing both identify the charge by this number, so a row without it cannot
    // be acted on.
    if (mshflexList->TextMatrix(row, colLineId).trimmed().isEmpty())
        return -1;
    return row;
}

// A failed reversal stored nothing and says so; a failure while listing again after a
// reversal that was stored must not, so the listing runs on its own.
void frmListCharges::cancelAndRelist()
{
    // Stays false when cancelCharge ends without an error but reverses nothing, for example after
    // the answer No; the list is then left as it is.
    bool reversed = false;
    if (guardedSave([&] { reversed = cancelCharge(); }) && reversed)
        guarded([this] { Get_Charges(); });
}

bool frmListCharges::cancelCharge()
{
    const int row = listedRow();
    if (row < 0)
        return false;
    QStringList line;
    // Copies columns 0 to 9 once, so that the check, the question and the reversal all work on the
    // same values even if the grid's current row changes meanwhile. Ten entries also keep
    // line.at(colLineId) within range.
    for (int c = 0; c <= colLineId; ++c)
        line << mshflexList->TextMatrix(row, c);
    const std::shared_ptr<Connection> connection = session().requireConnection();
    const QVariantList verifyArgs{m_patient.admissionNumber, line.at(colItem), line.at(colSlip), line.at(colDept),
                                  line.at(colLineId)};
    const QString verify = QStringLiteral("Clinical_Area..spEarCare_VerifyCharges");
    // A line is cancellable while what remains of it covers its whole amount: a line
    // already reversed (here or at another desk) is refused, and so is a line that the
    // check does not find, which is never reversed with guessed values.
    const auto refused = [&](const RecordSet &remaining) {
        // Comes first because the amount below can only be read from an existing row.
        if (remaining.RecordCount() == 0) {
            MessageBox::show(notFoundMessage(), MessageBox::Exclamation);
            return true;
        }
        const Amount left = Amount::fromText(remaining.field(QStringLiteral("Amount")));
        // For a line listed at 150.00, a remainder of 150.00 passes, while 100.00 is refused
        // because part has already been reversed, and 0.00 because nothing is left. The first test
        // also refuses a line listed at zero, which the second alone would let through.
        if (left <= Amount() || left < Amount::fromText(listedCell(line, colAmount))) {
            MessageBox::show(zeroMessage(), MessageBox::Critical, MessageBox::OKOnly, QStringLiteral("Message"));
            return true;
        }
        return false;
    };
    // This first check runs outside a transaction, so none is open while the question below waits
    // for an answer. It also spares the user the question when the line cannot be cancelled.
    if (refused(connection->callProcedure(verify, verifyArgs)))
        return false;
    if (MessageBox::show(questionMessage(), MessageBox::Question, MessageBox::YesNo) != MessageBox::Yes)
        return false;

    // The check is made again inside the reversal's transaction, so that two desks
    // cancelling one line reverse it once.
    {
        WaitCursor wait;
        connection->BeginTrans();
        try {
            if (refused(connection->callProcedure(verify, verifyArgs))) {
                // A refusal is a normal return, not an exception, so the catch block does not run
                // and the transaction has to be ended here.
                connection->RollbackTrans();
                return false;
            }
            reverseLine(line);
            connection->CommitTrans();
        } catch (...) {
            // Also reached when CommitTrans itself throws. Rethrowing passes the failure to
            // guardedSave in cancelAndRelist, which then skips the new listing.
            connection->RollbackTrans();
            throw;
        }
    }
    return true;
}

// Runs between cancelCharge's BeginTrans and CommitTrans and opens no transaction of its own; an
// exception from here reaches the rollback there. The department decides the route: "HC" and "MD"
// go through the charging procedure, everything else through the stock card.
void frmListCharges::reverseLine(const QStringList &line)
{
    const QString dept = line.at(colDept);
    // The type handed over with the patient wins, and the option buttons count only when it is
    // empty. Any other non-empty value than "I" is treated as an out-patient.
    const bool inPatient = m_patient.patientType.isEmpty() ? Option1[0]->isChecked()
                                                           : m_patient.patientType == QLatin1String("I");
    const QString employee = session().gCurrentUser ? session().gCurrentUser->EmployeeCode() : QString();
    const QString now = ValueRules::formatDateTime(QDateTime::currentDateTime());
    if (dept == QLatin1String("HC") || dept == QLatin1String("MD")) {
        const QString patientType = m_patient.patientType.isEmpty() ? session().gPatientType : m_patient.patientType;
        // An out-patient has no room to post against, so a fixed text takes its place.
        const QString room = inPatient ? m_patient.roomId : QStringLiteral("OPD/ER");
        // Amount and quantity go in exactly as listed, without a change of sign, unlike the stock
        // card route below. The last argument names the charge line being reversed.
        session().requireConnection()->callProcedure(
            QStringLiteral("Clinical_ARea..spEarCare_UpdateCharging"),
            {m_patient.hospitalNumber, m_patient.admissionNumber, line.at(colItem), line.at(colAmount),
             line.at(colQuantity), now, dept, employee, patientType, QStringLiteral("C"), room, line.at(colSlip),
             QString(), line.at(colLineId)});
        return;
    }
    // Thrown before anything is written on this route, so the caller's rollback has no partial
    // reversal to undo.
    if (!session().gDrug)
        throw DbError(DbError::NotOpen, QStringLiteral("The drug component is not available."));
    // Medicines and supplies go back to the stock card, the amount negated; the credit
    // names its line (argument 12 is the line's own number).
    QString item = line.at(colItem);
    QString slip = line.at(colSlip);
    Decimal quantity = Decimal::prefix(line.at(colQuantity));
    // A line listed at 150.00 is credited as -150.00; the quantity above keeps its sign.
    Amount amount = -Amount::fromText(line.at(colAmount));
    QString lineRef = line.at(colLineId);
    // "HD" gives "CS", and every other department that gets this far gives "PH". The value is
    // passed twice in the call below.
    const QString summary = dept == QLatin1String("HD") ? QStringLiteral("CS") : QStringLiteral("PH");
    session().gDrug->Drug.AppendStockCard(
        m_patient.hospitalNumber, m_patient.admissionNumber, item, now, slip, quantity, 0, amount, employee, QString(),
        QString(), lineRef, QString(), m_patient.room, 1, summary, summary, QVariant(), QStringLiteral("C"), QVariant(),
        QVariant(), inPatient ? QStringLiteral("I") : QStringLiteral("O"), QVariant(), QVariant(), QVariant(), 0);
}

// The current line only supplies the slip number; the procedure receives that number alone, not
// the line, and the patient details come from m_patient.
void frmListCharges::reprintChargeSlip()
{
    const int row = listedRow();
    if (row < 0)
        return;
    const QString slip = mshflexList->TextMatrix(row, colSlip).trimmed();
    const QString name = m_patient.lastName.trimmed() + QStringLiteral(", ") + m_patient.firstName.trimmed()
                         + QStringLiteral(" ") + m_patient.middleName.trimmed();
    const QString employee = session().gCurrentUser ? session().gCurrentUser->EmployeeName() : QString();
    const std::shared_ptr<Connection> connection = session().requireConnection();
    {
        WaitCursor wait;
        // The print buffer is one table for every desk: it is filled and the slip's rows
        // are read inside one transaction, so the slip shows this desk's lines only.
        connection->BeginTrans();
        try {
            connection->callProcedure(QStringLiteral("Clinical_Area..spEarCare_ReprintChargeSlip"), {slip});
            // The values are positional, so their order has to match what the report file expects.
            // OpenReport comes after the procedure that fills the buffer and before fetchRows,
            // which works on the session's report.
            OpenReport(session().appFile(QStringLiteral("/Reports/Charge_Slip.RPT")),
                       {slip, ValueRules::formatDate(QDate::currentDate()), name, m_patient.admissionNumber,
                        m_patient.hospitalNumber, m_patient.room, ValueRules::formatTime(QTime::currentTime()),
                        m_patient.accountNumber, m_patient.stationDesc, employee});
            // Has to come before the commit: once the transaction ends, another desk may refill
            // the shared buffer.
            session().gReport->fetchRows();
            connection->CommitTrans();
        } catch (...) {
            connection->RollbackTrans();
            // Drops the half-prepared report, so the session does not keep one whose rows were
            // never completely read.
            session().gReport.reset();
            throw;
        }
    }
    // Reached only after a successful commit, so no transaction is open while the slip is shown; a
    // failure above leaves the function by its rethrow.
    ShowReport(false, QStringLiteral("RE-Print ChargeSlip"), false);
}
