/*
 * Builds a fixed-size window that takes charge lines for one patient, checks them and stores them
 * under a new charge-slip number. The patient arrives through receivePatient or takeRequest, which
 * fill m_patient and the header boxes; the lines live in grdTable, worked by m_editor, with
 * m_lookups resolving codes. cmdPrint_Click runs SaveCharges, which calls checkLines, then
 * storeLines and the reading of the slip inside one transaction; afterwards the report is shown
 * and the window closes. Slip number, patient type and open report are shared through session().
 */
#include "frmPostCharges.h"

#include "charges/ChargeGridEditor.h"
#include "charges/NurseRequestCharge.h"
#include "components/clsCodeSearch.h"
#include "components/clsCurrentUser.h"
#include "lookups/clsRevenueCode.h"
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/text/Amount.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "reports/modReport.h"
#include "session/Session.h"

#include "platform/ui/WindowPlacement.h"
#include "patients/PatientHeader.h"
#include "patients/frmSearchPatient.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"

#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace WindowPlacement;

// Order counts here: the widgets come first, then the editor that is given the grid, the entry box
// and the total, then the lookups built on that editor, and then the callback that joins the two.
// InitGrid and ComputeTotal run when all of them are in place.
frmPostCharges::frmPostCharges(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPostCharges"));
    setWindowTitle(QStringLiteral("Post Charges"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // Sizes are in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, so 11670 by
    // 5130 becomes 778 by 342 pixels.
    setFixedSize(Twips::toPixels(11670), Twips::toPixels(5130));
    const QString blank = QStringLiteral(" ");
    header = new PatientHeader(this);

    // Positions inside a frame count from the frame's own corner, so moving a frame carries its
    // boxes along. The box at 150, 480 in this frame at 120, 60 lies at 270, 540 in the window.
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
    grdTable = new FlexGrid(Frame2);
    grdTable->setObjectName(QStringLiteral("grdTable"));
    grdTable->setGeometry(Twips::rect(60, 150, 11310, 1790));
    // Shares the grid's parent, so both use one coordinate system. It gets no position here; it is
    // handed to the editor below together with the grid.
    txtEntry = new QLineEdit(Frame2);
    txtEntry->setObjectName(QStringLiteral("txtEntry"));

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
    connect(cmdPrint, &QPushButton::clicked, this, &frmPostCharges::cmdPrint_Click);
    // An exception must not escape a Qt slot. requestingDoctorButton throws DbError when the
    // session has no code search, so it runs inside guarded.
    connect(Command2, &QPushButton::clicked, this, [this] { guarded([this] { requestingDoctorButton(); }); });
    // Nothing can be saved or left through these until a patient was chosen.
    Frame4->setEnabled(false);

    txtTAmount = textBox(this, QStringLiteral("txtTAmount"), 8550, 4580, 3000, 315, true, QString());
    label(this, QStringLiteral("TOTAL AMOUNT :"), 6700, 4620, 1800, 240)->setBuddy(txtTAmount);
    txtTAmount->setAlignment(Qt::AlignRight);

    m_editor = new ChargeGridEditor(grdTable, txtEntry, txtTAmount, ChargeGridEditor::Layout::posting(), this);
    // The room class is asked for through a function, not copied, because the patient is chosen
    // after the window is built and can be replaced later. The lookups work on *m_editor, so the
    // editor must exist first and outlive them.
    m_lookups = std::make_unique<ChargeLookups>(*m_editor, [this] { return patient().roomClassId; }, ChargeLookups::Rules{});
    // The code travels by reference through both lambdas, so what LookupCode writes into it
    // reaches the editor's own string.
    m_editor->lookupCode = [this](QString &code, bool isMD) { guarded([&] { m_lookups->LookupCode(code, isMD); }); };
    m_editor->InitGrid();
    m_editor->WrappedAtLastRow = false;
    m_editor->ComputeTotal();

    // Text in the first-name box is the sign that a patient is there. Anything non-empty counts, a
    // single blank included, which is why receivePatient may have to switch Frame4 off again after
    // the header was filled.
    connect(txtFirstName, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!text.isEmpty()) {
            Frame2->setEnabled(true);
            Frame4->setEnabled(true);
        }
    });

    Keys::makeUpperCase(txtLastName);
    // Enter moves on and opens the patient picker.
    Keys::onEnter(txtLastName, [this] {
        // The Tab is sent before the picker opens and takes the focus. The typed name stays in the
        // box, where patientSearchText reads it.
        Keys::sendTab(txtLastName);
        frmSearchPatient::open(this);
    });

    Keys::onEnter(txtDocID, [this] { guarded([this] { requestingDoctorEnter(); }); });

    WindowPlacement::setTabOrder({{1, txtLastName}, {2, txtAge}, {3, txtDob}, {9, txtMiddleName}, {12, txtPno}, {13, txtId},
                 {14, txtDateAdmitted}, {18, txtRoom}, {20, txtDoctor}, {22, txtSex}, {23, txtFirstName},
                 {28, txtDoctorID}, {30, Command1}, {35, Command2}, {36, txtDocID}, {37, txtRequestingDoc},
                 {40, cmdPrint}, {42, txtTAmount}});
    txtLastName->setFocus();
}

