// The cash-assessment desk from the real start-up: the cash-patient list and registration,
// the assessment window's editor, saving with and without the slip, and the assessment
// status window with revocation and re-print.

#include "ShellFixture.h"

#include "assessments/frmAssessStatus.h"
#include "assessments/frmAssessment.h"
#include "charges/ChargeGridEditor.h"
#include "patients/frmCashWalkIn.h"
#include "patients/frmCashWalkInPatient.h"
#include "platform/report/Report.h"
#include "platform/ui/FlexGrid.h"
#include "reports/frmReportviewer.h"
#include "shell/modMain.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace ShellFixture;

namespace {
// A signed-in desk on a fresh sandbox with the slip templates in its Reports folder.
struct Desk
{
    // Declared first and so destroyed last: the temporary folder outlives the login and message
    // box helpers.
    TestSandbox sb;
    Logins logins;
    MessageBoxHook boxes;
    // The sandbox is prepared before the templates are copied beside it. The copies belong to this
    // test alone, so a test can delete one to see what a save does without its template.
    Desk()
    {
        prepare(sb);
        logins.good();
        QDir().mkpath(sb.appFolder() + QStringLiteral("/Reports"));
        for (const char *t : {"AssessmentSlip.RPT", "ReprintAssesSlip.RPT"})
            QFile::copy(QStringLiteral(TALVENKEL_BINARY_DIR "/Reports/") + QLatin1String(t),
                        sb.appFolder() + QStringLiteral("/Reports/") + QLatin1String(t));
    }
    // Dereferences the session's connection, so it is for use after Main(false) has signed in.
    Connection &db() const { return *session().gConnection; }
    // The first column of the first row as text; counts and numbers are therefore compared as
    // strings such as "41".
    QString scalar(const QString &sql, const QVariantList &v = {}) const { return db().execute(sql, v).value(0, 0); }
};

// Runs one step on each modal window as it opens (the list, the registration, the next
// list ...), polling from the nested event loop that runs it.
class ModalScript : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;
    // The steps are used up from the front, one for each new modal window. The script has to exist
    // before the click that opens the first window, because that click does not return until the
    // window is closed.
    explicit ModalScript(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // 4000 polls at 5 ms are about 20 seconds; after that, or when the steps are used up,
            // polling ends.
            if (++m_polls > 4000 || m_steps.isEmpty()) {
                m_timer.stop();
                return;
            }
            QWidget *w = QApplication::activeModalWidget();
            // A window that already had its step is passed over, so a step that leaves its window
            // open does not use up the next one.
            if (!w || w == m_last.data() || !w->isVisible())
                return;
            // The window is remembered, and the step taken off the list, before the step's own
            // code runs; events handled inside the step then find both up to date.
            m_last = w;
            // Counted before the step runs, so a step that stops at a failed check still counts as
            // run.
            ++ran;
            m_steps.takeFirst()(w);
        });
        m_timer.start();
    }
    // Tests compare this with the number of steps: if a window did not open, the checks inside its
    // step were not made.
    int ran = 0;

private:
    QList<Step> m_steps;
    QTimer m_timer;
    // A guarded pointer, which becomes null when the window is deleted. A later window at the same
    // address is then still taken as new.
    QPointer<QWidget> m_last;
    int m_polls = 0;
};

// Statements sent on the session connection, with their values.
struct Sent
{
    // In the order sent. The statement being sent is already in the list when the hook below runs.
    QList<QPair<QString, QVariantList>> calls;
    // Runs for each statement after it is recorded. Throwing a DbError from it is how the tests
    // make a chosen statement fail.
    std::function<void(const QString &, const QVariantList &)> before;
    // The observer keeps a pointer to this object, so the object must stay where it is while
    // statements are sent. Call setObserver({}) before using the connection beyond its lifetime.
    explicit Sent(Connection &c)
    {
        c.setObserver([this](const QString &s, const QVariantList &v) {
            calls.append({s, v});
            if (before)
                before(s, v);
        });
    }
    // Matches part of a statement without regard to case, so a bare table or procedure name is
    // enough.
    int count(const QString &needle) const
    {
        int n = 0;
        for (const auto &c : calls)
            n += c.first.contains(needle, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    }
    // Searches from the newest statement back. Without a match the list is empty, so calling at()
    // on the result needs a statement known to have been sent.
    QVariantList last(const QString &needle) const
    {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (it->first.contains(needle, Qt::CaseInsensitive))
                return it->second;
        return {};
    }
};

void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

// Types a line into the editor: department, then code (when given), quantity and amount as
// the editor walks on.
void typeCell(frmAssessment &w, const QString &text)
{
    // Typing replaces what the cell shows. With an empty text nothing is typed, and Enter accepts
    // the value already there.
    QLineEdit *e = w.txtEntry;
    e->selectAll();
    if (!text.isEmpty())
        QTest::keyClicks(e, text);
    enter(e);
}

// A failed check here returns from this helper alone; the calling test goes on with its next line.
void showWindow(QWidget &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

// Hands a patient straight to the window without opening the list, for tests that are about the
// editor or the save. The defaults are a walk-in of the sandbox with room class A.
void chooseWalkIn(frmAssessment &w, const QString &name = QStringLiteral("MAGBANUA, LEONORA SISON"),
                  const QString &hosp = QStringLiteral("W000101"), const QString &roomClass = QStringLiteral("A"))
{
    w.receiveCashPatient({name, hosp, QString(), roomClass});
    // A window has to be active before its widgets can take the focus. The overlay editor appears
    // after the grid gets the focus, which is why its visibility is waited for.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.grdTable->setFocus();
    QTRY_VERIFY(w.txtEntry->isVisible());
}

// An "HC" line of a service: department, code; the price comes from the rates.
void hcLine(frmAssessment &w, const QString &code)
{
    // Leaves the editor on the price cell, column 4. A full line goes on with an empty text to
    // keep the price, a quantity, and an empty text to keep the amount, which leads to the next
    // line.
    typeCell(w, QStringLiteral("HC"));
    typeCell(w, code);
}

// One column of all rows in result order, so that a whole column can be compared with a list in
// one check.
QStringList column(const RecordSet &rs, const QString &name)
{
    QStringList out;
    for (int i = 0; i < rs.RecordCount(); ++i)
        out << rs.value(i, name);
    return out;
}
} // namespace

// Tests on stored data build a Desk, sign in with Main(false), open the window and act on it with
// keys and clicks. They then check three places: the window, the statements recorded by Sent, and
// the rows left in the sandbox. Modal windows block the click that opens them, so their part is
// prepared beforehand as a ModalScript or a report viewer hook.
class tst_assessments : public QObject
{
    Q_OBJECT

private slots:
    // The date is static and outlives a test, so the one fixed by ageInWholeYears is cleared
    // before the next test begins.
    void init() { frmCashWalkInPatient::setToday(QDate()); }
    void cleanup()
    {
        // These hooks are shared by the whole program, and the tests' lambdas refer to local
        // variables. They are emptied here, which QtTest also runs after a failed test, so a later
        // test cannot call into variables that are gone.
        frmReportviewer::modalHook() = {};
        clsCodeSearch::setChooser({});
        closeMain();
    }

    // ---- The cash-patient list -------------------------------------------------------

