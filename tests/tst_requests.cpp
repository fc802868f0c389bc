// The pending-request poll and indicator of the main window, and the pending nursing
// requests taken over into "Post Charges", from the real program on the sandbox.

#include "ShellFixture.h"

#include "charges/ChargeGridEditor.h"
#include "charges/NurseRequestCharge.h"
#include "charges/frmPostCharges.h"
#include "platform/report/Report.h"
#include "platform/ui/FlexGrid.h"
#include "reports/frmReportviewer.h"
#include "requests/PendingPoll.h"
#include "requests/frmNursingRequest.h"
#include "platform/text/ValueRules.h"
#include "shell/modMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using namespace ShellFixture;

namespace {
// A backend whose pending check answers what the test says: a failure, no row, a Null.
class ScriptedBackend : public Backend
{
public:
    enum Answer { Locked, NoRow, Null };
    explicit ScriptedBackend(Answer a) : answer(a) {}
    Answer answer;
    QList<int> timeouts;
    int calls = 0;
    RecordSet execute(const QString &, const QVariantList &) override { return check(); }
    RecordSet callProcedure(const ObjectName &, const QVariantList &) override { return check(); }
    void begin() override {}
    void commit() override {}
    void rollback() override {}
    void setTimeout(int seconds) override { timeouts << seconds; }
    QString kind() const override { return QStringLiteral("scripted"); }

private:
    RecordSet check()
    {
        ++calls;
        if (answer == Locked)
            throw DbError(DbError::Busy, QStringLiteral("database is locked"));
        RecordSet rs;
        rs.setColumns({QStringLiteral("TotalPending")});
        if (answer == Null) {
            rs.beginRow();
            rs.appendNull();
        }
        return rs;
    }
};

// A signed-in desk with the indicator's timers held: the ticks run only through advance().
struct RequestDesk : SignedInProgram
{
    PendingPoll *poll = nullptr;
    QStringList told;

    RequestDesk()
    {
        if (!main)
            return;
        poll = main->poll;
        poll->holdTimers();
        poll->tellStatus = [this](const QString &t) { told << t; };
    }
    // Leaves n pending requests to the unit (the seeded ones first).
    void setPending(int n)
    {
        db().execute(QStringLiteral("update RADIOLOGY..tbNurseRequest set Status = 'D' where DeptCode = 'HC'"));
        db().execute(QStringLiteral("update RADIOLOGY..tbNurseRequest set Status = 'P' where RequestNum in "
                                    "(select RequestNum from RADIOLOGY..tbNurseRequest where DeptCode = 'HC' "
                                    "and RequestNum <> 'NR-26-0490' order by RequestNum limit ?)"),
                     {n});
    }
    bool shown() const { return main->pctPending->isVisible() && main->Picture1->isVisible(); }

    // Opens the pending list by a double-click on the indicator's picture and runs `act`
    // on it while it is shown modally.
    void withPendingList(const std::function<void(frmNursingRequest *)> &act)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<frmNursingRequest *>(QApplication::activeModalWidget());
            ran = w != nullptr;
            if (!w)
                return;
            act(w);
            if (w->isVisible())
                w->reject();
        });
        main->poll->tmrCheckPending_Timer();
        QTest::mouseDClick(main->Image1, Qt::LeftButton);
        QVERIFY(ran);
    }
    static void doubleClickRow(FlexGrid *g, int row)
    {
        g->setRow(row);
        const QRect cell = g->visualRect(g->model()->index(row - 1, 1));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }
};
} // namespace