// The member m_lookups is destroyed before the QWidget base deletes its child objects, so the
// lookups go while m_editor, a child of this window, still exists.
frmPostCharges::~frmPostCharges() = default;

QString frmPostCharges::patientSearchMode() const
{
    return QStringLiteral("Post");
}

QString frmPostCharges::patientSearchText() const
{
    return txtLastName->text();
}

// Replaces the whole context, request number included. After a takeRequest, picking another
// patient here therefore unties the next save from that request, unless the new context carries a
// number itself.
void frmPostCharges::receivePatient(const PatientContext &patient)
{
    m_patient = patient;
    // Filling the header can change txtFirstName and so enable Frame4 through the textChanged
    // handler. The test on the first name has to come after it, or the buttons would be enabled
    // again.
    header->show(patient);
    // Without a patient nothing can be saved.
    if (patient.firstName.isEmpty())
        Frame4->setEnabled(false);
}

// ---------------------------------------------------------------------------------------
// The grid is set up again each time the window becomes the active one (after the patient
// picker, a pick list or another child window).

void frmPostCharges::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // ActivationChange arrives when the window gains activation and also when it loses it;
    // isActiveWindow lets only the first case through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_editor->InitGrid();
}

// Inside an MDI area the activation is signalled by the surrounding QMdiSubWindow, which becomes
// the parent only after construction. The connection is therefore made on show and not in the
// constructor.
void frmPostCharges::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Keeps a second show from connecting again, which would run InitGrid several times for one
    // activation. While no subwindow is found the flag stays false, and the next show tries again.
    if (m_activationHooked)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] { m_editor->InitGrid(); });
        m_activationHooked = true;
    }
}

// Judged by the grid alone: a chosen patient or a typed doctor without a stored line does not
// count as work. Row 0 holds no charge line, so the search starts at 1.
bool frmPostCharges::hasUnsavedWork() const
{
    for (int r = 1; r < grdTable->Rows(); ++r)
        if (m_editor->isStoredLine(r))
            return true;
    return false;
}

bool frmPostCharges::Check_Code(QString &code) const { return m_lookups->Check_Code(code); }

