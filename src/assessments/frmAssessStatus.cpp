/*
 * Lists the stored assessments in a grid and lets the current one be revoked or its slip printed
 * again. LoadAll and Search bind a new result to the grid and then call ApplyStatusRule, which
 * sets both buttons from the status of the current row; moving in the grid does the same. Revoke
 * and Print test that status again before they act. Revoke handles all lines of a reference number
 * in one transaction and then reloads the whole list, while Print reads the patient from the
 * database and passes him to the report.
 */
#include "frmAssessStatus.h"

#include "components/clsCurrentUser.h"
#include "platform/db/Connection.h"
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

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
// Positions in the bound result, counted from 0. The captions set in the constructor reach only to
// column 7 (Status); column 8 has none and width 0, yet Revoke reads it.
constexpr int colAssessNum = 1;
constexpr int colRefNum = 5;
constexpr int colStatus = 7;
constexpr int colRevenue = 8;
constexpr int kWidth = 11400;
constexpr int kHeight = 6960;

// The procedure that Search calls too, here as one statement with its arguments written in.
const QString kAllEntries = QStringLiteral("Clinical_Area..spEarCare_AssessmentStatus '1',''");

// Sizes the columns the grid has at the time of the call, so it must follow the bind. A column
// past the tenth gets width 0.
void setWidths(FlexGrid *grid, const std::array<int, 10> &widths)
{
    for (int c = 0; c < grid->Cols(); ++c)
        grid->setColWidth(c, c < int(widths.size()) ? widths[size_t(c)] : 0);
}

// Twips by column. Both sets give 0 to TransNum (1) and to column 8, which the code reads but the
// user need not see. A search also takes the Code column (3) from 1000 to 0 and widens the name
// from 3000 to 4000.
const std::array<int, 10> kOpeningWidths = {250, 0, 3000, 1000, 4000, 1000, 1000, 1250, 0, 0};
const std::array<int, 10> kSearchWidths = {250, 0, 4000, 0, 3250, 1250, 1000, 1250, 0, 0};

// The two pictures of the blinking icon: the assessment picture, and the same faded.
QList<QPixmap> blinkImages()
{
    const QPixmap bright = QPixmap(QStringLiteral(":/assets/icons/assess.png"))
                               .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap faded(bright.size());
    // A new pixmap has undefined contents, so it is cleared before the translucent drawing goes on
    // top.
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(0.3);
    p.drawPixmap(0, 0, bright);
    // Painting has to end before the pixmap is copied into the returned list.
    p.end();
    return {bright, faded};
}
} // namespace

// The prefix test is case-sensitive: "OR1234" passes by it, while "or1234" is left to the date
// test.
bool frmAssessStatus::qualifies(const QString &status)
{
    return status.startsWith(QLatin1String("OR")) || ValueRules::isDate(status);
}