class tst_requests : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        frmReportviewer::modalHook() = {};
        closeMain();
    }

    void typeOutAndBlinkCycle()
    {
        RequestDesk desk;
        QVERIFY(desk.poll);
        QStringList captions;
        for (int i = 0; i < 30; ++i) {
            desk.poll->Timer2_Timer();
            captions << desk.main->Label1->text();
        }
        const QString whole = PendingPoll::text();
        QCOMPARE(captions.at(0), QString());
        QCOMPARE(captions.at(1), QStringLiteral("T"));
        QCOMPARE(captions.at(2), QStringLiteral("Th"));
        QCOMPARE(captions.at(27), whole);
        QCOMPARE(captions.at(28), whole);   // held one tick
        QCOMPARE(captions.at(29), QStringLiteral("T"));

        QCOMPARE(desk.poll->colour(), PendingPoll::pink());
        desk.poll->tmrPending_Timer();
        QCOMPARE(desk.poll->colour(), PendingPoll::lightPink());
        desk.poll->tmrPending_Timer();
        QCOMPARE(desk.poll->colour(), PendingPoll::pink());
    }

    // 0 -> 3 -> 0 -> 3: the indicator comes and goes with the count; caption, count and
    // colour stay where they stopped and go on from there.
    void indicatorFollowsTheCount()
    {
        RequestDesk desk;
        QVERIFY(desk.poll);
        desk.setPending(0);
        desk.poll->advance(250);
        QVERIFY(!desk.shown());
        desk.setPending(3);
        desk.poll->advance(250);
        QVERIFY(desk.shown());
        QVERIFY(desk.poll->blinking() && desk.poll->typing());
        TestSupport::saveShot(desk.main, QStringLiteral("main_pending_indicator"));
        desk.poll->advance(1240);

        desk.setPending(0);
        desk.poll->tmrCheckPending_Timer();
        QVERIFY(!desk.shown());
        QVERIFY(!desk.poll->blinking() && !desk.poll->typing());
        const QString caption = desk.main->Label1->text();
        const QColor colour = desk.poll->colour();
        const int typed = desk.poll->typedCount();
        QVERIFY(typed > 1 && typed < 28);
        desk.poll->advance(3000);
        QCOMPARE(desk.main->Label1->text(), caption);
        QCOMPARE(desk.poll->colour(), colour);

        desk.setPending(3);
        desk.poll->tmrCheckPending_Timer();
        QVERIFY(desk.shown());
        QCOMPARE(desk.main->Label1->text(), caption);
        QCOMPARE(desk.poll->colour(), colour);
        desk.poll->advance(50);
        QCOMPARE(desk.poll->typedCount(), typed + 1);
        QCOMPARE(desk.boxes.count(), 0);
    }

    // A check that keeps answering restarts no running timer: after 1,000 checks the
    // square has blinked and the line has been typed out whole.
    void blinksUnderAThousandChecks()
    {
        RequestDesk desk;
        QVERIFY(desk.poll);
        QSet<QRgb> colours;
        QSet<QString> captions;
        for (int i = 0; i < 1000; ++i) {
            desk.poll->advance(250);
            colours << desk.poll->colour().rgb();
            captions << desk.main->Label1->text();
        }
        QVERIFY(colours.contains(PendingPoll::pink().rgb()));
        QVERIFY(colours.contains(PendingPoll::lightPink().rgb()));
        QVERIFY(captions.contains(PendingPoll::text()));
        QVERIFY(captions.size() > 10);
    }

    // Null, no row and a failing check all count as none pending; a failure shows no
    // box, tells the status bar once, uses the check's own short time-out, and the
    // indicator comes back by itself when the database answers again.
    void answersThatHide_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("locked for 10 s") << int(ScriptedBackend::Locked);
        QTest::newRow("no row") << int(ScriptedBackend::NoRow);
        QTest::newRow("Null") << int(ScriptedBackend::Null);
    }
    void answersThatHide()
    {
        QFETCH(int, answer);
        RequestDesk desk;
        QVERIFY(desk.poll);
        desk.poll->advance(250);
        QVERIFY(desk.shown());
        auto user = session().gCurrentUser;
        const auto real = user->SQLConnection();
        auto *backend = new ScriptedBackend(ScriptedBackend::Answer(answer));
        auto scripted = std::make_shared<Connection>(std::unique_ptr<Backend>(backend));
        scripted->setCommandTimeout(120);
        user->setConnection(scripted);
        desk.poll->advance(10000);
        QCOMPARE(backend->calls, 40);
        QVERIFY(!desk.shown());
        QCOMPARE(desk.boxes.count(), 0);
        const bool fails = answer == ScriptedBackend::Locked;
        QCOMPARE(desk.told, fails ? QStringList{PendingPoll::failedMessage()} : QStringList());
        QVERIFY(backend->timeouts.contains(2));   // the check's own time-out ...
        QCOMPARE(backend->timeouts.last(), 120);  // ... and the session's again after it

        user->setConnection(real);
        desk.poll->advance(250);
        QVERIFY(desk.shown());
        QCOMPARE(desk.told, fails ? (QStringList{PendingPoll::failedMessage(), QString()}) : QStringList());
        QCOMPARE(desk.boxes.count(), 0);
    }

    // Nothing is sent before sign-in, nor while this desk's own transaction is open.
    void checksOnlyWhenItMay()
    {
        RequestDesk desk;
        QVERIFY(desk.poll);
        int sent = 0;
        desk.db().setObserver([&](const QString &, const QVariantList &) { ++sent; });
        desk.db().BeginTrans();
        desk.poll->advance(1000);
        desk.db().RollbackTrans();
        QCOMPARE(sent, 0);
        desk.poll->advance(1000);
        QCOMPARE(sent, 4);
        desk.db().setObserver({});

        // A fresh start: the check's timer runs from the window's creation, through the
        // sign-in, and sends nothing until the user is connected.
        closeMain();
        session().reset();
        auto conn = desk.sb.connect();
        int early = 0;
        conn->setObserver([&](const QString &, const QVariantList &) { ++early; });
        session().gCurrentUser = std::make_shared<clsCurrentUser>();
        session().gCurrentUser->setConnection(conn);
        QWidget square, picture;
        QLabel label(&picture);
        PendingPoll poll(&square, &picture, &label);
        poll.holdTimers();
        poll.advance(2500);
        QCOMPARE(early, 0);
        session().gCurrentUser.reset();
        poll.advance(500);
        QCOMPARE(early, 0);
    }

    // Taking a request fills "Post Charges" with its patient and its own exam lines.
    void takeRequestIntoPosting_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("first request") << 1 << "NR-26-0501" << "305" << "FEMALE" << QStringList{"HC001", "S5201"};
        QTest::newRow("room with a blank") << 3 << "NR-26-0503" << "801 " << "MALE"
                                           << QStringList{"HC002", "M0101", "HC099"};
    }
    void takeRequestIntoPosting()
    {
        QFETCH(int, row);
        QFETCH(QString, request);
        QFETCH(QString, room);
        QFETCH(QString, sex);
        QFETCH(QStringList, codes);
        RequestDesk desk;
        QVERIFY(desk.poll);
        int loads = 0;
        desk.db().setObserver([&](const QString &statement, const QVariantList &) {
            if (statement.contains(QLatin1String("LoadExamEntry"), Qt::CaseInsensitive))
                ++loads;
        });
        desk.withPendingList([&](frmNursingRequest *w) {
            QCOMPARE(w->grdRequest->Rows() - 1, 4);
            QVERIFY(!w->Command1->isVisible());
            QVERIFY(!w->cmdCancel->isEnabled());
            QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
            if (row == 1)
                TestSupport::saveShot(w, QStringLiteral("nursing_requests"));
            RequestDesk::doubleClickRow(w->grdRequest, row);
            QVERIFY(!w->isVisible());
        });
        desk.db().setObserver({});
        QCOMPARE(loads, 1);
        frmPostCharges *post = session().existing<frmPostCharges>();
        QVERIFY(post && post->isVisible());
        const RecordSet r = desk.db().execute(
            QStringLiteral("select r.HospNum, r.IdNum, p.LastName, r.RequestDocID, m.RoomClassID from RADIOLOGY..tbNurseRequest r "
                           "join PATIENT_DATA..tbPatient p on p.HospNum = r.HospNum "
                           "left join build_file..tbCoRoom m on m.RoomID = trim(r.RoomID) where r.RequestNum = ?"),
            {request});
        QCOMPARE(post->txtPno->text(), r.value(0, 0));
        QCOMPARE(post->txtId->text(), r.value(0, 1));
        QCOMPARE(post->txtLastName->text(), r.value(0, 2));
        QCOMPARE(post->txtDocID->text(), r.value(0, 3));
        QVERIFY(post->txtRequestingDoc->text().startsWith(QLatin1String("DR. ")));
        QCOMPARE(post->txtRoom->text(), room);
        QCOMPARE(post->txtSex->text(), sex);
        QVERIFY(ValueRules::isDate(post->txtDob->text()) && post->txtDob->text().size() == 10);
        QCOMPARE(session().gRoomClassID, r.value(0, 4));
        QVERIFY(!session().gRoomClassID.isEmpty());
        QCOMPARE(post->patient().requestNumber, request);
        QCOMPARE(post->patient().roomClassId, r.value(0, 4));
        FlexGrid *g = post->grdTable;
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(g->TextMatrix(i + 1, 2), codes.at(i));
        QCOMPARE(g->TextMatrix(codes.size() + 1, 1), QString());
        if (row == 3)
            TestSupport::saveShot(post, QStringLiteral("post_charges_from_request"));
        QCOMPARE(desk.boxes.count(), 0);
    }

    // A request with more exam lines than the grid's first rows arrives whole.
    void twelveExamsArriveWhole()
    {
        RequestDesk desk;
        QVERIFY(desk.poll);
        desk.setPending(0);
        desk.db().execute(QStringLiteral(
            "insert into RADIOLOGY..tbNurseRequest (RequestNum, HospNum, IdNum, DeptCode, RequestDate, RoomID, RequestDocID, "
            "RequestingNurse, PatientType, Status) values ('NR-26-0600', '100201', '261001', 'HC', '2026-12-18 12:00:00', "
            "'101', 'D001', 'NURSE A', 'I', 'P')"));
        for (int i = 1; i <= 12; ++i)
            desk.db().execute(QStringLiteral("insert into RADIOLOGY..tbNurseRequestExam (RequestNum, LineNo, RevenueID, ItemID, "
                                             "Description, Quantity, Price) values ('NR-26-0600', ?, 'HC', ?, ?, 1, 100)"),
                              {i, QStringLiteral("HC%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("EXAM %1").arg(i)});
        desk.withPendingList([](frmNursingRequest *w) { RequestDesk::doubleClickRow(w->grdRequest, 1); });
        frmPostCharges *post = session().existing<frmPostCharges>();
        QVERIFY(post);
        ChargeGridEditor *e = post->editor();
        int stored = 0;
        for (int r = 1; r < post->grdTable->Rows(); ++r)
            stored += e->isStoredLine(r) ? 1 : 0;
        QCOMPARE(stored, 12);
        QCOMPARE(post->grdTable->TextMatrix(12, 2), QStringLiteral("HC012"));
        QCOMPARE(post->grdTable->Rows(), 14);   // the lines and one more row
        QCOMPARE(e->total().toString(), QStringLiteral("1200.00"));

        // Saved, every exam is on the slip, and the request is charged.
        QString slip;
        frmReportviewer::modalHook() = [&](frmReportviewer *) { slip = session().gReport->renderedFragments().join(QString()); };
        QTest::mouseClick(post->cmdPrint, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        QCOMPARE(slip.count(QStringLiteral("EXAM ")), 12);
        QVERIFY(slip.contains(QStringLiteral("EXAM 12")));
        QCOMPARE(desk.db().execute(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where IdNum = '261001' "
                                                  "and ItemID like 'HC0%' and Description like 'EXAM %'")).value(0, 0),
                 QStringLiteral("12"));
        QCOMPARE(desk.db().execute(QStringLiteral("select Status from RADIOLOGY..tbNurseRequest where RequestNum = 'NR-26-0600'")).value(0, 0),
                 QStringLiteral("D"));
        desk.poll->advance(250);
        QVERIFY(!desk.shown());
    }

    // Two desks save the same request: the first charges it, the second is refused and
    // stores nothing; the request leaves the pending list and the indicator hides.
    void requestChargedOnce()
    {
        RequestDesk desk;
        QVERIFY(desk.poll);
        desk.setPending(1);
        desk.poll->advance(250);
        QVERIFY(desk.shown());
        auto save = [&](Connection &c) {
            c.BeginTrans();
            if (!NurseRequestCharge::charge(c, QStringLiteral(" NR-26-0501 "))) {
                c.RollbackTrans();
                return false;
            }
            c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_Append_Charging"),
                            {"100204", "261003", "12/18/2026 02:05:09 PM", "HC", "D", "HC001", "1", "H3001C", "2800.00",
                             "1001", "305", "D003", "", "I", "HEMODIALYSIS SESSION"});
            c.CommitTrans();
            return true;
        };
        // This desk takes the request over; another desk saves the same request first.
        desk.withPendingList([](frmNursingRequest *w) { RequestDesk::doubleClickRow(w->grdRequest, 1); });
        frmPostCharges *post = session().existing<frmPostCharges>();
        QVERIFY(post);
        QCOMPARE(post->patient().requestNumber, QStringLiteral("NR-26-0501"));
        auto other = desk.sb.connect();
        QVERIFY(save(*other));
        QVERIFY(!save(*other));
        const QString slipCounter = desk.db().execute(QStringLiteral("select ChargeSlip from Clinical_Area..tbEarCareChargeSlip")).value(0, 0);
        bool shownSlip = false;
        frmReportviewer::modalHook() = [&](frmReportviewer *) { shownSlip = true; };
        QTest::mouseClick(post->cmdPrint, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList{NurseRequestCharge::alreadyChargedMessage()});
        QVERIFY(!shownSlip);
        QVERIFY(!desk.db().inTransaction());
        // Stored once, by the other desk; this desk stored nothing and took no number.
        QCOMPARE(desk.db().execute(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where IdNum = '261003'")).value(0, 0),
                 QStringLiteral("1"));
        QCOMPARE(desk.db().execute(QStringLiteral("select ChargeSlip from Clinical_Area..tbEarCareChargeSlip")).value(0, 0), slipCounter);
        desk.boxes.clear();
        desk.poll->advance(250);
        QVERIFY(!desk.shown());

        // The list is empty now, and a double-click on it hands nothing over.
        desk.withPendingList([](frmNursingRequest *w) {
            QCOMPARE(w->grdRequest->Rows(), 1);
            QTest::mouseDClick(w->grdRequest->viewport(), Qt::LeftButton);
            QVERIFY(w->isVisible());
        });
        QCOMPARE(desk.boxes.count(), 0);
    }
};

QTEST_MAIN(tst_requests)
#include "tst_requests.moc"