    void cashListKinds_data()
    {
        // The option is the index of the patient type button, and the kind is the number the list
        // procedure gets for it: button 0 sends "1". Only the walk-in list offers registration.
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("registers");
        QTest::addColumn<QString>("firstHosp");
        QTest::newRow("in-patient") << 0 << "SANTIAGO" << "1" << false << "100204";
        QTest::newRow("out-patient") << 1 << "BAUTISTA" << "2" << false << "100206";
        QTest::newRow("walk-in") << 2 << "MAGBANUA" << "3" << true << "W000101";
    }
    void cashListKinds()
    {
        QFETCH(int, option);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(bool, registers);
        QFETCH(QString, firstHosp);
        Desk desk;
        QCOMPARE(Main(false), 0);
        // Created after the sign-in, so the statements of the start-up are not in the record.
        Sent sent(desk.db());
        frmAssessment w;
        showWindow(w);
        QTest::mouseClick(w.optType[option], Qt::LeftButton);
        QCOMPARE(session().gPatientType, QStringList({"I", "O", "W"}).at(option));
        // Typed in lower case to show that the box turns it into capitals.
        QTest::keyClicks(w.txtSname, text.toLower());
        QCOMPARE(w.txtSname->text(), text);
        // Starts as the opposite of what is expected, so the comparison below fails if the step
        // did not read the button.
        bool registerOn = !registers;
        QString shownHosp;
        ModalScript script({[&](QWidget *m) {
            auto *list = qobject_cast<frmCashWalkIn *>(m);
            // Inside a step a failed check leaves only the step; the test itself goes on after the
            // modal window closes.
            QVERIFY(list);
            registerOn = list->cmdRegister->isEnabled();
            shownHosp = list->MSHFlexCash->TextMatrix(1, 2);
            QTest::keyClick(list->MSHFlexCash, Qt::Key_A);   // a character chooses the row
        }});
        // Enter opens the list modally and returns once it is closed, so the checks below see the
        // finished choice.
        enter(w.txtSname);
        QCOMPARE(script.ran, 1);
        // The procedure gets the text in capitals and the kind, in that order.
        QCOMPARE(sent.last(QStringLiteral("spEarCare_GetCashPatient")), QVariantList({text, kind}));
        QCOMPARE(registerOn, registers);
        QCOMPARE(shownHosp, firstHosp);
        QCOMPARE(w.txtHospNum->text(), firstHosp);
        QVERIFY(w.fraExams->isEnabled());
        // Chosen from Enter in the name box: the overlay sits on line 1's Department cell.
        QTRY_VERIFY(w.txtEntry->isVisible());
        QCOMPARE(w.grdTable->Row(), 1);
        QCOMPARE(w.grdTable->Col(), 1);
    }

    // The room class is decided from the chosen row before anything reaches the window.
    void cashListRoomClass_data()
    {
        // The class comes from the admission for an in-patient only. The other two get A without a
        // look at the admissions, even where the visit number ends in a letter that could pass for
        // a class.
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roomClass");
        QTest::addColumn<bool>("asksMasterSearch");
        QTest::newRow("in-patient in a class C room") << 0 << "SANTIAGO" << "C" << true;
        QTest::newRow("out-patient visit ending in B") << 1 << "BAUTISTA" << "A" << false;
        QTest::newRow("walk-in without admission") << 2 << "MAGBANUA" << "A" << false;
    }
    void cashListRoomClass()
    {
        QFETCH(int, option);
        QFETCH(QString, text);
        QFETCH(QString, roomClass);
        QFETCH(bool, asksMasterSearch);
        Desk desk;
        QCOMPARE(Main(false), 0);
        // A class left in the session must be replaced by the new choice; H is not the expected
        // result of any row, so a leftover would show.
        session().gRoomClassID = QStringLiteral("H");   // an earlier patient's
        frmAssessment w;
        showWindow(w);
        w.optType[option]->setChecked(true);
        w.txtSname->setText(text);
        Sent sent(desk.db());
        // The signal is emitted directly, so the test does not depend on where the row is drawn.
        ModalScript script({[&](QWidget *m) { emit qobject_cast<frmCashWalkIn *>(m)->MSHFlexCash->DblClick(); }});
        QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
        QCOMPARE(script.ran, 1);
        QCOMPARE(w.patient().roomClassId, roomClass);
        QCOMPARE(session().gRoomClassID, roomClass);
        // A statement naming tbAdmission stands for the look into the admissions; it must be sent
        // for the in-patient and be absent for the others.
        QCOMPARE(sent.count(QStringLiteral("tbAdmission")) > 0, asksMasterSearch);
    }

    // A failing room-class check leaves the window as it was: no name, no numbers, no
    // class of an earlier patient.
    void cashListFailedCheckWritesNothing()
    {
        // The chosen row's class is read before the window receives anything, so a failure at that
        // point must leave no half-filled patient.
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessment w;
        showWindow(w);
        w.optType[0]->setChecked(true);
        w.txtSname->setText(QStringLiteral("SANTIAGO"));
        Sent sent(desk.db());
        sent.before = [](const QString &s, const QVariantList &) {
            // Fails just the admission query. The search that fills the list does not match and
            // runs normally, so there is a row to choose.
            if (s.contains(QStringLiteral("tbAdmission"), Qt::CaseInsensitive))
                throw DbError(DbError::Statement, QStringLiteral("the admission cannot be read"));
        };
        ModalScript script({[&](QWidget *m) {
            auto *list = qobject_cast<frmCashWalkIn *>(m);
            emit list->MSHFlexCash->DblClick();
            QVERIFY(list->isVisible());   // still open after the refusal
            // The refused choice keeps the list open, so the step has to close it or the search
            // click below would not return.
            list->reject();
        }});
        QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
        sent.before = {};
        QCOMPARE(script.ran, 1);
        QVERIFY(desk.boxes.last().contains(QStringLiteral("the admission cannot be read")));
        // Still the text that was searched for, not the full name of the row.
        QCOMPARE(w.txtSname->text(), QStringLiteral("SANTIAGO"));
        QVERIFY(w.txtHospNum->text().isEmpty());
        QVERIFY(w.patient().roomClassId.isEmpty());
        QVERIFY(!w.fraExams->isEnabled());
    }

    // An empty result hides the list; a later search that finds rows shows it. The search
    // button searches what the box shows.
    void cashListEmptyThenHit()
    {
        // Both searches happen in one opening of the list: the first, from the name box, finds
        // nothing, and the second is typed into the list's own box.
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessment w;
        showWindow(w);
        w.txtSname->setText(QStringLiteral("NOBODY-HERE"));
        Sent sent(desk.db());
        bool hiddenFirst = false, shownAfter = false;
        QString chosen;
        ModalScript script({[&](QWidget *m) {
            auto *list = qobject_cast<frmCashWalkIn *>(m);
            hiddenFirst = !list->MSHFlexCash->isVisible();
            QTest::keyClicks(list->txtCash, QStringLiteral("MAGS"));
            QTest::mouseClick(list->cmdSearch, Qt::LeftButton);
            shownAfter = list->MSHFlexCash->isVisible();
            emit list->MSHFlexCash->DblClick();
        }});
        QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
        QVERIFY(hiddenFirst);
        QVERIFY(shownAfter);
        // The last search carries the list's text, not the NOBODY-HERE it was opened with.
        QCOMPARE(sent.last(QStringLiteral("spEarCare_GetCashPatient")).at(0).toString(), QStringLiteral("MAGS"));
        QCOMPARE(w.txtHospNum->text(), QStringLiteral("W000103"));
        QVERIFY(w.fraExams->isEnabled());
    }