frmAssessStatus::frmAssessStatus(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAssessStatus"));
    setWindowTitle(QStringLiteral("Assessment Status"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/assets/icons/assess.png")));
    setFixedSize(Twips::toPixels(kWidth), Twips::toPixels(kHeight));

    lblTitle = WindowPlacement::banner(this, QStringLiteral("Assessment Status     "), kWidth, 615);
    lblTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(Twips::rect(120, 45, 540, 540));
    ImageList1 = blinkImages();

    WindowPlacement::label(this, QStringLiteral("Double-click on the entry you want to be revoked."), 120, 720, 6000, 285)
        ->setObjectName(QStringLiteral("lblHint"));
    QLabel *searchLabel = WindowPlacement::label(this, QStringLiteral("Enter LastName"), 6420, 720, 1380, 285);
    txtSearch = WindowPlacement::textBox(this, QStringLiteral("txtSearch"), 7800, 690, 3480, 315, false, QString());
    searchLabel->setBuddy(txtSearch);

    grdTable = new FlexGrid(this);
    grdTable->setObjectName(QStringLiteral("grdTable"));
    grdTable->setGeometry(Twips::rect(120, 1110, 11160, 5040));
    grdTable->setFormatString(QStringLiteral("|TransNum |Patient Name |Code |Description |Assess # |Amount |Status"));

    cmdRevoke = new QPushButton(QStringLiteral("Revoke"), this);
    cmdRevoke->setObjectName(QStringLiteral("cmdRevoke"));
    cmdRevoke->setGeometry(Twips::rect(6600, 6300, 1500, 465));
    cmdPrint = new QPushButton(QStringLiteral("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(Twips::rect(8190, 6300, 1500, 465));
    cmdClose = new QPushButton(QStringLiteral("Cancel"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Twips::rect(9780, 6300, 1500, 465));
    // Push buttons in a QDialog are auto-default, so Enter in the search box would otherwise also
    // press one of them, Revoke being the first.
    for (QPushButton *b : {cmdRevoke, cmdPrint, cmdClose})
        b->setAutoDefault(false);
    WindowPlacement::setTabOrder({{0, txtSearch}, {1, grdTable}, {2, cmdRevoke}, {3, cmdPrint}, {4, cmdClose}});

    Keys::onEnter(txtSearch, [this] { guarded([this] { Search(); }); });
    connect(grdTable, &FlexGrid::RowColChange, this, &frmAssessStatus::ApplyStatusRule);
    // Double-click and Enter in the grid are shortcuts for the button and follow its enabled
    // state.
    connect(grdTable, &FlexGrid::DblClick, this, [this] {
        if (cmdRevoke->isEnabled())
            guarded([this] { Revoke(); });
    });
    connect(grdTable, &FlexGrid::keyPressed, this, [this](int key, const QString &) {
        if (Keys::isEnter(key) && cmdRevoke->isEnabled())
            guarded([this] { Revoke(); });
    });
    connect(cmdRevoke, &QPushButton::clicked, this, [this] { guarded([this] { Revoke(); }); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { guarded([this] { Print(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &frmAssessStatus::reject);

    guarded([this] {
        LoadAll();
        setWidths(grdTable, kOpeningWidths);
    });
    // A half-second tick gives a full blink each second. The picture stays empty until the first
    // tick.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &frmAssessStatus::tick);
    Timer1->start();
}

void frmAssessStatus::tick()
{
    // m_blink starts false, so the first tick shows image 1 (faded), the second image 0 (bright).
    if (ImageList1.size() >= 2)
        Picture1->setPixmap(ImageList1.at(m_blink ? 0 : 1));
    m_blink = !m_blink;
}

void frmAssessStatus::LoadAll()
{
    WaitCursor wait;
    grdTable->bind(session().requireConnection()->execute(kAllEntries));
    // Called outright, so that the buttons match the row that is current after the bind without
    // depending on a RowColChange signal.
    ApplyStatusRule();
}

void frmAssessStatus::Search()
{
    WaitCursor wait;
    // The typed text travels as an argument and is not joined into the statement, so a quote in a
    // name cannot break it.
    grdTable->bind(session().requireConnection()->callProcedure(QStringLiteral("Clinical_Area..spEarCare_AssessmentStatus"),
                                                                {QStringLiteral("1"), txtSearch->text()}));
    setWidths(grdTable, kSearchWidths);
    ApplyStatusRule();
}

bool frmAssessStatus::currentQualifies() const
{
    const int row = grdTable->Row();
    // Row 0 holds the captions. The range test also covers a list without entries, where no status
    // cell may be read.
    return row >= 1 && row < grdTable->Rows() && qualifies(grdTable->TextMatrix(row, colStatus));
}

void frmAssessStatus::ApplyStatusRule()
{
    const bool on = currentQualifies();
    cmdRevoke->setEnabled(on);
    cmdPrint->setEnabled(on);
}

void frmAssessStatus::Revoke()
{
    // A freshly loaded list or a changed row must not let an unpaid or revoked entry go.
    if (!currentQualifies()) {
        ApplyStatusRule();
        return;
    }
    if (MessageBox::show(QStringLiteral("Are you sure to revoke?"), MessageBox::Question, MessageBox::YesNo, QString(), this)
        != MessageBox::Yes)
        return;
    const int row = grdTable->Row();
    // Kept as the grid shows it for the procedure; the query and the message below use it trimmed.
    const QString refNum = grdTable->TextMatrix(row, colRefNum);
    auto c = session().requireConnection();
    qint64 revoked = 0;
    {
        // The inner block ends the wait cursor before the result message appears.
        WaitCursor wait;
        // Every line of the reference number, or none.
        c->BeginTrans();
        try {
            // Adds up the rows changed. A negative count means the number is not known and is
            // taken as one: results of 1, -1 and 0 make 2. Only a total of 0 leads to the "Nothing
            // was revoked" message.
            auto revoke = [&](const QVariantList &args) {
                const qint64 n = c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_AssessRevoke"), args).rowsAffected();
                revoked += n < 0 ? 1 : n;
            };
            if (!refNum.isEmpty()) {
                const RecordSet lines = c->execute(
                    QStringLiteral("SELECT AssessNum, RefNum, Revenueid FROM BILLING..tbCashAssessment WHERE RefNum = ?"),
                    {refNum.trimmed()});
                for (int i = 0; i < lines.RecordCount(); ++i)
                    revoke({lines.value(i, QStringLiteral("AssessNum")), refNum, lines.value(i, QStringLiteral("RevenueID"))});
            } else {
                // Without a reference number there is nothing to group by, so just the current row
                // is revoked, by its own TransNum and column 8.
                revoke({grdTable->TextMatrix(row, colAssessNum), refNum, grdTable->TextMatrix(row, colRevenue)});
            }
            c->CommitTrans();
        } catch (...) {
            // A failed commit may already have ended the transaction, so the rollback depends on
            // one still being open. The error then goes on to the guarded caller.
            if (c->inTransaction())
                c->RollbackTrans();
            throw;
        }
    }
    if (revoked > 0)
        MessageBox::show(QStringLiteral("Assessment has been revoked."), MessageBox::Information, MessageBox::OKOnly, QString(), this);
    else
        MessageBox::show(QStringLiteral("Nothing was revoked: no assessment line carries the reference number \"%1\".")
                             .arg(refNum.trimmed()),
                         MessageBox::Exclamation, MessageBox::OKOnly, QString(), this);
    // Reloads every entry, so a last-name search made before is no longer in force.
    LoadAll();
}

void frmAssessStatus::Print()
{
    if (!currentQualifies()) {
        ApplyStatusRule();
        return;
    }
    const QString refNum = grdTable->TextMatrix(grdTable->Row(), colRefNum).trimmed();
    // Declared outside the block because the report needs them after the wait cursor has gone.
    QString name, hospNum, idNum, storedRef;
    {
        WaitCursor wait;
        const RecordSet rs = session().requireConnection()->execute(
            QStringLiteral("SELECT * FROM BILLING..tbCashAssessment WHERE Refnum = ?"), {refNum});
        // One reference number can cover several lines; the first one supplies the patient for the
        // slip.
        if (rs.RecordCount() > 0) {
            name = rs.value(0, QStringLiteral("Name"));
            hospNum = rs.value(0, QStringLiteral("HospNum"));
            idNum = rs.value(0, QStringLiteral("IdNum"));
            storedRef = rs.value(0, QStringLiteral("RefNum"));
        }
    }
    const QString employee = session().gCurrentUser ? session().gCurrentUser->EmployeeName() : QString();
    // The values are matched by position, so their order has to agree with the parameters of the
    // report.
    OpenReport(session().appFile(QStringLiteral("/Reports/ReprintAssesSlip.RPT")),
               {storedRef, name, hospNum, idNum, QStringLiteral("CASH"), employee});
    ShowReport(false, QStringLiteral("Re-Print Assessment Slip"), false);
}

// Qt routes Escape and the close box through reject() as well, so this one question covers them
// together with the Cancel button. Any answer but OK leaves the window open.
void frmAssessStatus::reject()
{
    if (MessageBox::show(QStringLiteral("Are you sure to close this program?"), MessageBox::Question, MessageBox::OKCancel,
                         QStringLiteral("OPD Registration System"), this)
        == MessageBox::OK)
        QDialog::reject();
}
