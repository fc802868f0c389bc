// Pictures of charge entry for a look by eye: the posting window with five typed lines and
// their total, the medicine pick list, the doctor list and the slip in its viewer.

#include "ChargeFixture.h"

#include <QPushButton>
#include <QtTest>

class tst_charges_walkthrough : public QObject
{
    Q_OBJECT
private slots:
    void postingRoad()
    {
        ChargeDesk desk;
        desk.w->txtDocID->setText(QStringLiteral("D002"));
        desk.w->txtRequestingDoc->setText(QStringLiteral("DR. CECILIA BELTRAN"));
        desk.line(QStringLiteral("HC"), QStringLiteral("HC001"), QStringLiteral("1"));
        desk.line(QStringLiteral("HC"), QStringLiteral("HC003"), QStringLiteral("2"));
        desk.line(QStringLiteral("MD"), QStringLiteral("D001"), QStringLiteral("1500"));

        bool drugShot = false;
        DrugListComponent::setChooser([&](frmDrugList &list) {
            list.txtSearch->setText(QStringLiteral("CAL"));
            list.show();
            QTest::qWaitForWindowExposed(&list);
            TestSupport::saveShot(&list, QStringLiteral("charges_drug_list"));
            drugShot = true;
            return list.visibleCount() > 0;
        });
        desk.line(QStringLiteral("HB"), QStringLiteral("C"), QStringLiteral("10"));
        QVERIFY(drugShot);
        desk.line(QStringLiteral("ER"), QString(), QStringLiteral("250"));
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("5395.00"));
        TestSupport::saveShot(desk.w, QStringLiteral("charges_posting_five_lines"));

        bool doctorShot = false;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            list.show();
            QTest::qWaitForWindowExposed(&list);
            TestSupport::saveShot(&list, QStringLiteral("charges_doctor_list"));
            doctorShot = true;
            return false;
        });
        desk.w->txtDocID->setText(QStringLiteral("DE"));
        QTest::mouseClick(desk.w->Command2, Qt::LeftButton);
        QVERIFY(doctorShot);

        bool slipShot = false;
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            v->resize(900, 700);
            v->show();
            QTest::qWaitForWindowExposed(v);
            QTest::qWait(50);
            TestSupport::saveShot(v, QStringLiteral("charges_slip_viewer"));
            slipShot = true;
        };
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        QVERIFY(slipShot);
        QCOMPARE(desk.boxes.count(), 0);
    }
};

QTEST_MAIN(tst_charges_walkthrough)
#include "tst_charges_walkthrough.moc"