    // "&Register" and a save lead back to a fresh list of the saved name, three times over;
    // each registration is read back by column name.
    void threeRegistrationCycles()
    {
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessment w;
        showWindow(w);
        w.txtSname->setText(QStringLiteral("ZZ"));
        // The steps alternate between list and registration, in the order the windows open: three
        // pairs and a closing list make seven.
        QList<ModalScript::Step> steps;
        QList<QPointer<QWidget>> lists;
        QStringList listedHosp;
        const QStringList names{"ZAMORA", "ZALDIVAR", "ZUNIGA"};
        for (int i = 0; i < 3; ++i) {
            // The loop index is captured by value, because the steps run long after the loop has
            // ended.
            steps << [&, i](QWidget *m) {
                auto *list = qobject_cast<frmCashWalkIn *>(m);
                QVERIFY(list);
                // From the second list on, row 1 is the patient registered just before. Its number
                // is kept to be compared with the stored ones; the first list came from the search
                // for ZZ and has no such row.
                lists << list;
                if (i > 0)
                    listedHosp << list->MSHFlexCash->TextMatrix(1, 2);
                QTest::mouseClick(list->cmdRegister, Qt::LeftButton);
            };
            steps << [&, i](QWidget *m) {
                auto *r = qobject_cast<frmCashWalkInPatient *>(m);
                QVERIFY(r);
                QTest::keyClicks(r->txtInfo[0], names.at(i).toLower());
                QTest::keyClicks(r->txtInfo[1], QStringLiteral("ana"));
                r->mskBirth->setFocus();
                // The mask supplies the slashes, so only the digits are typed. 02/29/1980 is a
                // real date, as 1980 was a leap year, and has to be stored as 1980-02-29.
                QTest::keyClicks(r->mskBirth, QStringLiteral("02291980"));
                r->cboSex->setCurrentIndex(1);
                QTest::mouseClick(r->cmdOption[0], Qt::LeftButton);
            };
        }
        // The last list shows the third registration; choosing it ends the chain and fills the
        // assessment window.
        steps << [&](QWidget *m) {
            auto *list = qobject_cast<frmCashWalkIn *>(m);
            listedHosp << list->MSHFlexCash->TextMatrix(1, 2);
            QCOMPARE(list->MSHFlexCash->TextMatrix(1, 3), QStringLiteral("ZUNIGA, ANA"));
            emit list->MSHFlexCash->DblClick();
        };
        ModalScript script(steps);
        w.optType[2]->setChecked(true);
        // One click runs the whole chain and returns after the seventh step.
        QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
        QCOMPARE(script.ran, 7);
        QCOMPARE(session().gPatientType, QStringLiteral("W"));
        const RecordSet saved = desk.db().execute(QStringLiteral(
            "SELECT HospNum, LastName, FirstName, Sex, BirthDate, PatientKind FROM PATIENT_DATA..tbPatient "
            "WHERE LastName IN ('ZAMORA', 'ZALDIVAR', 'ZUNIGA') ORDER BY HospNum"));
        // Ordered by hospital number, the names come in the order they were entered, so the
        // numbers were given in rising order.
        QCOMPARE(column(saved, QStringLiteral("LastName")), names);
        QCOMPARE(column(saved, QStringLiteral("FirstName")), QStringList({"ANA", "ANA", "ANA"}));
        QCOMPARE(column(saved, QStringLiteral("Sex")), QStringList({"F", "F", "F"}));
        QCOMPARE(column(saved, QStringLiteral("BirthDate")), QStringList({"1980-02-29", "1980-02-29", "1980-02-29"}));
        QCOMPARE(column(saved, QStringLiteral("PatientKind")), QStringList({"W", "W", "W"}));
        // What the lists showed are the stored numbers, one for each registration.
        QCOMPARE(listedHosp, column(saved, QStringLiteral("HospNum")));
        QCOMPARE(w.txtHospNum->text(), listedHosp.last());
        QCOMPARE(w.txtSname->text(), QStringLiteral("ZUNIGA, ANA"));
    }

    // ---- The registration ------------------------------------------------------------

    void ageInWholeYears_data()
    {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("age");
        // 2020 - 1980 is 40, less one because June 15 has not come yet on June 5: 39. The next row
        // is the birthday itself and counts in full.
        QTest::newRow("ten days before the birthday") << "06/15/1980" << "06/05/2020" << "39";
        QTest::newRow("on the birthday") << "06/15/1980" << "06/15/2020" << "40";
        // 2021 - 2000 is 21, less one because February 28 is before the 29th: 20.
        QTest::newRow("leap-day birth, Feb 28") << "02/29/2000" << "02/28/2021" << "20";
        QTest::newRow("a hundred and more") << "01/10/1915" << "06/05/2020" << "105";
        // The expected 7 is the value the test puts into the age box first, so here it means that
        // the box was left alone.
        QTest::newRow("incomplete date keeps the age") << "06/1" << "06/05/2020" << "7";
        QTest::newRow("not a date keeps the age") << "13/45/2000" << "06/05/2020" << "7";
        QTest::newRow("born after today keeps the age") << "06/15/2030" << "06/05/2020" << "7";
    }
    void ageInWholeYears()
    {
        QFETCH(QString, birth);
        QFETCH(QString, today);
        QFETCH(QString, age);
        // Fixed before the window is made, so the ages do not depend on the day the test runs.
        frmCashWalkInPatient::setToday(QDate::fromString(today, QStringLiteral("MM/dd/yyyy")));
        frmCashWalkInPatient r;
        showWindow(r);
        r.txtInfo[3]->setText(QStringLiteral("7"));
        r.mskBirth->setFocus();
        // The slashes belong to the mask and are taken out of the text before typing.
        QTest::keyClicks(r.mskBirth, QString(birth).remove(QLatin1Char('/')));
        enter(r.mskBirth);
        QCOMPARE(r.txtInfo[3]->text(), age);
        // Enter moves on in all rows, including those whose date gives no age.
        QVERIFY(!r.mskBirth->hasFocus());
    }

    // The age box takes digits up to two typed characters; any other key moves on.
    void ageBoxKeys()
    {
        frmCashWalkInPatient r;
        showWindow(r);
        r.txtInfo[3]->setFocus();
        // The third digit is dropped: 456 leaves 45. The keys go straight to this box whichever
        // box has the focus.
        QTest::keyClicks(r.txtInfo[3], QStringLiteral("456"));
        QCOMPARE(r.txtInfo[3]->text(), QStringLiteral("45"));
        // A letter is not entered; it acts as a move to the next box.
        QTest::keyClick(r.txtInfo[3], Qt::Key_X);
        QCOMPARE(r.txtInfo[3]->text(), QStringLiteral("45"));
        QVERIFY(r.txtInfo[4]->hasFocus());
    }

