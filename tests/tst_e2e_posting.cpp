// The main road's first half, from the real start-up: sign in, "In-Patient Trans Entry",
// a last name typed in the posting window and Enter, the picker listing the admissions,
// a closed account refused, and a double-click filling the posting window's header.

#include "ShellFixture.h"

#include "charges/frmListCharges.h"
#include "charges/frmPostCharges.h"
#include "patients/frmSearchPatient.h"
#include "shell/frmLedger.h"
#include "shell/modMain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace ShellFixture;

class tst_e2e_posting : public QObject
{
    Q_OBJECT

    static QTreeWidgetItem *rowOf(QTreeWidget *list, const QString &admission)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == admission)
                return list->topLevelItem(i);
        return nullptr;
    }
    static void doubleClick(QTreeWidget *list, QTreeWidgetItem *item)
    {
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void cleanup() { closeMain(); }

    void inPatientFromTheMenuToTheHeader()
    {
        TestSandbox sb;
        prepare(sb);
        Logins logins;
        logins.good();
        MessageBoxHook boxes;
        QCOMPARE(Main(false), 0);
        frmMain *main = session().mainForm.data();
        QVERIFY(main);
        QVERIFY(!main->mnuMLedger->isEnabled());

        main->findChild<QAction *>(QStringLiteral("mnuInTransactionEntry"))->trigger();
        QCOMPARE(session().gPatientType, QStringLiteral("I"));
        QCOMPARE(session().gSearchMode, QStringLiteral("Post"));
        frmPostCharges *post = session().existing<frmPostCharges>();
        QVERIFY(post && post->isVisible());

        QTest::keyClicks(post->txtLastName, QStringLiteral("dela"));
        QCOMPARE(post->txtLastName->text(), QStringLiteral("DELA"));
        QTest::keyClick(post->txtLastName, Qt::Key_Return);
        frmSearchPatient *picker = session().existing<frmSearchPatient>();
        QVERIFY(picker && picker->isVisible());
        QTreeWidgetItem *row = rowOf(picker->ListView1, QStringLiteral("261001"));
        QVERIFY2(row, "the in-patient DELA CRUZ is listed");

        QTest::mouseClick(picker->ListView1->viewport(), Qt::LeftButton, {},
                          picker->ListView1->visualItemRect(row).center());
        QVERIFY(main->mnuMLedger->isEnabled());
        doubleClick(picker->ListView1, row);
        QTRY_VERIFY(!session().existing<frmSearchPatient>());
        QVERIFY(!main->mnuMLedger->isEnabled());
        QCOMPARE(boxes.count(), 0);

        QCOMPARE(post->txtLastName->text(), QStringLiteral("DELA CRUZ"));
        QCOMPARE(post->txtFirstName->text(), QStringLiteral("JUAN"));
        QCOMPARE(post->txtId->text(), QStringLiteral("261001"));
        QCOMPARE(post->txtPno->text(), QStringLiteral("100201"));
        QCOMPARE(post->txtRoom->text(), QStringLiteral("101"));
        QCOMPARE(post->txtDateAdmitted->text(), QStringLiteral("12/10/2026"));
        QVERIFY(!session().gRoomClassID.isEmpty());
        QCOMPARE(session().gAccountNumber, QStringLiteral("A-55001"));
        TestSupport::saveShot(main, QStringLiteral("e2e_posting_header"));
    }

    void closedAccountRefusedFromTheListWindow()
    {
        TestSandbox sb;
        prepare(sb);
        Logins logins;
        logins.good();
        MessageBoxHook boxes;
        QCOMPARE(Main(false), 0);
        frmMain *main = session().mainForm.data();
        // A closed in-patient account of the seed: the first admission with a billing date.
        const RecordSet closed = session().gConnection->execute(QStringLiteral(
            "select a.IdNum, p.LastName from PATIENT_DATA..tbAdmission a join PATIENT_DATA..tbPatient p "
            "on p.HospNum = a.HospNum where a.BillingDate is not null order by a.IdNum"));
        QVERIFY(closed.RecordCount() > 0);
        const QString id = closed.value(0, 0);
        const QString last = closed.value(0, 1);

        main->findChild<QAction *>(QStringLiteral("mnuListCharges"))->trigger();
        frmListCharges *list = session().existing<frmListCharges>();
        QVERIFY(list && list->isVisible());
        QTest::keyClicks(list->txtLastName, last);
        QTest::keyClick(list->txtLastName, Qt::Key_Return);
        frmSearchPatient *picker = session().existing<frmSearchPatient>();
        QVERIFY(picker);
        QTreeWidgetItem *row = rowOf(picker->ListView1, id);
        QVERIFY(row);
        doubleClick(picker->ListView1, row);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().at(0).text,
                 QStringLiteral("Patient's Account has already been closed, If you have charges to adjust, pls. notify "
                                "the billing for further instructions."));
        QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Message"));
        QCOMPARE(session().gSelIdNum, id);
        QVERIFY(session().existing<frmSearchPatient>());
        QVERIFY(list->txtId->text().trimmed().isEmpty());
    }

    void ledgerFromTheMenuByAdmissionNumber()
    {
        TestSandbox sb;
        prepare(sb);
        Logins logins;
        logins.good();
        MessageBoxHook boxes;
        QCOMPARE(Main(false), 0);
        frmMain *main = session().mainForm.data();
        main->findChild<QAction *>(QStringLiteral("mnuLedger"))->trigger();
        frmLedger *ledger = session().existing<frmLedger>();
        QVERIFY(ledger && ledger->isVisible());
        ledger->cmbPatientCode->setFocus();
        QTest::keyClick(ledger->cmbPatientCode, Qt::Key_Down);   // "Inpatient"
        QCOMPARE(session().gPatientType, QStringLiteral("I"));
        QTest::keyClicks(ledger->txtIDNum, QStringLiteral("261002"));
        QTest::keyClick(ledger->txtIDNum, Qt::Key_Return);
        frmSearchPatient *picker = session().existing<frmSearchPatient>();
        QVERIFY(picker);
        QTreeWidgetItem *row = rowOf(picker->ListView1, QStringLiteral("261002"));
        QVERIFY(row);
        doubleClick(picker->ListView1, row);
        QTRY_VERIFY(!session().existing<frmSearchPatient>());
        QCOMPARE(ledger->txtHospNum->text(), QStringLiteral("100202"));
        QCOMPARE(ledger->txtLastName->text(), QStringLiteral("SANTOS"));
        QCOMPARE(session().gAdmissionDate, QStringLiteral("12/11/2026"));
        QCOMPARE(session().gRoomID, QStringLiteral("201"));
        ledger->close();
        QVERIFY(main->mnuMLedger->isEnabled());
    }
};

QTEST_MAIN(tst_e2e_posting)
#include "tst_e2e_posting.moc"
