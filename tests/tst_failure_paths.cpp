// The database taken away in the middle of a window's main action: locked by another
// process, or its file moved away. The window says what failed in plain words, keeps what
// was typed, and the same press stores the work once when the database is back.

#include "ChargeFixture.h"
#include "ShellFixture.h"
#include "tst_patients_fixture.h"

#include "assessments/frmAssessment.h"
#include "charges/frmListCharges.h"
#include "patients/frmSearchPatient.h"
#include "patients/frmWalkIn.h"
#include "reports/frmReportRange.h"
#include "platform/db/SqliteBackend.h"

#include <QDateEdit>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// One way of making a database unavailable, and of giving it back.
class Outage
{
public:
    // Only notes the kind and the file; the database stays available until begin(). The text
    // "locked" selects the lock, and any other kind means moving the file away.
    Outage(const QString &kind, const QString &file) : m_kind(kind), m_file(file) {}
    // Gives the database back also when a failed check leaves the test early. After an explicit
    // end() this second call finds no holder and no moved file, and does nothing.
    ~Outage() { end(); }

    // False means the outage is not in place, so tests check the result before they press the
    // button.
    bool begin()
    {
        if (m_kind == QLatin1String("locked")) {
            // The lock is held by a second process, as it would be by another desk: this same
            // program started again with --hold-lock, which main() handles.
            m_holder = std::make_unique<QProcess>();
            m_holder->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), m_file});
            // Waits up to ten seconds for the child to print "locked", so that the button is not
            // pressed before the lock is held. A timeout or any other first line gives false.
            return m_holder->waitForReadyRead(10000) && m_holder->readLine().trimmed() == "locked";
        }
        // The file moved away while the program runs, as a cleaner or a restore would.
        return QFile::rename(m_file, m_file + QStringLiteral(".away"));
    }
    void end()
    {
        if (m_holder) {
            m_holder->kill();
            // The system drops the child's file locks when the process ends, so the wait is needed
            // before the next press can count on a free database.
            m_holder->waitForFinished();
            m_holder.reset();
        } else if (QFile::exists(m_file + QStringLiteral(".away"))) {
            QFile::rename(m_file + QStringLiteral(".away"), m_file);
        }
    }
    // What the cashier must be told, in words of the desk.
    QString expectedWords() const
    {
        // Each kind has its own phrase, so a message that names the wrong cause fails as well.
        return m_kind == QLatin1String("locked") ? QStringLiteral("another desk") : QStringLiteral("removed or replaced");
    }

private:
    QString m_kind;
    QString m_file;
    // Set while a child process holds the lock, and null for a moved file; end() tells the two
    // apart by it.
    std::unique_ptr<QProcess> m_holder;
};

// Shared by the _data slots of the three save tests; QtTest runs the test once for each row. The
// quoted name is for the test log, while the column value is what Outage compares.
void addOutages()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("locked by another process") << QStringLiteral("locked");
    QTest::newRow("file removed") << QStringLiteral("removed");
}

// Expects a single box that says both that nothing was stored and why. It can be called after the
// outage has ended, because expectedWords() reads only the kind.
void checkSaysNothingSaved(const MessageBoxHook &boxes, const Outage &outage)
{
    QCOMPARE(boxes.count(), 1);
    const QString text = boxes.last();
    QVERIFY2(text.contains(QLatin1String("Nothing was saved")), qPrintable(text));
    QVERIFY2(text.contains(outage.expectedWords()), qPrintable(text));
    // Plain words: no code of the database engine.
    QVERIFY2(!text.contains(QLatin1String("SQLITE")) && !text.contains(QLatin1String("sqlite")), qPrintable(text));
}