    // Follows one registration from the keys to the procedure's values and on to the stored row.
    // The three differ on purpose: the box shows the place name, while its zip code is what is
    // sent and stored.
    void registrationSavesWhatWasTyped()
    {
        Desk desk;
        QCOMPARE(Main(false), 0);
        Sent sent(desk.db());
        frmCashWalkInPatient r;
        showWindow(r);
        // Both names empty: refused, nothing sent.
        QTest::mouseClick(r.cmdOption[0], Qt::LeftButton);
        QCOMPARE(desk.boxes.last(), QStringLiteral("Please enter the Patient`s lastname and firstname!"));
        QCOMPARE(desk.boxes.shown().last().title, QStringLiteral("Message"));
        QCOMPARE(sent.count(QStringLiteral("Add_CashPatient")), 0);
        QTest::keyClicks(r.txtInfo[0], QStringLiteral("de guzman"));
        QTest::keyClicks(r.txtInfo[3], QStringLiteral("61"));
        // Answers the code list in the user's place: returning true accepts the entry found for
        // the typed code.
        clsCodeSearch::setChooser([](frmCodeList &) { return true; });
        QTest::keyClicks(r.txtInfo[6], QStringLiteral("3106"));
        enter(r.txtInfo[6]);
        // The typed code is replaced by the place it stands for; the procedure still gets 3106
        // below.
        QCOMPARE(r.txtInfo[6]->text(), QStringLiteral("SAN ISIDRO, NUEVA ECIJA"));
        QTest::mouseClick(r.cmdCivil, Qt::LeftButton);
        QTest::mouseClick(r.cmdOption[0], Qt::LeftButton);
        const QVariantList args = sent.last(QStringLiteral("Add_CashPatient"));
        // The values are sent by position, so a change in their order or number shows up in the
        // checks that follow.
        QCOMPARE(args.size(), 10);
        QCOMPARE(args.at(0).toString(), QStringLiteral("DE GUZMAN"));
        QCOMPARE(args.at(1).toString(), QString());   // one name may be empty
        QCOMPARE(args.at(5).toString(), QStringLiteral("3106"));
        // An untouched date mask is sent as its bare slashes, and the sandbox stores that as no
        // date at all, which the last check on the row confirms.
        QCOMPARE(args.at(6).toString(), QStringLiteral("/  /"));
        // Nothing was chosen for the sex, so this is the window's starting value.
        QCOMPARE(args.at(8).toString(), QStringLiteral("M"));
        QCOMPARE(r.result(), int(QDialog::Accepted));
        const RecordSet p = desk.db().execute(QStringLiteral(
            "SELECT LastName, Age, ZipCode, CivilStatusID, BirthDate FROM PATIENT_DATA..tbPatient WHERE LastName = 'DE GUZMAN'"));
        QCOMPARE(p.value(0, QStringLiteral("Age")), QStringLiteral("61"));
        QCOMPARE(p.value(0, QStringLiteral("ZipCode")), QStringLiteral("3106"));
        QCOMPARE(p.value(0, QStringLiteral("CivilStatusID")), args.at(9).toString());
        QVERIFY(p.isNull(0, QStringLiteral("BirthDate")));
        // Left for the list, which searches for the saved name when it opens again.
        QCOMPARE(session().gCashSearchText, QStringLiteral("DE GUZMAN"));
    }

    // The sandbox refuses what the server refuses, and stores nothing then.
    void registrationRefusals_data()
    {
        // The reason is a word that has to occur in the error text, so a refusal for some other
        // cause does not pass. An empty birth date mask is accepted; a partly filled one or a day
        // that does not exist is refused.
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("civil");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("reason");
        QTest::newRow("sex spelled out") << "Male" << "" << "/  /" << "sex";
        QTest::newRow("empty sex") << "" << "" << "/  /" << "sex";
        QTest::newRow("unknown civil status") << "F" << "9" << "/  /" << "civil status";
        QTest::newRow("incomplete birth date") << "M" << "1" << "06/1 /    " << "birth date";
        QTest::newRow("no such day") << "M" << "1" << "02/30/1980" << "birth date";
    }
    void registrationRefusals()
    {
        // Calls the procedure on a plain connection, without a sign-in or a window, so the refusal
        // tested is the sandbox's own.
        QFETCH(QString, sex);
        QFETCH(QString, civil);
        QFETCH(QString, birth);
        QFETCH(QString, reason);
        TestSandbox sb;
        auto c = sb.connect();
        const QString before = c->execute(QStringLiteral("SELECT count(*) FROM PATIENT_DATA..tbPatient")).value(0, 0);
        try {
            // Counting from one, the seventh value is the birth date, the ninth the sex and the
            // tenth the civil status.
            c->callProcedure(QStringLiteral("CLINICAL_AREA..spEarCare_Add_CashPatient"),
                             {"CRUZ", "ANA", "", "", "", "", birth, "", sex, civil});
            QFAIL("stored");
        } catch (const DbError &e) {
            QVERIFY2(e.Description().contains(reason), qPrintable(e.Description()));
        }
        QCOMPARE(c->execute(QStringLiteral("SELECT count(*) FROM PATIENT_DATA..tbPatient")).value(0, 0), before);
        // A refused call must leave no row in this table either.
        QCOMPARE(c->execute(QStringLiteral("SELECT count(*) FROM PATIENT_DATA..tbRegistrationCheck")).value(0, 0), QStringLiteral("0"));
    }

    // ---- The assessment window's editor ----------------------------------------------

    void editorColumnsAndLocks()
    {
        // Walks one line through the editor to fix which cells are open, where Enter leads and
        // what is recalculated. Other tests type their lines relying on this walk: columns 1, 2,
        // 4, 5 and 6.
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessment w;
        showWindow(w);
        QVERIFY(!w.fraExams->isEnabled());
        QVERIFY(w.txtGross->text().isEmpty());
        QVERIFY(w.cmdPrint->hasFocus());
        QCOMPARE(w.grdTable->TextMatrix(0, 4), QStringLiteral("Price"));
        QCOMPARE(w.grdTable->TextMatrix(0, 5), QStringLiteral("Quantity"));
        QCOMPARE(w.grdTable->Rows(), 9);
        ChargeGridEditor &e = w.editor();
        // Column 3 and columns 7 to 10 are closed to typing; the remaining columns up to 12 are
        // open.
        for (int c = 1; c < 13; ++c)
            QCOMPARE(e.ColumnLocked[size_t(c)], c == 3 || (c >= 7 && c <= 10));
        // A department without items goes straight to the Amount cell, which is typed.
        chooseWalkIn(w);
        typeCell(w, QStringLiteral("HC"));
        QCOMPARE(w.grdTable->Col(), 2);
        typeCell(w, QStringLiteral("HC003"));
        QCOMPARE(e.cell(1, 4), QStringLiteral("350.00"));
        // "N" in column 8 goes with a price found in the rates; a price that has to be typed has
        // "Y" there.
        QCOMPARE(e.cell(1, 8), QStringLiteral("N"));
        QCOMPARE(w.grdTable->Col(), 4);
        // An empty entry accepts the price shown and moves on to the quantity.
        typeCell(w, QString());
        QCOMPARE(w.grdTable->Col(), 5);
        typeCell(w, QStringLiteral("3"));
        // 3 x 350.00.
        QCOMPARE(e.cell(1, 6), QStringLiteral("1050.00"));
        QCOMPARE(w.grdTable->Col(), 6);   // an "HC" amount can be typed here
        QCOMPARE(w.txtGross->text(), QStringLiteral("1050.00"));
        // Accepting the department again resets the quantity, and the amount follows.
        w.editor().moveTo(1, 1);
        // A stale quantity of 3 must not survive a newly accepted department: the quantity goes
        // back to 1, so amount and gross fall from 1050.00 to 350.00.
        typeCell(w, QStringLiteral("HC"));
        QCOMPARE(e.cell(1, 5), QStringLiteral("1"));
        QCOMPARE(e.cell(1, 6), QStringLiteral("350.00"));
        QCOMPARE(w.txtGross->text(), QStringLiteral("350.00"));
        QCOMPARE(e.cell(1, 7), QStringLiteral("Y"));
        QCOMPARE(e.cell(1, 9), QStringLiteral("N"));
    }

