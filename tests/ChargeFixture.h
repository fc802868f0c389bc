#pragma once

// A posting window on a fresh sandbox with the session's components, an in-patient of room
// class "C" handed over, and every message recorded. The lines are typed through the
// overlay with QTest key events, as the cashier types them.

#include "TestSupport.h"

#include "charges/ChargeGridEditor.h"
#include "charges/frmPostCharges.h"
#include "components/clsCodeSearch.h"
#include "components/clsDrug.h"
#include "components/frmCodeList.h"
#include "components/frmDrugList.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "reports/frmReportviewer.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

struct ChargeDesk
{
    TestSandbox sb;
    MessageBoxHook boxes;
    frmPostCharges *w = nullptr;

    explicit ChargeDesk(const QString &roomClass = QStringLiteral("C"), const QString &admission = QStringLiteral("261001"))
    {
        TestSupport::useSandbox(sb);
        Session &s = session();
        s.gCodeSearch = std::make_shared<clsCodeSearch>();
        s.gCodeSearch->Connection = s.gConnection;
        s.gDrug = std::make_shared<clsDrug>();
        s.gListDrugs = std::make_shared<clsListDrugs>();
        s.gDrugList = std::make_shared<clsListGeneric>();
        QDir().mkpath(sb.appFolder() + QStringLiteral("/Reports"));
        QFile::copy(QStringLiteral(TALVENKEL_BINARY_DIR "/Reports/Charge_Slip.RPT"),
                    sb.appFolder() + QStringLiteral("/Reports/Charge_Slip.RPT"));
        // No list is ever shown modally: a test that expects one installs its own chooser.
        clsCodeSearch::setChooser([](frmCodeList &) { return false; });
        DrugListComponent::setChooser([](frmDrugList &) { return false; });
        w = s.window<frmPostCharges>();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the posting window did not become active");
        PatientContext p;
        p.patientType = QStringLiteral("I");
        p.lastName = QStringLiteral("DELA CRUZ");
        p.firstName = QStringLiteral("JUAN");
        p.middleName = QStringLiteral("SANTOS");
        p.hospitalNumber = QStringLiteral("100201");
        p.admissionNumber = admission;
        p.room = QStringLiteral("101");
        p.roomClassId = roomClass;
        p.accountNumber = QStringLiteral("ACC-261001");
        p.stationDesc = QStringLiteral("NORTH WING");
        p.admittingDoctor = QStringLiteral("DR. RODOLFO ALCANTARA");
        w->receivePatient(p);
        // The grid is typed into from its first Department cell.
        editor().moveTo(1, 1);
    }
    ~ChargeDesk()
    {
        clsCodeSearch::setChooser({});
        DrugListComponent::setChooser({});
        frmReportviewer::modalHook() = nullptr;
        session().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ChargeGridEditor &editor() const { return *w->editor(); }
    FlexGrid *grid() const { return w->grdTable; }
    QString cell(int row, int col) const { return grid()->TextMatrix(row, col); }
    int row() const { return grid()->Row(); }
    int col() const { return grid()->Col(); }

    void type(const QString &text) const { QTest::keyClicks(w->txtEntry, text); }
    void enter() const { QTest::keyClick(w->txtEntry, Qt::Key_Return); }
    // Replaces what the overlay holds, then Enter.
    void put(const QString &text) const
    {
        w->txtEntry->selectAll();
        QTest::keyClick(w->txtEntry, Qt::Key_Delete);
        type(text);
        enter();
    }
    // One line by keyboard alone: department, code, quantity, price (Enter only when
    // empty), amount for the departments that go straight to it.
    void line(const QString &department, const QString &code, const QString &quantity = QStringLiteral("1")) const
    {
        put(department);
        if (col() == ChargeGridEditor::colCode) {
            put(code);
            if (department == QLatin1String("MD")) {
                put(quantity);   // the fee, in the Amount cell
                return;
            }
            put(quantity);
            enter();              // Price as found
            if (col() == ChargeGridEditor::colAmount)
                enter();
        } else {
            put(quantity);        // an amount typed for a line without items
        }
    }

    void clickCell(int row, int col) const
    {
        const QRect r = grid()->cellRect(row, col);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->viewport()->mapFrom(grid(), r.center()));
    }

    qlonglong count(const QString &sql, const QVariantList &values = {}) const
    {
        return session().gConnection->execute(sql, values).value(0, 0).toLongLong();
    }
};
