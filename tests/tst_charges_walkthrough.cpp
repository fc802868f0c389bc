// Pictures of charge entry for a look by eye: the posting window with five typed lines and
// their total, the other-revenue and medicine pick lists, the doctor list and the slip in
// its viewer.

#include "ChargeFixture.h"

#include <QPushButton>
#include <QtTest>

class tst_charges_walkthrough : public QObject
{
    Q_OBJECT
private slots:
    // One desk carries the whole walk, so each step builds on the lines entered before it. A
    // failed check returns from the slot at once, and the later pictures are then not taken.
    void postingRoad()
    {
        ChargeDesk desk;
        desk.w->txtDocID->setText(QStringLiteral("D002"));
        desk.w->txtRequestingDoc->setText(QStringLiteral("DR. CECILIA BELTRAN"));
        desk.line(QStringLiteral("HC"), QStringLiteral("HC001"), QStringLiteral("1"));
        // The second item is looked for by a word of its name.
        bool revenueShot = false;
        // The chooser must be set before the line that needs the list. The flag takes the exposed
        // result, so the check after the line fails both when no list was asked for and when its
        // window never appeared.
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            if (revenueShot)   // the medicine line's search that follows: nothing chosen
                return false;
            list.show();
            const bool exposed = QTest::qWaitForWindowExposed(&list);
            TestSupport::saveShot(&list, QStringLiteral("charges_other_revenue_list"));
            revenueShot = exposed;
            QTest::keyClicks(list.txtSearch, QStringLiteral("YZER"));
            QTest::keyClick(list.txtSearch, Qt::Key_Return);
            return list.result() == QDialog::Accepted;
        });
        desk.line(QStringLiteral("HC"), QStringLiteral("DIAL"), QStringLiteral("2"));
        QVERIFY(revenueShot);
        // The typed word DIAL is not a code; the cell must hold HC003, the code of the item picked
        // in the list.
        QCOMPARE(desk.cell(2, 2), QStringLiteral("HC003"));
        desk.line(QStringLiteral("MD"), QStringLiteral("D001"), QStringLiteral("1500"));

        bool drugShot = false;
        // The search text is set before the list is shown, so the picture has the narrowed list.
        // The choice is accepted only if at least one row is left.
        DrugListComponent::setChooser([&](frmDrugList &list) {
            list.txtSearch->setText(QStringLiteral("CAL"));
            list.show();
            const bool exposed = QTest::qWaitForWindowExposed(&list);
            TestSupport::saveShot(&list, QStringLiteral("charges_drug_list"));
            drugShot = exposed;
            return list.visibleCount() > 0;
        });
        desk.line(QStringLiteral("HB"), QStringLiteral("C"), QStringLiteral("10"));
        QVERIFY(drugShot);
        desk.line(QStringLiteral("ER"), QString(), QStringLiteral("250"));
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("5395.00"));
        desk.grid()->scrollToTop();   // all five lines in view
        TestSupport::saveShot(desk.w, QStringLiteral("charges_posting_five_lines"));

        bool doctorShot = false;
        // This replaces the first chooser. It refuses after the picture, so no doctor is picked.
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            list.show();
            const bool exposed = QTest::qWaitForWindowExposed(&list);
            TestSupport::saveShot(&list, QStringLiteral("charges_doctor_list"));
            doctorShot = exposed;
            return false;
        });
        desk.w->txtDocID->setText(QStringLiteral("DE"));
        QTest::mouseClick(desk.w->Command2, Qt::LeftButton);
        QVERIFY(doctorShot);

        bool slipShot = false;
        // The hook must be in place before the print button is clicked. The short wait after
        // exposure lets pending events run before the picture.
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            v->resize(900, 700);
            v->show();
            const bool exposed = QTest::qWaitForWindowExposed(v);
            QTest::qWait(50);
            TestSupport::saveShot(v, QStringLiteral("charges_slip_viewer"));
            slipShot = exposed;
        };
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        QVERIFY(slipShot);
        QCOMPARE(desk.boxes.count(), 0);
    }
};

QTEST_MAIN(tst_charges_walkthrough)
#include "tst_charges_walkthrough.moc"
