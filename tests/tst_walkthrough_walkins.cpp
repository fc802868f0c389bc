// Pictures of the walk-in windows, the pick lists and the reprint for a look by eye, each
// filled from the seeded sandbox.

#include "TestSupport.h"

#include "charges/frmReprint.h"
#include "components/clsPatientSearch.h"
#include "patients/frmARPatients.h"
#include "patients/frmCashPatients.h"
#include "patients/frmRegisteredOPD.h"
#include "patients/frmWalkIn.h"
#include "patients/frmWalkInUpdate.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

class tst_walkthrough_walkins : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSandbox> m_sb;
    // Declared after the sandbox and so destroyed before it, the same order cleanup uses.
    std::unique_ptr<MessageBoxHook> m_boxes;

    // A failed check in here marks the test as failed but returns only from this helper, so the
    // calling slot carries on.
    static void shot(QWidget *w, const QString &name)
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(!TestSupport::saveShot(w, name).isEmpty());
    }

private slots:
    // Runs before every slot, so each one starts from a newly seeded sandbox and an empty list of
    // messages.
    void init()
    {
        m_sb = std::make_unique<TestSandbox>();
        m_boxes = std::make_unique<MessageBoxHook>();
        TestSupport::useSandbox(*m_sb);
        session().gPatientSearch = std::make_shared<clsPatientSearch>();
        // The search takes the session's connection, so this must come after useSandbox.
        session().gPatientSearch->InitConnection(session().gConnection, QString());
    }
    void cleanup()
    {
        // Filling and searching these windows must raise no message; a box such as an error report
        // would fail the slot.
        QCOMPARE(m_boxes->count(), 0);
        m_boxes.reset();
        m_sb.reset();
    }

    void walkInEntry()
    {
        frmWalkIn w;
        // The address is filled in directly, without the pick list, and nothing is saved, so the
        // sandbox stays as seeded.
        w.txtSname->setText(QStringLiteral("DELA PAZ"));
        w.txtFname->setText(QStringLiteral("ROSARIO"));
        w.txtMname->setText(QStringLiteral("LIM"));
        w.optSex[1]->setChecked(true);
        w.optCivil[2]->setChecked(true);
        w.txtBirth->setText(QStringLiteral("01/05/1980"));
        w.txtAge->setText(QStringLiteral("46"));
        w.txtHouse->setText(QStringLiteral("4 LUNA ST."));
        w.txtBarangay->setText(QStringLiteral("MALAPIT"));
        w.txtTown->setText(QStringLiteral("SAN ISIDRO, NUEVA ECIJA"));
        w.txtZipCode->setText(QStringLiteral("3106"));
        shot(&w, QStringLiteral("patients_walkin_entry"));
    }

    void walkInCorrection()
    {
        frmWalkInUpdate w;
        w.show();
        w.txtSearch->setText(QStringLiteral("M"));
        // Called directly in place of Enter in the search box, so the picture does not depend on
        // the keyboard focus.
        w.SearchList();
        shot(&w, QStringLiteral("patients_walkin_update_search"));
        // Row 0 holds the headers, so row 1 is the first patient found. The search must come
        // first, or there would be no row to edit.
        w.grdTable->setRow(1);
        w.EditChosen();
        shot(&w, QStringLiteral("patients_walkin_update_edit"));
    }

    void cashPatients()
    {
        frmCashPatients w;
        w.setPatientRecord(QStringLiteral("Search record of walk-in patients"));
        w.show();
        w.cmbSearch->setCurrentIndex(1);
        w.txtSearch->setText(QStringLiteral("W"));
        w.Search();
        shot(&w, QStringLiteral("patients_cash_pick_list"));
    }

    void registeredOutpatients()
    {
        frmRegisteredOPD w;
        w.setPatientRecord(QStringLiteral("S"));
        w.show();
        // The box is unticked before the search, so that the search runs with it off.
        w.chkCurrent->setChecked(false);
        w.Search();
        shot(&w, QStringLiteral("patients_registered_opd"));
    }

    void billedPatients()
    {
        frmARPatients w;
        w.setPatientType(QStringLiteral("I"));
        // The first picture shows the window with the text given before it opens; the second shows
        // it after a new text and an explicit search.
        w.setSearchText(QStringLiteral("L"));
        shot(&w, QStringLiteral("patients_billed_pick_list"));
        w.txtSearch->setText(QStringLiteral("G"));
        w.Search();
        shot(&w, QStringLiteral("patients_billed_pick_list_2"));
    }

    void reprint()
    {
        frmReprint w;
        w.show();
        w.txtIDNum->setText(QStringLiteral("261001"));
        // Looks the patient up by the ID just entered, so the picture shows the window after the
        // lookup.
        w.LookUpPatient();
        shot(&w, QStringLiteral("charges_reprint"));
    }
};

QTEST_MAIN(tst_walkthrough_walkins)
#include "tst_walkthrough_walkins.moc"