void frmPostCharges::takeRequest(const PatientContext &patient, const QString &requestingDoctorCode,
                                 const QString &requestingDoctorName, const RecordSet &examLines)
{
    // The whole context is taken, so the request number it carries is what SaveCharges later
    // charges.
    m_patient = patient;
    header->show(patient);
    // The request names no admitting doctor: an earlier patient's must not stay.
    if (patient.admittingDoctor.isEmpty())
        txtDoctor->setText(QStringLiteral(" "));
    txtDocID->setText(requestingDoctorCode);
    txtRequestingDoc->setText(requestingDoctorName);
    const int lines = int(examLines.RecordCount());
    // Shrinking to row 0 first drops the earlier lines, so none of their cells remain where the
    // request has fewer lines or columns.
    grdTable->resizeRows(1);
    // Row 0 comes on top of the lines, and kLines sets the least number of rows offered. If kLines
    // were 10, a request of 4 lines would give 11 rows and one of 14 lines would give 15.
    grdTable->resizeRows(std::max(lines + 1, ChargeGridEditor::kLines + 1));
    // Grid column 0 is not filled: result column 0 goes to grid column 1 and so on. That leaves
    // kCols - 1 places, and further result columns are left out.
    const int cols = std::min(examLines.columnCount(), ChargeGridEditor::kCols - 1);
    for (int r = 0; r < lines; ++r)
        for (int c = 0; c < cols; ++c)
            grdTable->setTextMatrix(r + 1, c + 1, examLines.value(r, c));
    // InitGrid runs over rows that already hold lines, here and on each activation, so it must
    // leave their texts alone. The total follows, because it has to reflect the new lines.
    m_editor->InitGrid();
    m_editor->ComputeTotal();
}

// Searches with whatever stands in txtDocID. When the search returns false, both doctor boxes keep
// their contents. The name is written as "DR. Last,First Middle", while requestingDoctorEnter
// writes "DR. First Last".
void frmPostCharges::requestingDoctorButton()
{
    clsCodeSearch *cs = session().gCodeSearch.get();
    if (!cs)
        throw DbError(DbError::NotOpen, QStringLiteral("The code search is not available."));
    const QString text = txtDocID->text().isEmpty() ? QString() : txtDocID->text();
    if (!cs->SearchListing(text, clsCodeSearch::Doctor))
        return;
    const auto &d = cs->DoctorRecord;
    txtRequestingDoc->setText(QStringLiteral("DR. ") + d.LastName + QLatin1Char(',') + d.FirstName + QLatin1Char(' ') + d.MiddleName);
    txtDocID->setText(d.ResultCode);
}

void frmPostCharges::requestingDoctorEnter()
{
    // A code of "0" skips the search and sends the user to txtDoctor instead. The box must be
    // enabled before setFocus, since a disabled widget takes no focus. The "0" stays in txtDocID
    // and is stored with the lines.
    if (txtDocID->text() == QLatin1String("0")) {
        txtDoctor->setEnabled(true);
        txtDoctor->setFocus();
        return;
    }
    clsCodeSearch *cs = session().gCodeSearch.get();
    if (!cs)
        throw DbError(DbError::NotOpen, QStringLiteral("The code search is not available."));
    cs->SearchMode = true;
    if (!cs->SearchListing(txtDocID->text(), clsCodeSearch::Doctor))
        return;
    const auto &d = cs->DoctorRecord;
    txtRequestingDoc->setText(QStringLiteral("DR. ") + d.FirstName + QLatin1Char(' ') + d.LastName);
    txtDocID->setText(d.ResultCode);
    // Moves on only after a doctor was found; otherwise the focus stays in the box for another
    // try.
    Keys::sendTab(txtDocID);
}

// ---------------------------------------------------------------------------------------
// Saving

