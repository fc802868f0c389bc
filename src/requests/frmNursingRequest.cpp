/*
 * Lists the pending nursing requests and hands the chosen one to the charge posting window. The
 * constructor loads the list; a double-click or Enter runs takeRequest, which builds a patient
 * from the selected row and two lookups, gives it to frmPostCharges, adds the request's exam lines
 * through LoadExam and closes the dialog. requestRow decides for all actions whether a real
 * request is selected. The actions run inside guarded, so an error in one of them does not escape
 * into Qt's event handling.
 */
#include "frmNursingRequest.h"

#include "charges/frmPostCharges.h"
#include "components/clsCurrentUser.h"
#include "patients/PatientContext.h"
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "reports/frmReport.h"
#include "reports/modReport.h"
#include "session/Session.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
// The request list's columns that the hand-over reads.
enum RequestColumn {
    // These are grid column positions and depend on the column order of the procedure that
    // loadRequests calls. A column added or moved there shifts them without any error, so this
    // list and the widths in loadRequests must change with it.
    colHospNum = 1, colIdNum = 2, colLastName = 3, colFirstName = 4, colMiddleName = 5, colSex = 13,
    colBirthDate = 15, colAge = 16, colAdmDate = 17, colRoom = 18, colDocId = 19, colDocName = 20,
    colStation = 21, colPatientType = 23, colRequestNum = 24
};
}

frmNursingRequest::frmNursingRequest(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNursingRequest"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(Twips::toPixels(11400), Twips::toPixels(5400));
    setAutoFillBackground(true);
    // A thin border of its own in place of the window frame.
    setStyleSheet(QStringLiteral("frmNursingRequest { border: 2px solid #808080; }"));

    lblTitle = new QLabel(QStringLiteral("Pending Requests"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title = lblTitle->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.4);
    lblTitle->setFont(title);
    lblTitle->setGeometry(Twips::rect(240, 150, 6000, 400));

    grdRequest = new FlexGrid(this);
    grdRequest->setObjectName(QStringLiteral("grdRequest"));
    grdRequest->setGeometry(Twips::rect(240, 600, 10920, 3900));
    grdRequest->setCols(9);
    grdRequest->setRows(2);
    grdRequest->setFormatString(QStringLiteral("   |Hospnum   |IDNum   |LastName   |Firstname   |Middlename   |ItemID   |ItemDesc   |Requesting Nurse   "));

    lblHint = new QLabel(QStringLiteral("Double-click on the patient you want to process."), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(Twips::rect(240, 4700, 5200, 300));

    auto button = [this](const char *name, const QString &caption, int left) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(Twips::rect(left, 4600, 1800, 450));
        return b;
    };
    Command1 = button("Command1", QStringLiteral("&Print RequestForm"), 5500);
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancel Request"), 7400);
    cmdClose = button("cmdClose", QStringLiteral("&Close"), 9360);
    Command1->hide();
    cmdCancel->setEnabled(false);

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command1, &QPushButton::clicked, this, [this] {
        const int row = requestRow();
        if (row > 0)
            guarded([&] { PrintConsultation(grdRequest->TextMatrix(row, colRequestNum).trimmed()); });
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { guarded([this] { cmdCancel_Click(); }); });
    connect(grdRequest, &FlexGrid::DblClick, this, [this] { guarded([this] { takeRequest(); }); });
    connect(grdRequest, &FlexGrid::keyPressed, this, [this](int key, const QString &) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            guarded([this] { takeRequest(); });
    });

    // Comes last because it fills the grid created above. If the load fails, the dialog still
    // exists, with no request that can be selected.
    guarded([this] { loadRequests(); });
}

frmNursingRequest::~frmNursingRequest() = default;

void frmNursingRequest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring happens once, so a dialog that is hidden and shown again stays where it was.
    // Without a main window the position is left to the platform.
    if (m_placed)
        return;
    m_placed = true;
    // Centred on the main window.
    if (QWidget *main = session().mainForm.data()) {
        const QRect frame = main->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
}

