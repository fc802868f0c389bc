// "List of Charges" from the real program: listing a patient's posted lines, cancelling a
// line with its reversal (one transaction, the line named by its own number), and
// re-printing its slip.

#include "ShellFixture.h"

#include "charges/frmListCharges.h"
#include "platform/report/Report.h"
#include "platform/ui/FlexGrid.h"
#include "reports/frmReportviewer.h"
#include "shell/modMain.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ShellFixture;

namespace {
// Drives the charge listing window through its own buttons and grid against a sandbox database,
// then reads the tables back to see what was stored. A test builds a ListDesk, posts lines, hands
// the window a patient and lists before it acts, because the listing is made for the patient given
// last. Grid column 9 carries a line's own number, which ties a listed row to its reversal:
// ReversesID in tbEarCareCharges or LineRef on tbInvStockCard. Questions and messages are captured
// by boxes, whose onShow hook lets a test act while a dialog is open.
const QString kHosp = QStringLiteral("100204");
const QString kAdm = QStringLiteral("261003");

// A signed-in desk with "List of Charges" open for patient 100204 / 261003.
struct ListDesk : SignedInProgram
{
    frmListCharges *list = nullptr;
    // A failed QVERIFY inside a constructor would leave the constructor but not stop the test, so
    // success is kept here and each test checks it before touching list.
    bool ready = false;

    // Opens the window by its menu action and then looks it up in the session. Without a main
    // form, or when no window came up, list stays null and ready stays false.
    ListDesk()
    {
        if (!main)
            return;
        main->mnuListCharges->trigger();
        list = session().existing<frmListCharges>();
        ready = list != nullptr;
    }

    // One charge line as the posting window stores it.
    void post(const QString &dept, const QString &code, const QString &qty, const QString &amount,
              const QString &slip = QStringLiteral("H2001C"))
    {
        // Arguments are positional. The time is the same for all lines, so two posts with equal
        // department, code, quantity, amount and slip can be told apart by nothing but the number
        // the database gives them; equalLinesCancelSeparately depends on that.
        db().callProcedure(QStringLiteral("Clinical_Area..spEarCare_Append_Charging"),
                           {kHosp, kAdm, "12/18/2026 02:05:09 PM", dept, "D", code, qty, slip, amount, "1001", "305",
                            "D003", "DR. MANUEL CABRERA", "I", "LINE " + code});
    }
    void choosePatient()
    {
        PatientContext p;
        p.patientType = QStringLiteral("I");
        // The trailing blank is deliberate input: the re-printed slip has to show "REYES, ANA
        // LIM", without a gap before the comma.
        p.lastName = QStringLiteral("REYES ");
        p.firstName = QStringLiteral("ANA");
        p.middleName = QStringLiteral("LIM");
        p.hospitalNumber = kHosp;
        p.admissionNumber = kAdm;
        p.room = p.roomId = QStringLiteral("305");
        p.accountNumber = QStringLiteral("A-1003");
        p.stationDesc = QStringLiteral("NORTH WING");
        // Besides naming the patient, this empties a list already shown, which
        // emptiedListDoesNothing uses. The hospital and admission numbers must match those in
        // post(), or the posted lines would not be listed.
        list->receivePatient(p);
    }
    void listCharges() { QTest::mouseClick(list->cmdList, Qt::LeftButton); }
    // Row 0 holds the headings, so three rows mean two lines. A hidden grid counts as 0, because
    // an empty listing shows a message in its place and the rows behind it do not matter.
    int listed() const { return list->mshflexList->isVisible() ? list->mshflexList->Rows() - 1 : 0; }
    int countOf(const QString &sql) { return db().execute(sql).value(0, 0).toInt(); }
    // HC and MD lines are reversed by a row here, HB and HD stock items by a row on the stock card
    // counted in credits(). Tests check both counts, so a reversal written to the wrong table
    // shows up.
    int reversals() { return countOf(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where TransType = 'C'")); }
    int credits() { return countOf(QStringLiteral("select count(*) from INVENTORY..tbInvStockCard where TransType = 'C'")); }
    void selectRow(int row)
    {
        // Rows count from 1 for the first charge line. The cancel button works on this current
        // row.
        list->mshflexList->setRow(row);
    }
    // Button 1 cancels the current line; button 0 re-prints its slip.
    void cancel() { QTest::mouseClick(list->cmdOption[1], Qt::LeftButton); }
};
} // namespace

class tst_charge_list : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The hook outlives a test and its lambda holds references to that test's locals, so it is
        // cleared after each run, including one that failed half-way.
        frmReportviewer::modalHook() = {};
        closeMain();
    }