// Every line is checked before a number is taken: a department the validation does not
// know, a quantity or amount that is not a number, a negative amount or a line that
// repeats another is refused, and nothing is stored.
bool frmPostCharges::checkLines()
{
    // The first refusal ends the check: a message names the row, moveTo goes to the cell at fault,
    // and false comes back before SaveCharges has begun a transaction.
    ChargeGridEditor &e = *m_editor;
    const int q = e.layout().quantityCol;
    int stored = 0;
    for (int r = 1; r < grdTable->Rows(); ++r) {
        if (!e.isStoredLine(r))
            continue;
        ++stored;
        const QString dept = e.cell(r, ChargeGridEditor::colDepartment).trimmed();
        if (!clsRevenueCode::isKnown(dept)) {
            MessageBox::show(QStringLiteral("Line %1: \"%2\" is not a department. Correct the line before saving.").arg(r).arg(dept),
                             MessageBox::Exclamation);
            e.moveTo(r, ChargeGridEditor::colDepartment);
            return false;
        }
        const QString quantity = e.cell(r, q).trimmed();
        // parse gives no value for text that is not a number. An empty quantity passes, as does
        // "2"; "-2" and "two" are refused.
        const std::optional<Decimal> qd = Decimal::parse(quantity);
        if (!quantity.isEmpty() && (!qd || qd->isNegative())) {
            MessageBox::show(QStringLiteral("Line %1: %2").arg(r).arg(ChargeGridEditor::badQuantityMessage()), MessageBox::Exclamation);
            e.moveTo(r, q);
            return false;
        }
        const QString amount = e.cell(r, ChargeGridEditor::colAmount).trimmed();
        // One branch serves two refusals, told apart by whether a value exists: "-50" parses and
        // gets the negative message, "abc" does not parse and gets the other. An empty amount
        // passes.
        const std::optional<Amount> a = Amount::tryParse(amount);
        if (!amount.isEmpty() && (!a || a->isNegative())) {
            MessageBox::show(QStringLiteral("Line %1: %2").arg(r).arg(a ? ChargeGridEditor::negativeMessage()
                                                                           : QStringLiteral("The amount is not a number.")),
                             MessageBox::Exclamation);
            e.moveTo(r, ChargeGridEditor::colAmount);
            return false;
        }
    }
    // Counts over the whole grid, whereas the early test in SaveCharges looks only at the first
    // and last rows.
    if (stored == 0) {
        MessageBox::show(QStringLiteral("Please Enter type of Exam."), MessageBox::Exclamation, MessageBox::OKOnly,
                         QStringLiteral("Assessment"));
        return false;
    }
    // Lines are numbered from 1, which leaves 0 free to mean that no line repeats another.
    if (const int repeated = m_lookups->firstRepeatedLine()) {
        MessageBox::show(QStringLiteral("Line %1 charges the same item as an earlier line. Remove one of them before saving.")
                             .arg(repeated),
                         MessageBox::Exclamation);
        e.moveTo(repeated, ChargeGridEditor::colCode);
        return false;
    }
    return true;
}

// The lines, the print buffer and the slip's rows, inside the caller's transaction.
bool frmPostCharges::storeLines(const QString &slip)
{
    // Failure is not reported through the result, which is true whenever the end is reached. It
    // comes as an exception from the connection, which SaveCharges answers with a rollback.
    ChargeGridEditor &e = *m_editor;
    auto c = session().requireConnection();
    // Empties the whole buffer without a condition, so that it holds just this slip's lines when
    // the report reads it. It must run before the first line is added below.
    c->execute(QStringLiteral("Delete Clinical_Area..tbEarCareChargePrint"));
    const QString encoder = session().gCurrentUser ? session().gCurrentUser->EmployeeCode() : QString();
    const int q = e.layout().quantityCol;
    for (int r = 1; r < grdTable->Rows(); ++r) {
        if (!e.isStoredLine(r))
            continue;
        // Decided by the admission number: 20145 is numeric and gives "I", while A-17 gives "O".
        // This overwrites a type set through SetPatientTypeByIndex and stays in the session
        // afterwards, where ExpandPackage reads it.
        session().gPatientType = ValueRules::isNumeric(txtId->text()) ? QStringLiteral("I") : QStringLiteral("O");
        const QString dept = e.cell(r, ChargeGridEditor::colDepartment);
        const QString code = e.cell(r, ChargeGridEditor::colCode);
        const QString quantity = e.cell(r, q);
        const QString amount = e.cell(r, ChargeGridEditor::colAmount);
        const QString particular = e.cell(r, ChargeGridEditor::colParticular);
        // The arguments go by position, so their order must match the procedure's parameters. The
        // time is taken anew for each line, so lines of one slip can carry slightly different
        // times.
        c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_Append_Charging"),
                         {txtPno->text(), txtId->text(), ValueRules::formatDateTime(QDateTime::currentDateTime()), dept,
                          QStringLiteral("D"), code, quantity, slip, amount, encoder, txtRoom->text(), txtDocID->text(),
                          txtDoctor->text(), session().gPatientType, particular});
        // The same line again, for the printed slip. No slip number goes along, which is why the
        // buffer may hold only one slip at a time.
        c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"),
                         {code, amount, quantity, dept, particular, QStringLiteral("O")});
    }
    return true;
}