void frmNursingRequest::loadRequests()
{
    WaitCursor wait;
    // Cleared before the call, so that after a failed reload requestRow refuses the rows still
    // standing in the grid.
    m_requests = 0;
    RecordSet rows = session().requireConnection()->callProcedure(QStringLiteral("Clinical_Area..spEarCare_NurseRequest"));
    // The count has to be taken before the record set is moved into the grid.
    m_requests = int(rows.RecordCount());
    grdRequest->bind(std::move(rows));
    // Width 0 hides a column but its text stays readable, and takeRequest relies on that for the
    // name, age, doctor and station. Columns missing from the list keep the width they have.
    const QList<QPair<int, int>> widths{{1, 0}, {5, 0}, {6, 0}, {8, 0}, {9, 2100}, {10, 0}, {11, 0}, {12, 0},
                                        {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {19, 0}, {20, 0},
                                        {21, 0}, {22, 5000}, {23, 0}};
    for (const auto &w : widths)
        if (w.first < grdRequest->Cols())
            grdRequest->setColWidth(w.first, w.second);
    // Row 0 is the header. Selecting row 1 lets Enter take the first request at once.
    if (m_requests > 0)
        grdRequest->setRow(1);
}

// With three requests, rows 1 to 3 are valid and everything else gives -1. The check against
// m_requests is needed because the grid can have a blank row below its header without holding any
// request.
int frmNursingRequest::requestRow() const
{
    const int row = grdRequest->Row();
    return (m_requests > 0 && row >= 1 && row <= m_requests) ? row : -1;
}

void frmNursingRequest::takeRequest()
{
    // An empty list (only its header row) hands nothing over.
    const int row = requestRow();
    if (row < 0)
        return;
    const auto cell = [&](int col) { return grdRequest->TextMatrix(row, col); };
    const std::shared_ptr<Connection> connection = session().requireConnection();

    // An unknown room does not stop the hand-over; the room class is then empty.
    const RecordSet roomClass = connection->execute(
        QStringLiteral("select RoomClassID from build_file..tbCoRoom where RoomID = ?"), {cell(colRoom).trimmed()});
    const QString roomClassId = roomClass.RecordCount() > 0 ? roomClass.value(0, 0) : QString();

    PatientContext patient;
    patient.hospitalNumber = cell(colHospNum);
    patient.admissionNumber = cell(colIdNum);
    patient.lastName = cell(colLastName);
    patient.firstName = cell(colFirstName);
    patient.middleName = cell(colMiddleName);
    patient.room = cell(colRoom);
    patient.roomId = cell(colRoom).trimmed();
    patient.admissionDate = cell(colAdmDate);
    patient.age = cell(colAge);
    const QString dob = cell(colBirthDate);
    // A birth date that cannot be read as a date is passed on exactly as the list shows it.
    patient.birthDate = ValueRules::isDate(dob) ? ValueRules::formatDate(ValueRules::toDate(dob)) : dob;
    patient.sex = cell(colSex) == QLatin1String("M") ? QStringLiteral("MALE") : QStringLiteral("FEMALE");
    patient.roomClassId = roomClassId;
    // The request's own admission gives the slip its account and station, never the
    // patient that the picker chose last.
    const QString type = cell(colPatientType).trimmed();
    // Only "O" marks an out-patient; any other value, also a blank one, is treated as "I".
    patient.patientType = type == QLatin1String("O") ? type : QStringLiteral("I");
    patient.stationDesc = cell(colStation);
    // The admission number is looked up among both admissions and out-patients, so it is bound
    // twice. The first row found gives the account, and no row leaves it empty.
    const RecordSet account = connection->execute(
        QStringLiteral("select AccountNum from PATIENT_DATA..tbAdmission where IdNum = ? "
                       "union all select AccountNum from PATIENT_DATA..tboutpatient where idnum = ?"),
        {patient.admissionNumber.trimmed(), patient.admissionNumber.trimmed()});
    patient.accountNumber = account.RecordCount() > 0 ? account.value(0, 0) : QString();
    // Which request the lines come from: posting charges it, and only it.
    patient.requestNumber = cell(colRequestNum).trimmed();
    session().gRoomClassID = roomClassId;

    frmPostCharges *post = session().window<frmPostCharges>();
    // This first hand-over carries no lines. It must come before LoadExam, which reads the request
    // number and the doctor back from the posting window.
    post->takeRequest(patient, cell(colDocId), cell(colDocName), RecordSet());
    LoadExam(patient.admissionNumber);
    // Added after the exam lines, so that the extra row comes below them.
    post->grdTable->appendRow();

    // Reached only when all steps above succeeded; an error before this point leaves the list
    // open, so the user can try again.
    accept();
    session().showChild(post);
}

// Expects the posting window to hold the patient already. Without matching lines it returns early
// and leaves that window as the first hand-over set it.
void frmNursingRequest::LoadExam(const QString &admissionNumber)
{
    frmPostCharges *post = session().window<frmPostCharges>();
    const RecordSet exams = session().requireConnection()->callProcedure(
        QStringLiteral("CLinical_Area..spEarCare_LoadExamEntry"), {admissionNumber});
    if (exams.RecordCount() == 0)
        return;
    // Only the lines of the request taken over: another request of the same admission
    // stays pending, so its lines must not be charged under this one.
    const QString request = post->patient().requestNumber;
    const int requestCol = exams.columnIndex(QStringLiteral("RequestNum"));
    RecordSet lines;
    lines.setColumns(exams.columnNames());
    for (qsizetype r = 0; r < exams.RecordCount(); ++r) {
        // For request 101, rows numbered 101, 102 and 101 give two lines. The filter is off when
        // the result has no RequestNum column or the request has no number, and then every row is
        // kept.
        if (requestCol >= 0 && !request.isEmpty() && exams.value(r, requestCol).trimmed() != request)
            continue;
        lines.beginRow();
        for (int c = 0; c < exams.columnCount(); ++c) {
            // Nulls are copied as Null and not as empty text, so the posting window can still tell
            // the two apart.
            if (exams.isNull(r, c))
                lines.appendNull();
            else
                lines.appendText(exams.value(r, c));
        }
        lines.endRow();
    }
    if (lines.RecordCount() == 0)
        return;
    // Passes the patient and doctor back unchanged, because takeRequest takes them together with
    // the lines.
    post->takeRequest(post->patient(), post->txtDocID->text(), post->txtRequestingDoc->text(), lines);
    post->txtEntry->hide();
}

// Opens its template directly instead of through OpenReport, because each table has to be pointed
// at the RADIOLOGY database and the parameter is found by name, not by position. Upper and lower
// case do not matter in that name.
void frmNursingRequest::PrintConsultation(const QString &strRequestNum)
{
    std::shared_ptr<Report> report = Report::open(session().appFile(QStringLiteral("\\RadioConsultation.rpt")));
    session().gReport = report;
    ConnectReport(*report);
    for (const auto &table : report->Tables())
        LogOnReportTable(table.get(), QStringLiteral("RADIOLOGY"));
    for (const auto &parameter : report->ParameterFields())
        if (parameter->Name().toUpper() == QLatin1String("@REQUESTNUM"))
            parameter->AddCurrentValue(strRequestNum);
    auto *window = new frmReport();
    window->setWindowTitle(QStringLiteral("Consultation Form"));
    window->crvReport->setDisplayGroupTree(false);
    window->crvReport->setReportSource(report);
    window->crvReport->ViewReport();
    // Returns when the window has closed; only then may the session let go of the report being
    // shown.
    window->showModal();
    session().gReport.reset();
}

// Asks first, then revokes the request in the name of the current employee, whose code is empty
// when nobody is signed in. The request number is read from the grid before loadRequests replaces
// the rows.
void frmNursingRequest::cmdCancel_Click()
{
    const int row = requestRow();
    if (row < 0)
        return;
    if (MessageBox::show(revokeQuestion(), MessageBox::NoIcon, MessageBox::YesNo, QStringLiteral("Notification"))
        != MessageBox::Yes)
        return;
    const QString employee = session().gCurrentUser ? session().gCurrentUser->EmployeeCode() : QString();
    session().requireConnection()->callProcedure(QStringLiteral("RADIOLOGY..spRadio_RevokeNurseRequest"),
                                                 {grdRequest->TextMatrix(row, colRequestNum), employee});
    MessageBox::show(revokedMessage(), MessageBox::Information);
    // Reloading takes the revoked request's row out of use and brings m_requests back in line with
    // the grid.
    loadRequests();
}