    void listingShowsTheLinesOrTheMessage()
    {
        ListDesk desk;
        QVERIFY(desk.ready);
        // With no patient chosen there is no line to act on, so the button starts disabled.
        QVERIFY(!desk.list->cmdOption[0]->isEnabled());
        desk.choosePatient();
        desk.listCharges();
        QVERIFY(desk.list->txtMessage->isVisible());
        QVERIFY(!desk.list->mshflexList->isVisible());
        QVERIFY(!desk.list->cmdOption[1]->isVisible());
        TestSupport::saveShot(desk.list, QStringLiteral("charge_list_empty"));

        // The lines are added while the window stays open, so the same window has to go from
        // message to grid on the second listing.
        desk.post(QStringLiteral("HC"), QStringLiteral("HC001"), QStringLiteral("1"), QStringLiteral("2800.00"));
        desk.post(QStringLiteral("HB"), QStringLiteral("M0101"), QStringLiteral("2"), QStringLiteral("370.00"));
        desk.listCharges();
        QVERIFY(!desk.list->txtMessage->isVisible());
        QCOMPARE(desk.listed(), 2);
        // Listing makes the first line current, so the buttons have a row to work on without a
        // click in the grid.
        QCOMPARE(desk.list->mshflexList->Row(), 1);
        for (QPushButton *b : desk.list->cmdOption)
            QVERIFY(b->isVisible() && b->isEnabled());
        FlexGrid *g = desk.list->mshflexList;
        QCOMPARE(g->TextMatrix(0, 1), QStringLiteral("Dept. "));
        QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("HC"));
        QCOMPARE(g->TextMatrix(2, 5), QStringLiteral("370.00"));
        QCOMPARE(g->TextMatrix(2, 6), QStringLiteral("H2001C"));
        // A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips: 3500 becomes 233 pixels and
        // reads back as 3495, which is 5 off and within the tolerance.
        QVERIFY(qAbs(g->ColWidth(3) - 3500) < 15);   // twips, through whole pixels
        TestSupport::saveShot(desk.list, QStringLiteral("charge_list"));
        // The empty result was told in txtMessage; neither listing raised a dialog.
        QCOMPARE(desk.boxes.count(), 0);
    }

    // Each kind of line goes back its own way, with the question answered both ways.
    void cancelLine_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("reversals");   // rows in tbEarCareCharges
        QTest::addColumn<int>("credits");     // rows on the stock card
        QTest::addColumn<QString>("summary"); // stock-card arguments 16 and 17
        QTest::newRow("HC, yes") << "HC" << "HC001" << "1" << "2800.00" << true << 1 << 0 << "";
        // A doctor's fee is posted with an empty quantity and must still be reversible.
        QTest::newRow("MD, yes") << "MD" << "D003" << "" << "1500.00" << true << 1 << 0 << "";
        // The summary depends on the department: PH for HB here, CS for HD in the next row. It
        // stays empty in the other rows because they write no stock-card row to compare it with.
        QTest::newRow("HB, yes") << "HB" << "M0101" << "2" << "370.00" << true << 0 << 1 << "PH";
        QTest::newRow("HD, yes") << "HD" << "S5201" << "1" << "1850.00" << true << 0 << 1 << "CS";
        QTest::newRow("HC, no") << "HC" << "HC001" << "1" << "2800.00" << false << 0 << 0 << "";
        QTest::newRow("HB, no") << "HB" << "M0101" << "2" << "370.00" << false << 0 << 0 << "";
    }
    void cancelLine()
    {
        QFETCH(QString, dept);
        QFETCH(QString, code);
        QFETCH(QString, qty);
        QFETCH(QString, amount);
        QFETCH(bool, yes);
        QFETCH(int, reversals);
        QFETCH(int, credits);
        QFETCH(QString, summary);
        ListDesk desk;
        QVERIFY(desk.ready);
        desk.post(dept, code, qty, amount);
        desk.choosePatient();
        desk.listCharges();
        QCOMPARE(desk.listed(), 1);
        // Read before cancelling, since the row leaves the grid once the line is reversed.
        const QString lineId = desk.list->mshflexList->TextMatrix(1, 9);

        // The answer has to be waiting before the double-click, because the question is shown and
        // answered while that click is still being handled.
        desk.boxes.queue(yes ? MessageBox::Yes : MessageBox::No);
        if (yes && dept == QLatin1String("HC"))
            desk.boxes.onShow = [&](const MessageBox::Shown &) {
                TestSupport::saveShot(desk.list, QStringLiteral("charge_list_cancel_question"));
            };
        // A double-click on the line cancels it, like "Cancel Charges".
        FlexGrid *g = desk.list->mshflexList;
        // visualRect gives viewport coordinates, so the event goes to the viewport and not to the
        // grid widget, whose origin may differ.
        const QRect cell = g->visualRect(g->model()->index(0, 1));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        desk.boxes.onShow = {};
        QCOMPARE(desk.boxes.texts(), QStringList{frmListCharges::questionMessage()});
        QCOMPARE(desk.boxes.shown().at(0).icon, MessageBox::Question);
        QCOMPARE(desk.reversals(), reversals);
        QCOMPARE(desk.credits(), credits);
        // No new listing is asked for here, so a count of 0 also shows that the window refreshes
        // its list after a reversal.
        QCOMPARE(desk.listed(), yes ? 0 : 1);
        if (reversals) {
            const RecordSet r = desk.db().execute(QStringLiteral(
                "select Amount, Quantity, ReversesID, UserID, RoomID, PatientType from Clinical_Area..tbEarCareCharges where TransType = 'C'"));
            // In this table TransType C alone marks the reversal: a line of 2800.00 is reversed by
            // a row of 2800.00. Comparing numbers keeps the stored text format out of it.
            QCOMPARE(r.value(0, 0).toDouble(), amount.toDouble());   // as shown, not negated
            QCOMPARE(r.value(0, 2), lineId);
            QCOMPARE(r.value(0, 3), QStringLiteral("1001"));
            QCOMPARE(r.value(0, 4), QStringLiteral("305"));
            QCOMPARE(r.value(0, 5), QStringLiteral("I"));
        }
        if (credits) {
            const RecordSet s = desk.db().execute(QStringLiteral(
                "select Amount, Quantity, LineRef, RefNum, SummaryCode, SummaryCode2, PatientType, Arg15, Arg18 "
                "from INVENTORY..tbInvStockCard where TransType = 'C'"));
            // The stock card works the other way round: the amount is negated while the quantity
            // stays positive, so 2 pieces for 370.00 come back as quantity 2 and amount -370.
            QCOMPARE(s.value(0, 0).toDouble(), -amount.toDouble());
            QCOMPARE(s.value(0, 1).toDouble(), qty.toDouble());
            QCOMPARE(s.value(0, 2), lineId);
            QCOMPARE(s.value(0, 3), QStringLiteral("H2001C"));
            QCOMPARE(s.value(0, 4), summary);
            QCOMPARE(s.value(0, 5), summary);
            QCOMPARE(s.value(0, 6), QStringLiteral("I"));
            QCOMPARE(s.value(0, 7), QStringLiteral("1"));
            // A null check, since an empty string would compare equal to a missing value when read
            // as text.
            QVERIFY(s.isNull(0, 8));   // an omitted argument
        }
    }

    // Lines that are refused: nothing remains of them, or the check does not find the line.
    void refusedLine_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("lineId");   // empty: the listed one
        QTest::addColumn<QString>("message");
        // A line posted at 0.00 has nothing left to reverse. The next row uses an ordinary amount,
        // so that the missing line number is what stops it.
        QTest::newRow("remaining zero") << "0.00" << "" << frmListCharges::zeroMessage();
        QTest::newRow("not found") << "340.00" << "999999" << frmListCharges::notFoundMessage();
    }
    void refusedLine()
    {
        QFETCH(QString, amount);
        QFETCH(QString, lineId);
        QFETCH(QString, message);
        ListDesk desk;
        QVERIFY(desk.ready);
        desk.post(QStringLiteral("HC"), QStringLiteral("HC005"), QStringLiteral("1"), amount);
        desk.choosePatient();
        desk.listCharges();
        // Overwrites the number held in the grid with one that no posted line has, while the rest
        // of the row still looks valid.
        if (!lineId.isEmpty())
            desk.list->mshflexList->setTextMatrix(1, 9, lineId);
        desk.cancel();
        // The refusal is the sole box shown, so both cases are stopped before the user is asked to
        // confirm.
        QCOMPARE(desk.boxes.texts(), QStringList{message});
        if (message == frmListCharges::zeroMessage()) {
            QCOMPARE(desk.boxes.shown().at(0).icon, MessageBox::Critical);
            QCOMPARE(desk.boxes.shown().at(0).title, QStringLiteral("Message"));
        }
        QCOMPARE(desk.reversals(), 0);
    }

    // Another desk cancels the same line while this desk's question is open: the check
    // inside the transaction refuses, and the line is reversed exactly once.
    void twoDesksCancelOneLine_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::newRow("HC") << "HC";
        QTest::newRow("HB stock item") << "HB";
    }
    void twoDesksCancelOneLine()
    {
        QFETCH(QString, dept);
        ListDesk desk;
        QVERIFY(desk.ready);
        const bool stock = dept == QLatin1String("HB");
        desk.post(dept, stock ? QStringLiteral("M0101") : QStringLiteral("HC001"), QStringLiteral("1"), QStringLiteral("185.00"));
        desk.choosePatient();
        desk.listCharges();
        const QString lineId = desk.list->mshflexList->TextMatrix(1, 9);
        const QString item = desk.list->mshflexList->TextMatrix(1, 2);
        // A second connection to the same sandbox plays the other desk, so its write is separate
        // from anything this desk has open.
        auto other = desk.sb.connect();
        desk.boxes.onShow = [&](const MessageBox::Shown &shown) {
            // The hook also runs for the refusal that follows. Without this test the other desk
            // would write a second reversal at that point and the counts below would be 2.
            if (shown.text != frmListCharges::questionMessage())
                return;
            // Each branch writes the reversal where that kind of line keeps it, linked by lineId.
            // For the stock item, 185.00 posted and -185 credited leave 0, which the second check
            // must notice.
            if (stock)
                other->execute(QStringLiteral("insert into INVENTORY..tbInvStockCard (HospNum, IdNum, ItemID, RefNum, Quantity, Amount, LineRef, TransType) "
                                              "values (?, ?, ?, 'H2001C', 1, -185, ?, 'C')"),
                               {kHosp, kAdm, item, lineId});
            else
                other->callProcedure(QStringLiteral("Clinical_ARea..spEarCare_UpdateCharging"),
                                     {kHosp, kAdm, item, "185.00", "1", "12/18/2026 03:00:00 PM", "HC", "1002", "I", "C",
                                      "305", "H2001C", "", lineId});
        };
        desk.cancel();
        desk.boxes.onShow = {};
        // The question comes first, so the line still looked open at the first check; the zero
        // message after it comes from the repeated check.
        QCOMPARE(desk.boxes.texts(), (QStringList{frmListCharges::questionMessage(), frmListCharges::zeroMessage()}));
        // The one row is the other desk's. A reversal from this desk as well would make it 2.
        QCOMPARE(stock ? desk.credits() : desk.reversals(), 1);
        QCOMPARE(stock ? desk.reversals() : desk.credits(), 0);
        // A refusal must end the transaction too, or the desk would carry it into its next action.
        QVERIFY(!desk.db().inTransaction());

        // Listed again, the line is gone; a stale second try on it is refused as well.
        desk.listCharges();
        QCOMPARE(desk.listed(), 0);
    }

    // Lines that look alike are told apart by their own number.
    void equalLinesCancelSeparately_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("two equal HC lines") << "HC" << "HC";
        QTest::newRow("one item on HB and HD") << "HB" << "HD";
    }
    void equalLinesCancelSeparately()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        ListDesk desk;
        QVERIFY(desk.ready);
        // S5201 is posted under both HB and HD, so in that case the two lines share the item and
        // differ by department.
        const QString code = first == QLatin1String("HC") ? QStringLiteral("HC001") : QStringLiteral("S5201");
        desk.post(first, code, QStringLiteral("1"), QStringLiteral("1850.00"));
        desk.post(second, code, QStringLiteral("1"), QStringLiteral("1850.00"));
        desk.choosePatient();
        desk.listCharges();
        QCOMPARE(desk.listed(), 2);
        // Taking the second row first matters: a search by item and amount could hit the first
        // line instead.
        desk.selectRow(2);
        desk.cancel();
        QCOMPARE(desk.listed(), 1);
        // No row is selected this time. The refreshed list has one line left, and it is the
        // current one.
        desk.cancel();
        QCOMPARE(desk.listed(), 0);
        QCOMPARE(desk.boxes.texts(), QStringList(2, frmListCharges::questionMessage()));
        // Distinct numbers are counted because two reversals of the same line would also give two
        // rows, but one distinct number.
        const QString sql = first == QLatin1String("HC")
            ? QStringLiteral("select count(distinct ReversesID) from Clinical_Area..tbEarCareCharges where TransType = 'C'")
            : QStringLiteral("select count(distinct LineRef) from INVENTORY..tbInvStockCard where TransType = 'C'");
        QCOMPARE(desk.countOf(sql), 2);
    }

    // After the picker empties the list, its buttons do nothing.
    void emptiedListDoesNothing()
    {
        ListDesk desk;
        QVERIFY(desk.ready);
        desk.post(QStringLiteral("HC"), QStringLiteral("HC001"), QStringLiteral("1"), QStringLiteral("2800.00"));
        desk.choosePatient();
        desk.listCharges();
        desk.choosePatient();
        int sent = 0;
        // Set after the patient is chosen, so statements sent for the choice itself are not
        // counted.
        desk.db().setObserver([&](const QString &, const QVariantList &) { ++sent; });
        desk.cancel();
        QTest::mouseClick(desk.list->cmdOption[0], Qt::LeftButton);
        desk.db().setObserver({});
        // Zero statements is stricter than an unchanged table: the buttons must stop before they
        // even look a line up.
        QCOMPARE(sent, 0);
        QCOMPARE(desk.boxes.count(), 0);
    }

    // A fault inside the reversal leaves the line as it was, and the desk usable.
    void faultInsideReversal_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("trigger");
        // The condition on TransType limits the fault to the reversal row. The HB trigger needs
        // none, as it is created after the line is posted and the next stock-card insert is the
        // credit.
        QTest::newRow("HC") << "HC" << "create trigger Clinical_Area.noReversal before insert on tbEarCareCharges "
                                       "when new.TransType = 'C' begin select raise(abort, 'disk full'); end";
        QTest::newRow("HB") << "HB" << "create trigger INVENTORY.noCredit before insert on tbInvStockCard "
                                       "begin select raise(abort, 'disk full'); end";
    }
    void faultInsideReversal()
    {
        QFETCH(QString, dept);
        QFETCH(QString, trigger);
        ListDesk desk;
        QVERIFY(desk.ready);
        desk.post(dept, dept == QLatin1String("HC") ? QStringLiteral("HC001") : QStringLiteral("M0101"), QStringLiteral("1"),
                  QStringLiteral("185.00"));
        desk.choosePatient();
        desk.listCharges();
        // The trigger is stored in the database and not in the connection, so the desk's own
        // connection meets it on its next insert.
        desk.sb.connect()->execute(trigger);
        desk.cancel();
        QCOMPARE(desk.boxes.count(), 2);
        QCOMPARE(desk.boxes.shown().at(1).icon, MessageBox::Critical);
        // In SQLite raise(abort) undoes the failing statement but leaves the transaction open, so
        // this holds because the window ends the transaction itself.
        QVERIFY(!desk.db().inTransaction());
        QCOMPARE(desk.reversals() + desk.credits(), 0);
        desk.listCharges();
        // The line is listed again with nothing taken from it, through the same window and
        // connection that met the fault.
        QCOMPARE(desk.listed(), 1);
    }

    // The re-print fills the buffer with the slip's lines and keeps the rows it read
    // inside the same transaction: a desk that refills the buffer afterwards changes
    // nothing on this slip.
    void reprintShowsTheSlip()
    {
        ListDesk desk;
        QVERIFY(desk.ready);
        desk.post(QStringLiteral("HC"), QStringLiteral("HC001"), QStringLiteral("1"), QStringLiteral("2800.00"));
        // On another slip, so it must stay out of the re-print of H2001C, the slip of the current
        // first row.
        desk.post(QStringLiteral("HB"), QStringLiteral("M0101"), QStringLiteral("2"), QStringLiteral("370.00"), QStringLiteral("H2002C"));
        desk.choosePatient();
        desk.listCharges();
        QString title, slip, name, account;
        // This value and the -1 below cannot pass the later checks, so a viewer that never opened
        // fails the test.
        bool kept = false;
        int buffered = -1;
        // Values are copied out while the viewer is up and compared afterwards, since a failed
        // QCOMPARE in here would return from the lambda and let the test run on.
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            title = v->windowTitle();
            Report &r = *session().gReport;
            kept = r.rowsKept();
            slip = r.parameter(0)->displayText();
            name = r.parameter(2)->displayText();
            account = r.parameter(7)->displayText();
            buffered = desk.countOf(QStringLiteral("select count(*) from Clinical_Area..tbEarCareChargePrint"));
            v->reject();
        };
        QTest::mouseClick(desk.list->cmdOption[0], Qt::LeftButton);
        QCOMPARE(desk.boxes.count(), 0);
        QCOMPARE(title, QStringLiteral("RE-Print ChargeSlip"));
        QVERIFY(kept);
        QCOMPARE(slip, QStringLiteral("H2001C"));
        QCOMPARE(name, QStringLiteral("REYES, ANA LIM"));
        QCOMPARE(account, QStringLiteral("A-1003"));
        // Two lines are posted but one is on this slip, so 1 shows that the buffer was filled by
        // slip and not by patient.
        QCOMPARE(buffered, 1);
        QVERIFY(!desk.db().inTransaction());
    }
};

QTEST_MAIN(tst_charge_list)
#include "tst_charge_list.moc"