// The real program signed in, every report template beside it.
struct Program : ShellFixture::SignedInProgram
{
    // The base class is complete before this body runs, so the sandbox is already there.
    // QFile::copy makes no folders, so this relies on the Reports folder existing in it.
    Program()
    {
        QDirIterator it(QStringLiteral(TALVENKEL_BINARY_DIR "/Reports"), {QStringLiteral("*.RPT")});
        while (it.hasNext()) {
            const QString from = it.next();
            QFile::copy(from, sb.appFolder() + QStringLiteral("/Reports/") + it.fileName());
        }
    }
    // The hook is shared by all viewers, and tests give it lambdas that refer to their own locals.
    // Clearing it here covers tests that end at a failed check too.
    ~Program() { frmReportviewer::modalHook() = {}; }
    // Each database has a file of its own, so a test can take one away and leave the others in
    // place.
    QString file(const QString &database) const { return SqliteBackend::databaseFile(sb.folder(), database); }
    // Reads the first column of the first row, which suits a count(*) as well as a table that
    // holds one running number.
    qlonglong count(const QString &sql) { return db().execute(sql).value(0, 0).toLongLong(); }
};

// The running slip number. Left unchanged, it shows that a failed save has used up no number.
const QString kCounter = QStringLiteral("select ChargeSlip from Clinical_Area..tbEarCareChargeSlip");
const QString kAllLines = QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges");
} // namespace

// Each test follows one pattern: prepare work in a window, take one database away with Outage,
// press the real button, give the database back, then check what was said, kept and stored. The
// outage ends before the checks because most of them read that same database. A second press of
// the same button must then succeed, and row counts and running numbers show that it did so once.
// Message boxes and report viewers are modal, so hooks and queued answers have to be set before
// the press that needs them.
class tst_failure_paths : public QObject
{
    Q_OBJECT
private slots:
    // The main window is closed while the session is still whole, and the reset follows, so the
    // next test or data row starts from a fresh session.
    void cleanup()
    {
        ShellFixture::closeMain();
        session().reset();
    }

    // Save/Print of the posting window while the charge database is away.
    void postingSave_data() { addOutages(); }
    void postingSave()
    {
        QFETCH(QString, kind);
        ChargeDesk desk;
        // Two different sorts of line: one with the code HC001, and one with no code and an
        // amount, where 250 is shown as 250.00 in column 6.
        desk.line(QStringLiteral("HC"), QStringLiteral("HC001"), QStringLiteral("1"));
        desk.line(QStringLiteral("ER"), QString(), QStringLiteral("250"));
        const qlonglong lines = desk.count(kAllLines);
        frmReportviewer::modalHook() = [](frmReportviewer *) {};

        // Clinical_Area holds both the charge lines and the slip number, so this one outage hits
        // both.
        Outage outage(kind, SqliteBackend::databaseFile(desk.sb.folder(), QStringLiteral("Clinical_Area")));
        QVERIFY(outage.begin());
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        outage.end();

        checkSaysNothingSaved(desk.boxes, outage);
        QVERIFY(desk.w->isVisible());
        // The lines must still count as unsaved and stand in the grid, since the second press has
        // nothing else to store.
        QVERIFY(desk.w->hasUnsavedWork());
        QCOMPARE(desk.cell(1, 2), QStringLiteral("HC001"));
        QCOMPARE(desk.cell(2, 6), QStringLiteral("250.00"));
        QCOMPARE(desk.count(kAllLines), lines);
        // The sandbox starts at 1024. Had the failed press moved it on, the slip numbers would
        // have a gap.
        QCOMPARE(desk.count(kCounter), 1024);

        desk.boxes.clear();
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        // Two lines go on one slip: the line count rises by 2, while the slip number moves only
        // from 1024 to 1025.
        QCOMPARE(desk.count(kAllLines), lines + 2);
        QCOMPARE(desk.count(kCounter), 1025);
        QVERIFY(!desk.w->isVisible());
    }