// True means the charges are committed, even when the slip could not be read; m_printError then
// holds the reason. False means this call committed nothing, and the lines remain in the grid.
bool frmPostCharges::SaveCharges()
{
    m_printError.clear();
    // Drawing is off only while the cells are read. Each way out of this part has to turn it on
    // again, or the grid would stop showing changes.
    grdTable->setRedraw(false);
    const int last = grdTable->Rows() - 1;
    if (m_editor->cell(last, ChargeGridEditor::colDepartment).isEmpty()
        && m_editor->cell(1, ChargeGridEditor::colDepartment).isEmpty()) {
        MessageBox::show(QStringLiteral("Please Enter type of Exam."), MessageBox::Exclamation, MessageBox::OKOnly,
                         QStringLiteral("Assessment"));
        grdTable->setRedraw(true);
        return false;
    }
    grdTable->setRedraw(true);
    WaitCursor wait;
    if (!checkLines())
        return false;

    auto c = session().requireConnection();
    QString slip;
    // Asks for an open transaction first, because the failure may have come when it had already
    // ended. The report is dropped as well, since its rows would belong to a slip that was not
    // stored.
    auto rollBack = [&] {
        if (c->inTransaction())
            c->RollbackTrans();
        session().gReport.reset();
    };
    // Stands outside the try block: if it throws, there is no transaction to roll back.
    c->BeginTrans();
    try {
        // Lines taken over from a nursing request charge that request, and only once:
        // when another desk charged (or revoked) it first, nothing is stored.
        if (!m_patient.requestNumber.isEmpty() && !NurseRequestCharge::charge(*c, m_patient.requestNumber)) {
            c->RollbackTrans();
            MessageBox::show(NurseRequestCharge::alreadyChargedMessage(), MessageBox::Exclamation);
            return false;
        }
        // Refuses a counter table without its one row, and a number another desk took.
        const QString number = c->takeCounter(counterTable(), QStringLiteral("ChargeSlip"));
        // A counter value of " 1523 " gives the slip H1523C. The number is taken only after
        // checkLines has passed, so a refused grid uses none up.
        slip = QStringLiteral("H") + number.trimmed() + QStringLiteral("C");
        storeLines(slip);
        // The print buffer is one table for every desk: the slip's rows are read now,
        // before another desk can empty or fill it. A slip that cannot be read does not
        // undo the charges.
        try {
            OpenReport(session().appFile(QStringLiteral("/Reports/Charge_Slip.RPT")), reportValues(slip));
            session().gReport->fetchRows();
        } catch (const std::exception &err) {
            session().gReport.reset();
            m_printError = QString::fromUtf8(err.what());
        }
        // Also reached when the slip could not be read, because the inner catch keeps that failure
        // from the handlers below.
        c->CommitTrans();
    } catch (const DbError &err) {
        rollBack();
        MessageBox::show(nothingSavedMessage(err.Description()) + QStringLiteral(" The lines are still here; press Save/Print again."),
                         MessageBox::Critical);
        return false;
    } catch (...) {
        // Failures other than DbError are undone in the same way, then passed on to the guarded
        // call in cmdPrint_Click.
        rollBack();
        throw;
    }
    // Set only after the commit, so a number that was rolled back does not get into the session
    // from here. cmdPrint_Click reads it back for its message.
    session().gChargeSlipNo = slip;
    // The request is charged; lines entered after this save are the desk's own.
    m_patient.requestNumber.clear();
    return true;
}