    // A rate only for the classes A to H; any other class leaves "0.00" open for typing.
    void pricingByRoomClass_data()
    {
        // A flag of "Y" means no rate was found, and the editor then waits on the price cell.
        QTest::addColumn<QString>("roomClass");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("flag");
        QTest::newRow("A") << "A" << "2500.00" << "N";
        QTest::newRow("C") << "C" << "2800.00" << "N";
        QTest::newRow("H") << "H" << "3600.00" << "N";
        QTest::newRow("empty") << "" << "0.00" << "Y";
        QTest::newRow("outside A-H") << "Z" << "0.00" << "Y";
    }
    void pricingByRoomClass()
    {
        QFETCH(QString, roomClass);
        QFETCH(QString, price);
        QFETCH(QString, flag);
        Desk desk;
        QCOMPARE(Main(false), 0);
        // Class B is in none of the rows, so a price taken from the session and not from the
        // patient would show as a wrong amount.
        session().gRoomClassID = QStringLiteral("B");   // the session's class is not this window's
        frmAssessment w;
        showWindow(w);
        chooseWalkIn(w, QStringLiteral("SANTIAGO, ELENA CRUZ"), QStringLiteral("100204"), roomClass);
        hcLine(w, QStringLiteral("HC001"));
        QCOMPARE(w.editor().cell(1, 4), price);
        QCOMPARE(w.editor().cell(1, 8), flag);
        // The typed price is put into two decimals when it is accepted: 1234.5 becomes 1234.50.
        if (flag == QLatin1String("Y")) {
            QCOMPARE(w.grdTable->Col(), 4);   // the price is typed
            typeCell(w, QStringLiteral("1234.5"));
            QCOMPARE(w.editor().cell(1, 4), QStringLiteral("1234.50"));
        }
    }

    // Editing the name after a choice drops that patient's numbers.
    void editedNameDropsTheNumbers()
    {
        // A name changed by hand may mean another person, so the hospital number must not stay
        // with it; otherwise the assessment would be stored under the earlier patient.
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessment w;
        showWindow(w);
        chooseWalkIn(w);
        QCOMPARE(w.txtHospNum->text(), QStringLiteral("W000101"));
        w.txtSname->setFocus();
        // Puts the cursor at the end without selecting, so Backspace removes a single character.
        w.txtSname->end(false);
        QTest::keyClick(w.txtSname, Qt::Key_Backspace);
        QVERIFY(w.txtHospNum->text().isEmpty());
        QVERIFY(w.patient().hospitalNumber.isEmpty());
    }

    // ---- Saving ------------------------------------------------------------------------