    // "&Save" of a walk-in while the patient database is away.
    void walkInSave_data() { addOutages(); }
    void walkInSave()
    {
        QFETCH(QString, kind);
        // There is no sign-in and no main window here; pointing the session at the sandbox gives
        // it the connection that the walk-in window and the count below work on.
        TestSandbox sb;
        TestSupport::useSandbox(sb);
        MessageBoxHook boxes;
        // Counts only patients of kind W. The tests compare it with the number before the press,
        // so walk-ins already in the sandbox do not matter.
        auto walkIns = [] {
            return session().gConnection->execute(QStringLiteral("select count(*) from PATIENT_DATA..tbPatient where PatientKind = 'W'"))
                .value(0, 0).toLongLong();
        };
        const qlonglong before = walkIns();
        frmWalkIn w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.txtSname->setFocus();
        QTest::keyClicks(w.txtSname, QStringLiteral("ocampo"));
        QTest::keyClicks(w.txtFname, QStringLiteral("lina"));

        Outage outage(kind, SqliteBackend::databaseFile(sb.folder(), QStringLiteral("PATIENT_DATA")));
        QVERIFY(outage.begin());
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        outage.end();

        checkSaysNothingSaved(boxes, outage);
        QVERIFY(w.isVisible());
        // Typed in small letters and kept in capitals; the failed save must not have emptied the
        // boxes.
        QCOMPARE(w.txtSname->text(), QStringLiteral("OCAMPO"));
        QCOMPARE(w.txtFname->text(), QStringLiteral("LINA"));
        // The button has to stay enabled, or the same press could not be tried again.
        QVERIFY(w.cmdSave->isEnabled());
        QCOMPARE(walkIns(), before);

        boxes.clear();
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        // A second press straight after the successful one must neither add the patient again nor
        // raise a box: the count goes up by 1, not 2.
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(walkIns(), before + 1);
    }

    // "&Save" of an assessment while the billing database is away.
    void assessmentSave_data() { addOutages(); }
    void assessmentSave()
    {
        QFETCH(QString, kind);
        Program desk;
        QVERIFY(desk.main);
        const QString counter = QStringLiteral("select AssessmentNum from BILLING..tbAssessmentNum");
        const QString lines = QStringLiteral("select count(*) from BILLING..tbCashAssessment");
        const qlonglong before = desk.count(lines);
        // Closes any viewer the save brings up, so that the click on the save button can return.
        frmReportviewer::modalHook() = [](frmReportviewer *v) { v->reject(); };
        frmAssessment w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.receiveCashPatient({QStringLiteral("MAGBANUA, LEONORA SISON"), QStringLiteral("W000101"), QString(), QStringLiteral("A")});
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.grdTable->setFocus();
        // The entry box appears once the grid has the focus of an active window, possibly a turn
        // of the event loop later, so this is retried before typing.
        QTRY_VERIFY(w.txtEntry->isVisible());
        // Enter takes the entry on to the next cell, so the four texts fill one row from left to
        // right. selectAll() makes typed text replace what the box already shows; for the empty
        // text nothing is typed, and Enter accepts the cell as it stands.
        for (const QString &cell : {QStringLiteral("HC"), QStringLiteral("HC001"), QString(), QStringLiteral("2")}) {
            w.txtEntry->selectAll();
            QTest::keyClicks(w.txtEntry, cell);
            QTest::keyClick(w.txtEntry, Qt::Key_Return);
        }
        // Checks that the typing reached the grid before the database goes, so that a later
        // mismatch can be put down to the failed save.
        QCOMPARE(w.grdTable->TextMatrix(1, 2), QStringLiteral("HC001"));

        Outage outage(kind, desk.file(QStringLiteral("BILLING")));
        QVERIFY(outage.begin());
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        outage.end();

        checkSaysNothingSaved(desk.boxes, outage);
        QVERIFY(w.isVisible());
        QCOMPARE(w.grdTable->TextMatrix(1, 2), QStringLiteral("HC001"));
        QCOMPARE(w.txtSname->text().trimmed(), QStringLiteral("MAGBANUA, LEONORA SISON"));
        QCOMPARE(desk.count(lines), before);
        // The assessment number starts at 41 and must not move on a failed save; the successful
        // press then takes it to 42.
        QCOMPARE(desk.count(counter), 41);

        desk.boxes.clear();
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        // The window ends itself with Accepted once the assessment is stored, while the failed
        // press left it open.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(desk.count(lines), before + 1);
        QCOMPARE(desk.count(counter), 42);
    }

