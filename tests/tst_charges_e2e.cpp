// The main road from the real start-up: sign in, "In-Patient Trans Entry", the patient
// picked, the requesting doctor named, three lines typed by keyboard alone, "Save/Print",
// the slip in the viewer, and the lines stored under the new slip number.

#include "ShellFixture.h"

#include "charges/ChargeGridEditor.h"
#include "charges/frmPostCharges.h"
#include "patients/frmSearchPatient.h"
#include "platform/report/Report.h"
#include "platform/ui/FlexGrid.h"
#include "reports/frmReportviewer.h"
#include "shell/modMain.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace ShellFixture;

// Walks one posting from sign-in to stored rows through the real windows, with keys and clicks in
// place of direct calls. The steps depend on each other: the picked patient enables printing, the
// doctor and the typed lines fill the slip, and printing stores it under a number that the final
// query looks up. The expected total is built from the price the grid found, so it follows the
// patient's room class.
class tst_charges_e2e : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The hook refers to locals of the finished test, so it must not outlast it.
        frmReportviewer::modalHook() = nullptr;
        closeMain();
    }

    void postingFromTheMenuToTheSlip()
    {
        SignedInDesk desk;
        // QFile::copy does not create folders, so the target folder has to exist before the report
        // file is copied into it.
        QDir().mkpath(desk.sb.appFolder() + QStringLiteral("/Reports"));
        QVERIFY(QFile::copy(QStringLiteral(TALVENKEL_BINARY_DIR "/Reports/Charge_Slip.RPT"),
                            desk.sb.appFolder() + QStringLiteral("/Reports/Charge_Slip.RPT")));
        QCOMPARE(Main(false), 0);
        QWidget *main = session().mainForm.data();
        main->activateWindow();
        // Keyboard focus needs an active window; without this wait the later hasFocus check could
        // fail.
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->findChild<QAction *>(QStringLiteral("mnuInTransactionEntry"))->trigger();
        frmPostCharges *post = session().existing<frmPostCharges>();
        QVERIFY(post && post->isVisible());

        QTest::keyClicks(post->txtLastName, QStringLiteral("dela"));
        QTest::keyClick(post->txtLastName, Qt::Key_Return);
        frmSearchPatient *picker = session().existing<frmSearchPatient>();
        QVERIFY(picker);
        QTreeWidgetItem *row = nullptr;
        // The typed "dela" is a partial name and may match several patients, so the row is found
        // by its number in column 1.
        for (int i = 0; i < picker->ListView1->topLevelItemCount(); ++i)
            if (picker->ListView1->topLevelItem(i)->text(1) == QLatin1String("261001"))
                row = picker->ListView1->topLevelItem(i);
        QVERIFY(row);
        const QPoint at = picker->ListView1->visualItemRect(row).center();
        QTest::mouseClick(picker->ListView1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(picker->ListView1->viewport(), Qt::LeftButton, {}, at);
        // The picker may go away in a later turn of the event loop, so this waits instead of
        // checking once.
        QTRY_VERIFY(!session().existing<frmSearchPatient>());
        QCOMPARE(post->txtFirstName->text(), QStringLiteral("JUAN"));
        QVERIFY(post->cmdPrint->isEnabled());
        const QString roomClass = post->patient().roomClassId;
        QVERIFY(!roomClass.isEmpty());

        post->txtDocID->setFocus();
        QTest::keyClicks(post->txtDocID, QStringLiteral("D002"));
        QTest::keyClick(post->txtDocID, Qt::Key_Return);
        QCOMPARE(post->txtRequestingDoc->text(), QStringLiteral("DR. CECILIA BELTRAN"));

        // Into the grid with a click; from there on the keyboard alone.
        const QRect first = post->grdTable->cellRect(1, 1);
        // cellRect is relative to the grid while the click goes to its viewport, so the point is
        // mapped across first.
        QTest::mouseClick(post->grdTable->viewport(), Qt::LeftButton, {},
                          post->grdTable->viewport()->mapFrom(post->grdTable, first.center()));
        QVERIFY(post->txtEntry->hasFocus());
        // Return accepts the cell and moves the entry box on, so successive calls fill successive
        // cells. An empty text keeps what the cell already holds.
        auto keys = [&](const QString &text) {
            QTest::keyClicks(post->txtEntry, text);
            QTest::keyClick(post->txtEntry, Qt::Key_Return);
        };
        keys(QStringLiteral("hc"));
        keys(QStringLiteral("hc001"));
        keys(QStringLiteral("2"));
        keys(QString());   // the price as found; an "HC" line ends here
        keys(QStringLiteral("md"));
        keys(QStringLiteral("d001"));
        // A doctor line has no quantity or price, so this lands in Amount. The "er" line goes
        // there straight from its department.
        keys(QStringLiteral("1500"));
        keys(QStringLiteral("er"));
        keys(QStringLiteral("250"));
        const QString price = post->grdTable->TextMatrix(1, 5);
        // Twice the found price plus 1500 and 250: a price of 100.00 would give 1950.00.
        const Amount total = Amount::fromText(price).times(*Decimal::parse(QStringLiteral("2")))
            + Amount::fromText(QStringLiteral("1750"));
        QCOMPARE(post->txtTAmount->text(), total.toString());
        QCOMPARE(desk.boxes.count(), 0);

        QString title;
        QStringList slip;
        // The rendered text is taken while the viewer is up and examined after the click returns.
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            title = v->windowTitle();
            slip = session().gReport->renderedFragments();
        };
        QTest::mouseClick(post->cmdPrint, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        QCOMPARE(title, QStringLiteral("Print ChargeSlip"));
        QVERIFY(slip.join(QString()).contains(QStringLiteral("(PF) DR. ALCANTARA, RODOLFO")));
        // The sandbox counter starts at 1024, so the first slip saved gets that number.
        QCOMPARE(session().gChargeSlipNo, QStringLiteral("H1024C"));
        // Ordering by ChargeID returns the lines as they were entered: row 0 is "hc" and row 2 is
        // "er".
        const RecordSet rs = session().gConnection->execute(
            QStringLiteral("select RevenueID, Amount, UserID, RequestDocID from Clinical_Area..tbEarCareCharges "
                           "where RefNum = 'H1024C' order by ChargeID"));
        QCOMPARE(int(rs.RecordCount()), 3);
        QCOMPARE(rs.value(0, 0), QStringLiteral("HC"));
        QCOMPARE(Amount::fromText(rs.value(0, 1)), Amount::fromText(price).times(*Decimal::parse(QStringLiteral("2"))));
        QCOMPARE(rs.value(0, 2), QStringLiteral("1001"));
        // Checked on the last line, which names no doctor itself, so the requesting doctor is
        // stored beyond the fee line.
        QCOMPARE(rs.value(2, 3), QStringLiteral("D002"));
        QTRY_VERIFY(!session().existing<frmPostCharges>());
    }
};

QTEST_MAIN(tst_charges_e2e)
#include "tst_charges_e2e.moc"