    // Counter 41 gives assessment 41 and leaves 42; the lines carry the window's values.
    void saveTakesTheNumber()
    {
        // The number given is the counter's value before the save, and the counter is then one
        // higher.
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessment w;
        showWindow(w);
        // The trailing blanks test the trimming, as do those around the doctor's code below: both
        // must be stored without them.
        chooseWalkIn(w, QStringLiteral("MAGBANUA, LEONORA SISON  "));
        hcLine(w, QStringLiteral("HC001"));
        typeCell(w, QString());
        // 2 x 2500.00 gives the 5000 checked in the stored row.
        typeCell(w, QStringLiteral("2"));
        w.txtDoctorID->setText(QStringLiteral(" D001 "));
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(session().gChargeSlipNo, QStringLiteral("41"));
        QCOMPARE(desk.scalar(QStringLiteral("SELECT AssessmentNum FROM BILLING..tbAssessmentNum")), QStringLiteral("42"));
        const RecordSet rs = desk.db().execute(QStringLiteral(
            "SELECT Name, RevenueID, ItemID, Quantity, Amount, HospNum, DoctorID, UserID FROM BILLING..tbCashAssessment WHERE AssessNum = '41'"));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("Name")), QStringLiteral("MAGBANUA, LEONORA SISON"));
        QCOMPARE(rs.value(0, QStringLiteral("ItemID")), QStringLiteral("HC001"));
        // Compared as a number, so the count of decimals the database returns does not matter.
        QCOMPARE(rs.value(0, QStringLiteral("Amount")).toDouble(), 5000.0);
        QCOMPARE(rs.value(0, QStringLiteral("HospNum")), QStringLiteral("W000101"));
        QCOMPARE(rs.value(0, QStringLiteral("DoctorID")), QStringLiteral("D001"));
        QCOMPARE(rs.value(0, QStringLiteral("UserID")), QStringLiteral("1001"));
        // A successful save shows no message.
        QCOMPARE(desk.boxes.count(), 0);
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lineRow");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "   " << 1 << "Please enter the patients name.";
        QTest::newRow("lines only in rows 2 to 7") << "CRUZ" << 4 << "Please Enter type of Exam.";
        QTest::newRow("no lines") << "CRUZ" << 0 << "Please Enter type of Exam.";
    }
    void saveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(int, lineRow);
        QFETCH(QString, message);
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessment w;
        showWindow(w);
        if (lineRow > 0)
            w.editor().setCell(lineRow, 1, QStringLiteral("HC"));
        // Set after the line, so in the first row the blank name is the one thing wrong.
        w.txtSname->setText(name);
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        QCOMPARE(desk.boxes.last(), message);
        QCOMPARE(desk.boxes.shown().last().title, QStringLiteral("Assessment"));
        QVERIFY(w.isVisible());
        // The refusal comes before a number is taken, so no number is lost.
        QCOMPARE(desk.scalar(QStringLiteral("SELECT AssessmentNum FROM BILLING..tbAssessmentNum")), QStringLiteral("41"));
    }

    // A fault at any statement of a five-line save leaves nothing stored, the counter as it
    // was, and the window with its lines.
    void faultAtEachStatementLeavesNothing()
    {
        // First counts the statements of a successful save and print, then repeats the same work
        // once for each statement with that one failing. After every pass the sandbox must be as
        // it was at the start, as the passes all expect number 41.
        Desk desk;
        QCOMPARE(Main(false), 0);
        const QString lines0 = desk.scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbCashAssessment"));
        // Statements of one save and print of five lines: the count is learnt from a clean run.
        auto fill = [](frmAssessment &w) {
            // Five complete lines; the last empty entry of each accepts the amount and leads to
            // the next line.
            chooseWalkIn(w);
            for (const char *code : {"HC001", "HC003", "HC004", "HC005", "HC006"}) {
                hcLine(w, QString::fromLatin1(code));
                typeCell(w, QString());
                typeCell(w, QStringLiteral("1"));
                typeCell(w, QString());
            }
        };
        // A clean run counts the statements; its assessment is then taken back.
        int statements = 0;
        {
            frmAssessment w;
            showWindow(w);
            fill(w);
            // Recording starts after the lines are typed, so the rate look-ups of the editor are
            // not part of the count.
            Sent sent(desk.db());
            // Closes the report viewer at once, as no user is there to do it and the save would
            // wait.
            frmReportviewer::modalHook() = [](frmReportviewer *v) { v->reject(); };
            QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
            statements = int(sent.calls.size());
            desk.db().setObserver({});
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        auto takeBack = [&] {
            // The sandbox's own lines have transaction numbers up to 6; what lies above was stored
            // by this test.
            desk.db().execute(QStringLiteral("DELETE FROM BILLING..tbCashAssessment WHERE TransNum > 6"));
            desk.db().execute(QStringLiteral("UPDATE BILLING..tbAssessmentNum SET AssessmentNum = 41"));
        };
        takeBack();
        // A lower bound of 18 statements. Without it, a run that recorded next to nothing would
        // let the loop below pass almost unused.
        QVERIFY2(statements >= 1 + 1 + 5 + 1 + 10, qPrintable(QString::number(statements)));
        for (int failAt = 1; failAt <= statements; ++failAt) {
            frmAssessment w;
            showWindow(w);
            fill(w);
            Sent sent(desk.db());
            QString failed;
            sent.before = [&](const QString &st, const QVariantList &) {
                // The current statement is already in the list, so the size is its position
                // counted from 1.
                if (int(sent.calls.size()) == failAt) {
                    failed = st;
                    throw DbError(DbError::Statement, QStringLiteral("fault injected"));
                }
            };
            desk.boxes.clear();
            frmReportviewer::modalHook() = [](frmReportviewer *v) { v->reject(); };
            QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
            // The observer goes before the checks, which send statements of their own, and before
            // the record it points to is destroyed.
            desk.db().setObserver({});
            const QString at = QStringLiteral("fault at statement %1: %2").arg(failAt).arg(failed);
            // Sorts the failed statement by its text. Procedure calls, the counter and deletes
            // belong to the saving; anything else is the report reading its data after the lines
            // are stored.
            if (!failed.contains(QStringLiteral("..sp"), Qt::CaseInsensitive) && !failed.contains(QStringLiteral("tbAssessmentNum"))
                && !failed.startsWith(QStringLiteral("delete"), Qt::CaseInsensitive)) {
                // The slip's own reading failed: the assessment is stored once, not printed.
                QVERIFY2(desk.boxes.last().startsWith(QStringLiteral("Saved as assessment 41; the slip was not printed")), qPrintable(at));
                QCOMPARE(desk.scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbCashAssessment WHERE AssessNum = '41'")), QStringLiteral("5"));
                QVERIFY(!w.isVisible());
                // This pass did store its five lines, so they are removed and the counter is set
                // back for the next one.
                takeBack();
                continue;
            }
            // From here the fault was in the saving: the line count and the counter must be the
            // old ones, and the window must still hold its fifth line so the user can try again.
            QVERIFY2(desk.scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbCashAssessment")) == lines0, qPrintable(at));
            QVERIFY2(desk.scalar(QStringLiteral("SELECT AssessmentNum FROM BILLING..tbAssessmentNum")) == QLatin1String("41"), qPrintable(at));
            // The slip's report reads after the lines: a fault there keeps the assessment
            // only when the report itself failed, which a statement fault here is not.
            QVERIFY2(w.isVisible(), qPrintable(at));
            QCOMPARE(w.editor().cell(5, 2), QStringLiteral("HC006"));
            QVERIFY2(desk.boxes.last().startsWith(QStringLiteral("Nothing was saved")), qPrintable(desk.boxes.last()));
            // Closes the window directly before it is destroyed at the end of the pass.
            w.done(0);
        }
    }

    // Another desk moving the counter between the read and the write: the save is
    // refused as taken, stores nothing, and says so.
    void counterRacedByAnotherDesk()
    {
        Desk desk;
        QCOMPARE(Main(false), 0);
        auto other = desk.sb.connect();
        frmAssessment w;
        showWindow(w);
        chooseWalkIn(w);
        hcLine(w, QStringLiteral("HC001"));
        Sent sent(desk.db());
        bool raced = false;
        sent.before = [&](const QString &s, const QVariantList &) {
            // The flag is set before the update below is sent, because that update matches the
            // same condition and would otherwise call this hook again without end.
            if (!raced && s.startsWith(QStringLiteral("update BILLING..tbAssessmentNum"), Qt::CaseInsensitive)) {
                raced = true;
                // The other desk's take, as if it came between this desk's read and write.
                desk.db().execute(QStringLiteral("UPDATE BILLING..tbAssessmentNum SET AssessmentNum = 42"));
            }
        };
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        desk.db().setObserver({});
        QVERIFY(raced);
        QVERIFY(desk.boxes.last().contains(QStringLiteral("another desk took the same assessment number")));
        QVERIFY(w.isVisible());
        // The refusal also undoes the injected update, which ran on this desk's own connection.
        // That is why the next save gets 41 and not 42.
        QCOMPARE(desk.scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbCashAssessment WHERE AssessNum = '41'")), QStringLiteral("0"));
        // Two desks one after the other get distinct numbers.
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        QCOMPARE(session().gChargeSlipNo, QStringLiteral("41"));
        // Taken over a second connection to the same sandbox, so the counter is seen to have moved
        // for other desks too.
        const QString next = other->takeCounter(QStringLiteral("BILLING..tbAssessmentNum"), QStringLiteral("AssessmentNum"));
        QCOMPARE(next, QStringLiteral("42"));
    }

    // "Save && Print": the slip shows this save's lines (and no other desk's leftovers), and
    // the number given; a slip that cannot be made still stores the assessment once.
    void printShowsThisSavesLines()
    {
        Desk desk;
        QCOMPARE(Main(false), 0);
        // A row of user 1002 waits in the print table. The signed-in user is 1001, so it must not
        // show up on this slip.
        desk.db().callProcedure(QStringLiteral("Clinical_Area..spEarCare_GlobalDumpChargeSlip"),
                                {"HC001", "HEMODIALYSIS SESSION", "1", "2500.00", "2500.00", "1002"});   // another desk's
        frmAssessment w;
        showWindow(w);
        chooseWalkIn(w);
        hcLine(w, QStringLiteral("HC001"));
        typeCell(w, QString());
        typeCell(w, QStringLiteral("1"));
        typeCell(w, QString());
        // The second line is a doctor's fee: after the code is accepted the typed 800 becomes its
        // amount, and the gross is 2500 + 800 = 3300.00.
        typeCell(w, QStringLiteral("MD"));
        clsCodeSearch::setChooser([](frmCodeList &) { return true; });
        typeCell(w, QStringLiteral("D001"));
        typeCell(w, QStringLiteral("800"));
        QCOMPARE(w.txtGross->text(), QStringLiteral("3300.00"));
        QStringList fragments;
        QString title, number;
        // Runs while the viewer is open, in the middle of the save, and reads the session's report
        // there. The values are kept in local variables for the checks after the click.
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            title = v->windowTitle();
            number = session().gReport->parameter(0)->currentValue().toString();
            session().gReport->exportPdf(desk.sb.appFolder() + QStringLiteral("/slip.pdf"), 96);
            fragments = session().gReport->renderedFragments();
            v->reject();
        };
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Print ChargeSlip"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const QString slip = fragments.join(QLatin1Char('\n'));
        QCOMPARE(number, QStringLiteral("41"));
        QVERIFY(slip.contains(QStringLiteral("3300.00")));
        // The same description is in the other desk's row, so a count of 2 would mean that row was
        // printed as well.
        QCOMPARE(slip.count(QStringLiteral("HEMODIALYSIS SESSION")), 1);
        // Two rows in all, one for each line saved here, and both carry the flag; the row placed
        // there beforehand is gone.
        QCOMPARE(desk.scalar(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbEarCareChargePrint")), QStringLiteral("2"));
        QCOMPARE(desk.scalar(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbEarCareChargePrint WHERE Flag = 'A'")), QStringLiteral("2"));
        // Formatted to two decimals in the query, so it can be compared with the gross as text.
        const QString total = desk.scalar(QStringLiteral("SELECT printf('%.2f', sum(Amount)) FROM BILLING..tbCashAssessment WHERE AssessNum = '41'"));
        QCOMPARE(total, w.txtGross->text());

        // The template is gone: the assessment is stored once and the number is told.
        QFile::remove(desk.sb.appFolder() + QStringLiteral("/Reports/AssessmentSlip.RPT"));
        frmAssessment w2;
        showWindow(w2);
        chooseWalkIn(w2);
        hcLine(w2, QStringLiteral("HC003"));
        QTest::mouseClick(w2.cmdPrint, Qt::LeftButton);
        // The window counts as accepted although nothing was printed. Keeping it open would invite
        // a second save of the same lines.
        QCOMPARE(w2.result(), int(QDialog::Accepted));
        QVERIFY2(desk.boxes.last().startsWith(QStringLiteral("Saved as assessment 42; the slip was not printed")), qPrintable(desk.boxes.last()));
        QCOMPARE(desk.scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbCashAssessment WHERE AssessNum = '42'")), QStringLiteral("1"));
        QCOMPARE(desk.scalar(QStringLiteral("SELECT AssessmentNum FROM BILLING..tbAssessmentNum")), QStringLiteral("43"));
    }

    // ---- Assessment status -------------------------------------------------------------

    void statusRule_data()
    {
        // A status qualifies when it starts with a capital "OR" or is a date; the check is by text
        // alone.
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("qualifies");
        QTest::newRow("receipt") << "OR-204311" << true;
        QTest::newRow("OR and anything") << "ORX" << true;
        QTest::newRow("lower-case or") << "or-1" << false;
        QTest::newRow("a date") << "12/15/2026" << true;
        QTest::newRow("for payment") << "FOR PAYMENT" << false;
        QTest::newRow("revoked") << "REVOKED" << false;
        QTest::newRow("empty") << "" << false;
    }
    void statusRule()
    {
        QFETCH(QString, status);
        QFETCH(bool, qualifies);
        QCOMPARE(frmAssessStatus::qualifies(status), qualifies);
    }

    // A reference number of three lines revokes the three, once; a second revoke does
    // nothing. A freshly loaded list does not let an unpaid entry be revoked.
    void revokeByReferenceNumber()
    {
        // Goes through the window's states in turn: a fresh list on an unpaid entry, a search that
        // finds the paid one, the revoke itself, and a second attempt that must have no effect.
        Desk desk;
        QCOMPARE(Main(false), 0);
        // The sandbox already has two lines with this reference number; this one makes three, from
        // a different revenue.
        desk.db().execute(QStringLiteral(
            "INSERT INTO BILLING..tbCashAssessment (AssessNum, RefNum, RevenueID, Name, HospNum, IdNum, ItemID, Description, Quantity, "
            "Amount, Status, SectionID, UserID, TransDate, TransNum) VALUES ('35', 'OR-204311', 'MD', 'MAGBANUA, LEONORA SISON', 'W000101', '', "
            "'D001', 'FEE', NULL, 500, 'OR-204311', 'HC', '1001', '2026-12-13 09:00:00', 0)"));
        frmAssessStatus s;
        showWindow(s);
        QCOMPARE(s.grdTable->TextMatrix(1, 7), QStringLiteral("FOR PAYMENT"));
        QVERIFY(!s.cmdRevoke->isEnabled());
        QVERIFY(!s.cmdPrint->isEnabled());
        // Called directly, past the disabled button, to show that the method makes the check
        // itself and does not even ask.
        s.Revoke();
        QCOMPARE(desk.boxes.count(), 0);

        QTest::keyClicks(s.txtSearch, QStringLiteral("MAGBANUA"));
        enter(s.txtSearch);
        QCOMPARE(s.grdTable->ColWidth(3), 0);
        int row = 0;
        for (int r = 1; r < s.grdTable->Rows(); ++r)
            if (s.grdTable->TextMatrix(r, 5) == QLatin1String("OR-204311"))
                row = r;
        QVERIFY(row > 0);
        s.grdTable->setRow(row);
        QVERIFY(s.cmdRevoke->isEnabled());
        // Recording starts just before the revoke and covers the second attempt too, so the count
        // of 3 at the end means that no call was added.
        Sent sent(desk.db());
        QTest::mouseClick(s.cmdRevoke, Qt::LeftButton);
        // The question comes first. With no answer queued the message box hook agrees to it.
        QCOMPARE(desk.boxes.shown().at(0).text, QStringLiteral("Are you sure to revoke?"));
        QCOMPARE(desk.boxes.last(), QStringLiteral("Assessment has been revoked."));
        QCOMPARE(sent.count(QStringLiteral("spEarCare_AssessRevoke")), 3);
        QCOMPARE(desk.scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbCashAssessment WHERE RefNum = 'OR-204311' AND Status = 'REVOKED'")),
                 QStringLiteral("3"));
        // The list is every entry again; the revoked rows no longer qualify.
        QCOMPARE(s.grdTable->Rows() - 1, desk.scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbCashAssessment")).toInt());
        for (int r = 1; r < s.grdTable->Rows(); ++r)
            if (s.grdTable->TextMatrix(r, 5) == QLatin1String("OR-204311")) {
                s.grdTable->setRow(r);
                break;
            }
        QVERIFY(!s.cmdRevoke->isEnabled());
        const int shown = desk.boxes.count();
        // Both the message count and the call count must stand still.
        s.Revoke();
        QCOMPARE(desk.boxes.count(), shown);
        QCOMPARE(sent.count(QStringLiteral("spEarCare_AssessRevoke")), 3);
    }

    // A paid entry without reference number is revoked by its own number and revenue; a
    // reference number of blanks finds nothing, and then nothing is said to be revoked.
    void revokeWithoutReferenceNumber_data()
    {
        // A null reference number and one of blanks look alike on the screen but take different
        // ways: the first is revoked by the entry's own number, the second is looked up as a
        // reference.
        QTest::addColumn<QString>("refNum");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QString() << 1 << "Assessment has been revoked.";
        QTest::newRow("blanks") << "   " << 0 << "Nothing was revoked";
    }
    void revokeWithoutReferenceNumber()
    {
        QFETCH(QString, refNum);
        QFETCH(int, calls);
        QFETCH(QString, message);
        Desk desk;
        QCOMPARE(Main(false), 0);
        // The late date puts the entry into row 1 of the list. The reference number is bound as
        // NULL when the row gives none, and as its blanks otherwise.
        desk.db().execute(QStringLiteral(
            "INSERT INTO BILLING..tbCashAssessment (AssessNum, RefNum, RevenueID, Name, ItemID, Amount, Status, TransDate) "
            "VALUES ('90', ?, 'HC', 'ZETA, ANA', 'HC001', 2500, '12/18/2026', '2030-01-01 00:00:00')"),
            {refNum.isNull() ? QVariant() : QVariant(refNum)});
        frmAssessStatus s;
        showWindow(s);
        s.grdTable->setRow(1);
        QCOMPARE(s.grdTable->TextMatrix(1, 1), QStringLiteral("90"));
        QVERIFY(s.cmdRevoke->isEnabled());
        Sent sent(desk.db());
        // A double-click on the row starts the same revoke as the button.
        emit s.grdTable->DblClick();
        QCOMPARE(sent.count(QStringLiteral("spEarCare_AssessRevoke")), calls);
        // The values are the entry's own number, an empty reference number and the revenue.
        if (calls == 1)
            QCOMPARE(sent.last(QStringLiteral("spEarCare_AssessRevoke")), QVariantList({"90", "", "HC"}));
        QVERIFY2(desk.boxes.last().startsWith(message), qPrintable(desk.boxes.last()));
        // With no call made, the status has to be the date it was inserted with.
        QCOMPARE(desk.scalar(QStringLiteral("SELECT Status FROM BILLING..tbCashAssessment WHERE AssessNum = '90'")),
                 calls ? QStringLiteral("REVOKED") : QStringLiteral("12/18/2026"));
    }

    // A revoke of several lines is all or nothing.
    void revokeIsAllOrNothing()
    {
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessStatus s;
        showWindow(s);
        QTest::keyClicks(s.txtSearch, QStringLiteral("MAGBANUA"));
        enter(s.txtSearch);
        s.grdTable->setRow(1);
        QCOMPARE(s.grdTable->TextMatrix(1, 5), QStringLiteral("OR-204311"));
        Sent sent(desk.db());
        sent.before = [&](const QString &st, const QVariantList &) {
            // The count includes the call being sent, so this lets the first line's revoke run and
            // fails the second.
            if (st.contains(QStringLiteral("AssessRevoke")) && sent.count(QStringLiteral("AssessRevoke")) == 2)
                throw DbError(DbError::Statement, QStringLiteral("fault injected"));
        };
        QTest::mouseClick(s.cmdRevoke, Qt::LeftButton);
        desk.db().setObserver({});
        QVERIFY(desk.boxes.last().contains(QStringLiteral("fault injected")));
        // The first line had already been revoked when the fault came, so a count of 0 shows that
        // it was undone.
        QCOMPARE(desk.scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbCashAssessment WHERE Status = 'REVOKED'")), QStringLiteral("0"));
    }

    // The re-print shows the stored lines of the reference number, with the stored
    // patient, from the six values by position.
    void reprintShowsTheStoredLines()
    {
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessStatus s;
        showWindow(s);
        int row = 0;
        // Stops at the first match; a row of 0 is the header and stands for not found.
        for (int r = 1; r < s.grdTable->Rows() && !row; ++r)
            if (s.grdTable->TextMatrix(r, 5) == QLatin1String("OR-204311"))
                row = r;
        s.grdTable->setRow(row);
        QString title, html;
        QStringList values;
        // The parameters and the rendered text are read while the viewer is open; rejecting it
        // lets the print click return.
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            title = v->windowTitle();
            Report &r = *session().gReport;
            for (int i = 0; i < r.parameterCount(); ++i)
                values << r.parameter(i)->currentValue().toString();
            const QString pdf = desk.sb.appFolder() + QStringLiteral("/reprint.pdf");
            r.exportPdf(pdf, 96);
            html = r.renderedFragments().join(QLatin1Char('\n'));
            v->reject();
        };
        QTest::mouseClick(s.cmdPrint, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Re-Print Assessment Slip"));
        // The sixth value is compared with itself, so this line settles the first five; the next
        // one asks only that the sixth is not empty.
        QCOMPARE(values, QStringList({"OR-204311", "MAGBANUA, LEONORA SISON", "W000101", "", "CASH", values.value(5)}));
        QVERIFY(!values.value(5).isEmpty());
        QVERIFY(html.contains(QStringLiteral("HEMODIALYSIS SESSION")));
        QVERIFY(html.contains(QStringLiteral("DIALYZER F6 HPS")));
        QVERIFY(html.contains(QStringLiteral("4350.00")));
        QVERIFY(s.isVisible());
    }

    // Cancel asks; Cancel in the question keeps the window.
    void statusCloseAsks()
    {
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmAssessStatus s;
        showWindow(s);
        // Queues the answer for the first question alone. The close button further down asks
        // again, and without a queued answer the window closes.
        desk.boxes.queue(MessageBox::Cancel);
        QTest::keyClick(&s, Qt::Key_Escape);
        QCOMPARE(desk.boxes.last(), QStringLiteral("Are you sure to close this program?"));
        QCOMPARE(desk.boxes.shown().last().title, QStringLiteral("OPD Registration System"));
        QVERIFY(s.isVisible());
        QTest::mouseClick(s.cmdClose, Qt::LeftButton);
        QVERIFY(!s.isVisible());
    }

    // ---- From the menus, and the pictures of the windows --------------------------------

    void fromTheMenusWithPictures()
    {
        // One pass through both menu entries as a user would go, which also leaves the pictures
        // and PDF files behind. The assessment's steps run inside the window's own modal loop, the
        // nested windows through a second script.
        Desk desk;
        QCOMPARE(Main(false), 0);
        frmMain *main = qobject_cast<frmMain *>(session().mainForm.data());
        QVERIFY(main);
        QString shownAssessment, shownStatus;
        ModalScript script({
            [&](QWidget *m) {
                auto *w = qobject_cast<frmAssessment *>(m);
                QVERIFY(w);
                shownAssessment = m->objectName();
                // Starts without a remembered window, so whichever modal window its first poll
                // finds takes the first step. It is therefore made just before the search that
                // opens the list.
                ModalScript *inner = new ModalScript({
                    [&](QWidget *l) {
                        TestSupport::saveShot(l, QStringLiteral("assess_cash_list"));
                        QTest::mouseClick(qobject_cast<frmCashWalkIn *>(l)->cmdRegister, Qt::LeftButton);
                    },
                    [&](QWidget *r) {
                        auto *reg = qobject_cast<frmCashWalkInPatient *>(r);
                        QTest::keyClicks(reg->txtInfo[0], QStringLiteral("ROXAS"));
                        QTest::keyClicks(reg->txtInfo[1], QStringLiteral("MANUEL"));
                        TestSupport::saveShot(r, QStringLiteral("assess_registration"));
                        // Leaves the registration without saving, so the patient is then handed
                        // over directly by chooseWalkIn.
                        reg->reject();
                    },
                });
                // The window owns the script, so its timer ends with the window and does not poll
                // into later steps.
                inner->setParent(w);
                w->optType[2]->setChecked(true);
                w->txtSname->setText(QStringLiteral("MAG"));
                QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
                chooseWalkIn(*w);
                hcLine(*w, QStringLiteral("HC001"));
                typeCell(*w, QString());
                typeCell(*w, QStringLiteral("1"));
                typeCell(*w, QString());
                TestSupport::saveShot(w, QStringLiteral("assess_entry"));
                frmReportviewer::modalHook() = [&](frmReportviewer *v) {
                    session().gReport->exportPdf(desk.sb.appFolder() + QStringLiteral("/assess_slip.pdf"), 96);
                    v->reject();
                };
                QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
                if (w->isVisible())
                    w->done(0);   // a failed step must not leave the test waiting
            },
        });
        QAction *assess = main->findChild<QAction *>(QStringLiteral("mnuAssessment"));
        QCOMPARE(assess->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        // Returns after the assessment window has closed, with the outer step done.
        assess->trigger();
        QCOMPARE(shownAssessment, QStringLiteral("frmAssessment"));
        QCOMPARE(desk.scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbCashAssessment WHERE AssessNum = '41'")), QStringLiteral("1"));

        // A new script for the second window, as the first one has used its single step.
        ModalScript status({[&](QWidget *m) {
            shownStatus = m->windowTitle();
            TestSupport::saveShot(m, QStringLiteral("assess_status"));
            auto *s = qobject_cast<frmAssessStatus *>(m);
            for (int r = 1; r < s->grdTable->Rows(); ++r)
                if (s->grdTable->TextMatrix(r, 5) == QLatin1String("OR-204311")) {
                    s->grdTable->setRow(r);
                    break;
                }
            frmReportviewer::modalHook() = [&](frmReportviewer *v) {
                session().gReport->exportPdf(desk.sb.appFolder() + QStringLiteral("/assess_reprint.pdf"), 96);
                v->reject();
            };
            QTest::mouseClick(s->cmdPrint, Qt::LeftButton);
            s->done(0);   // past the close question
        }});
        main->findChild<QAction *>(QStringLiteral("mnuReportStatus"))->trigger();
        QCOMPARE(shownStatus, QStringLiteral("Assessment Status"));
        // The slips as pictures, when the converter is there.
        for (const char *name : {"assess_slip", "assess_reprint"}) {
            const QString pdf = desk.sb.appFolder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdf");
            // The PDF files are required, but the converter's result is not looked at, so a
            // machine without pdftoppm passes as well.
            QVERIFY(QFile::exists(pdf));
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                                           QStringLiteral("-singlefile"), pdf,
                                                           QStringLiteral(TALVENKEL_BINARY_DIR "/walkthrough/") + QLatin1String(name)});
        }
    }
};

// Windows and keyboard focus need a full application object, which this main function creates.
QTEST_MAIN(tst_assessments)
#include "tst_assessments.moc"