    // Cancelling a posted line, and re-printing its slip, while the charge database is
    // away: the line stays listed, and the same press works once when it is back.
    void chargeListActions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cancel");
        // Two actions by two kinds of outage make four rows. The flag also picks the button and
        // the results expected for it.
        for (const bool cancel : {true, false}) {
            const char *action = cancel ? "cancel" : "re-print";
            QTest::addRow("%s, locked by another process", action) << QStringLiteral("locked") << cancel;
            QTest::addRow("%s, file removed", action) << QStringLiteral("removed") << cancel;
        }
    }
    void chargeListActions()
    {
        QFETCH(QString, kind);
        QFETCH(bool, cancel);
        Program desk;
        QVERIFY(desk.main);
        // Posts one line directly under admission 261003 with slip number H2001C, so that both
        // actions have something to work on.
        desk.db().callProcedure(QStringLiteral("Clinical_Area..spEarCare_Append_Charging"),
                                {"100204", "261003", "12/18/2026 02:05:09 PM", "HC", "D", "HC001", "1", "H2001C", "2800.00",
                                 "1001", "305", "D003", "DR. MANUEL CABRERA", "I", "LINE HC001"});
        desk.main->mnuListCharges->trigger();
        frmListCharges *list = session().existing<frmListCharges>();
        QVERIFY(list);
        // The patient is handed to the list window without the picker. The numbers must be those
        // of the line just posted, or the list would not show it.
        PatientContext p;
        p.patientType = QStringLiteral("I");
        p.lastName = QStringLiteral("REYES");
        p.firstName = QStringLiteral("ANA");
        p.hospitalNumber = QStringLiteral("100204");
        p.admissionNumber = QStringLiteral("261003");
        p.room = p.roomId = QStringLiteral("305");
        list->receivePatient(p);
        QTest::mouseClick(list->cmdList, Qt::LeftButton);
        // Rows() counts the heading row too, so one listed line gives 2 - 1 = 1.
        QCOMPARE(list->mshflexList->Rows() - 1, 1);
        // A cancellation is stored as an extra row of type C. This counts the whole table, so the
        // check for 0 also needs a sandbox that starts without such rows.
        const QString reversals = QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where TransType = 'C'");
        int slips = 0;
        // Each viewer opened counts as one printed slip and is closed at once, which lets the
        // click return.
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            ++slips;
            v->reject();
        };
        // Button 1 cancels the line and button 0 re-prints its slip.
        QPushButton *button = list->cmdOption[cancel ? 1 : 0];

        Outage outage(kind, desk.file(QStringLiteral("Clinical_Area")));
        QVERIFY(outage.begin());
        // The answer has to be queued before the click, which does not return until the question
        // is answered. With a moved file the question and then the failure appear, 2 boxes; with a
        // locked one the failure is the only box.
        if (cancel)
            desk.boxes.queue(MessageBox::Yes);
        QTest::mouseClick(button, Qt::LeftButton);
        outage.end();

        // A line read before the file went is still asked about; the reversal then fails.
        QCOMPARE(desk.boxes.count(), cancel && kind == QLatin1String("removed") ? 2 : 1);
        // The failure is the last box in both cases, whether or not the question came before it.
        const QString text = desk.boxes.last();
        QVERIFY2(text.contains(outage.expectedWords()), qPrintable(text));
        // A re-print stores no charge, so only a cancellation has to say that nothing was saved.
        if (cancel)
            QVERIFY2(text.contains(QLatin1String("Nothing was saved")), qPrintable(text));
        QCOMPARE(slips, 0);
        QCOMPARE(list->mshflexList->Rows() - 1, 1);
        QCOMPARE(list->mshflexList->TextMatrix(1, 6), QStringLiteral("H2001C"));
        QCOMPARE(desk.count(reversals), 0);
        // A transaction left open by the failed press would still be running when the button is
        // pressed again.
        QVERIFY(!desk.db().inTransaction());

        desk.boxes.clear();
        if (cancel)
            desk.boxes.queue(MessageBox::Yes);
        QTest::mouseClick(button, Qt::LeftButton);
        // Cancelling gives 1 reversal, no slip and 1 box; re-printing gives no reversal, 1 slip
        // and no box.
        QCOMPARE(desk.count(reversals), cancel ? 1 : 0);
        QCOMPARE(slips, cancel ? 0 : 1);
        QCOMPARE(desk.boxes.count(), cancel ? 1 : 0);   // the question alone
    }

    // "View" of a report while the charge database is away: the window stays with its
    // dates, and the same press shows the report once when it is back.
    // (A report only reads: a file moved away is still read where it was opened.)
    void reportView_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("locked by another process") << QStringLiteral("locked");
    }
    void reportView()
    {
        QFETCH(QString, kind);
        Program desk;
        QVERIFY(desk.main);
        int shown = 0;
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            ++shown;
            v->reject();
        };
        frmReportRange *w = session().window<frmReportRange>();
        w->ReportType = 1;
        session().showChild(w);
        // The window belongs to the session and could be deleted when it closes. A QPointer turns
        // null in that case, so the check after the press does not touch a dead window.
        QPointer<frmReportRange> alive(w);
        w->dtpStartDate->setDate(QDate(2026, 12, 1));
        w->dtpEndDate->setDate(QDate(2026, 12, 15));

        Outage outage(kind, desk.file(QStringLiteral("Clinical_Area")));
        QVERIFY(outage.begin());
        QTest::mouseClick(w->cmdView, Qt::LeftButton);
        outage.end();

        QCOMPARE(desk.boxes.count(), 1);
        // Only the cause is looked for: viewing a report stores nothing, so the words about saving
        // are not expected.
        QVERIFY2(desk.boxes.last().contains(outage.expectedWords()), qPrintable(desk.boxes.last()));
        QCOMPARE(shown, 0);
        QVERIFY(alive && w->isVisible());
        QCOMPARE(w->dtpStartDate->date(), QDate(2026, 12, 1));
        QCOMPARE(w->dtpEndDate->date(), QDate(2026, 12, 15));

        desk.boxes.clear();
        QTest::mouseClick(w->cmdView, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        // Counts over both presses: none for the failed one and one for the second.
        QCOMPARE(shown, 1);
    }

    // The picker's search while the patient database is locked: the list stays empty with
    // the text typed, and the same press lists the patients when it is free again.
    void pickerSearch()
    {
        Program desk;
        QVERIFY(desk.main);
        // The patients that "xan" finds are added here, before the outage locks the database they
        // go into.
        PatientFixture::add(desk.db());
        // No menu action has run in this test, so the search mode and the patient type are set by
        // hand before the picker opens.
        session().gSearchMode = QStringLiteral("List");
        session().gPatientType = QStringLiteral("I");
        frmSearchPatient *p = frmSearchPatient::open();
        QVERIFY(p);
        // Lets pending events run, so that opening the picker is finished before the focus is
        // moved.
        QTest::qWait(0);
        p->txtLastName->setFocus();
        QTest::keyClicks(p->txtLastName, QStringLiteral("xan"));

        Outage outage(QStringLiteral("locked"), desk.file(QStringLiteral("PATIENT_DATA")));
        QVERIFY(outage.begin());
        QTest::mouseClick(p->cmdSearch, Qt::LeftButton);
        outage.end();

        QCOMPARE(desk.boxes.count(), 1);
        QVERIFY2(desk.boxes.last().contains(outage.expectedWords()), qPrintable(desk.boxes.last()));
        QCOMPARE(p->txtLastName->text(), QStringLiteral("XAN"));
        QCOMPARE(p->ListView1->topLevelItemCount(), 0);

        desk.boxes.clear();
        QTest::mouseClick(p->cmdSearch, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        QVERIFY(p->ListView1->topLevelItemCount() > 0);
    }
};

int main(int argc, char **argv)
{
    // The child process started by Outage::begin() comes in here with the option and the file
    // name, which makes argc 3. It returns before QtTest sees the arguments, so it holds the lock
    // and runs no tests.
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0)
        return TestSupport::holdLock(argv[2]);
    QApplication app(argc, argv);
    tst_failure_paths tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_failure_paths.moc"