// The report takes these values by position, so the order is part of the contract. Account number
// and station come from m_patient, the patient's other details from the boxes. Without a current
// user the issuer is empty.
QVariantList frmPostCharges::reportValues(const QString &slip) const
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = txtLastName->text() + QStringLiteral(", ") + txtFirstName->text() + QLatin1Char(' ') + txtMiddleName->text();
    const QString issuer = session().gCurrentUser ? session().gCurrentUser->EmployeeName() : QString();
    return {slip,
            ValueRules::formatDate(now.date()),
            name,
            txtId->text(),
            txtPno->text(),
            txtRoom->text(),
            ValueRules::formatTime(QDateTime::currentDateTime().time()),
            patient().accountNumber,
            patient().stationDesc,
            issuer};
}

// A refused or failed save leaves the window open with its lines. After a successful one it closes
// whether or not the slip was printed.
void frmPostCharges::cmdPrint_Click()
{
    guarded([this] {
        if (!SaveCharges())
            return;
        const QString slip = session().gChargeSlipNo;
        QString failure = m_printError;
        if (failure.isEmpty()) {
            // Caught here, so that a printing error is reported together with the slip number and
            // is not taken for a failed save. When m_printError is already set, SaveCharges has
            // dropped the report and there is nothing to show.
            try {
                ShowReport(false, QStringLiteral("Print ChargeSlip"), false);
            } catch (const std::exception &err) {
                failure = QString::fromUtf8(err.what());
            }
        }
        // The lines are stored: the window goes, so that they cannot be stored twice.
        if (!failure.isEmpty())
            MessageBox::show(QStringLiteral("Saved as %1; the slip was not printed: %2").arg(slip, failure),
                             MessageBox::Exclamation);
        close();
    });
}

// ---------------------------------------------------------------------------------------
// Operations the desk does not reach today.

void frmPostCharges::ConfirmClose()
{
    if (MessageBox::show(QStringLiteral("Are you sure to close this program?"), MessageBox::Question, MessageBox::OKCancel,
                         QStringLiteral("OPD Registration System"))
        != MessageBox::Cancel)
        close();
}

// Works like requestingDoctorButton, but for the admitting doctor: the name goes to txtDoctor and
// the code to txtDoctorID. Throws when the session has no code search, so a caller needs guarded
// around it.
void frmPostCharges::SearchAdmittingDoctor()
{
    clsCodeSearch *cs = session().gCodeSearch.get();
    if (!cs)
        throw DbError(DbError::NotOpen, QStringLiteral("The code search is not available."));
    if (!cs->SearchListing(txtDoctor->text().isEmpty() ? QString() : txtDoctor->text(), clsCodeSearch::Doctor))
        return;
    const auto &d = cs->DoctorRecord;
    txtDoctor->setText(QStringLiteral("DR. ") + d.LastName + QLatin1Char(',') + d.FirstName + QLatin1Char(' ') + d.MiddleName);
    txtDoctorID->setText(d.ResultCode);
}

// Index 0 gives "I", 1 gives "O" and 2 gives "W"; any other index leaves the session's type as it
// was. storeLines sets the type again for each line it stores.
void frmPostCharges::SetPatientTypeByIndex(int index)
{
    static const char *const types[] = {"I", "O", "W"};
    if (index >= 0 && index < 3)
        session().gPatientType = QString::fromLatin1(types[index]);
}

// Changes the key in place, so the caller goes on with the capital: 97, "a", becomes 65, "A". A
// carriage return, 13, has no capital and stays as it is, then moves the focus to the grid.
void frmPostCharges::GridEntryKey(int &key)
{
    key = QChar(key).toUpper().unicode();
    if (Keys::isEnter(key) || key == '\r')
        grdTable->setFocus();
}

// The last value passed on is true only when the session's patient type is "I", so the type must
// be set before this is called.
void frmPostCharges::ExpandPackage(const QString &slipNumber, const QString &packageCode)
{
    m_lookups->ExpandPackage(slipNumber, packageCode,
                             {txtPno->text(), txtId->text(), txtRoom->text(), session().gPatientType == QLatin1String("I")});
}
